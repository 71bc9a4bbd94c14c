// The frame through real value-level entries built on it.
#include "host/entry_frame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <type_traits>

#include "host/integer_checks.h"
#include "tests/support/host_expectations.h"

namespace {
// These are volatile so that the compiler cannot fold the arithmetic at compile time: 1/0 or 1e308
// * 1e308 has to execute inside the frame for a trap to occur there.
volatile double g_zero = 0.0;
volatile double g_one = 1.0;
volatile double g_huge = 1e308;
volatile double g_minus_one = -1.0;
volatile double g_big = 1e12;

// Shared by every call to probe and replaced by run_probe. Bodies often capture a test's locals by
// reference, so one left from an earlier test must not run again; direct calls to probe below use
// arguments that are refused before the body is reached.
std::function<Anyval*(KivCallContext*)> g_body;

// A test function: (array, scalar, scalar-or-array) then g_body.
Anyval* probe(KivCallContext* c, Anyval* a, Anyval* b, Anyval* d) {
    return run_entry(c, std::array{Kind::array, Kind::scalar, Kind::scalar_or_array}, {a, b, d},
                     [&](const Arguments&) { return g_body(c); });
}

// Supplies arguments that pass every check, so the outcome depends on the body and on how the
// frame ends the call.
Anyval* run_probe(TestHost& host, std::function<Anyval*(KivCallContext*)> body) {
    g_body = std::move(body);
    return probe(host.context(), host.matrix({{1}}), host.scalar(1), host.scalar(2));
}

Anyval* one_argument(KivCallContext* c, Anyval* a) {
    return run_entry(c, std::array{Kind::function}, {a},
                     [&](const Arguments&) -> Anyval* { return new_host_scalar(c, 1.0); });
}

// Arguments are indexed from 0 inside the body, while error positions count from 1: v.matrix(0) is
// the argument an error would report as position 1.
Anyval* two_arguments(KivCallContext* c, Anyval* a, Anyval* b) {
    return run_entry(c, std::array{Kind::vector, Kind::string}, {a, b},
                     [&](const Arguments& v) -> Anyval* {
                         return new_host_scalar(c, v.matrix(0)->rows);
                     });
}

// Returns the third argument as the body sees it after conversion. An array comes back as the same
// pointer, a scalar as a new 1 by 1 array, and the tests tell the two apart by this result.
Anyval* three_arguments(KivCallContext* c, Anyval* a, Anyval* b, Anyval* d) {
    return run_entry(c, std::array{Kind::array, Kind::array, Kind::scalar_or_array}, {a, b, d},
                     [&](const Arguments& v) -> Anyval* { return v.value(2); });
}

// Only counts 1 and 3 have an entry. Each entry reads as many pointers from the list as its
// template number says, so that number must agree with both the arity it is listed under and the
// function it calls.
Anyval* dispatcher(KivCallContext* c, int count, ...) {
    va_list rest;
    va_start(rest, count);
    Anyval* r = dispatch_arity(c, count, rest,
                               {ArityEntry{1, &call_with_values<1, &one_argument>},
                                ArityEntry{3, &call_with_values<3, &three_arguments>}});
    va_end(rest);
    return r;
}

// Runs the computation for its trap, not its value. The volatile store keeps the result from being
// discarded as unused. If nothing traps, a scalar 0 is returned, and a caller that expects an
// error fails visibly.
Anyval* raise(KivCallContext* c, std::function<double()> compute) {
    volatile double sink = compute();
    (void)sink;
    return new_host_scalar(c, 0.0);
}

// Both registers are needed because x87 and SSE arithmetic keep separate rounding and exception
// settings, and the frame changes both.
struct FpuState {
    uint16_t cw;
    uint32_t mxcsr;
};
FpuState fpu_state() { return {read_x87_control_word(), read_mxcsr()}; }
}  // namespace

struct TrapCase {
    const char* name;
    std::function<double()> compute;
    const char* message;
};

TEST(EntryFrame, EveryTrapEndsTheCallAtPositionZeroAndTheProcessGoesOn) {
    TestHost host;
    // Division of a nonzero number by zero and overflow have their own texts, while invalid
    // operations share one. So 1/0 gives "singularity" but 0/0 gives "floating point error", as
    // does converting 1e12 to int, which is beyond the 32-bit limit of 2147483647.
    const TrapCase cases[] = {
        {"1/0", [] { return g_one / g_zero; }, "singularity"},
        {"0/0", [] { return g_zero / g_zero; }, "floating point error"},
        {"overflow", [] { return g_huge * g_huge; }, "overflow"},
        {"nan check", [] { return check_unsigned_integer(std::nan("")) ? 1.0 : 0.0; },
         "floating point error"},
        {"sqrt(-1)", [] { return std::sqrt(g_minus_one); }, "floating point error"},
        {"to int", [] { return static_cast<double>(static_cast<int>(g_big)); },
         "floating point error"},
        {"x87 log(-1)", [] { return std::log(g_minus_one); }, "floating point error"},
        {"x87 exp overflow", [] { return std::exp(g_huge); }, "overflow"},
    };
    // The second round repeats each trap after all the others have happened. A trap left masked or
    // state left over from the first round would change an answer here.
    for (int round = 0; round < 2; ++round)
        for (const TrapCase& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_ERROR(run_probe(host, [&](KivCallContext* ctx) { return raise(ctx, c.compute); }),
                         c.message, 0);
        }
}

TEST(EntryFrame, RestoresTheCallersFloatingPointSettings) {
    TestHost host;
    // Differs from the 0x037F loaded after each call, so a frame that merely reset the unit to
    // that value, instead of restoring what it found, would fail the comparison.
    const uint16_t caller_cw = 0x027F;
    // All masked, round toward zero, denormals flushed and read as zeros.
    const uint32_t caller_mxcsr = 0x1F80 | 0x6000 | 0x8000 | 0x0040;
    // One body for each way out of the frame: a returned value, a returned error, a trap and a
    // thrown text. The settings must be restored on all four.
    std::function<Anyval*(KivCallContext*)> bodies[] = {
        [](KivCallContext* c) { return new_host_scalar(c, 1.0); },
        [](KivCallContext* c) { return fail(c, "invalid level", 2); },
        [](KivCallContext* c) { return raise(c, [] { return g_one / g_zero; }); },
        [](KivCallContext*) -> Anyval* { throw "thrown text"; },
    };
    for (auto& body : bodies) {
        // Loaded anew for each body, because the end of the loop puts other settings in place.
        load_x87_control_word(caller_cw);
        load_mxcsr(caller_mxcsr);
        FpuState inside{};
        run_probe(host, [&](KivCallContext* c) {
            // Sampled before the body runs, so that it shows what the frame set up even when the
            // body then traps or throws.
            inside = fpu_state();
            return body(c);
        });
        // Must be read straight after the call, before the two loads below overwrite what the
        // frame restored.
        FpuState after = fpu_state();
        // The test framework should not run with rounding toward zero and flushed denormals, so
        // ordinary settings return before the checks.
        load_x87_control_word(0x037F);
        load_mxcsr(0x1F80);
        EXPECT_EQ(inside.cw, FPU_GUARD_CONTROL_WORD);
        // Inside, SSE also rounds to nearest and keeps denormals.
        EXPECT_EQ(inside.mxcsr & ~MXCSR_FLAG_BITS, MXCSR_GUARD_MASKS);
        EXPECT_EQ(after.cw, caller_cw);
        // Compared without masking the flag bits, unlike the value inside. The caller's value is
        // 0xFFC0, whose six low flag bits are clear, so a divide-by-zero flag leaking out of the
        // third body would show.
        EXPECT_EQ(after.mxcsr, caller_mxcsr);
    }
}

// A thrown text becomes a new error at position 0, whereas a thrown error value comes back as the
// same object, so its own text and position survive.
TEST(EntryFrame, CatchesThrownTextsAndErrorValues) {
    TestHost host;
    EXPECT_ERROR(run_probe(host, [](KivCallContext*) -> Anyval* { throw "host text"; }),
                 "host text", 0);
    aError* thrown = mkError(host.context(), "kept", 3, 0);
    EXPECT_EQ(run_probe(host, [&](KivCallContext*) -> Anyval* { throw thrown; }), thrown);
}

// The checks run in passes over all arguments, not argument by argument: a bad tag anywhere is
// reported before a wrong kind at an earlier position. Among wrong kinds the cases here have just
// one each, so the position names that argument.
TEST(EntryFrame, TagsBeforeKindsBeforeConversions) {
    TestHost host;
    KivCallContext* c = host.context();
    Anyval* text = host.string("x");
    Anyval* function = host.function([](Anyval* a) { return a; });
    ExpectErrors({
        // A bad kind at 1 loses to an illegal tag at 3.
        {"an illegal tag after a string for an array",
         probe(c, text, host.scalar(1), host.tagged(TAG_ILLEGAL)), "illegal context", 3},
        // A function value where an array is expected is an illegal context.
        {"a function for an array", probe(c, function, host.scalar(1), host.scalar(1)),
         "illegal context", 1},
        {"a function tag for an array",
         probe(c, host.tagged(TAG_FUNCTION), host.scalar(1), host.scalar(1)), "illegal context", 1},
        {"a string for an array", probe(c, text, host.scalar(1), host.scalar(1)), "must be array",
         1},
        {"an array for a scalar", probe(c, host.matrix({{1}}), host.matrix({{1}}), host.scalar(1)),
         "non-scalar value", 2},
        {"a string for a scalar or array", probe(c, host.matrix({{1}}), host.scalar(1), text),
         "KivMustBeScalarOrArray", 3},
        {"a row for a vector", two_arguments(c, host.matrix({{1, 2}}), text), "must be vector", 1},
        {"a scalar for a string", two_arguments(c, host.vector({1, 2}), host.scalar(1)),
         "must be string", 2},
    });
}

TEST(EntryFrame, FunctionPositionsAcceptBothFunctionTags) {
    TestHost host;
    KivCallContext* c = host.context();
    EXPECT_EQ(one_argument(c, host.function([](Anyval* a) { return a; }, TAG_FUNCTION))->tag,
              TAG_SCALAR);
    EXPECT_EQ(one_argument(c, host.function([](Anyval* a) { return a; }, TAG_FUNCTION_ALT))->tag,
              TAG_SCALAR);
    EXPECT_ERROR(one_argument(c, host.tagged(TAG_ILLEGAL)), "illegal context", 1);
    EXPECT_ERROR(one_argument(c, host.scalar(1)), "must be function", 1);
}

// A real scalar must give an array with a null imaginary part, not one filled with zeros; 3+4i
// gives an array whose im[0] is 4.
TEST(EntryFrame, ScalarGivenForAnArrayBecomesOneByOne) {
    TestHost host;
    KivCallContext* c = host.context();
    Anyval* real = three_arguments(c, host.matrix({{1}}), host.matrix({{1}}), host.scalar(5));
    ASSERT_ARRAY(real, 1, 1);
    EXPECT_EQ(matrix_rows(real)[0][0], 5.0);
    EXPECT_EQ(static_cast<aMatrix*>(real)->im, nullptr);
    Anyval* complex = three_arguments(c, host.matrix({{1}}), host.matrix({{1}}), host.scalar(3, 4));
    ASSERT_ARRAY(complex, 1, 1);
    EXPECT_EQ(static_cast<aMatrix*>(complex)->im[0], 4.0);
}

// A typed argument converts to its own pointer type, const or not, and to
// nothing else: a missing typed form cannot fall back to a value-level entry.
static_assert(std::is_convertible_v<TypedArgument<aMatrix>, const aMatrix*>);
static_assert(std::is_convertible_v<TypedArgument<aMatrix>, aMatrix*>);
// A plain aMatrix pointer converts to Anyval implicitly, as the calls above rely on, so the
// wrapper itself has to refuse that step.
static_assert(!std::is_convertible_v<TypedArgument<aMatrix>, Anyval*>);
static_assert(!std::is_convertible_v<TypedArgument<aComplex>, const aMatrix*>);
static_assert(std::is_convertible_v<TypedArgument<Anyval>, Anyval*>);

// What a typed form receives for each kind.
struct Received {
    const aMatrix* array;
    const aComplex* scalar;
    const aString* string;
    aLambda* function;
    const aMatrix* converted;
    Anyval* raw;
};
// Filled by the callback and read after the entry returns, so the pointers can be compared outside
// the frame.
Received g_received;

TEST(EntryFrame, TypedFormsReceiveEachKindAsItsOwnType) {
    TestHost host;
    KivCallContext* c = host.context();
    aMatrix* array = host.matrix({{1, 2}});
    aComplex* scalar = host.scalar(2);
    Anyval* string = host.string("d4");
    Anyval* function = host.function([](Anyval* a) { return a; }, TAG_FUNCTION);
    aComplex* five = host.scalar(5);
    aComplex* raw = host.scalar(7);
    // The kinds are template arguments here, which fixes each callback parameter's type at compile
    // time. The last two kinds differ in treatment: scalar_or_array turns the 5 into a 1 by 1
    // array, while scalar_or_array_raw hands over the scalar 7 untouched.
    Anyval* result = run_typed_entry<Kind::array, Kind::scalar, Kind::string, Kind::function,
                                     Kind::scalar_or_array, Kind::scalar_or_array_raw>(
        c, {array, scalar, string, function, five, raw},
        [&](const aMatrix* a, const aComplex* s, const aString* t, aLambda* f,
            const aMatrix* converted, Anyval* r) -> Anyval* {
            g_received = {a, s, t, f, converted, r};
            return new_host_scalar(c, 1.0);
        });
    ASSERT_EQ(result->tag, TAG_SCALAR);
    EXPECT_EQ(g_received.array, array);
    EXPECT_EQ(g_received.scalar, scalar);
    EXPECT_EQ(static_cast<const Anyval*>(g_received.string), string);
    EXPECT_EQ(static_cast<Anyval*>(g_received.function), function);
    ASSERT_ARRAY(g_received.converted, 1, 1);
    EXPECT_EQ(g_received.converted->re[0], 5.0);
    EXPECT_EQ(g_received.raw, raw);
    // Both arguments are wrong: a 1 by 2 row is no vector and a string is no scalar. The error
    // names position 1, so the earlier argument wins, and the callback returning null is not
    // reached.
    Anyval* refused = run_typed_entry<Kind::vector, Kind::scalar>(
        c, {array, host.string("x")},
        [](const aMatrix*, const aComplex*) -> Anyval* { return nullptr; });
    EXPECT_ERROR(refused, "must be vector", 1);
}

TEST(ArityDispatch, PassesAcceptedCountsAndRefusesOthers) {
    TestHost host;
    KivCallContext* c = host.context();
    Anyval* m = host.matrix({{1}});
    EXPECT_EQ(dispatcher(c, 1, host.function([](Anyval* a) { return a; }))->tag, TAG_SCALAR);
    // The third argument is already an array, so no conversion happens and the very same pointer
    // comes back.
    EXPECT_EQ(dispatcher(c, 3, m, m, m), m);
    ExpectErrors({
        {"2 arguments", dispatcher(c, 2, m, m), "Wrong number of Arguments", 0},
        {"none", dispatcher(c, 0), "Wrong number of Arguments", 0},
        {"6 arguments", dispatcher(c, 6, m, m, m, m, m, m), "Wrong number of Arguments", 0},
        // The inner entry's own checks still apply.
        {"a scalar for an array", dispatcher(c, 3, m, host.scalar(1), m), "must be array", 2},
    });
}

TEST(RemapErrorPosition, MovesMappedPositionsAndKeepsOthers) {
    TestHost host;
    KivCallContext* c = host.context();
    // The two-argument form of a function that supplies positions 2 and 3 itself.
    const std::initializer_list<PositionMove> moves = {{2, 0}, {3, 0}, {4, 2}};
    // Each position is moved at most once. The error at 4 ends at 2 and does not go on to 0,
    // although the list also maps 2 to 0; applying the moves one after another would break this.
    ExpectErrors({
        {"2 to 0", remap_error_position(fail(c, "x", 2), moves), "x", 0},
        {"3 to 0", remap_error_position(fail(c, "x", 3), moves), "x", 0},
        {"4 to 2", remap_error_position(fail(c, "x", 4), moves), "x", 2},
        {"1 kept", remap_error_position(fail(c, "x", 1), moves), "x", 1},
    });
    // A result that is not an error passes through as the same pointer, so a caller can remap
    // without testing the tag first.
    Anyval* value = host.scalar(1);
    EXPECT_EQ(remap_error_position(value, moves), value);
}
