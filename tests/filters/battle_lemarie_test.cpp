/*
 * Checks the taps that bl answers for orders 0 to 6 against known values, their symmetry and their
 * sum, and separately the B-spline values at the integers. The fixture's helper calls bl through
 * the test's own host and copies the column out. A successful call also makes that order the
 * current filter, and CurrentFilter is static, so it outlives each host. Tests therefore read it
 * right after a call, or install a daublet first so that a change, or its absence, shows.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "filters/battle_lemarie.h"
#include "filters/current_filter.h"
#include "filters/family_functions.h"
#include "filters/filter_registries.h"
#include "harness/test_host.h"
#include "host/function_rows.h"
#include "tests/support/host_expectations.h"

namespace {

constexpr double sqrt2 = 1.4142135623730951;

class BattleLemarieTest : public ::testing::Test {
protected:
    // Leaves order m installed as the current filter. ASSERT_ macros need a void function, so a
    // wrong shape is only recorded here, and an answer that is no array gives an empty vector.
    std::vector<double> taps(int m) {
        Anyval* result = bl(host.context(), host.scalar(m));
        EXPECT_TRUE(IsArray(result, battle_lemarie_length(m), 1));
        std::vector<double> h;
        if (result->tag == TAG_ARRAY)
            for (const auto& row : matrix_rows(result)) h.push_back(row[0]);
        return h;
    }
    TestHost host;
};

TEST(BSplineAtInteger, CardinalSplineValues) {
    EXPECT_EQ(bspline_at_integer(2, 1), 1.0);
    EXPECT_EQ(bspline_at_integer(2, 2), 0.0);
    EXPECT_EQ(bspline_at_integer(3, 1), 0.5);
    EXPECT_EQ(bspline_at_integer(4, 2), 2.0 / 3);
    EXPECT_EQ(bspline_at_integer(4, 1), 1.0 / 6);
    EXPECT_EQ(bspline_at_integer(4, 0), 0.0);
    EXPECT_EQ(bspline_at_integer(4, 5), 0.0);
    // The values at the integers sum to 1 (partition of unity).
    for (int p = 2; p <= 14; ++p) {
        double sum = 0;
        for (int k = 0; k <= p; ++k) sum += bspline_at_integer(p, k);
        EXPECT_NEAR(sum, 1.0, 1e-15) << p;
    }
}

TEST_F(BattleLemarieTest, OrderZeroIsTheHaarFilterCentred) {
    const std::vector<double> h = taps(0);
    ASSERT_EQ(h.size(), 40u);
    // The first tap has index -19, so rows 19 and 20 are indices 0 and 1.
    for (int t = 0; t < 40; ++t) {
        if (t == 19 || t == 20)
            EXPECT_NEAR(h[t], 1 / sqrt2, 1e-15) << t;
        else
            EXPECT_LT(std::fabs(h[t]), 1e-12) << t;
    }
    EXPECT_EQ(CurrentFilter::primal_lowpass_start, -19);
    EXPECT_EQ(CurrentFilter::primal_highpass_start, -19);
}

TEST_F(BattleLemarieTest, CentreTapsOfOrdersOneAndThree) {
    struct Case {
        int m;
        double centre[4];  // indices 0, 1, 2, 3
    };
    for (const Case& c : {Case{1, {0.8176464, 0.3972971, -0.0691010, -0.0519453}},
                          Case{3, {0.7661301, 0.4339226, -0.0502017, -0.1100370}}}) {
        const std::vector<double> h = taps(c.m);
        ASSERT_EQ(h.size(), 39u);
        // Row 19 holds index 0, so i = 3 compares rows 22 and 16 with the same value.
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(h[19 + i], c.centre[i], 5e-8) << c.m << " index " << i;
            EXPECT_NEAR(h[19 - i], c.centre[i], 5e-8) << c.m << " index " << -i;
        }
    }
}

TEST_F(BattleLemarieTest, TapsAreSymmetricAndFallShortOfSqrt2) {
    // Below any rounding error, so that order 0, whose shortfall is about 0, passes the strict
    // comparison.
    double previous_shortfall = -1;
    for (int m = 0; m <= 6; ++m) {
        const std::vector<double> h = taps(m);
        const int L = battle_lemarie_length(m);
        ASSERT_EQ(int(h.size()), L);
        // Odd orders are symmetric about index 0 (row 19), even ones about 1/2.
        for (int t = 0; t < L; ++t) EXPECT_NEAR(h[t], h[(m % 2 ? 38 : 39) - t], 1e-15);
        double sum = 0;
        for (double x : h) sum += x;
        // The truncation loses more of the longer splines' tails.
        const double shortfall = sqrt2 - sum;
        EXPECT_GT(shortfall, previous_shortfall) << m;
        previous_shortfall = shortfall;
        // A -1 marks an order with no quoted value. The tolerance is 2 percent, plus 1e-15 to keep
        // it above zero for order 0.
        const double quoted[7] = {0.0, 5.5e-7, -1, -1, -1, -1, 2.9e-3};
        if (quoted[m] >= 0) {
            EXPECT_NEAR(shortfall, quoted[m], quoted[m] / 50 + 1e-15) << m;
        }
        EXPECT_EQ(CurrentFilter::wavelet->is_symmetric(), 1);
        // For example 40 taps give -19 and 39 taps give -18, by integer division.
        EXPECT_EQ(CurrentFilter::primal_highpass_start, 1 - L / 2);
    }
}

TEST_F(BattleLemarieTest, SecondCallReusesTheObject) {
    taps(2);
    Wavelet* first = CurrentFilter::wavelet;
    ASSERT_EQ(battle_lemarie_by_order(2), first);
    // Displaces order 2, so that finding it current again shows the repeated call installed it.
    install_filter(daublet_by_length(4));
    const std::vector<double> again = taps(2);
    EXPECT_EQ(CurrentFilter::wavelet, first);
    int objects = 0;
    for (BattleLemarie* b = battle_lemarie_list; b; b = b->next) objects += b->order == 2;
    EXPECT_EQ(objects, 1);
    // Its taps passed back as a filter select the same object.
    install_filter(daublet_by_length(4));
    EXPECT_EQ(select_filter_default(host.context(), host.vector(again)), first);
    EXPECT_EQ(CurrentFilter::primal_lowpass_start, -19);
}

TEST_F(BattleLemarieTest, RefusesBadOrders) {
    // Gives the refused calls a known filter to leave in place, checked after them.
    install_filter(daublet_by_length(6));
    ExpectErrors({
        {"bl(7)", bl(host.context(), host.scalar(7)), "filter unimplemented", 1},
        {"bl(2.5)", bl(host.context(), host.scalar(2.5)), "must be integer", 1},
        {"bl(-1)", bl(host.context(), host.scalar(-1)), "invalid level", 1},
        {"bl(2^32)", bl(host.context(), host.scalar(4294967296.0)), "invalid level", 1},
        {"bl(1 + 1i)", bl(host.context(), host.scalar(1, 1)), "must be real", 1},
    });
    EXPECT_EQ(CurrentFilter::wavelet, daublet_by_length(6));
    EXPECT_TRUE(IsArray(bl(host.context(), static_cast<Anyval*>(host.scalar(5))), 39, 1));
    EXPECT_EQ(error_position(bl(host.context(), static_cast<Anyval*>(host.vector({1})))), 1);
}

}  // namespace
