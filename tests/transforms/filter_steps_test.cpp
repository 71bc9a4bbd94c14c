/*
 * Checks the one-level periodic and symmetric filter steps, and the periodic step on a block of a
 * matrix, against the same sums written out as plain loops. The steps take only data, a length and
 * an order flag; the filter comes from the shared CurrentFilter, so every test installs one before
 * its first step that should succeed. Taps held by an InstalledTaps must outlive the steps that
 * use them. A step returns nullptr on success and a message otherwise. Some comparisons allow a
 * rounding tolerance, while others demand equal bits and so also fix the order in which terms are
 * added.
 */
#include "transforms/filter_steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "filters/family_functions.h"
#include "filters/filter_registries.h"
#include "harness/test_host.h"
#include "installed_taps.h"
#include "step_references.h"

namespace {

using Step = const char* (*)(double*, int, int);

// The sine plus a slope gives samples with no symmetry or period that could hide a misplaced
// index. The values depend on n alone, so a second call with the same n returns the same bits; the
// synthesis test relies on this to show that its input was left alone.
std::vector<double> ramp(int n) {
    std::vector<double> x(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        x[i] = std::sin(1.0 + 0.7 * i) + 0.1 * i;
    return x;
}

// A tolerance of 0.0 demands equal values. The size check comes first because the loop indexes
// both vectors by the length of actual; when it fails it leaves only this helper, and the calling
// test runs on.
void expect_near(const std::vector<double>& actual, const std::vector<double>& expected,
                 double tolerance, const char* what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " entry " << i;
}

// The periodic analysis written out: x~[i] = x[i mod n]; order 1 puts the
// high-pass half first.
std::vector<double> reference_periodic_analysis(const std::vector<double>& x, const Taps& h,
                                                const Taps& g, int order = 0) {
    // The length must be even, as in every call here: n / 2 coefficients go to each half, and an
    // odd n would leave the last entry at 0.
    const int n = static_cast<int>(x.size());
    std::vector<double> out(x.size());
    for (int k = 0; k < n / 2; ++k) {
        for (int pass = 0; pass < 2; ++pass) {
            const Taps& f = pass == 0 ? h : g;
            double sum = 0.0;
            // The % of a negative number is negative or zero in C++, hence the added n and the
            // second %. With n = 4, k = 0 and start -1 the first tap has index -1: -1 % 4 = -1,
            // plus 4 is 3, so it reads the last sample. This also holds for filters that reach
            // over several periods.
            for (size_t t = 0; t < f.taps.size(); ++t)
                sum += f.taps[t] * x[((2 * k + f.start + static_cast<int>(t)) % n + n) % n];
            // The xor swaps the halves when order is 1. For n = 4 and order 1 the low-pass value
            // of k = 1 goes to (0 ^ 1) * 4 / 2 + 1 = 3, and the high-pass one to entry 1.
            out[(pass ^ order) * n / 2 + k] = sum;
        }
    }
    return out;
}

// Fewer than two samples hold no low-pass and high-pass pair, so each step has to refuse them
// before it writes anything. The values 7.0 and -1.0 are markers that would show a write.
TEST(FilterSteps, ShortPartsAreInvalidLevelsAndStayUntouched) {
    InstalledTaps haar(haar_taps());
    haar.install();
    const Step steps[] = {analysis_step_periodic, synthesis_step_periodic,
                          analysis_step_symmetric, synthesis_step_symmetric};
    for (Step step : steps) {
        for (int n : {0, 1}) {
            double x[1] = {7.0};
            EXPECT_STREQ(step(x, n, 0), "invalid level");
            EXPECT_EQ(x[0], 7.0);
        }
    }
    for (int n : {0, 1}) {
        const double x[1] = {7.0};
        double y[1] = {-1.0};
        EXPECT_STREQ(synthesis_step_periodic_into(x, y, n, 0), "invalid level");
        EXPECT_EQ(y[0], -1.0);
    }
    // The two doubles serve both shapes: as 1 x 2 each column pointer leads to one entry, as 2 x 1
    // the first column holds both. One short dimension is enough for the refusal, though the other
    // has length 2.
    double block[2] = {1.0, 2.0};
    double* columns[2] = {block, block + 1};
    EXPECT_STREQ(analysis_step_periodic2d(columns, 1, 2, 0, 0, 0, 0), "invalid level");
    EXPECT_STREQ(analysis_step_periodic2d(columns, 2, 1, 0, 0, 0, 0), "invalid level");
}

// The pairs (1, 2) and (3, 4) have sums 3 and 7 and differences -1 and -1, each divided by sqrt 2.
// Order 1 puts the differences first, and synthesis must be given the same flag to read the halves
// correctly.
TEST(FilterSteps, HaarOnFourSamplesBothOrders) {
    InstalledTaps haar(haar_taps());
    haar.install();
    const std::vector<double> data{1, 2, 3, 4};
    const std::vector<double> expected[2] = {
        {3 / kRoot2, 7 / kRoot2, -1 / kRoot2, -1 / kRoot2},
        {-1 / kRoot2, -1 / kRoot2, 3 / kRoot2, 7 / kRoot2}};
    for (int order = 0; order < 2; ++order) {
        std::vector<double> x = data;
        ASSERT_EQ(analysis_step_periodic(x.data(), 4, order), nullptr);
        expect_near(x, expected[order], 1e-15, "analysis");
        ASSERT_EQ(synthesis_step_periodic(x.data(), 4, order), nullptr);
        expect_near(x, data, 1e-15, "synthesis");
    }
}

TEST(FilterSteps, PeriodicAnalysisMatchesTheWrittenOutSums) {
    // The 4-tap filter is orthonormal and serves as its own dual; the 5-tap one needs the 3-tap
    // filter as its dual, from which the analysis high-pass is made. At n = 2 both filters are
    // longer than the data, so the wrapped index passes over the same sample more than once.
    for (const Taps& low : {daubechies4_taps(), bspline5_taps()}) {
        InstalledTaps filter(low, low.taps.size() == 4 ? low : bspline3_taps());
        filter.install();
        for (int n : {2, 4, 6, 16}) {
            std::vector<double> x = ramp(n);
            // The reference has to be computed before the step, which overwrites x.
            const std::vector<double> expected =
                reference_periodic_analysis(x, filter.primal_low(), filter.primal_high());
            ASSERT_EQ(analysis_step_periodic(x.data(), n, 0), nullptr);
            expect_near(x, expected, 1e-14, "periodic analysis");
        }
    }
}

// Primal and dual low-pass filters whose synthesis terms line up in every
// way: equal lengths at one start, shifted starts, unequal lengths, filters
// far apart, and filters reaching further than short parts.
struct LowPassPair {
    Taps primal;
    Taps dual;
};
// Only the first pairs are real wavelet filters at their usual positions. The others have shifted
// starts or arbitrary taps, so no reconstruction can be expected of them; they serve to compare
// the arithmetic of the steps with the scatter.
std::vector<LowPassPair> synthesis_pairs() {
    const Taps d4 = daubechies4_taps();
    return {{d4, d4},
            {Taps{d4.taps, 0}, Taps{d4.taps, 0}},
            {bspline5_taps(), bspline3_taps()},
            {Taps{bspline5_taps().taps, 3}, Taps{bspline3_taps().taps, -6}},
            {Taps{{0.3, -0.2, 0.9, 0.4, 0.1, -0.7, 0.25}, -11}, Taps{{0.5, 0.6}, 9}},
            {Taps{{1.0}, 2}, Taps{{0.6, 0.8, 0.0, -0.3}, -1}}};
}

// The synthesis H is the dual low-pass, G the high-pass of the primal one.
// The step in place and its out-of-place form both write the scatter; the
// out-of-place form leaves its input alone.
TEST(FilterSteps, PeriodicSynthesisIsTheScatterToTheLastBit) {
    for (const LowPassPair& pair : synthesis_pairs()) {
        InstalledTaps filter(pair.primal, pair.dual);
        filter.install();
        for (int n : {2, 4, 6, 10, 16, 38, 64}) {
            for (int order = 0; order < 2; ++order) {
                const std::vector<double> data = ramp(n);
                const std::vector<double> expected =
                    reference_periodic_synthesis(data, order, pair.dual, highpass_of(pair.primal));
                std::vector<double> x = data;
                ASSERT_EQ(synthesis_step_periodic(x.data(), n, order), nullptr);
                // The fill of -1.0 makes an entry that the out-of-place step fails to write differ
                // from the expected value.
                std::vector<double> y(static_cast<size_t>(n), -1.0);
                ASSERT_EQ(synthesis_step_periodic_into(data.data(), y.data(), n, order), nullptr);
                ASSERT_EQ(data, ramp(n));
                for (int i = 0; i < n; ++i) {
                    // Floating-point sums depend on the order of their additions, so equality here
                    // means that the steps add the terms in the order of the reference. A
                    // reordered loop can fail this even when its result is as accurate.
                    ASSERT_EQ(x[i], expected[i])
                        << pair.primal.start << " / " << pair.dual.start << " n " << n
                        << " order " << order << " entry " << i;
                    ASSERT_EQ(y[i], expected[i])
                        << "out of place, " << pair.primal.start << " / " << pair.dual.start
                        << " n " << n << " order " << order << " entry " << i;
                }
            }
        }
    }
}

// Every symmetric filter pair: the B-spline pairs, the Battle-Lemarie
// filters of bl 0 to 6 (39 and 40 taps, reaching over several periods of
// short parts) and Haar.
std::vector<Wavelet*> symmetric_filters() {
    // The pointers are used after the local host is gone, so the filters must not depend on its
    // lifetime.
    std::vector<Wavelet*> all;
    for (BSpline* b : bspline_registry)
        if (b)
            all.push_back(b);
    TestHost host;
    for (int m = 0; m <= 6; ++m) {
        bl(host.context(), host.scalar(m));
        all.push_back(battle_lemarie_by_order(m));
    }
    // Entry k of this registry has 2k taps, so entry 1 is the 2-tap Haar filter.
    all.push_back(daublet_registry[1]);
    return all;
}

// Both symmetric steps are their written-out forms: the analysis the sums
// over the reflected data, the synthesis the first n samples of the
// periodic synthesis of the table's extension.
TEST(FilterSteps, SymmetricStepsAreTheirWrittenOutFormsToTheLastBit) {
    const std::vector<Wavelet*> filters = symmetric_filters();
    // Seven Battle-Lemarie orders and one Haar filter leave 12 of the 20 for the B-spline pairs.
    // The count keeps a registry with missing entries from silently shrinking the test.
    ASSERT_EQ(filters.size(), 20u);
    for (Wavelet* w : filters) {
        ASSERT_NE(w, nullptr);
        // Nothing puts the earlier filter back after this call, unlike with InstalledTaps; the
        // last filter of the loop stays current when the test ends.
        install_filter(w);
        // Analysis takes the primal low-pass and the high-pass made from the dual; synthesis takes
        // the dual low-pass and the high-pass made from the primal. InstalledTaps pairs them the
        // same way.
        const Taps h = primal_lowpass_of(w);
        const Taps g = highpass_of(dual_lowpass_of(w));
        const Taps H = dual_lowpass_of(w);
        const Taps G = highpass_of(primal_lowpass_of(w));
        for (int n = 2; n <= 41; ++n) {
            for (int order = 0; order < 2; ++order) {
                const std::vector<double> data = ramp(n);
                const std::vector<double> extended =
                    table_extension(data, order, static_cast<int>(H.taps.size()));
                // An odd dual length gives period 2n - 2, an even one 2n: for n = 5 that is 8 or
                // 10. Both are even for every n, so the periodic synthesis can run on the
                // extension even where n is odd.
                ASSERT_EQ(extended.size(), size_t(H.taps.size() % 2 ? 2 * n - 2 : 2 * n));
                struct Form {
                    const char* what;
                    Step step;
                    std::vector<double> expected;
                };
                const Form forms[] = {
                    {"analysis", analysis_step_symmetric,
                     reference_symmetric_analysis(data, order, h, g)},
                    {"synthesis", synthesis_step_symmetric,
                     reference_periodic_synthesis(extended, order, H, G)},
                };
                for (const Form& form : forms) {
                    std::vector<double> x = data;
                    ASSERT_EQ(form.step(x.data(), n, order), nullptr);
                    // The synthesis reference is as long as the extension, so only its first n
                    // entries are compared.
                    for (int i = 0; i < n; ++i)
                        ASSERT_EQ(x[i], form.expected[i])
                            << form.what << ", " << w->primal_lowpass_length() << " / "
                            << w->dual_lowpass_length() << " taps, n " << n << " order "
                            << order << " entry " << i;
                }
            }
        }
    }
}

// Analysis then synthesis with the same order flag gives the data back.
void expect_round_trip(Step analysis, Step synthesis, const std::vector<int>& lengths,
                       const char* what) {
    // The caller installs the filter beforehand. A failed assertion ends this helper at the first
    // bad length, not the calling test.
    for (int n : lengths) {
        for (int order = 0; order < 2; ++order) {
            const std::vector<double> data = ramp(n);
            std::vector<double> x = data;
            ASSERT_EQ(analysis(x.data(), n, order), nullptr);
            ASSERT_EQ(synthesis(x.data(), n, order), nullptr);
            for (int i = 0; i < n; ++i)
                ASSERT_NEAR(x[i], data[i], 1e-13) << what << " n " << n << " order " << order
                                                  << " entry " << i;
        }
    }
}

// The last length is included when the stride meets it: (2, 32, 2) ends at 32. The stride must be
// positive or the loop would not advance.
std::vector<int> lengths_from(int first, int last, int step) {
    std::vector<int> v;
    for (int n = first; n <= last; n += step)
        v.push_back(n);
    return v;
}

TEST(FilterSteps, PeriodicRoundTrips) {
    InstalledTaps d4(daubechies4_taps());
    d4.install();
    expect_round_trip(analysis_step_periodic, synthesis_step_periodic, lengths_from(2, 32, 2),
                      "daubechies 4");
    // This install saves the filter set by d4. The destructors run in reverse order, so d4's taps
    // become current again while they still exist, and then d4 restores what was there before it.
    InstalledTaps pair(bspline5_taps(), bspline3_taps());
    pair.install();
    expect_round_trip(analysis_step_periodic, synthesis_step_periodic, lengths_from(2, 32, 2),
                      "bspline 5/3");
}

// The 5/3 pair has odd lengths and Haar an even one, so both kinds of extension are covered. Odd
// data lengths are included, since the symmetric steps do not need an even n.
TEST(FilterSteps, SymmetricRoundTripsForEveryLength) {
    InstalledTaps pair(bspline5_taps(), bspline3_taps());
    pair.install();
    expect_round_trip(analysis_step_symmetric, synthesis_step_symmetric, lengths_from(2, 41, 1),
                      "bspline 5/3, whole-sample");
    InstalledTaps haar(haar_taps());
    haar.install();
    expect_round_trip(analysis_step_symmetric, synthesis_step_symmetric, lengths_from(2, 41, 1),
                      "haar, half-sample");
}

// Five samples give three low-pass and two high-pass coefficients, so the boundary between the
// halves moves with the flag: entry 3 for order 0, entry 2 for order 1.
TEST(FilterSteps, SymmetricAnalysisOfFiveSamplesLaysOutBothOrders) {
    InstalledTaps pair(bspline5_taps(), bspline3_taps());
    pair.install();
    const std::vector<double> data = ramp(5);
    std::vector<double> low_first = data;
    std::vector<double> high_first = data;
    ASSERT_EQ(analysis_step_symmetric(low_first.data(), 5, 0), nullptr);
    ASSERT_EQ(analysis_step_symmetric(high_first.data(), 5, 1), nullptr);
    // order 0: s0 s1 s2 d0 d1; order 1: d0 d1 s0 s1 s2
    const std::vector<double> moved{low_first[3], low_first[4], low_first[0], low_first[1],
                                    low_first[2]};
    expect_near(high_first, moved, 0.0, "order 1 layout");
    // s_0 over the whole-sample extension x1 x0 | x0 x1 x2 ...
    const Taps& h = pair.primal_low();
    // The taps start at index -2, so the sum reads x[-2] to x[2]. Reflected about x[0], these are
    // x[2], x[1], x[0], x[1], x[2].
    const double s0 = h.taps[0] * data[2] + h.taps[1] * data[1] + h.taps[2] * data[0] +
                      h.taps[3] * data[1] + h.taps[4] * data[2];
    EXPECT_NEAR(low_first[0], s0, 1e-15);
}

// With a one-tap low-pass filter at index t, s_0 of two samples is x~[t].
TEST(FilterSteps, SymmetricExtensionsOfTwoSamples) {
    const double x0 = 10.0, x1 = 20.0;
    for (int t = -4; t <= 5; ++t) {
        InstalledTaps whole(Taps{{1.0}, t});  // odd length: whole-sample, period 2
        whole.install();
        double x[2] = {x0, x1};
        ASSERT_EQ(analysis_step_symmetric(x, 2, 0), nullptr);
        // An index of period 2, brought into 0 or 1 for negative t too: t = -3 gives -1, then 1,
        // so x1.
        EXPECT_EQ(x[0], ((t % 2) + 2) % 2 == 0 ? x0 : x1) << "whole-sample index " << t;

        // The zero second tap makes the length even without adding to the sum, which still reads
        // x~[t] alone. For t = -1 the pattern index is 3, giving x0.
        InstalledTaps half(Taps{{1.0, 0.0}, t});  // even length: half-sample, period 4
        half.install();
        double y[2] = {x0, x1};
        ASSERT_EQ(analysis_step_symmetric(y, 2, 0), nullptr);
        const double pattern[4] = {x0, x1, x1, x0};
        EXPECT_EQ(y[0], pattern[((t % 4) + 4) % 4]) << "half-sample index " << t;
    }
}

TEST(FilterSteps, SymmetricExtendFollowsTheTable) {
    struct Case {
        // With s = 1, 2 and d = 10, 20, an odd length gives 1 2 2 and 10 20 10 (2n - 2 = 6
        // entries), an even one 1 2 2 1 and 10 20 -20 -10 (2n = 8), where the high-pass half is
        // mirrored with its sign changed.
        int dual_length;  // parity chooses the extension
        std::vector<double> x;
        int order;
        std::vector<double> expected;
    };
    // s = 1, 2 (, 3) and d = 10, 20 as laid out by the order flag
    const Case cases[] = {
        {3, {1, 2, 10, 20}, 0, {1, 2, 2, 10, 20, 10}},
        {3, {1, 2, 3, 10, 20}, 0, {1, 2, 3, 2, 10, 20, 20, 10}},
        {2, {1, 2, 10, 20}, 0, {1, 2, 2, 1, 10, 20, -20, -10}},
        {2, {1, 2, 3, 10, 20}, 0, {1, 2, 3, 2, 1, 10, 20, 0, -20, -10}},
        {2, {10, 20, 1, 2, 3}, 1, {10, 20, 0, -20, -10, 1, 2, 3, 2, 1}},
        {3, {1, 10}, 0, {1, 10}},
    };
    for (const Case& c : cases) {
        // The primal length stays at five in all cases, so a choice of extension made from it
        // would fail the cases with two dual taps. The taps are zeros because the expected values
        // are copies of the samples, not filtered sums.
        InstalledTaps filter(Taps{std::vector<double>(5, 0.0), -2},
                             Taps{std::vector<double>(static_cast<size_t>(c.dual_length), 0.0), 0});
        filter.install();
        WorkBuffer<double> out;
        int length = 0;
        ASSERT_TRUE(symmetric_extend(c.x.data(), static_cast<int>(c.x.size()), &out, &length,
                                     c.order));
        std::vector<double> got(out.get(), out.get() + length);
        expect_near(got, c.expected, 0.0, "extension");
        // The bit-exact test of the symmetric synthesis builds its expected values with
        // table_extension, so that helper is held to the same table.
        expect_near(table_extension(c.x, c.order, c.dual_length), c.expected, 0.0,
                    "the tests' own extension");
    }
}

// A column-major rows x cols matrix with its column pointers.
struct Block {
    int rows, cols;
    std::vector<double> plane;
    // Pointers into plane, one per column, which is the form the block step takes. They stay valid
    // only as long as plane is not resized, and copying a Block copies the pointers as they are.
    std::vector<double*> columns;
    Block(int r, int c) : rows(r), cols(c), plane(static_cast<size_t>(r * c)) {
        for (int i = 0; i < r * c; ++i)
            plane[i] = std::cos(0.3 * i) + 0.01 * i;
        for (int j = 0; j < c; ++j)
            columns.push_back(plane.data() + j * r);
    }
    // Unchecked; entry (2, 3) of a 40-row block is plane[3 * 40 + 2] = plane[122].
    double& at(int r, int c) { return plane[c * rows + r]; }
};

// The block step is the written-out analysis of every column of the block
// and then of every row, and leaves the rest alone.
TEST(FilterSteps, BlockStepIsColumnsThenRows) {
    InstalledTaps d4(daubechies4_taps());
    d4.install();
    struct Case {
        int rows, cols, block_rows, block_cols, row0, col0, column_order, row_order;
    };
    // The first block fills its matrix, the second has a margin on every side (rows 2 to 37 of 40,
    // columns 3 to 14 of 16), and the third ends at the last row and column.
    const Case cases[] = {{2, 8, 2, 8, 0, 0, 0, 1}, {40, 16, 36, 12, 2, 3, 1, 0},
                          {33, 6, 32, 4, 1, 2, 0, 0}};
    for (const Case& c : cases) {
        Block block(c.rows, c.cols);
        // The columns of this copy still point into block's plane, so expected is read and written
        // only through at(), which uses its own plane.
        Block expected = block;
        for (int q = c.col0; q < c.col0 + c.block_cols; ++q) {
            std::vector<double> column;
            for (int r = c.row0; r < c.row0 + c.block_rows; ++r)
                column.push_back(expected.at(r, q));
            column = reference_periodic_analysis(column, d4.primal_low(), d4.primal_high(),
                                                 c.column_order);
            for (int r = 0; r < c.block_rows; ++r)
                expected.at(c.row0 + r, q) = column[r];
        }
        // The rows are read from expected after the column results were written back, so this pass
        // filters filtered data, as the step must.
        for (int r = c.row0; r < c.row0 + c.block_rows; ++r) {
            std::vector<double> row;
            for (int q = c.col0; q < c.col0 + c.block_cols; ++q)
                row.push_back(expected.at(r, q));
            row = reference_periodic_analysis(row, d4.primal_low(), d4.primal_high(), c.row_order);
            for (int q = 0; q < c.block_cols; ++q)
                expected.at(r, c.col0 + q) = row[q];
        }
        ASSERT_EQ(analysis_step_periodic2d(block.columns.data(), c.block_rows, c.block_cols,
                                           c.row0, c.col0, c.column_order, c.row_order),
                  nullptr);
        // The whole plane is compared, so a write outside the block fails as well.
        expect_near(block.plane, expected.plane, 0.0, "block step");
    }
}

TEST(FilterSteps, BlockStepWithRowOrder1PutsRowLowPassRight) {
    InstalledTaps haar(haar_taps());
    haar.install();
    Block block(2, 8);
    for (int q = 0; q < 8; ++q) {
        block.at(0, q) = 1.0;
        block.at(1, q) = 1.0;
    }
    // The two flags differ, so mixing them up would show: with column order 1 and row order 0 the
    // 2s would stand in row 1, columns 0 to 3.
    ASSERT_EQ(analysis_step_periodic2d(block.columns.data(), 2, 8, 0, 0, 0, 1), nullptr);
    // A constant block: the column low-pass row holds 2/sqrt2 * sqrt2 = 2 in
    // the row low-pass half, now columns 4 .. 7; everything else is 0.
    for (int q = 0; q < 8; ++q) {
        EXPECT_NEAR(block.at(0, q), q >= 4 ? 2.0 : 0.0, 1e-15) << q;
        EXPECT_NEAR(block.at(1, q), 0.0, 1e-15) << q;
    }
}

}  // namespace
