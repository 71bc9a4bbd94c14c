// The worksheet's user functions: the lambda language on its own, as host
// function values, and from the command line with the pack's functions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "harness/test_host.h"
#include "harness/worksheet/expression.h"
#include "harness/worksheet/lambda.h"
#include "harness/worksheet/lambda_values.h"
#include "host/user_functions.h"
#include "tests/support/host_expectations.h"
#include "tests/support/worksheet_runner.h"

namespace {

using Z = std::complex<double>;

// The whole source must be consumed. These are EXPECT checks because an ASSERT cannot be used in a
// function that returns a value, so a failed parse still returns an empty pointer to the caller.
std::shared_ptr<const Lambda> parsed(const std::string& source) {
    size_t pos = 0;
    std::string error;
    auto lambda = Lambda::parse(source, &pos, &error);
    EXPECT_TRUE(lambda) << source << ": " << error;
    EXPECT_EQ(pos, source.size()) << source;
    return lambda;
}

LambdaValue applied(const std::string& source, const LambdaValue& x) {
    LambdaValue y;
    std::string error;
    auto lambda = parsed(source);
    if (lambda) {
        EXPECT_TRUE(lambda->apply(x, &y, &error)) << source << ": " << error;
    }
    return y;
}

// A scalar is held as a single element, which is why element 0 is the whole answer.
Z at(const std::string& source, Z x) { return applied(source, LambdaValue::number(x)).elements[0]; }

LambdaValue column(std::vector<double> values) {
    LambdaValue v = LambdaValue::array(static_cast<int>(values.size()), 1);
    for (size_t e = 0; e < values.size(); ++e) v.elements[e] = values[e];
    return v;
}

TEST(WorksheetLambda, ScalarArithmeticFollowsTheUsualPrecedence) {
    struct Case {
        const char* source;
        Z x;
        Z expected;
    };
    // Several rows would give another number under a different grouping. The power operator groups
    // from the right, so 2^3^2 is 2^9 = 512 and not 64, and it binds tighter than a leading minus,
    // so -x^2 at 3 is -9. Subtraction groups from the left: 10 - 4 - 3 is 3, not 9. The comparison
    // row gives each operator its own power of two, so at x = 2 the sum 1 + 2 + 4 = 7 tells
    // exactly which ones held.
    const Case cases[] = {
        {"x -> x^2*log(x^2 + 1e-300)", 2.0, 4.0 * std::log(4.0)},
        {"x -> -x^2", 3.0, -9.0},
        {"x -> 2^-1 + 2^3^2", 0.0, 0.5 + 512.0},
        {"x -> (x + 1)*2 - 3/4*x", 2.0, 4.5},
        {"x -> 10 - 4 - 3", 0.0, 3.0},
        {"x -> sqrt(x) + exp(0) + sin(0) + cos(0)", 16.0, 6.0},
        {"x -> abs(x) > 0.5", -0.7, 1.0},
        {"x -> sign(x)*max(abs(x) - 0.5, 0)", -0.7, -0.7 + 0.5},
        {"x -> min(x, 1) + max(x, 1)", 4.0, 5.0},
        {"x -> (x <= 2) + 2*(x >= 2) + 4*(x == 2) + 8*(x != 2) + 16*(x < 2)", 2.0, 7.0},
        {"x -> pi", 0.0, M_PI},
        {"x -> 2i*x", 3.0, Z(0.0, 6.0)},
        {"x -> x*x", Z(1.0, 2.0), Z(-3.0, 4.0)},
        {"x -> abs(3 + 4i) + abs(x)", Z(0.0, -2.0), 7.0},
        {"x -> sqrt(x)", Z(-4.0, 1e-300), Z(0.0, 2.0)},
    };
    for (const Case& c : cases) {
        const Z y = at(c.source, c.x);
        // The tolerance also covers the root of -4 + 1e-300i. The tiny positive imaginary part
        // puts it just above the branch cut, so the root is 2i with a real part near 2.5e-301.
        EXPECT_NEAR(y.real(), c.expected.real(), 1e-12) << c.source;
        EXPECT_NEAR(y.imag(), c.expected.imag(), 1e-12) << c.source;
    }
}

TEST(WorksheetLambda, OperatorsWorkElementByElementOnArrays) {
    LambdaValue v = column({0.5, -2.0, 3.0});
    // A comparison answers 1 or 0 for each element, so multiplying by it keeps -2 and 3 and clears
    // 0.5.
    LambdaValue y = applied("v -> v*(abs(v) > 1)", v);
    EXPECT_FALSE(y.scalar);
    EXPECT_EQ(y.rows, 3);
    EXPECT_EQ(y.elements, (std::vector<Z>{0.0, -2.0, 3.0}));
    // Shrinks towards zero by 1: the magnitudes 0.5, 2 and 3 become 0, 1 and 2, and sign restores
    // the minus.
    EXPECT_EQ(applied("v -> sign(v)*max(abs(v) - 1, 0)", v).elements,
              (std::vector<Z>{0.0, -1.0, 2.0}));
    EXPECT_EQ(applied("v -> v*v - 1", v).elements, (std::vector<Z>{-0.75, 3.0, 8.0}));
    // sum turns an array into a scalar: 0.25 + 4 + 9 = 13.25.
    LambdaValue energy = applied("v -> sum(v^2)", v);
    EXPECT_TRUE(energy.scalar);
    EXPECT_EQ(energy.elements[0], Z(13.25));

    // A 1 x 1 array stays an array.
    EXPECT_FALSE(applied("v -> v + 1", column({2.0})).scalar);
}

TEST(WorksheetLambda, RealOnlyOperationsRefuseComplexValues) {
    struct Case {
        const char* source;
        const char* why;
    };
    const Case cases[] = {{"x -> x < 1", "< of complex values"},
                          {"x -> max(x, 0)", "max of complex values"},
                          {"x -> sign(x)", "sign of complex values"}};
    for (const Case& c : cases) {
        LambdaValue y;
        std::string why;
        // The source parses without trouble; the refusal comes from apply, since only there is the
        // argument known to be complex.
        EXPECT_FALSE(parsed(c.source)->apply(LambdaValue::number(Z(0, 1)), &y, &why));
        EXPECT_EQ(why, c.why);
    }
}

TEST(WorksheetLambda, ParseErrorsSayWhatAndWhere) {
    struct Case {
        const char* source;
        const char* error;
        size_t column;  // 0-based
    };
    // The column depends on the kind of mistake. A wrong argument count points at the function's
    // name, while a missing parenthesis points where it was expected, here the end of the text.
    const Case cases[] = {
        {"-> x", "parameter name expected", 0},
        {"x x", "'->' expected", 2},
        {"x -> ", "operand expected", 5},
        {"x -> y + 1", "unknown name 'y'", 5},
        {"x -> foo(x)", "unknown function 'foo'", 5},
        {"x -> abs(x, 1)", "abs takes 1 argument", 5},
        {"x -> min(x)", "min takes 2 arguments", 5},
        {"x -> (x + 1", "')' expected", 11},
        {"x -> 2x", "operator expected", 6},
        {"x -> abs(x", "',' or ')' expected", 10},
    };
    for (const Case& c : cases) {
        size_t pos = 0;
        std::string error;
        EXPECT_FALSE(Lambda::parse(c.source, &pos, &error)) << c.source;
        EXPECT_EQ(error, c.error) << c.source;
        EXPECT_EQ(pos, c.column) << c.source;
    }
}

TEST(WorksheetLambda, TheBodyEndsWhereItsGrammarEnds) {
    const std::string source = "f(x -> x + 1, 5)";
    // Parsing starts just after "f(" and must stop at the comma without consuming it, so that the
    // caller can read the next argument.
    size_t pos = 2;
    std::string error;
    auto lambda = Lambda::parse(source, &pos, &error);
    ASSERT_TRUE(lambda) << error;
    EXPECT_EQ(source[pos], ',');
    EXPECT_EQ(lambda->text(), "x -> x + 1");

    Expression e;
    ParseError parse_error;
    ASSERT_TRUE(parse_expression("best_basis(t(1), x -> -x^2, [1; 2])", &e, &parse_error))
        << parse_error.text();
    ASSERT_EQ(e.arguments.size(), 3u);
    EXPECT_EQ(e.arguments[1].type, Expression::Type::lambda);
    EXPECT_EQ(e.arguments[1].lambda->text(), "x -> -x^2");
    EXPECT_EQ(e.arguments[2].type, Expression::Type::matrix);
    EXPECT_FALSE(parse_expression("evalbs([1], [0, 0], v -> v + w)", &e, &parse_error));
    EXPECT_EQ(parse_error.message, "unknown name 'w'");
    // This column counts from 1 over the whole expression, not from the start of the lambda: w has
    // index 29. The position from Lambda::parse counts from 0.
    EXPECT_EQ(parse_error.column, 30u);
    EXPECT_EQ(parse_error.text(), "unknown name 'w' at column 30");
}

TEST(WorksheetLambda, HostFunctionValuesAnswerHostValues) {
    TestHost host;
    // All three functions below share this log, so its failure count runs across them.
    auto log = std::make_shared<LambdaLog>();
    // The term 0*v*1i takes the calculation through complex numbers while every imaginary part
    // stays zero.
    aLambda* f = host_function_of(host, parsed("v -> v*(abs(v) > 1) + 0*v*1i"), log);
    Anyval* result = nullptr;
    ASSERT_TRUE(call_user_function(host.context(), f, host.vector({0.5, -2, 3}), &result));
    ASSERT_ARRAY(result, 3, 1);
    EXPECT_EQ(static_cast<aMatrix*>(result)->im, nullptr);  // no complex element
    EXPECT_EQ(matrix_rows(result), (std::vector<std::vector<double>>{{0}, {-2}, {3}}));

    aLambda* g = host_function_of(host, parsed("x -> x*1i + 1"), log);
    ASSERT_TRUE(call_user_function(host.context(), g, host.scalar(2), &result));
    ASSERT_EQ(result->tag, TAG_SCALAR);
    EXPECT_EQ(static_cast<aComplex*>(result)->re, 1.0);
    EXPECT_EQ(static_cast<aComplex*>(result)->im, 2.0);
    EXPECT_EQ(log->failures, 0);

    // Failures answer an error value and are counted.
    ASSERT_TRUE(call_user_function(host.context(), g, host.string("s"), &result));
    // The call itself still returns true. Failure shows only in the value and in the log, so
    // checking the return value alone would miss it.
    EXPECT_ERROR(result, "user function failed", 0);
    aLambda* h = host_function_of(host, parsed("x -> x < 0"), log);
    ASSERT_TRUE(call_user_function(host.context(), h, host.scalar(0, 1), &result));
    EXPECT_ERROR(result, "user function failed", 0);
    EXPECT_EQ(log->failures, 2);
    // The refused comparison came second and must not replace the first reason.
    EXPECT_EQ(log->first_failure, "the argument is a string");
}

TEST(WorksheetLambda, UserFunctionsFromTheCommandLine) {
    // Eight samples split twice. The steady 4s and the alternating 1s end up in different blocks.
    const std::string table = "wpt([4; 4; 4; 4; 1; -1; 1; -1], 2, daublet(2))";
    const std::vector<std::string> lines = run_worksheet({
        "best_basis(" + table + ", x -> -x^2*log(x^2 + 1e-300))",
        "best_basis([1; 2], x -> x)",
        "evaltbl(wpt([1; 2; 3; 4], 1, daublet(2)), v -> sum(v^2))",
        "applybs([3; -0.5; 0.25; -2], [1, 0; 2, 2; 2, 3], v -> v*(abs(v) > 1))",
        "evalbs([1; 2; 3; 4], [1, 0; 1, 1], v -> 2*v)",
        "evalbs([1; 2; 3; 4], [0, 0], v -> v*1i < 0)",
        "applytbl(wpt([1; 2], 1, daublet(2)), v -> v + 1i)",
        // The table holds negative entries and zeros: sqrt meets only the invalid
        // operation, whether traps are precise or read from the flags at the exit.
        "best_basis(" + table + ", x -> sqrt(x))",
        "best_basis(" + table + ", x -> y)",
    }, "", true);
    // Nine expressions give eleven lines, because two of them also leave a "worksheet:" note, each
    // directly after the result it concerns. The indexes below depend on that order.
    ASSERT_EQ(lines.size(), 11u);
    // Splitting wins where it gathers energy: two entries of 4√2 cost about -222 together, while
    // the single 8 they become costs about -266. The 1e-300 keeps the logarithm finite for zero
    // entries.
    EXPECT_EQ(lines[0], "[2, 0; 2, 1; 2, 2; 2, 3]");
    EXPECT_EQ(lines[1], "error: invalid packet table (position 1)");
    // Each row is level, block and energy. The whole signal has 1 + 4 + 9 + 16 = 30, which the
    // split divides into 29 and 1. The rounded last digits are part of the expected text, so even
    // a reordered sum could change them.
    EXPECT_EQ(lines[2], "[0, 0, 30; 1, 0, 28.999999999999993; 1, 1, 0.9999999999999998]");
    // The minus zero is right: -0.5 times 0 keeps its sign.
    EXPECT_EQ(lines[3], "[3; -0; 0; -2]");
    EXPECT_EQ(lines[4], "[1, 0, [2; 4]; 1, 1, [6; 8]]");
    EXPECT_EQ(lines[5], "error: wavelet function must return real scalar or real array (position 3)");
    EXPECT_EQ(lines[6], "worksheet: v -> v*1i < 0: < of complex values (1 of its calls in evalbs "
                        "answered an error value)");
    EXPECT_EQ(lines[7], "error: wavelet function must return real array (position 2)");
    EXPECT_EQ(lines[8], "error: floating point error (position 0)");
    // The column counts from the start of the full expression, with the 46 characters of the table
    // text included.
    EXPECT_EQ(lines[9], "error (parse): unknown name 'y' at column 65");
    EXPECT_EQ(lines[10], "worksheet: unknown name 'y' at column 65");
}

}  // namespace
