/*
 * Checks the stored filters against closed forms, published digits and the identities that
 * reconstruction depends on: sums of sqrt2, orthonormality to even shifts, biorthogonality of the
 * spline pairs, and orthonormal rows on an interval. The registries supply the members, and
 * correlation is the inner product behind all the orthogonality tests, with shift 0 for whole
 * matrix rows. Many tolerances are set per member to the accuracy of its digits, so changing a
 * table can mean revisiting its bound.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "filters/filter_registries.h"
#include "tests/support/filter_taps.h"

namespace {

constexpr double sqrt2 = 1.4142135623730951;

TEST(FilterBank, FourTapDaubletIsTheExactFilter) {
    const double r3 = std::sqrt(3.0), d = 4 * std::sqrt(2.0);
    // The numerators sum to 8, and 8 / (4 sqrt2) is sqrt2, the sum required of an orthonormal
    // low-pass filter.
    const double exact[4] = {(1 + r3) / d, (3 + r3) / d, (3 - r3) / d, (1 - r3) / d};
    const double* daub = daublet_by_length(4)->primal_lowpass();
    const double* symm = symmlet_by_length(4)->primal_lowpass();
    EXPECT_NE(daub, symm);  // separate copies
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(daub[i], exact[i], 4e-16) << i;
        EXPECT_EQ(symm[i], daub[i]) << i;
    }
}

TEST(FilterBank, ComputedTablesKeepThePublishedOrientation) {
    // First, second and last published value of each computed table, before
    // scaling.
    struct Case {
        const Wavelet* w;
        double scale, first, second, last;
    };
    // The scale brings each published normalisation to a sum of sqrt2: the symmlet digits sum to 2
    // and are divided by sqrt2, the coiflet digits sum to 1 and are multiplied by it. Checking
    // both ends catches a table stored in reverse.
    const Case cases[] = {
        {symmlet_by_length(8), 1 / sqrt2, 0.045570345896, -0.017824701442, -0.107148901418},
        {symmlet_by_length(10), 1 / sqrt2, 0.027632152958, -0.029842499869, 0.038654795955},
        {symmlet_by_length(12), 1 / sqrt2, -0.011031867509, 0.002499922093, 0.021784700327},
        {symmlet_by_length(14), 1 / sqrt2, 0.014521394762, 0.005671342686, 0.003792658534},
        {symmlet_by_length(16), 1 / sqrt2, 0.002672793393, -0.0004283943, -0.004783458512},
        {symmlet_by_length(18), 1 / sqrt2, 0.001981193736, 0.000876502539, 0.001512487309},
        {symmlet_by_length(20), 1 / sqrt2, -0.000649589896, 8.0661204e-5, 0.001089170447},
        {coiflet_by_length(6), sqrt2, -0.051429728471, 0.238929728471, -0.011070271529},
        {coiflet_by_length(12), sqrt2, 0.011587596739, -0.02932013798, -0.000509505399},
        {coiflet_by_length(18), sqrt2, -0.002682418671, 0.005503126709, -2.4465734e-05},
        {coiflet_by_length(24), sqrt2, 0.000630961046, -0.001152224852, -1.262175e-06},
        {coiflet_by_length(30), sqrt2, -0.0001499638, 0.0002535612, -6.73e-08},
    };
    for (const Case& c : cases) {
        const double* h = c.w->primal_lowpass();
        const int n = c.w->primal_lowpass_length();
        // Division and multiplication by sqrt2 are single roundings.
        EXPECT_EQ(h[0], c.scale == sqrt2 ? sqrt2 * c.first : c.first / sqrt2) << n;
        // Here 1 / sqrt2 has already been rounded, so the product can differ from a direct
        // division in the last bit. The first tap repeats the division itself and can be compared
        // exactly.
        EXPECT_NEAR(h[1], c.scale * c.second, 1e-17) << n;
        EXPECT_NEAR(h[n - 1], c.scale * c.last, 1e-17) << n;
    }
    EXPECT_EQ(daublet_by_length(20)->primal_lowpass()[19], -1.32642028945e-05);
}

TEST(FilterBank, LargestTapsSitWhereTheOffsetsSay) {
    for (const Coiflet* c : coiflet_registry) {
        if (!c) continue;
        const double* h = c->primal_lowpass();
        const int n = c->primal_lowpass_length();
        // The largest tap must sit at index 0: a filter that starts at -2 has to peak at array
        // position 2.
        EXPECT_EQ(std::max_element(h, h + n) - h, -c->primal_lowpass_start()) << n;
    }
    for (const Daublet* d : daublet_registry) {
        // The two Haar taps are equal and would fail the strict comparison below, which tells a
        // longer filter from its reverse.
        if (!d || d->primal_lowpass_length() == 2) continue;
        const double* h = d->primal_lowpass();
        EXPECT_GT(std::fabs(h[0]), std::fabs(h[d->primal_lowpass_length() - 1]));
    }
}

TEST(FilterBank, HaarAndTheFirstBSplinePairDifferByOneUlp) {
    const Daublet* haar = daublet_by_length(2);
    // The two constants are neighbouring doubles on either side of 1/sqrt2. Exact comparison keeps
    // them apart, so sharing one value between the families would fail here.
    EXPECT_EQ(haar->primal_lowpass()[0], 0.7071067811865475);
    EXPECT_EQ(haar->primal_lowpass()[1], 0.7071067811865475);
    const BSpline* pair = bspline_by_order(1, 1);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(pair->primal_lowpass()[i], 0.7071067811865476);
        EXPECT_EQ(pair->dual_lowpass()[i], 0.7071067811865476);
    }
}

TEST(FilterBank, QuadraticBSplinePair) {
    const BSpline* pair = bspline_by_order(2, 2);
    ASSERT_NE(pair, nullptr);
    const double primal[5] = {-1, 2, 6, 2, -1}, dual[5] = {1, 2, 1, 0, 0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(pair->primal_lowpass()[i], sqrt2 * (primal[i] / 8));
        EXPECT_EQ(pair->dual_lowpass()[i], sqrt2 * (dual[i] / 4));  // zeros after 3 taps
    }
    EXPECT_EQ(pair->primal_lowpass_start(), -2);
    EXPECT_EQ(pair->dual_lowpass_start(), -1);
}

// Sum of h[i] g[i + shift] over the overlap.
double correlation(const double* h, int hn, const double* g, int gn, int shift) {
    double s = 0;
    // Terms whose partner falls outside g are dropped, so a negative or too large shift is allowed
    // and gives 0 when nothing overlaps.
    for (int i = 0; i < hn; ++i)
        if (i + shift >= 0 && i + shift < gn) s += h[i] * g[i + shift];
    return s;
}

// Each member's published digits carry their own rounding; these bounds sit
// just above the defect that those digits give.
struct Rounding {
    const Wavelet* w;
    // Applies both to the sum of the taps and to each of their correlations.
    double bound;
};

std::vector<Rounding> orthonormal_roundings() {
    std::vector<Rounding> all;
    for (int n = 2; n <= 20; n += 2) all.push_back({daublet_by_length(n), 6e-13});
    for (int n = 4; n <= 16; n += 2) all.push_back({symmlet_by_length(n), 8e-13});
    all.push_back({symmlet_by_length(18), 3e-12});
    all.push_back({symmlet_by_length(20), 5e-10});
    // In order of length, 6 to 30 in steps of 6, so 6e-13 belongs to the 18-tap filter.
    const double coiflet_bounds[5] = {1e-12, 8e-12, 6e-13, 2.1e-11, 4.3e-9};
    for (int i = 0; i < 5; ++i) all.push_back({coiflet_by_length(6 * (i + 1)), coiflet_bounds[i]});
    return all;
}

TEST(FilterBank, OrthonormalFiltersSumToSqrt2AndAreOrthonormalToEvenShifts) {
    for (const Rounding& r : orthonormal_roundings()) {
        const double* h = r.w->primal_lowpass();
        const int n = r.w->primal_lowpass_length();
        SCOPED_TRACE(::testing::Message() << "kind of family of n = " << n << " bound " << r.bound);
        double sum = 0;
        for (int i = 0; i < n; ++i) sum += h[i];
        EXPECT_NEAR(sum, sqrt2, r.bound);
        // Negative shifts would repeat these values, since a filter's correlation with itself is
        // even, and from n on nothing overlaps.
        for (int shift = 0; shift < n; shift += 2)
            EXPECT_NEAR(correlation(h, n, h, n, shift), shift == 0 ? 1.0 : 0.0, r.bound) << shift;
    }
}

TEST(FilterBank, BSplinePairsAreBiorthogonal) {
    for (const BSpline* b : bspline_registry) {
        if (!b) continue;
        const int p = b->primal_lowpass_length(), d = b->dual_lowpass_length();
        SCOPED_TRACE(::testing::Message() << "pair " << b->order << "," << b->dual_order);
        // Index i of the primal filter meets index i + 2k of the dual one.
        const int offset = b->primal_lowpass_start() - b->dual_lowpass_start();
        for (int k = -p; k <= p; ++k) {
            // For the pair 2,2 the offset is -2 - (-1) = -1. At k = 0 the primal numerators 2, 6,
            // 2 meet the dual 1, 2, 1, giving 16, and 16 * 2 / (8 * 4) = 1. Both signs of k are
            // needed because the two filters differ.
            const double c = correlation(b->primal_lowpass(), p, b->dual_lowpass(), d, offset + 2 * k);
            EXPECT_NEAR(c, k == 0 ? 1.0 : 0.0, 1e-15) << k;
        }
    }
}

// The one-level interval analysis matrix of a member with boundary filters,
// for a signal of len samples: low-pass rows then high-pass rows, each with
// the M left boundary rows, the interior rows and the M right boundary rows.
// The interior high-pass rows come from the low-pass taps by the tests' own
// rule.
std::vector<std::vector<double>> interval_analysis(const Wavelet* w, int len) {
    const int n = w->primal_lowpass_length(), M = n / 2, half = len / 2;
    std::vector<std::vector<double>> W;
    const Taps low = primal_lowpass_of(w);
    const Taps high = highpass_of(low);
    const double* interior[2] = {low.taps.data(), high.taps.data()};
    const int starts[2] = {low.start, high.start};
    double** left[2] = {w->left_lowpass_boundary_filters(), w->left_highpass_boundary_filters()};
    double** right[2] = {w->right_lowpass_boundary_filters(), w->right_highpass_boundary_filters()};
    for (int kind = 0; kind < 2; ++kind) {
        for (int k = 0; k < M; ++k) {
            std::vector<double> row(len, 0.0);
            // Boundary filters grow by two taps per row: with n = 4, M is 2 and the rows hold 3
            // and 5 taps.
            for (int j = 0; j < M + 2 * k + 1; ++j) row[j] = left[kind][k][j];
            W.push_back(row);
        }
        // Leaves out M rows at each end for the boundary filters, so each kind has M + (half - 2M)
        // + M = half rows and the matrix is square. With n = 4 and len = 16 that is 2 + 4 + 2 = 8
        // rows per kind.
        for (int i = M; i < half - M; ++i) {
            std::vector<double> row(len, 0.0);
            for (int t = 0; t < n; ++t) row[2 * i + starts[kind] + t] = interior[kind][t];
            W.push_back(row);
        }
        // Runs downwards so that the shortest filter, nearest the edge, comes last, mirroring the
        // left side. Right filters are stored from the edge inwards, hence the filling from the
        // last column back.
        for (int k = M - 1; k >= 0; --k) {
            std::vector<double> row(len, 0.0);
            for (int t = 0; t < M + 2 * k + 1; ++t) row[len - 1 - t] = right[kind][k][t];
            W.push_back(row);
        }
    }
    return W;
}

TEST(FilterBank, IntervalBoundaryRowsAreOrthonormalWithTheInteriorRows) {
    struct Case {
        const Wavelet* w;
        double bound;  // the published data reach larger defects at 14 and 16 taps
    };
    std::vector<Case> cases = {{daublet_by_length(4), 5e-9}, {daublet_by_length(6), 5e-9}};
    for (int n = 4; n <= 12; n += 2) cases.push_back({symmlet_by_length(n), 5e-9});
    cases.push_back({symmlet_by_length(14), 6.5e-8});
    cases.push_back({symmlet_by_length(16), 1.2e-5});
    for (const Case& c : cases) {
        const int n = c.w->primal_lowpass_length();
        // A length of 4n leaves n interior rows of each kind, so boundary rows are tested against
        // interior rows as well as against each other.
        const auto W = interval_analysis(c.w, 4 * n);
        ASSERT_EQ(W.size(), size_t(4 * n));
        double worst = 0;
        // The matrix of inner products is symmetric, so its lower triangle with the diagonal is
        // enough. The worst distance from the identity is then held against the member's bound.
        for (size_t a = 0; a < W.size(); ++a)
            for (size_t b = 0; b <= a; ++b) {
                const double g = correlation(W[a].data(), 4 * n, W[b].data(), 4 * n, 0);
                worst = std::max(worst, std::fabs(g - (a == b ? 1.0 : 0.0)));
            }
        EXPECT_LT(worst, c.bound) << n;
    }
}

}  // namespace
