#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "filters/cascade_tables.h"
#include "filters/filter_registries.h"

namespace {

// The coefficients of H(z) H(z^2) H(z^4) H(z^8) H(z^16), by plain
// polynomial products.
std::vector<double> product_of_dilations(const std::vector<double>& h) {
    std::vector<double> product{1.0};
    for (int step = 1; step <= 16; step *= 2) {
        std::vector<double> next(product.size() + step * (h.size() - 1), 0.0);
        for (size_t i = 0; i < product.size(); ++i)
            for (size_t j = 0; j < h.size(); ++j) next[i + step * j] += product[i] * h[j];
        product = next;
    }
    return product;
}

TEST(CascadeTable, TwoTapFilterGivesThirtyTwoEqualSamples) {
    const double h[2] = {1 / std::sqrt(2.0), 1 / std::sqrt(2.0)};
    double out[33];
    out[32] = 99.0;
    make_cascade_table(out, h, 2);
    for (int t = 0; t < 32; ++t) EXPECT_NEAR(out[t], 0.1767766952966369, 1e-16) << t;
    EXPECT_EQ(out[32], 99.0);  // nothing written past the table
}

TEST(CascadeTable, OneTapFilterGivesItsFifthPower) {
    const double h[1] = {1.5};
    double out[1];
    make_cascade_table(out, h, 1);
    EXPECT_DOUBLE_EQ(out[0], std::pow(1.5, 5));
}

TEST(CascadeTable, HundredTapFilterFitsAndMatchesTheProduct) {
    std::vector<double> h(100);
    for (int i = 0; i < 100; ++i) h[i] = std::sin(0.37 * i + 0.1) / 8;
    std::vector<double> out(3070 + 1, 0.0);
    out[3070] = 99.0;
    make_cascade_table(out.data(), h.data(), 100);
    EXPECT_EQ(out[3070], 99.0);
    const std::vector<double> expected = product_of_dilations(h);
    ASSERT_EQ(expected.size(), 3070u);
    for (int t = 0; t < 3070; ++t) ASSERT_NEAR(out[t], expected[t], 1e-12) << t;
}

TEST(CascadeTable, WorkAreaIsLeftClearBetweenTables) {
    // A long table followed by a short one: the short one must not see the
    // long one's samples.
    std::vector<double> long_filter(101, 0.3), out(cascade_size(101));
    make_cascade_table(out.data(), long_filter.data(), 101);
    const double h[3] = {0.5, 1.0, 0.5};
    double short_out[cascade_size(3)];
    make_cascade_table(short_out, h, 3);
    const std::vector<double> expected = product_of_dilations({0.5, 1.0, 0.5});
    for (int t = 0; t < cascade_size(3); ++t) EXPECT_DOUBLE_EQ(short_out[t], expected[t]);
}

// The samples of an orthonormal scaling function are its coefficients on an
// orthonormal basis five levels finer: their squares sum to 1, and their sum
// is 2^(5/2) when the taps sum to sqrt2.
TEST(CascadeTable, OrthonormalMembersHaveUnitEnergy) {
    std::vector<const Wavelet*> members;
    for (const Daublet* d : daublet_registry)
        if (d) members.push_back(d);
    for (const Symmlet* s : symmlet_registry)
        if (s) members.push_back(s);
    for (const Coiflet* c : coiflet_registry)
        if (c) members.push_back(c);
    for (const Wavelet* w : members) {
        const double* table = w->primal_cascade();
        double sum = 0, squares = 0;
        for (int t = 0; t < cascade_size(w->primal_lowpass_length()); ++t) {
            sum += table[t];
            squares += table[t] * table[t];
        }
        EXPECT_NEAR(squares, 1.0, 1e-9) << w->primal_lowpass_length();
        // within the rounding of the published digits
        EXPECT_NEAR(sum, std::pow(2.0, 2.5), 5e-9) << w->primal_lowpass_length();
    }
}

double dot(const double* a, const double* b, int n) {
    double s = 0;
    for (int i = 0; i < n; ++i) s += a[i] * b[i];
    return s;
}

// The boundary scaling functions of one edge are orthonormal, so their
// tables (aligned at the edge) are orthonormal vectors; a wrong refinement
// index or table length breaks that.
TEST(BoundaryCascade, TablesOfOneEdgeAreOrthonormal) {
    std::vector<const Wavelet*> members = {daublet_by_length(4), daublet_by_length(6)};
    for (int n = 4; n <= 16; n += 2) members.push_back(symmlet_by_length(n));
    for (const Wavelet* w : members) {
        const int M = w->primal_lowpass_length() / 2, n = 2 * M;
        const double tolerance = 1e-9;  // the published boundary filters' accuracy
        double** left = w->left_boundary_cascades();
        double** right = w->right_boundary_cascades();
        ASSERT_TRUE(left && right);
        for (int k = 0; k < M; ++k) {
            const int size_k = 31 * M + 32 * k + 1;
            for (int j = 0; j <= k; ++j) {
                const int size_j = 31 * M + 32 * j + 1;
                const double expected = j == k ? 1.0 : 0.0;
                EXPECT_NEAR(dot(left[k], left[j], size_j), expected, tolerance)
                    << "n " << n << " left " << k << "," << j;
                // Right tables end at the edge.
                EXPECT_NEAR(dot(right[k] + (size_k - size_j), right[j], size_j), expected,
                            tolerance)
                    << "n " << n << " right " << k << "," << j;
            }
        }
    }
}

}  // namespace
