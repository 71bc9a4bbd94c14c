/*
 * Runs dwt and idwt on arrays made by a test host and compares the results with values worked out
 * separately: small cases done by hand, a dense matrix product per level, and round trips through
 * the filters that builtin_filters() lists. Error cases fix both the message and the argument
 * position, and so the order of the checks. The fixture's host builds the arguments, counts
 * interrupt polls and can raise an interrupt from a chosen poll on, so a test that counts polls
 * must clear the counter between calls that poll.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "builtin_filters.h"
#include "filters/current_filter.h"
#include "host/function_rows.h"
#include "tests/support/filter_taps.h"
#include "tests/support/host_expectations.h"
#include "transforms/wavelet_transforms.h"

namespace {

using Rows = std::vector<std::vector<double>>;

const double kRoot2 = std::sqrt(2.0);

// The slopes and sine steps differ between r and c, so a transform that swapped rows and columns,
// or read a neighbour, would change the values by far more than the tolerances.
Rows sample_rows(int rows, int cols) {
    Rows m(static_cast<size_t>(rows), std::vector<double>(static_cast<size_t>(cols)));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            m[r][c] = std::sin(0.37 * r + 1.3 * c + 0.2) + 0.05 * r - 0.02 * c;
    return m;
}

// gtest builds a new fixture for each test, so poll counts and interrupt settings start afresh.
// CurrentFilter::wavelet is a static member and lives outside this object.
class PeriodicTransformTest : public ::testing::Test {
protected:
    KivCallContext* ctx() { return host.context(); }
    Anyval* num(double x, double im = 0.0) { return host.scalar(x, im); }
    // The squares of the two taps sum to 1, so the filter is orthonormal and a constant pair (a,
    // a) gives the smooth value a * kRoot2.
    aMatrix* haar() { return host.vector({1 / kRoot2, 1 / kRoot2}); }
    aMatrix* data(int rows, int cols) { return host.matrix(sample_rows(rows, cols)); }

    TestHost host;
};

TEST_F(PeriodicTransformTest, HaarOfOneToFour) {
    // The smooth half comes first: (1 + 2) / kRoot2 and (3 + 4) / kRoot2. The details are (1 - 2)
    // / kRoot2 and (3 - 4) / kRoot2. A high-pass displaced by one sample would pair 4 with 1
    // across the end and give a detail of size 3 / kRoot2 instead.
    Anyval* result = dwt(ctx(), host.vector({1, 2, 3, 4}), num(1), haar());
    ASSERT_ARRAY(result, 4, 1);
    EXPECT_NEAR_ROWS(matrix_rows(result),
                     (Rows{{3 / kRoot2}, {7 / kRoot2}, {-1 / kRoot2}, {-1 / kRoot2}}), 1e-15);
}

TEST_F(PeriodicTransformTest, ChecksInTheirOrder) {
    // Both matrices have a nonzero imaginary part in their second row only, so looking at the
    // first element is not enough to find them complex.
    aMatrix* complex_filter = host.complex_matrix({{1 / kRoot2}, {1 / kRoot2}}, {{0}, {1}});
    aMatrix* complex_data = host.complex_matrix({{1}, {2}}, {{0}, {1}});
    // Length 12 halves to 6 and then 3, so levels 1 and 2 are valid and level 3 is the first to
    // fail, as 12 is not a multiple of 8.
    aMatrix* v12 = data(12, 1);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Position 0 stands for an error that names no argument. A case with two faults shows which
    // check comes first: a complex filter wins over complex data, and 5e9 + 0.5 is reported as out
    // of range although it is fractional too. For 16 x 8 at level 4 the rows would do, but 8
    // columns cannot be halved four times.
    ExpectErrors({
        {"complex filter before complex data", dwt(ctx(), complex_data, num(1), complex_filter),
         "must be real array", 3},
        {"complex offsets", dwt(ctx(), v12, num(1), haar(), host.complex_matrix({{0}}, {{1}})),
         "must be real array", 4},
        {"complex flags",
         dwt(ctx(), v12, num(1), haar(), num(0), host.complex_matrix({{0}}, {{1}})),
         "must be real array", 5},
        {"three-column filter", dwt(ctx(), v12, num(1), host.matrix({{1, 1, 1}})),
         "filter unimplemented", 3},
        {"fractional offset", dwt(ctx(), v12, num(1), haar(), num(0.5)), "filter unimplemented", 3},
        {"complex data", idwt(ctx(), complex_data, num(1), haar()), "must be real array", 1},
        {"complex level", dwt(ctx(), v12, num(1, 1), haar()), "must be real", 2},
        {"level 3 of 12", dwt(ctx(), v12, num(3), haar()), "invalid level", 2},
        {"level 1.5", idwt(ctx(), v12, num(1.5), haar()), "must be integer", 2},
        {"level -1", dwt(ctx(), v12, num(-1), haar()), "invalid level", 2},
        {"level 5e9 (range before integrality)", dwt(ctx(), v12, num(5e9 + 0.5), haar()),
         "invalid level", 2},
        {"level NaN", dwt(ctx(), v12, num(nan), haar()), "floating point error", 0},
        {"a single row", dwt(ctx(), data(1, 8), num(1), haar()), "invalid level", 2},
        {"16 x 8 to level 4", idwt(ctx(), data(16, 8), num(4), haar()), "invalid level", 2},
        {"string data", dwt(ctx(), host.string("x"), num(1), haar()), "must be array", 1},
        {"array level", dwt(ctx(), v12, v12, haar()), "non-scalar value", 2},
        {"string offsets", dwt(ctx(), v12, num(1), haar(), host.string("x")),
         "KivMustBeScalarOrArray", 4},
        {"two values", dwt(ctx(), 2, v12, num(1)), "Wrong number of Arguments", 0},
        {"six values", idwt(ctx(), 6, v12, num(1), haar(), num(0), num(0), num(0)),
         "Wrong number of Arguments", 0},
        {"NaN last tap of a two-column filter",
         dwt(ctx(), v12, num(1), host.matrix({{1, 1}, {1, 1}, {nan, 0}})), "floating point error",
         0},
        // Its high-pass filter would start at 2^31, beyond the 32-bit range.
        {"offset -2^31", dwt(ctx(), v12, num(1), haar(), num(-2147483648.0)),
         "filter unimplemented", 3},
        {"dual offset -2^31",
         dwt(ctx(), v12, num(1), host.matrix({{1, 1}, {1, 1}}), host.matrix({{0, -2147483648.0}})),
         "filter unimplemented", 3},
    });
}

TEST_F(PeriodicTransformTest, FilterStaysCurrentWhenTheDataFail) {
    const Wavelet* d4 = daublet_registry[2];
    aMatrix* complex_data = host.complex_matrix({{1}, {2}}, {{0}, {1}});
    EXPECT_ERROR(dwt(ctx(), complex_data, num(1), filter_matrix(host, d4)), "must be real array",
                 1);
    // The filter is installed before the data are checked, so it stays current after the error.
    // Comparing pointers also demands that the matrix of taps is recognised as the registry's own
    // object.
    EXPECT_EQ(CurrentFilter::wavelet, d4);
}

TEST_F(PeriodicTransformTest, LevelZeroAnswersACopy) {
    // Level 0 needs no halving, so odd lengths and a single row pass here, while a single row is
    // refused at level 1.
    for (aMatrix* m : {data(1, 1), data(1, 7), data(5, 1), data(3, 4)}) {
        Anyval* result = idwt(ctx(), m, num(0), haar());
        ASSERT_ARRAY(result, m->rows, m->cols);
        EXPECT_NE(result, m);
        EXPECT_NEAR_ROWS(matrix_rows(result), matrix_rows(m), 0.0);
    }
    // A missing real plane reads as zeros.
    Anyval* zeros = dwt(ctx(), host.empty_matrix(4, 1), num(2), haar());
    ASSERT_ARRAY(zeros, 4, 1);
    EXPECT_NEAR_ROWS(matrix_rows(zeros), (Rows{{0}, {0}, {0}, {0}}), 0.0);
}

TEST_F(PeriodicTransformTest, ScalarOffsetAndFlagsSelectLikeMatrices) {
    aMatrix* v = data(8, 1);
    const Rows by_default = matrix_rows(dwt(ctx(), v, num(2), haar()));
    // The tolerance of 0.0 asks for equal values: giving the default offset or flag explicitly
    // must not alter the arithmetic.
    EXPECT_NEAR_ROWS(matrix_rows(dwt(ctx(), v, num(2), haar(), num(0))), by_default, 0.0);
    EXPECT_NEAR_ROWS(matrix_rows(dwt(ctx(), v, num(2), haar(), host.matrix({{0}}), num(0))),
                     by_default, 0.0);
    // A negated high-pass flips the sign of every detail coefficient.
    const Rows negated = matrix_rows(dwt(ctx(), v, num(1), haar(), num(0), num(1)));
    const Rows plain = matrix_rows(dwt(ctx(), v, num(1), haar(), num(0), num(0)));
    for (int i = 0; i < 8; ++i)
        EXPECT_DOUBLE_EQ(negated[i][0], i < 4 ? plain[i][0] : -plain[i][0]) << i;
}

// The periodic analysis of a part of length m, written as a matrix product;
// the high-pass rows from the dual low-pass filter by the tests' own rule.
std::vector<double> analysis_by_matrix(const Wavelet* w, const std::vector<double>& x, int m) {
    std::vector<std::vector<double>> W(static_cast<size_t>(m), std::vector<double>(m, 0.0));
    const Taps h = primal_lowpass_of(w);
    const Taps g = highpass_of(dual_lowpass_of(w));
    for (int k = 0; k < m / 2; ++k) {
        // Row k holds the low-pass taps from column 2k + start on, wrapped modulo m. The second
        // modulo handles a negative start: for m = 8, column -1 becomes 7. Taps are added, not
        // assigned, because a filter longer than m reaches the same column more than once.
        for (size_t t = 0; t < h.taps.size(); ++t)
            W[k][((2 * k + h.start + static_cast<int>(t)) % m + m) % m] += h.taps[t];
        for (size_t t = 0; t < g.taps.size(); ++t)
            W[m / 2 + k][((2 * k + g.start + static_cast<int>(t)) % m + m) % m] += g.taps[t];
    }
    // Starting from a copy keeps the entries from m on, which are the details of earlier levels;
    // only the first m are replaced.
    std::vector<double> y = x;
    for (int i = 0; i < m; ++i) {
        y[i] = 0.0;
        for (int j = 0; j < m; ++j)
            y[i] += W[i][j] * x[j];
    }
    return y;
}

TEST_F(PeriodicTransformTest, VectorTransformIsTheAnalysisMatrixLevelByLevel) {
    const int n = 32;
    const Rows x = sample_rows(n, 1);
    for (const NamedFilter& f : builtin_filters()) {
        std::vector<double> expected;
        for (const auto& row : x)
            expected.push_back(row[0]);
        for (int level = 1; level <= 3; ++level) {
            // The expected vector is carried from level to level while dwt starts again from x.
            // The part still being split has length 32, 16 and then 8.
            expected = analysis_by_matrix(f.wavelet, expected, n >> (level - 1));
            Anyval* result = dwt(ctx(), host.matrix(x), num(level), filter_matrix(host, f.wavelet));
            ASSERT_ARRAY(result, n, 1);
            const Rows got = matrix_rows(result);
            for (int i = 0; i < n; ++i)
                ASSERT_NEAR(got[i][0], expected[i], 1e-12) << f.name << " level " << level;
        }
    }
}

TEST_F(PeriodicTransformTest, InverseRestoresVectorsAndMatrices) {
    struct Shape {
        int rows, cols, level;
    };
    // The 2 x 1 shape makes any filter longer than two taps wrap around, 16 x 8 at level 3 goes
    // down to a single column, and 8 x 32 has more columns than rows.
    const Shape shapes[] = {{64, 1, 4}, {2, 1, 1}, {16, 8, 3}, {8, 32, 2}};
    for (const NamedFilter& f : builtin_filters()) {
        for (const Shape& s : shapes) {
            const Rows x = sample_rows(s.rows, s.cols);
            aMatrix* F = filter_matrix(host, f.wavelet);
            Anyval* forward = dwt(ctx(), host.matrix(x), num(s.level), F);
            ASSERT_ARRAY(forward, s.rows, s.cols);
            Anyval* back = idwt(ctx(), forward, num(s.level), F);
            ASSERT_ARRAY(back, s.rows, s.cols);
            EXPECT_NEAR_ROWS(matrix_rows(back), x, reconstruction_tolerance(f.wavelet, s.level))
                << f.name << " " << s.rows << " x " << s.cols << " level " << s.level;
        }
    }
}

TEST_F(PeriodicTransformTest, MatrixLevelsNestInTheTopLeftBlock) {
    const Rows x = sample_rows(16, 8);
    Anyval* result = dwt(ctx(), host.matrix(x), num(3), haar());
    ASSERT_ARRAY(result, 16, 8);
    // Haar's low-pass/low-pass part of level 3 is the sum over each 8 x 8
    // block times 2^(-3).
    const Rows got = matrix_rows(result);
    // After three levels the smooth part of 16 x 8 is 2 x 1, so the sums of the two blocks stand
    // in rows 0 and 1 of column 0.
    for (int block = 0; block < 2; ++block) {
        double sum = 0.0;
        for (int r = 8 * block; r < 8 * block + 8; ++r)
            for (int c = 0; c < 8; ++c)
                sum += x[r][c];
        EXPECT_NEAR(got[block][0], sum / 8.0, 1e-13) << block;
    }
}

TEST_F(PeriodicTransformTest, InterruptPolls) {
    // Vector dwt and idwt poll once per level.
    dwt(ctx(), data(32, 1), num(3), haar());
    EXPECT_EQ(host.polls, 3);
    host.polls = 0;
    idwt(ctx(), data(32, 1), num(3), haar());
    EXPECT_EQ(host.polls, 3);
    // The matrix dwt never polls; the matrix idwt polls before every column
    // and row: (4 + 4) at the deepest level, then (8 + 8).
    host.polls = 0;
    dwt(ctx(), data(8, 8), num(2), haar());
    EXPECT_EQ(host.polls, 0);
    idwt(ctx(), data(8, 8), num(2), haar());
    EXPECT_EQ(host.polls, 24);

    host.polls = 0;
    // The second of the three polls raises the interrupt, so the call ends with an error after one
    // finished level.
    host.interrupt_from_poll = 2;
    EXPECT_ERROR(dwt(ctx(), data(32, 1), num(3), haar()), "interrupted", 0);
    host.polls = 0;
    // The deepest level uses polls 1 to 8, so the 13th is the fifth of the 16 at the next level.
    // The count staying at 13 shows that polling ends with the interrupt.
    host.interrupt_from_poll = 13;
    EXPECT_ERROR(idwt(ctx(), data(8, 8), num(2), haar()), "interrupted", 0);
    EXPECT_EQ(host.polls, 13);
}

}  // namespace
