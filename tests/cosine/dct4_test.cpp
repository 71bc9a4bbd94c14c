// The DCT-IV on the host FFT: its values, its own inverse, FFT failures.
#include "cosine/dct4.h"

#include <cmath>

#include "tests/cosine/cosine_fixture.h"
#include "tests/cosine/cosine_reference.h"

namespace {

using Dct4Test = CosineTest;

// Length 1 scales by sqrt(2) * cos(pi/4) = 1 and leaves the sample alone. Length 2 has a factor of
// 1 and the rows (c1, c3) and (c3, -c1), the last entry being cos(9 pi/8).
TEST_F(Dct4Test, SmallBlocksGiveTheirKnownValues) {
    double one[] = {3.5};
    ASSERT_EQ(dct4(ctx, one, 1), nullptr);
    EXPECT_NEAR(one[0], 3.5, 1e-15);

    const double c1 = std::cos(reference::PI / 8), c3 = std::cos(3 * reference::PI / 8);
    double first[] = {1, 0};
    ASSERT_EQ(dct4(ctx, first, 2), nullptr);
    EXPECT_NEAR(first[0], c1, 1e-15);
    EXPECT_NEAR(first[1], c3, 1e-15);
    double second[] = {0, 1};
    ASSERT_EQ(dct4(ctx, second, 2), nullptr);
    EXPECT_NEAR(second[0], c3, 1e-15);
    EXPECT_NEAR(second[1], -c1, 1e-15);
}

// With the factor sqrt(2/n) the transform's matrix is symmetric and orthogonal, so applying it
// twice in place restores the input. Odd lengths and non-powers of two are included.
TEST_F(Dct4Test, EqualsTheDirectSumAndIsItsOwnInverse) {
    for (int n : {1, 2, 3, 5, 8, 12, 16, 33, 64}) {
        SCOPED_TRACE(n);
        std::vector<double> x = test_signal(n);
        std::vector<double> y = x;
        ASSERT_EQ(dct4(ctx, y.data(), n), nullptr);
        EXPECT_NEAR_ROWS(column_rows(y), column_rows(reference::dct4(x)), 1e-13);
        ASSERT_EQ(dct4(ctx, y.data(), n), nullptr);
        EXPECT_NEAR_ROWS(column_rows(y), column_rows(x), 1e-13);
    }
}

// The block is both input and output, so nothing may be written before the FFT's answer has been
// accepted. One counted call shows that a failure is not retried.
TEST_F(Dct4Test, AFailedFftLeavesTheBlockUnchanged) {
    for (QuorfFailure failure : {QuorfFailure::error_value, QuorfFailure::two_columns}) {
        quorf_fail_after(0, failure);
        double x[] = {1, 2, 3};
        EXPECT_STREQ(dct4(ctx, x, 3), "internal fft error");
        EXPECT_EQ(x[0], 1);
        EXPECT_EQ(x[1], 2);
        EXPECT_EQ(x[2], 3);
        EXPECT_EQ(quorf_calls(), 1);
    }
}

TEST_F(Dct4Test, EmptyOrNegativeLengthsWriteNothingOnceTheFftAnswered) {
    for (int n : {0, -2}) {
        SCOPED_TRACE(n);
        // Restarts the call count, so that the 1 expected below belongs to this length alone.
        quorf_fail_after(0, QuorfFailure::none);
        double x[] = {7, 8};
        EXPECT_EQ(dct4(ctx, x, n), nullptr);
        EXPECT_EQ(x[0], 7);
        EXPECT_EQ(x[1], 8);
        EXPECT_EQ(quorf_calls(), 1);
    }
    // The FFT is asked even when there is nothing to transform, so its failure is reported for
    // length 0 too.
    quorf_fail_after(0, QuorfFailure::error_value);
    double x[] = {7};
    EXPECT_STREQ(dct4(ctx, x, 0), "internal fft error");
}

}  // namespace
