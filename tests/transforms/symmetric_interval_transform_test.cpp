/*
 * Checks the symmetric-extension wavelet transforms (dwts, idwts, iwpts) and the interval ones
 * (dwti, idwti) through the same entry points a host would call. Small cases are compared with
 * plain reference steps, exactly or to the last few bits. Wide sweeps over filters, lengths,
 * shapes and levels rely on forward-then-inverse round trips instead. Other tests pin down error
 * precedence, the number of interrupt polls and the treatment of overflow. Transform calls leave
 * their filter installed in the shared CurrentFilter, and some tests read it straight afterwards,
 * so the order of calls matters there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "builtin_filters.h"
#include "filters/current_filter.h"
#include "filters/family_functions.h"
#include "host/function_rows.h"
#include "step_references.h"
#include "tests/support/host_expectations.h"
#include "transforms/filter_steps.h"
#include "transforms/packet_transforms.h"
#include "transforms/wavelet_transforms.h"

namespace {

using Rows = std::vector<std::vector<double>>;

// Deterministic test data that varies in both directions. Entries stay within 1 + 0.03 r + 0.01 c
// in magnitude, so the last row of a 64 x 1 input is at most 2.89, which keeps the absolute
// tolerances used below meaningful.
Rows sample_rows(int rows, int cols) {
    Rows m(static_cast<size_t>(rows), std::vector<double>(static_cast<size_t>(cols)));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            m[r][c] = std::cos(0.41 * r - 0.9 * c + 0.3) + 0.03 * r + 0.01 * c;
    return m;
}

// Square root of the sum of all squared entries. The squares are not scaled, so this suits only
// moderate data such as sample_rows; an entry like 1.5e308 would overflow.
double norm(const Rows& m) {
    double sum = 0.0;
    for (const auto& row : m)
        for (double v : row)
            sum += v * v;
    return std::sqrt(sum);
}

// The written-out symmetric analysis of w applied to the leading r x c block
// of m, columns then rows.
void symmetric_block(const Wavelet* w, Rows& m, int r, int c) {
    // Each pass puts its low half first, so calling again with a smaller r and c performs the next
    // level on the leading corner. Entries outside the block keep their earlier coefficients.
    for (int q = 0; q < c; ++q) {
        std::vector<double> col;
        for (int i = 0; i < r; ++i)
            col.push_back(m[i][q]);
        col = symmetric_analysis_of(w, col, 0);
        for (int i = 0; i < r; ++i)
            m[i][q] = col[i];
    }
    // The rows are read after the columns have been replaced. Swapping the passes would round
    // differently, and the matrix test compares with a tolerance of 0.0.
    for (int i = 0; i < r; ++i) {
        const std::vector<double> row = symmetric_analysis_of(
            w, std::vector<double>(m[i].begin(), m[i].begin() + c), 0);
        // Writes only the c transformed entries; the rest of the row beyond the block is left
        // alone.
        std::copy(row.begin(), row.end(), m[i].begin());
    }
}

// The symmetric synthesis of x (order 0) written out plainly, with the
// installed filter's low-pass taps: the extension by the table of its halves,
// the scatter of every coefficient over the whole period, the fold of the
// overhang, and of that period the first n samples kept.
struct PlainSynthesis {
    std::vector<double> kept;
    // Overflow in this tail must not affect the answer; the flag lets a test prove that its data
    // really provokes one.
    bool discarded_not_finite = false;  // a sample of the period past n
};

// Reads the taps from CurrentFilter, so a transform call with the wanted filter must come first
// and no other filter may be installed in between. The length of x decides how many samples are
// kept.
PlainSynthesis plain_symmetric_synthesis(const std::vector<double>& x) {
    const int n = static_cast<int>(x.size());
    const Taps H{std::vector<double>(CurrentFilter::dual_lowpass,
                                     CurrentFilter::dual_lowpass + CurrentFilter::dual_lowpass_length),
                 CurrentFilter::dual_lowpass_start};
    // The high-pass taps for synthesis come from the primal low-pass, while the low-pass taps
    // above come from the dual one.
    const Taps G = highpass_of(
        Taps{std::vector<double>(CurrentFilter::primal_lowpass,
                                 CurrentFilter::primal_lowpass + CurrentFilter::primal_lowpass_length),
             CurrentFilter::primal_lowpass_start});
    const std::vector<double> period =
        reference_periodic_synthesis(table_extension(x, 0, CurrentFilter::dual_lowpass_length), 0, H, G);
    PlainSynthesis result;
    // The period is longer than the data wherever the extension added mirrored coefficients.
    // Samples from index n on are inspected for overflow but never returned.
    for (int j = 0; j < static_cast<int>(period.size()); ++j) {
        if (j < n)
            result.kept.push_back(period[j]);
        else if (!std::isfinite(period[j]))
            result.discarded_not_finite = true;
    }
    return result;
}

// GoogleTest builds a new fixture for each test, so every test starts with its own host and poll
// counters. The first poll count in InterruptPolls depends on this, as it is read without a reset.
class SymmetricIntervalTest : public ::testing::Test {
protected:
    KivCallContext* ctx() { return host.context(); }
    Anyval* num(double x) { return host.scalar(x); }
    aMatrix* F(const Wavelet* w) { return filter_matrix(host, w); }
    const Wavelet* bspline53() { return bspline_registry[5]; }  // primal 5, dual 3 taps
    // Serves both sides: it is refused by the symmetric transforms for lack of symmetry, and it
    // has the boundary filters that the interval transforms need.
    const Wavelet* d4() { return daublet_registry[2]; }

    TestHost host;
};

TEST_F(SymmetricIntervalTest, LengthFiveToLevelTwoAndBack) {
    const Rows x = sample_rows(5, 1);
    Anyval* forward = dwts(ctx(), host.matrix(x), num(2), F(bspline53()));
    ASSERT_ARRAY(forward, 5, 1);
    // [s_2 (2) | d_2 (1) | d_1 (2)]: level 1 on all 5, level 2 on the leading 3.
    std::vector<double> expected =
        symmetric_analysis_of(bspline53(), {x[0][0], x[1][0], x[2][0], x[3][0], x[4][0]}, 0);
    const std::vector<double> level2 =
        symmetric_analysis_of(bspline53(), {expected[0], expected[1], expected[2]}, 0);
    // Only the leading three entries are replaced; the two level 1 details at the end stay as they
    // were.
    std::copy(level2.begin(), level2.end(), expected.begin());
    const Rows got = matrix_rows(forward);
    for (int i = 0; i < 5; ++i)
        EXPECT_DOUBLE_EQ(got[i][0], expected[i]) << i;
    Anyval* back = idwts(ctx(), forward, num(2), F(bspline53()));
    ASSERT_ARRAY(back, 5, 1);
    EXPECT_NEAR_ROWS(matrix_rows(back), x, 1e-14);
    // Five samples allow at most floor(log2 5) = 2 levels, so level 3 is refused, and the error
    // names argument 2, the level.
    EXPECT_ERROR(dwts(ctx(), host.matrix(x), num(3), F(bspline53())), "invalid level", 2);
}

TEST_F(SymmetricIntervalTest, ChecksInTheirOrder) {
    aMatrix* v5 = host.matrix(sample_rows(5, 1));
    aMatrix* v8 = host.matrix(sample_rows(8, 1));
    aMatrix* v32 = host.matrix(sample_rows(32, 1));
    // The last number in each entry is the position of the argument blamed: 1 data, 2 level, 3
    // filter. Several entries break two rules at once, and the expected message shows which check
    // runs first. For example, level 9 on five samples with an unsymmetric filter must blame the
    // level, not the filter.
    ExpectErrors({
        {"dwts, not symmetric", dwts(ctx(), v5, num(2), F(d4())), "not a symmetric wavelet", 3},
        {"idwts, not symmetric", idwts(ctx(), v5, num(1), F(d4())), "not a symmetric wavelet", 3},
        {"dwts, the level before the symmetry", dwts(ctx(), v5, num(9), F(d4())), "invalid level",
         2},
        {"dwts, complex filter",
         dwts(ctx(), v5, num(1), host.complex_matrix({{1}, {1}}, {{0}, {1}})), "must be real array",
         3},
        {"dwti, no interval filters", dwti(ctx(), v8, num(1), F(bspline53())),
         "interval wavelets unimplemented", 3},
        {"dwti, the capability before the fit", dwti(ctx(), v8, num(20), F(bspline53())),
         "interval wavelets unimplemented", 3},
        {"idwti, the range before the capability", idwti(ctx(), v8, num(-1), F(bspline53())),
         "invalid level", 2},
        {"dwti, integrality before the capability", dwti(ctx(), v8, num(1.5), F(bspline53())),
         "must be integer", 2},
        {"dwti, level 4 of 32 fails in the step", dwti(ctx(), v32, num(4), F(d4())),
         "invalid level", 2},
        {"idwti, level 4 of 32 fails in the step", idwti(ctx(), v32, num(4), F(d4())),
         "invalid level", 2},
        {"dwti, level 6 of 32 fails the check", dwti(ctx(), v32, num(6), F(d4())), "invalid level",
         2},
        {"dwti, one sample at level 0", dwti(ctx(), host.vector({3}), num(0), F(d4())),
         "invalid level", 2},
        {"dwti, complex data", dwti(ctx(), host.complex_matrix({{1}}, {{1}}), num(0), F(d4())),
         "must be real array", 1},
    });
    // Counterpart to the level 4 failures above: at level 3 the halves of 32 samples still hold 32
    // >> 3 = 4 values, enough for this filter, whereas level 4 would leave 2.
    for (int level = 0; level <= 3; ++level)
        EXPECT_TRUE(IsArray(dwti(ctx(), v32, num(level), F(d4())), 32, 1)) << level;
    // Unlike dwti, which refuses a single sample even at level 0, dwts accepts it and returns the
    // value unchanged.
    Anyval* single = dwts(ctx(), host.vector({3}), num(0), F(bspline53()));
    ASSERT_ARRAY(single, 1, 1);
    EXPECT_EQ(matrix_rows(single)[0][0], 3.0);
}

TEST_F(SymmetricIntervalTest, SixByFiveMatrixBlocks) {
    const Rows x = sample_rows(6, 5);
    Anyval* forward = dwts(ctx(), host.matrix(x), num(2), F(bspline53()));
    ASSERT_ARRAY(forward, 6, 5);
    Rows expected = x;
    symmetric_block(bspline53(), expected, 6, 5);
    // Level 2 works on the low-pass corner: 6 rows and 5 columns halve, rounding up, to 3 and 3.
    symmetric_block(bspline53(), expected, 3, 3);
    EXPECT_NEAR_ROWS(matrix_rows(forward), expected, 0.0);
    Anyval* back = idwts(ctx(), forward, num(2), F(bspline53()));
    ASSERT_ARRAY(back, 6, 5);
    EXPECT_NEAR_ROWS(matrix_rows(back), x, 1e-13);
}

TEST_F(SymmetricIntervalTest, InterruptPolls) {
    aMatrix* m = host.matrix(sample_rows(6, 5));
    // Every column and row of the 6 x 5 and then the 3 x 3 block.
    dwts(ctx(), m, num(2), F(bspline53()));
    // One poll per line transformed: 5 columns + 6 rows at level 1, then 3 + 3 at level 2, giving
    // 17.
    EXPECT_EQ(host.polls, 17);
    host.polls = 0;
    idwts(ctx(), m, num(2), F(bspline53()));
    EXPECT_EQ(host.polls, 19);  // and once at the start of each level
    host.polls = 0;
    dwti(ctx(), host.matrix(sample_rows(16, 16)), num(2), F(d4()));
    // 16 + 16 lines at level 1 and 8 + 8 at level 2 make 48, with no extra poll per level here.
    EXPECT_EQ(host.polls, 48);
    host.polls = 0;
    dwts(ctx(), host.matrix(sample_rows(17, 1)), num(3), F(bspline53()));
    // A single column has no row pass, so three levels cost three polls.
    EXPECT_EQ(host.polls, 3);

    host.polls = 0;
    // From the seventh poll on the host asks to stop. The count must end at exactly 7, which shows
    // that the transform gives up at once instead of finishing its remaining lines.
    host.interrupt_from_poll = 7;
    EXPECT_ERROR(dwts(ctx(), m, num(2), F(bspline53())), "interrupted", 0);
    EXPECT_EQ(host.polls, 7);
    host.polls = 0;
    EXPECT_ERROR(idwti(ctx(), host.matrix(sample_rows(16, 16)), num(2), F(d4())), "interrupted",
                 0);
    host.polls = 0;
    // With one column, idwts polls at the start of a level and again for the column, so the third
    // poll falls at the start of the second level.
    host.interrupt_from_poll = 3;
    EXPECT_ERROR(idwts(ctx(), host.matrix(sample_rows(9, 1)), num(3), F(bspline53())),
                 "interrupted", 0);
}

// Symmetric synthesis computes only the samples it keeps: a sample of the
// extended period that it throws away may overflow without an answer of
// "overflow", while a kept one that overflows still answers it. The kept
// values are those of the plain scatter to the last bit.
TEST_F(SymmetricIntervalTest, SymmetricSynthesisAnswersOnlyForKeptSamples) {
    // Close to the largest double, about 1.8e308, so adding two such values or scaling one by 1.25
    // already gives infinity.
    const double big = 1.5e308;
    Anyval* bspline37 = Bspline(ctx(), num(3), num(7));
    Anyval* bspline33 = Bspline(ctx(), num(3), num(3));
    Anyval* bl2 = bl(ctx(), num(2));
    ASSERT_ARRAY(bspline37, 16, 2);
    struct Case {
        const char* what;
        bool packets;  // iwpts with the basis of both halves, else idwts to level 1
        Rows data;
        Anyval* filter;
        bool kept_overflows;
    };
    const Case cases[] = {
        {"idwts [0; 0; 1.5e308], Bspline(3, 7)", false, {{0}, {0}, {big}}, bspline37, false},
        {"iwpts [0; 0; 1.5e308], Bspline(3, 7)", true, {{0}, {0}, {big}}, bspline37, false},
        {"idwts of a matrix, Bspline(3, 7)", false, {{0, 0}, {0, 0}, {big, 0}}, bspline37,
         false},
        {"idwts [1e308; 1e308; 1e308; 1e308], Bspline(3, 3)", false,
         {{1e308}, {1e308}, {1e308}, {1e308}}, bspline33, false},
        {"idwts [1.5e308; 0; 1e308], bl(2)", false, {{big}, {0}, {1e308}}, bl2, false},
        {"idwts [1.5e308; 1.5e308; 1.5e308], Bspline(3, 7)", false, {{big}, {big}, {big}},
         bspline37, true},
    };
    // Each row names a block as level and index: (1, 0) and (1, 1) are the two halves after one
    // step. Undoing that basis is a single synthesis step, so the iwpts case shares its expected
    // values with idwts to level 1.
    aMatrix* halves = host.matrix({{1, 0}, {1, 1}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int rows = static_cast<int>(c.data.size());
        const int cols = static_cast<int>(c.data[0].size());
        Anyval* answer = c.packets ? iwpts(ctx(), host.matrix(c.data), halves, c.filter)
                                   : idwts(ctx(), host.matrix(c.data), num(1), c.filter);
        // The call made the filter current: the plain form reads its taps.
        Rows expected = c.data;
        // Gathers over all columns and rows of one case, and starts afresh for the next.
        bool discarded_not_finite = false;
        auto line = [&](std::vector<double> values) {
            const PlainSynthesis plain = plain_symmetric_synthesis(values);
            discarded_not_finite = discarded_not_finite || plain.discarded_not_finite;
            return plain.kept;
        };
        // Columns before rows, since the comparison below is bit for bit and the other order could
        // round differently.
        for (int q = 0; q < cols; ++q) {
            std::vector<double> column;
            for (int i = 0; i < rows; ++i)
                column.push_back(expected[i][q]);
            column = line(column);
            for (int i = 0; i < rows; ++i)
                expected[i][q] = column[i];
        }
        // A single column is treated as one-dimensional data and gets no pass along its rows.
        if (cols > 1)
            for (int i = 0; i < rows; ++i)
                expected[i] = line(expected[i]);
        bool all_finite = true;
        for (const auto& row : expected)
            for (double v : row)
                all_finite = all_finite && std::isfinite(v);
        // Guards the table itself: the plain form must overflow in a kept sample exactly when the
        // case says so, otherwise the checks below would test the wrong thing.
        ASSERT_EQ(!all_finite, c.kept_overflows);
        if (c.kept_overflows) {
            EXPECT_ERROR(answer, "overflow", 0);
            continue;
        }
        EXPECT_TRUE(discarded_not_finite);  // the plain form meets an overflow it discards
        // Checked by hand rather than with ASSERT_ARRAY, so a failing case is reported and the
        // remaining cases still run.
        const ::testing::AssertionResult is_array = IsArray(answer, rows, cols);
        EXPECT_TRUE(is_array);
        if (!is_array)
            continue;
        const Rows got = matrix_rows(answer);
        // Comparing bit patterns also tells 0.0 from -0.0, which an ordinary comparison of doubles
        // treats as equal.
        for (int i = 0; i < rows; ++i)
            for (int q = 0; q < cols; ++q)
                EXPECT_EQ(std::bit_cast<uint64_t>(got[i][q]),
                          std::bit_cast<uint64_t>(expected[i][q]))
                    << "(" << i << ", " << q << ") " << got[i][q] << " vs " << expected[i][q];
    }
}

TEST_F(SymmetricIntervalTest, SymmetricRoundTripsForEveryLength) {
    std::vector<NamedFilter> symmetric;
    for (const NamedFilter& f : builtin_filters())
        if (f.wavelet->is_symmetric())
            symmetric.push_back(f);
    ASSERT_GE(symmetric.size(), 13u);  // Haar and twelve B-spline pairs
    for (int order = 0; order <= 6; ++order) {
        // The bl call installs its filter, and the next line takes the wavelet from CurrentFilter,
        // so nothing may come between them. The pointer is used again only after later orders have
        // been installed, so the wavelet must outlive its time as the current filter. Even orders
        // give 40 rows, odd ones 39.
        ASSERT_ARRAY(bl(ctx(), host.scalar(order)), 40 - order % 2, 1);
        symmetric.push_back({"bl " + std::to_string(order), CurrentFilter::wavelet});
    }
    for (const NamedFilter& f : symmetric) {
        aMatrix* filter = F(f.wavelet);
        // Battle-Lemarie filters are truncated: they restore as well as the
        // truncated bank allows.
        const double tolerance = reconstruction_tolerance(f.wavelet, 6);
        // The 6 passed to the tolerance matches the deepest level of this sweep, reached at n =
        // 64.
        for (int n = 1; n <= 64; ++n) {
            const Rows x = sample_rows(n, 1);
            const int deepest = static_cast<int>(std::floor(std::log2(n)));
            // Tries the shallowest and the deepest level. For n = 1 the deepest is 0, so level 1
            // is skipped and only level 0 runs; for n = 2 and 3 both entries are level 1.
            for (int level : {1, deepest}) {
                if (level > deepest)
                    continue;
                Anyval* forward = dwts(ctx(), host.matrix(x), num(level), filter);
                ASSERT_ARRAY(forward, n, 1);
                Anyval* back = idwts(ctx(), forward, num(level), filter);
                ASSERT_ARRAY(back, n, 1);
                ASSERT_TRUE(IsNear(matrix_rows(back), x, tolerance))
                    << f.name << " n " << n << " level " << level;
            }
        }
        struct Shape {
            int rows, cols, level;
        };
        // Each level is the deepest that the shorter side permits, such as 2 for 13 x 6 because
        // floor(log2 6) = 2. Odd sides make the halves unequal.
        for (const Shape& s : {Shape{7, 10, 2}, Shape{13, 6, 2}, Shape{9, 9, 3}, Shape{2, 33, 1}}) {
            const Rows x = sample_rows(s.rows, s.cols);
            Anyval* forward = dwts(ctx(), host.matrix(x), num(s.level), filter);
            ASSERT_ARRAY(forward, s.rows, s.cols);
            Anyval* back = idwts(ctx(), forward, num(s.level), filter);
            ASSERT_ARRAY(back, s.rows, s.cols);
            EXPECT_TRUE(IsNear(matrix_rows(back), x, tolerance))
                << f.name << " " << s.rows << " x " << s.cols;
        }
    }
}

TEST_F(SymmetricIntervalTest, IntervalRoundTripsAndPreservesTheNorm) {
    std::vector<NamedFilter> interval;
    for (const NamedFilter& f : builtin_filters())
        if (f.wavelet->has_interval_filters())
            interval.push_back(f);
    ASSERT_EQ(interval.size(), 9u);  // daublet 4, 6 and symmlet 4 .. 16
    for (const NamedFilter& f : interval) {
        aMatrix* filter = F(f.wavelet);
        const int length = f.wavelet->primal_lowpass_length();
        // The orthonormality the published boundary filters reach, per level.
        const double defect = length <= 12 ? 5e-9 : length == 14 ? 6.5e-8 : 1.2e-5;
        struct Shape {
            int rows, cols;
        };
        for (const Shape& s : {Shape{64, 1}, Shape{32, 64}}) {
            const Rows x = sample_rows(s.rows, s.cols);
            // Every level whose last step still has a filter's length in each
            // half, in each direction.
            auto admissible = [&](int level) {
                // With 16 taps, 64 x 1 runs levels 0 to 2, since 64 >> 2 = 16, while 32 x 64 stops
                // at level 1 because of its rows. A single column is exempt from the second
                // condition, as it is not transformed along its rows.
                return (s.rows >> level) >= length && (s.cols == 1 || (s.cols >> level) >= length);
            };
            for (int level = 0; admissible(level); ++level) {
                Anyval* forward = dwti(ctx(), host.matrix(x), num(level), filter);
                ASSERT_ARRAY(forward, s.rows, s.cols);
                // The error may grow by one defect per level, plus one so that level 0 has a
                // nonzero bound: level 2 with 8 taps allows 1.5e-8.
                const double tolerance = (level + 1) * defect;
                // An orthonormal transform keeps the sum of squares, so the norms must agree. The
                // bound is relative here, but absolute per entry in the round trip below.
                EXPECT_NEAR(norm(matrix_rows(forward)), norm(x), tolerance * norm(x))
                    << f.name << " level " << level;
                Anyval* back = idwti(ctx(), forward, num(level), filter);
                ASSERT_ARRAY(back, s.rows, s.cols);
                EXPECT_TRUE(IsNear(matrix_rows(back), x, tolerance))
                    << f.name << " " << s.rows << " x " << s.cols << " level " << level;
            }
        }
    }
}

}  // namespace
