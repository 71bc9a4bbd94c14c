// Calls that stop part way (user interrupt, a step's failure, a trap) answer
// their error and free their work memory: the pack's blocks held after a
// repeated call, counted by the allocation accounting, are the blocks held
// before it. The functions are called through their records. Where
// AddressSanitizer owns malloc the count is off and its leak checker takes
// over; the answers are checked all the same.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "harness/loader.h"
#include "harness/test_host.h"
#include "tests/host/pack_allocations.h"
#include "tests/support/host_expectations.h"
#include "tests/transforms/builtin_filters.h"

namespace {

using Rows = std::vector<std::vector<double>>;

const double kInf = std::numeric_limits<double>::infinity();

Rows filled(int rows, int cols, double v) {
    return Rows(static_cast<size_t>(rows), std::vector<double>(static_cast<size_t>(cols), v));
}

// A small signal whose last two samples are v.
Rows ending_in(int n, double v) {
    Rows x = filled(n, 1, 0.0);
    for (int i = 0; i < n; ++i)
        x[i][0] = std::sin(0.5 * i);
    x[n - 2][0] = x[n - 1][0] = v;
    return x;
}

Rows wave(int rows, int cols) {
    Rows m = filled(rows, cols, 0.0);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            m[r][c] = std::sin(r + 2.0 * c);
    return m;
}

const Wavelet* haar() { return daublet_registry[1]; }
const Wavelet* d4() { return daublet_registry[2]; }
const Wavelet* bspline53() { return bspline_registry[5]; }  // primal 5, dual 3 taps

class WorkMemoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pack.ok()) << pack.error();
        pack_allocations::watch(pack);
    }
    void TearDown() override { pack_allocations::stop(); }

    // The function's answer is the error, twice, and the second call keeps
    // no block of the pack's (the first may make what the pack keeps for
    // later calls). Every host value of a call goes with it.
    void expect_no_work_memory_left(const char* name, const std::vector<Anyval*>& arguments,
                                    int interrupt_at, const char* text, int position,
                                    const std::string& what = "") {
        const PackFunction* f = pack.find(name);
        ASSERT_NE(f, nullptr) << name;
        calls.interrupt_from_poll = interrupt_at;
        long before = 0;
        for (int round = 0; round < 2; ++round) {
            before = pack_allocations::held();
            calls.polls = 0;
            EXPECT_ERROR(pack.call(calls.context(), *f, arguments), text, position)
                << name << " " << what;
            calls.heap().release_all();
        }
        EXPECT_EQ(pack_allocations::held(), before)
            << name << " " << what << ": " << text << " at poll " << interrupt_at;
        calls.interrupt_from_poll = 0;
    }

    Anyval* value_of(const char* name, const std::vector<Anyval*>& arguments) {
        return pack.call(inputs.context(), *pack.find(name), arguments);
    }

    PackLoader pack{PACK_LIBRARY_PATH};
    TestHost inputs;
    TestHost calls;
};

TEST_F(WorkMemoryTest, InterruptedAndFailedTransforms) {
    Anyval* d4f = filter_matrix(inputs, d4());
    Anyval* pair = filter_matrix(inputs, bspline53());
    Anyval* vector = inputs.matrix(wave(64, 1));
    Anyval* matrix = inputs.matrix(wave(16, 16));
    Anyval* wide = inputs.matrix(wave(32, 8));
    Anyval* two = inputs.scalar(2);
    Anyval* three = inputs.scalar(3);
    expect_no_work_memory_left("dwt", {vector, three, d4f}, 2, "interrupted", 0);
    expect_no_work_memory_left("idwt", {matrix, two, d4f}, 11, "interrupted", 0);
    expect_no_work_memory_left("dwts", {matrix, two, pair}, 20, "interrupted", 0);
    expect_no_work_memory_left("idwts", {matrix, two, pair}, 1, "interrupted", 0);
    expect_no_work_memory_left("idwti", {vector, three, d4f}, 3, "interrupted", 0);
    // 8 columns at level 2 leave rows of 4 < 2 x 4 taps: the step refuses
    // the second level.
    expect_no_work_memory_left("dwti", {wide, two, d4f}, 0, "invalid level", 2);
}

// Packet transforms that trap in a step or are interrupted, and functions
// on packets and searches whose user function traps, each with its trees,
// row buffer and column pointers live when the call ends.
TEST_F(WorkMemoryTest, TrappedAndInterruptedPacketCalls) {
    Anyval* d4f = filter_matrix(inputs, d4());
    Anyval* pair = filter_matrix(inputs, bspline53());
    aMatrix* trapping = inputs.matrix(wave(16, 16));
    for (int r = 12; r < 16; ++r)
        trapping->re[15 * trapping->ld + r] = INFINITY;
    Anyval* matrix = inputs.matrix(wave(16, 16));
    Anyval* basis = inputs.matrix({{1, 0, 0}, {1, 0, 1}, {1, 1, 0}, {2, 2, 2}, {2, 2, 3},
                                   {2, 3, 2}, {2, 3, 3}});
    Anyval* two = inputs.scalar(2);
    Anyval* table = value_of("wpts", {matrix, two, pair});
    ASSERT_EQ(table->tag, TAG_ARRAY);
    int calls_seen = 0;
    Anyval* trap_at_fifth = inputs.function([&](Anyval* x) -> Anyval* {
        volatile double zero = 0.0;
        return ++calls_seen % 5 == 0 ? inputs.scalar(0.0 / zero) : x;
    });
    Anyval* cost_trap = inputs.function([&](Anyval* x) -> Anyval* {
        volatile double huge = 1e308;
        return ++calls_seen % 100 == 0 ? inputs.scalar(huge * huge) : x;
    });
    const char* invalid = "floating point error";
    expect_no_work_memory_left("wpts", {trapping, basis, pair}, 0, invalid, 0);
    expect_no_work_memory_left("iwpts", {trapping, basis, pair}, 0, invalid, 0);
    expect_no_work_memory_left("wpti", {trapping, two, d4f}, 0, invalid, 0);
    expect_no_work_memory_left("iwpt", {trapping, basis, d4f}, 0, invalid, 0);
    expect_no_work_memory_left("evaltbl", {table, trap_at_fifth}, 0, invalid, 0);
    expect_no_work_memory_left("applybs", {matrix, basis, trap_at_fifth}, 0, invalid, 0);
    expect_no_work_memory_left("best_basis", {table, cost_trap}, 0, "overflow", 0);
    expect_no_work_memory_left("iwpts", {matrix, basis, pair}, 2, "interrupted", 0);
    expect_no_work_memory_left("wpts", {matrix, basis, pair}, 3, "interrupted", 0);
}

// The wavelet transforms when a floating-point trap fires inside their
// steps: infinities meet taps of both signs (an invalid operation); 1e308
// and more outgrow the range in a sum. The constant matrices of 1e308 pass
// their columns and overflow in their rows. A trapping call once kept its
// work buffer (2000 calls on 4096 samples kept 64 MB).
TEST_F(WorkMemoryTest, TrappedWaveletTransforms) {
    struct Case {
        const char* what;
        const char* name;
        Rows data;
        int level;
        const Wavelet* filter;
        const char* text;
    };
    const char* invalid = "floating point error";
    const Case cases[] = {
        {"[+inf; +inf]", "dwt", filled(2, 1, kInf), 1, haar(), invalid},
        {"[1.5e308; 1.5e308]", "dwt", filled(2, 1, 1.5e308), 1, haar(), "overflow"},
        {"16 ending in +inf", "dwt", ending_in(16, kInf), 2, d4(), invalid},
        {"4096 ending in +inf", "dwt", ending_in(4096, kInf), 1, haar(), invalid},
        {"infinities", "idwt", filled(8, 1, kInf), 2, d4(), invalid},
        {"[1.5e308; 1.5e308]", "idwt", filled(2, 1, 1.5e308), 1, haar(), "overflow"},
        {"infinities", "dwts", filled(5, 1, kInf), 2, bspline53(), invalid},
        {"1e308", "dwts", filled(5, 1, 1e308), 2, bspline53(), "overflow"},
        {"infinities", "idwts", filled(5, 1, kInf), 2, bspline53(), invalid},
        {"1.5e308", "idwts", filled(6, 1, 1.5e308), 1, bspline53(), "overflow"},
        {"16 ending in +inf", "dwti", ending_in(16, kInf), 2, d4(), invalid},
        {"1e308", "dwti", filled(16, 1, 1e308), 2, d4(), "overflow"},
        {"infinities", "idwti", filled(16, 1, kInf), 2, d4(), invalid},
        {"matrix, columns", "dwt", filled(4, 4, kInf), 1, d4(), invalid},
        {"matrix, rows", "dwt", filled(4, 4, 1e308), 1, haar(), "overflow"},
        {"matrix, columns", "idwt", filled(4, 4, kInf), 1, d4(), invalid},
        {"matrix, rows", "idwt", filled(4, 4, 1e308), 1, haar(), "overflow"},
        {"matrix, columns", "dwts", filled(5, 5, kInf), 1, bspline53(), invalid},
        {"matrix, rows", "dwts", filled(5, 5, 1e308), 1, bspline53(), "overflow"},
        {"matrix, columns", "idwts", filled(5, 5, kInf), 1, bspline53(), invalid},
        {"matrix, rows", "idwts", filled(6, 6, 1e308), 1, bspline53(), "overflow"},
        {"matrix, columns", "dwti", filled(8, 8, kInf), 1, d4(), invalid},
        {"matrix, rows", "dwti", filled(8, 8, 1e308), 1, d4(), "overflow"},
        {"matrix, columns", "idwti", filled(8, 8, kInf), 1, d4(), invalid},
        {"matrix, rows", "idwti", filled(8, 8, 1e308), 1, d4(), "overflow"},
    };
    for (const Case& c : cases)
        expect_no_work_memory_left(c.name,
                                   {inputs.matrix(c.data), inputs.scalar(c.level),
                                    filter_matrix(inputs, c.filter)},
                                   0, c.text, 0, c.what);
}

}  // namespace
