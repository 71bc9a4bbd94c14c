/*
 * Checks the filter objects and the helpers that build and find them: high-pass construction, tap
 * comparison and column trimming first, then the built-in registries, and last the filters made
 * from a caller's matrix. A filter's low-pass taps and starting index fix the length, start and
 * signs of its high-pass, so the tests recompute those values by formula and compare. TestHost
 * supplies the matrices that the lookups and create functions read. Filters made by create join
 * global lists, newest first, so the order of creation matters where a test looks at the list.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "filters/current_filter.h"
#include "filters/filter_registries.h"
#include "harness/test_host.h"

namespace {

// The parity of the first negated tap is that of len / 2 rounded down: 4 gives 2, so tap 0 is
// negated, while 39 gives 19, so negation starts at tap 1. Odd lengths and a single tap are
// included because the halving rounds there.
TEST(Highpass, ReversesAndNegatesFromTheRightParity) {
    struct Case {
        int len;
        int first_negated;
    };
    for (Case c : {Case{4, 0}, Case{6, 1}, Case{5, 0}, Case{39, 1}, Case{2, 1}, Case{1, 0}}) {
        std::vector<double> h(c.len), g(c.len);
        for (int i = 0; i < c.len; ++i) h[i] = i + 1;
        make_highpass(g.data(), h.data(), c.len);
        for (int j = 0; j < c.len; ++j) {
            // With first_negated 1 and j 0 the remainder is -1, not 1, so the test compares with
            // zero. For h = {1, 2} this expects g = {2, -1}.
            const double sign = (j - c.first_negated) % 2 == 0 ? -1 : 1;
            EXPECT_EQ(g[j], sign * h[c.len - 1 - j]) << "len " << c.len << " tap " << j;
        }
    }
}

TEST(FiltersEqual, RelativeToleranceEdges) {
    struct Case {
        double a, b;
        bool equal;
    };
    // The tolerance scales with the values: a relative difference of 1e-13 passes and 2e-12 does
    // not, at 1e-200 as much as at 1. There is no absolute floor, so zero matches zero but not
    // 1e-300.
    for (Case c : {Case{0.0, 0.0, true}, Case{0.0, 1e-300, false}, Case{1.0, 1.0 + 1e-13, true},
                   Case{1.0, 1.0 + 2e-12, false}, Case{-0.5, 0.5, false},
                   Case{1e-200, 1e-200 * (1 + 1e-13), true}}) {
        EXPECT_EQ(filters_equal(&c.a, &c.b, 1), c.equal) << c.a << " vs " << c.b;
    }
    const double a[2] = {1.0, 2.0}, b[2] = {1.0, 3.0};
    EXPECT_TRUE(filters_equal(a, b, 1));   // only the first tap is compared
    EXPECT_FALSE(filters_equal(a, b, 2));
    EXPECT_TRUE(filters_equal(a, b, 0));
    // Two null arrays count as equal whatever the tap count, but one null array against a real one
    // does not.
    EXPECT_TRUE(filters_equal(nullptr, nullptr, 3));
    EXPECT_FALSE(filters_equal(a, nullptr, 2));
    EXPECT_FALSE(filters_equal(nullptr, a, 2));
}

TEST(ColumnLengths, DropTrailingExactZerosOfEachColumn) {
    TestHost host;
    aMatrix* F = host.matrix({{1, 5}, {1, 0}, {0, 0}, {0, 0}});
    EXPECT_EQ(first_column_length(F), 2);
    EXPECT_EQ(second_column_length(F), 1);
    // Trimming stops at the last nonzero entry, so the leading zero of {0, 3, 0} still counts and
    // the length is 2. A column of zeros trims to length 0.
    aMatrix* inner_zero = host.matrix({{0, 0}, {3, 0}, {0, 0}});
    EXPECT_EQ(first_column_length(inner_zero), 2);
    EXPECT_EQ(second_column_length(inner_zero), 0);
    EXPECT_EQ(first_column_length(host.empty_matrix(4, 2)), 0);
    // A one-column matrix has no second column to read.
    EXPECT_EQ(second_column_length(host.vector({1, 2})), 0);
}

// Every built-in object with its expected per-class answers.
struct Expected {
    const Wavelet* w;
    int n;
    // The flags are ints, not bools, because they are compared with accessors that answer 0 or 1.
    int lowpass_start, highpass_start, symmetric, interval;
};

std::vector<Expected> orthonormal_members() {
    // Ten Daublets, nine Symmlets and five Coiflets give 24 entries. For the first two families
    // both filters start at 1 - n / 2: length 4 occupies -1..2, and mirroring 2 to 1 - 2 gives -1
    // again.
    std::vector<Expected> all;
    for (int n = 2; n <= 20; n += 2)
        all.push_back({daublet_by_length(n), n, 1 - n / 2, 1 - n / 2, n == 2, n == 4 || n == 6});
    for (int n = 4; n <= 20; n += 2)
        all.push_back({symmlet_by_length(n), n, 1 - n / 2, 1 - n / 2, 0, n <= 16});
    // Coiflets sit off centre, so their two starts differ beyond length 6. Length 12 occupies
    // -4..7, which puts the high-pass start at 1 - 7 = -6.
    const int coiflet_low[] = {-2, -4, -6, -8, -10}, coiflet_high[] = {-2, -6, -10, -14, -18};
    for (int i = 0; i < 5; ++i)
        all.push_back({coiflet_by_length(6 * (i + 1)), 6 * (i + 1), coiflet_low[i],
                       coiflet_high[i], 0, 0});
    return all;
}

TEST(BuiltInObjects, AnswerTheirClassRules) {
    for (const Expected& e : orthonormal_members()) {
        // A failed lookup must stop the test here, since the lines below dereference the pointer.
        ASSERT_NE(e.w, nullptr) << e.n;
        SCOPED_TRACE(e.n);
        EXPECT_EQ(e.w->kind(), WAVELET_ORTHONORMAL);
        EXPECT_EQ(e.w->primal_lowpass_length(), e.n);
        EXPECT_EQ(e.w->dual_highpass_length(), e.n);
        EXPECT_EQ(e.w->primal_lowpass_start(), e.lowpass_start);
        EXPECT_EQ(e.w->dual_lowpass_start(), e.lowpass_start);
        EXPECT_EQ(e.w->primal_highpass_start(), e.highpass_start);
        EXPECT_EQ(e.w->dual_highpass_start(), e.highpass_start);
        EXPECT_EQ(e.w->primal_highpass_negated(), 0);
        EXPECT_EQ(e.w->is_symmetric(), e.symmetric);
        EXPECT_EQ(e.w->has_interval_filters(), e.interval);
        // This compares addresses, so the dual side must share the primal array and not merely
        // hold equal taps.
        EXPECT_EQ(e.w->dual_lowpass(), e.w->primal_lowpass());
        // Boundary filters and boundary cascades come together or not at all, and
        // has_interval_filters must agree with their presence.
        const bool has_sets = e.w->left_lowpass_boundary_filters() != nullptr;
        EXPECT_EQ(has_sets, e.interval != 0);
        EXPECT_EQ(e.w->right_highpass_boundary_filters() != nullptr, has_sets);
        EXPECT_EQ(e.w->left_boundary_cascades() != nullptr, has_sets);
        EXPECT_EQ(e.w->right_boundary_cascades() != nullptr, has_sets);
    }
}

TEST(BuiltInObjects, HighpassOccupiesTheMirroredIndices) {
    // A high-pass filter built from a low-pass filter on indices a..b lies
    // on 1-b..1-a; for a pair, each side's high-pass comes from the other
    // side's low-pass.
    std::vector<const Wavelet*> all;
    for (const Expected& e : orthonormal_members()) all.push_back(e.w);
    for (const BSpline* b : bspline_registry)
        if (b) all.push_back(b);
    ASSERT_EQ(all.size(), 24u + 12u);
    for (const Wavelet* w : all) {
        // The last index is start + length - 1. For bspline_by_order(2, 2), with 5 primal taps
        // from -2 and 3 dual taps from -1, the last dual index is 1 and the last primal index is
        // 2, so the high-pass starts are 0 and -1.
        const int last_dual = w->dual_lowpass_start() + w->dual_lowpass_length() - 1;
        const int last_primal = w->primal_lowpass_start() + w->primal_lowpass_length() - 1;
        EXPECT_EQ(w->primal_highpass_start(), 1 - last_dual);
        EXPECT_EQ(w->dual_highpass_start(), 1 - last_primal);
    }
}

TEST(BuiltInObjects, BSplinesAreSymmetricPairsWithoutIntervalFilters) {
    int count = 0;
    // The registry is indexed by primal length, and lengths without a B-spline hold null.
    for (int p = 0; p < 21; ++p) {
        const BSpline* b = bspline_registry[p];
        if (!b) continue;
        ++count;
        EXPECT_EQ(b->primal_lowpass_length(), p);
        EXPECT_EQ(b->kind(), WAVELET_BIORTHOGONAL);
        EXPECT_EQ(b->is_symmetric(), 1);
        EXPECT_EQ(b->has_interval_filters(), 0);
        EXPECT_EQ(b->left_lowpass_boundary_filters(), nullptr);
        EXPECT_EQ(b->primal_highpass_length(), b->dual_lowpass_length());
        EXPECT_EQ(b->dual_highpass_length(), p);
    }
    EXPECT_EQ(count, 12);
}

TEST(Lookups, AnswerNullOutsideTheirRegistries) {
    EXPECT_EQ(daublet_by_length(0), nullptr);
    EXPECT_EQ(daublet_by_length(-4), nullptr);
    EXPECT_EQ(daublet_by_length(3), nullptr);
    EXPECT_EQ(daublet_by_length(22), nullptr);
    // The Symmlet registry begins at length 4, although a Daublet of length 2 exists.
    EXPECT_EQ(symmlet_by_length(2), nullptr);
    EXPECT_EQ(coiflet_by_length(8), nullptr);
    EXPECT_EQ(coiflet_by_length(32), nullptr);
    EXPECT_NE(coiflet_by_length(30), nullptr);
    EXPECT_EQ(bspline_by_order(2, 3), nullptr);
    const BSpline* b = bspline_by_order(3, 1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->primal_lowpass_length(), 4);
    EXPECT_EQ(b->dual_lowpass_length(), 4);
}

TEST(Lookups, ByFilterNeedTheRightShapeAndTaps) {
    TestHost host;
    const Daublet* d4 = daublet_by_length(4);
    std::vector<double> taps(d4->primal_lowpass(), d4->primal_lowpass() + 4);
    EXPECT_EQ(find_daublet_by_filter(host.vector(taps)), d4);
    EXPECT_EQ(find_daublet(host.vector(taps), -1, 0), d4);
    // The taps alone are not enough: the built-in starts at -1 with no negation, so another offset
    // or flag finds nothing.
    EXPECT_EQ(find_daublet(host.vector(taps), 0, 0), nullptr);
    EXPECT_EQ(find_daublet(host.vector(taps), -1, 1), nullptr);
    EXPECT_EQ(find_daublet_by_filter(host.empty_matrix(4, 1)), nullptr);
    EXPECT_EQ(find_daublet_by_filter(host.matrix({{taps[0], 0}, {taps[1], 0}})), nullptr);
    // A relative change of 1e-11 in one tap is already outside the comparison tolerance.
    taps[3] *= 1 + 1e-11;
    EXPECT_EQ(find_daublet_by_filter(host.vector(taps)), nullptr);
    EXPECT_EQ(find_coiflet_by_filter(host.vector(std::vector<double>(40, 1.0))), nullptr);

    const BSpline* b = bspline_by_order(2, 2);
    // The dual filter has 3 taps against 5, so its column ends in two zeros that must be trimmed
    // before the lengths can match.
    std::vector<std::vector<double>> pair(5, std::vector<double>(2, 0.0));
    for (int i = 0; i < 5; ++i) pair[i][0] = b->primal_lowpass()[i];
    for (int i = 0; i < 3; ++i) pair[i][1] = b->dual_lowpass()[i];
    EXPECT_EQ(find_bspline_by_filter(host.matrix(pair)), b);
    EXPECT_EQ(find_bspline(host.matrix(pair), -2, -1, 0, 0), b);
    EXPECT_EQ(find_bspline(host.matrix(pair), -2, -1, 0, 1), nullptr);
    pair.push_back({0, 0});  // trailing zero rows do not count
    EXPECT_EQ(find_bspline_by_filter(host.matrix(pair)), b);
    // Filling one padding zero makes the dual column 4 long, which no longer fits the 3-tap dual
    // filter.
    pair[3][1] = 0.5;
    EXPECT_EQ(find_bspline_by_filter(host.matrix(pair)), nullptr);
}

TEST(UserDefinedOrthonormal, NegationFlipsOnlyTheHighpass) {
    TestHost host;
    aMatrix* F = host.vector({0.25, 0.75, 0.5, -0.125, 0.0});
    UserDefinedOrthonormal* plain = UserDefinedOrthonormal::create(F, 3, 0);
    UserDefinedOrthonormal* negated = UserDefinedOrthonormal::create(F, 3, 1);
    ASSERT_TRUE(plain && negated);
    // New objects go to the head of the list, so the one created second comes first and links to
    // the other.
    EXPECT_EQ(user_orthonormal_list, negated);
    EXPECT_EQ(negated->next, plain);
    ASSERT_EQ(plain->primal_lowpass_length(), 5);  // the trailing zero counts
    // The general start is 2 - start - length. Five taps from 3 occupy 3..7, and 1 - 7 is also -6.
    EXPECT_EQ(plain->primal_highpass_start(), 2 - 3 - 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(negated->primal_lowpass()[i], plain->primal_lowpass()[i]);
        EXPECT_EQ(negated->primal_highpass()[i], -plain->primal_highpass()[i]);
    }
    for (int t = 0; t < cascade_size(5); ++t)
        EXPECT_EQ(negated->primal_cascade()[t], plain->primal_cascade()[t]);
    EXPECT_EQ(negated->primal_lowpass_start(), plain->primal_lowpass_start());
    EXPECT_EQ(negated->primal_highpass_negated(), 1);
    EXPECT_EQ(negated->dual_highpass_negated(), 1);
    EXPECT_EQ(find_user_orthonormal(F, 3, 0), plain);
    EXPECT_EQ(find_user_orthonormal(F, 3, 1), negated);
    // The offset is part of what identifies a user filter, so equal taps at 2 instead of 3 do not
    // match.
    EXPECT_EQ(find_user_orthonormal(F, 2, 0), nullptr);
}

TEST(UserDefinedBiorthogonal, NegatesEachSideOnItsOwn) {
    TestHost host;
    // The second column ends in a zero, so the primal filter has 3 taps and the dual 2. The
    // arguments after the matrix are the two starts, then the two negation flags, primal before
    // dual.
    aMatrix* F = host.matrix({{0.5, 1.0}, {1.0, 0.5}, {0.5, 0.0}});
    UserDefinedBiorthogonal* plain = UserDefinedBiorthogonal::create(F, -1, 0, 0, 0);
    UserDefinedBiorthogonal* dual_flip = UserDefinedBiorthogonal::create(F, -1, 0, 0, 1);
    ASSERT_TRUE(plain && dual_flip);
    EXPECT_EQ(plain->primal_lowpass_length(), 3);
    EXPECT_EQ(plain->dual_lowpass_length(), 2);
    EXPECT_EQ(plain->primal_highpass_start(), 2 - 0 - 2);
    EXPECT_EQ(plain->dual_highpass_start(), 2 + 1 - 3);
    // The loop bounds cross over: the primal high-pass has the dual low-pass's 2 taps, and the
    // dual high-pass has the primal's 3.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(dual_flip->primal_highpass()[i], plain->primal_highpass()[i]);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(dual_flip->dual_highpass()[i], -plain->dual_highpass()[i]);
    EXPECT_EQ(find_user_biorthogonal(F, -1, 0, 0, 1), dual_flip);
    EXPECT_EQ(find_user_biorthogonal(F, -1, 0, 0, 0), plain);
    EXPECT_EQ(find_user_biorthogonal(F, -1, 1, 0, 0), nullptr);
}

}  // namespace
