/*
 * Calls the family functions daublet, symmlet, coiflet and Bspline directly and checks three
 * results of each call: the answered matrix or error, the member that becomes current, and the
 * offsets installed with it. Errors are compared by text and argument position, where 0 stands for
 * the combination of arguments and not for one of them. CurrentFilter is static and carries over
 * from test to test, so each test that reads it first makes a call that installs a known filter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "filters/current_filter.h"
#include "filters/family_functions.h"
#include "filters/filter_registries.h"
#include "harness/test_host.h"
#include "host/function_rows.h"
#include "tests/support/host_expectations.h"

namespace {

constexpr double sqrt2 = 1.4142135623730951;

class FamilyFunctions : public ::testing::Test {
protected:
    aComplex* x(double re, double im = 0.0) { return host.scalar(re, im); }
    TestHost host;
};

// The cases fix the order of the checks. -2.5 fails as no even integer although it is also
// negative, so integrality precedes positivity; 0 and -2 are even and fail only on sign. 2^32 - 1
// is refused as odd, whereas 2^32 - 2 passes parity and fails only because no such member exists.
TEST_F(FamilyFunctions, OrthonormalFamiliesRefuseInOrder) {
    ExpectErrors({
        {"daublet(4 + 1i)", daublet(host.context(), x(4, 1)), "must be real", 1},
        {"daublet(3)", daublet(host.context(), x(3)), "must be even integer", 1},
        {"daublet(2.5)", daublet(host.context(), x(2.5)), "must be even integer", 1},
        {"daublet(-2.5)", daublet(host.context(), x(-2.5)), "must be even integer", 1},
        {"daublet(0)", daublet(host.context(), x(0)), "must be positive integer", 1},
        {"daublet(-2)", daublet(host.context(), x(-2)), "must be positive integer", 1},
        {"daublet(22)", daublet(host.context(), x(22)), "filter unimplemented", 1},
        {"daublet(2^32)", daublet(host.context(), x(4294967296.0)), "filter unimplemented", 1},
        {"daublet(2^32 - 2), even within 32 bits", daublet(host.context(), x(4294967294.0)),
         "filter unimplemented", 1},
        {"daublet(2^32 - 1)", daublet(host.context(), x(4294967295.0)), "must be even integer", 1},
        {"symmlet(2)", symmlet(host.context(), x(2)), "filter unimplemented", 1},
        {"symmlet(22)", symmlet(host.context(), x(22)), "filter unimplemented", 1},
        {"coiflet(8)", coiflet(host.context(), x(8)), "filter unimplemented", 1},
        {"coiflet(32)", coiflet(host.context(), x(32)), "filter unimplemented", 1},
        {"coiflet(7)", coiflet(host.context(), x(7)), "must be even integer", 1},
    });
}

// Arguments with two faults show which check runs first. (1.5, -1) answers for the second
// argument, so both signs are checked before either integrality; (3, 10.5) is refused as a
// fraction before its size matters; (4, 11) reports the first bound. (2, 3) and (1, 2) are within
// both bounds, but the pair does not exist, hence position 0.
TEST_F(FamilyFunctions, BSplineRefusesInOrder) {
    ExpectErrors({
        {"Bspline(1 + 1i, 1 + 1i)", Bspline(host.context(), x(1, 1), x(1, 1)), "must be real", 1},
        {"Bspline(1, 1 + 1i)", Bspline(host.context(), x(1), x(1, 1)), "must be real", 2},
        {"Bspline(0, 1.5)", Bspline(host.context(), x(0), x(1.5)), "must be positive integer", 1},
        {"Bspline(1.5, -1): positivity before integrality", Bspline(host.context(), x(1.5), x(-1)),
         "must be positive integer", 2},
        {"Bspline(1.5, 1)", Bspline(host.context(), x(1.5), x(1)), "must be integer", 1},
        {"Bspline(3, 10.5)", Bspline(host.context(), x(3), x(10.5)), "must be integer", 2},
        {"Bspline(4, 11)", Bspline(host.context(), x(4), x(11)), "filter unimplemented", 1},
        {"Bspline(3, 11)", Bspline(host.context(), x(3), x(11)), "filter unimplemented", 2},
        {"Bspline(2, 3)", Bspline(host.context(), x(2), x(3)), "filter unimplemented", 0},
        {"Bspline(1, 2)", Bspline(host.context(), x(1), x(2)), "filter unimplemented", 0},
    });
}

TEST_F(FamilyFunctions, HaarIsCurrentAndSymmetricWithZeroOffsets) {
    Anyval* result = daublet(host.context(), x(2));
    ASSERT_ARRAY(result, 2, 1);
    // Compared exactly: this tap is one unit in the last place below the 0.7071067811865476 of the
    // B-spline dual column, so the two constants are not interchangeable.
    EXPECT_EQ(matrix_rows(result), (std::vector<std::vector<double>>{{0.7071067811865475},
                                                                      {0.7071067811865475}}));
    EXPECT_EQ(CurrentFilter::wavelet, daublet_by_length(2));
    EXPECT_EQ(CurrentFilter::wavelet->is_symmetric(), 1);
    EXPECT_EQ(CurrentFilter::primal_lowpass_start, 0);
    EXPECT_EQ(CurrentFilter::primal_highpass_start, 0);
    EXPECT_EQ(CurrentFilter::dual_highpass_start, 0);
}

TEST_F(FamilyFunctions, EachMemberAnswersItsTaps) {
    struct Case {
        // The pointer type picks the scalar overload of each function, since they also have
        // overloads that take Anyval*.
        Anyval* (*f)(KivCallContext*, const aComplex*);
        Wavelet* (*member)(int);
        int n;
    };
    // The explicit return type lets each lambda convert to the common member pointer, whatever
    // pointer type the lookup itself returns.
    const Case cases[] = {
        {daublet, [](int n) -> Wavelet* { return daublet_by_length(n); }, 20},
        {symmlet, [](int n) -> Wavelet* { return symmlet_by_length(n); }, 8},
        {coiflet, [](int n) -> Wavelet* { return coiflet_by_length(n); }, 30},
    };
    for (const Case& c : cases) {
        Anyval* result = c.f(host.context(), x(c.n));
        ASSERT_ARRAY(result, c.n, 1);
        const Wavelet* w = c.member(c.n);
        EXPECT_EQ(CurrentFilter::wavelet, w);
        const auto rows = matrix_rows(result);
        for (int i = 0; i < c.n; ++i) EXPECT_EQ(rows[i][0], w->primal_lowpass()[i]);
    }
}

TEST_F(FamilyFunctions, BSplinePairAnswersBothColumns) {
    Anyval* result = Bspline(host.context(), x(1), x(3));
    ASSERT_ARRAY(result, 6, 2);
    const auto rows = matrix_rows(result);
    // Numerators over 16. They sum to 16, so the taps sum to sqrt2. Dividing by a power of two is
    // exact, which leaves a single rounding, in the product, and allows the comparison with
    // EXPECT_EQ.
    const double primal[6] = {-1, 1, 8, 8, 1, -1};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(rows[i][0], sqrt2 * (primal[i] / 16)) << i;
        EXPECT_EQ(rows[i][1], i < 2 ? 0.7071067811865476 : 0.0) << i;
    }
    EXPECT_EQ(CurrentFilter::wavelet, bspline_by_order(1, 3));
    // Counts the dual taps without the zero rows that pad the column to the primal length of 6.
    EXPECT_EQ(CurrentFilter::dual_lowpass_length, 2);
    EXPECT_EQ(CurrentFilter::dual_lowpass_start, 0);
    // Six taps from -2 cover -2 to 3, centred on 1/2 like the dual taps at 0 and 1.
    EXPECT_EQ(CurrentFilter::primal_lowpass_start, -2);

    // The quadratic pair: a 3-tap dual column padded with zeros to 5 rows.
    result = Bspline(host.context(), x(2), x(2));
    ASSERT_ARRAY(result, 5, 2);
    const auto quadratic = matrix_rows(result);
    const double primal2[5] = {-1, 2, 6, 2, -1}, dual2[5] = {1, 2, 1, 0, 0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(quadratic[i][0], sqrt2 * (primal2[i] / 8)) << i;
        EXPECT_EQ(quadratic[i][1], sqrt2 * (dual2[i] / 4)) << i;
    }
    EXPECT_EQ(CurrentFilter::wavelet, bspline_by_order(2, 2));
    EXPECT_EQ(CurrentFilter::dual_lowpass_length, 3);
    EXPECT_EQ(CurrentFilter::dual_lowpass_start, -1);
}

TEST_F(FamilyFunctions, FailedCallLeavesThePreviousFilter) {
    ASSERT_ARRAY(symmlet(host.context(), x(10)), 10, 1);
    // One call fails on its own argument, the other only at the lookup of the pair; neither may
    // disturb the installed symmlet.
    EXPECT_ERROR(daublet(host.context(), x(3)), "must be even integer", 1);
    EXPECT_ERROR(Bspline(host.context(), x(2), x(3)), "filter unimplemented", 0);
    EXPECT_EQ(CurrentFilter::wavelet, symmlet_by_length(10));
}

TEST_F(FamilyFunctions, ReturnedTapsSelectByTheShortcut) {
    Anyval* taps = daublet(host.context(), x(4));
    ASSERT_ARRAY(taps, 4, 1);
    // Any field that an installation would overwrite.
    double** marker = reinterpret_cast<double**>(&host);
    // The address serves only as a recognisable value and must never be dereferenced. If the
    // selection installed the filter again, it would overwrite this field.
    CurrentFilter::left_boundary_cascades = marker;
    EXPECT_EQ(select_filter_default(host.context(), static_cast<aMatrix*>(taps)),
              daublet_by_length(4));
    EXPECT_EQ(CurrentFilter::left_boundary_cascades, marker);
    // Replaces the marker with the real pointer, because the static field outlives this test and
    // its host.
    install_filter(daublet_by_length(4));
}

TEST_F(FamilyFunctions, ValueLevelEntriesCheckKinds) {
    // The casts select the overloads that take Anyval* and must check the argument's kind
    // themselves.
    ASSERT_ARRAY(daublet(host.context(), static_cast<Anyval*>(x(6))), 6, 1);
    ASSERT_ARRAY(symmlet(host.context(), static_cast<Anyval*>(x(6))), 6, 1);
    ASSERT_ARRAY(coiflet(host.context(), static_cast<Anyval*>(x(6))), 6, 1);
    ASSERT_ARRAY(Bspline(host.context(), static_cast<Anyval*>(x(3)),
                         static_cast<Anyval*>(x(9))),
                 20, 2);
    Anyval* not_scalar = host.vector({4});
    EXPECT_EQ(daublet(host.context(), not_scalar)->tag, TAG_ERROR);
    // With a valid first argument the second one is reported; below, where both are bad, the first
    // is.
    EXPECT_EQ(error_position(Bspline(host.context(), static_cast<Anyval*>(x(1)), not_scalar)), 2);
    EXPECT_EQ(error_position(Bspline(host.context(), host.tagged(TAG_ILLEGAL), not_scalar)), 1);
}

}  // namespace
