// The FFT stand-in against a direct sum, its failure switch and its refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "harness/quorf/quorf_test_switch.h"
#include "harness/test_host.h"
#include "host/host_fft.h"

namespace {

constexpr double TWO_PI = 6.283185307179586;

// Real and imaginary parts of one column, kept apart as in aMatrix. Both vectors must have the
// same length.
struct Column {
    std::vector<double> re;
    std::vector<double> im;
};

// Repeatable data with both parts filled. The remainder is taken of j * j, which keeps the sine's
// argument below 37 however long the column is.
Column sample_column(size_t n) {
    Column c{std::vector<double>(n), std::vector<double>(n)};
    for (size_t j = 0; j < n; ++j) {
        c.re[j] = std::sin(0.37 * static_cast<double>(j * j % 101)) + 0.25;
        c.im[j] = std::cos(1.3 * static_cast<double>(j)) - 0.5;
    }
    return c;
}

// Unscaled reference sum. The sign selects the direction: +1 is compared with ICFFT and -1 with
// CFFT. The n roots are tabulated once, but the double loop still takes n * n steps.
Column direct_dft(const Column& z, int sign) {
    size_t n = z.re.size();
    std::vector<double> c(n), s(n);
    for (size_t k = 0; k < n; ++k) {
        double angle = sign * TWO_PI * static_cast<double>(k) / static_cast<double>(n);
        c[k] = std::cos(angle);
        s[k] = std::sin(angle);
    }
    Column y{std::vector<double>(n), std::vector<double>(n)};
    for (size_t m = 0; m < n; ++m)
        for (size_t j = 0; j < n; ++j) {
            // Roots repeat every n steps, so the remainder finds the table entry: with n = 4, j =
            // 3 and m = 3, 9 % 4 gives entry 1.
            size_t k = j * m % n;
            y.re[m] += z.re[j] * c[k] - z.im[j] * s[k];
            y.im[m] += z.re[j] * s[k] + z.im[j] * c[k];
        }
    return y;
}

class QuorfTest : public ::testing::Test {
protected:
    // The failure switch outlives a fixture, so it is cleared even when a test stops early on a
    // failed assertion.
    void TearDown() override { quorf_fail_after(0, QuorfFailure::none); }

    aMatrix* column(const Column& z) {
        std::vector<std::vector<double>> re, im;
        for (size_t j = 0; j < z.re.size(); ++j) {
            re.push_back({z.re[j]});
            im.push_back({z.im[j]});
        }
        return host.complex_matrix(re, im);
    }

    TestHost host;
    // Must stay declared after host, whose context it takes during construction.
    KivCallContext* ctx = host.context();
};

// The asserts on tag and size come first because the loop indexes both planes. A failed assert
// leaves only this helper, and the calling test goes on.
void expect_column(const aMatrix* y, const Column& expected, double tolerance) {
    ASSERT_EQ(y->tag, TAG_ARRAY);
    ASSERT_EQ(y->cols, 1);
    ASSERT_EQ(y->rows, static_cast<int>(expected.re.size()));
    for (size_t m = 0; m < expected.re.size(); ++m) {
        EXPECT_NEAR(y->re[m], expected.re[m], tolerance) << "re at " << m;
        EXPECT_NEAR(y->im[m], expected.im[m], tolerance) << "im at " << m;
    }
}

TEST_F(QuorfTest, BothDirectionsMatchTheDirectSumForPowerOfTwoAndOtherLengths) {
    for (size_t n : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 12u, 16u, 17u, 31u, 64u, 97u, 100u, 256u,
                     257u}) {
        SCOPED_TRACE(n);
        Column z = sample_column(n);
        // Rounding error grows with the number of terms, so the allowance does too: 2.56e-11 for n
        // = 256.
        double tolerance = 1e-13 * static_cast<double>(n);
        expect_column(ICFFT(ctx, column(z)), direct_dft(z, +1), tolerance);
        expect_column(CFFT(ctx, column(z)), direct_dft(z, -1), tolerance);
    }
}

TEST_F(QuorfTest, LongColumnsComeBackScaledByTheirLength) {
    // The direct sum would need about 268 million steps for 16384 rows, so these lengths are
    // checked by a round trip instead.
    for (size_t n : {size_t{1} << 14, size_t{3} << 12, size_t{4099}}) {
        SCOPED_TRACE(n);
        Column z = sample_column(n);
        aMatrix* y = ICFFT(ctx, column(z));
        aMatrix* back = CFFT(ctx, y);
        ASSERT_EQ(back->rows, static_cast<int>(n));
        double worst = 0;
        for (size_t j = 0; j < n; ++j) {
            // Neither direction divides by n, so the round trip multiplies each element by n and
            // the test divides it out.
            worst = std::max(worst, std::abs(back->re[j] / n - z.re[j]));
            worst = std::max(worst, std::abs(back->im[j] / n - z.im[j]));
        }
        EXPECT_LT(worst, 1e-12);
    }
}

TEST_F(QuorfTest, MissingPlanesReadAsZeros) {
    aMatrix* real_only = host.vector({1, 2, 3});
    Column z{{1, 2, 3}, {0, 0, 0}};
    expect_column(ICFFT(ctx, real_only), direct_dft(z, +1), 1e-14);

    // Zeros in must give zeros out exactly, hence the tolerance of 0.0.
    aMatrix* no_planes = host.empty_matrix(5, 1);
    expect_column(ICFFT(ctx, no_planes), Column{std::vector<double>(5), std::vector<double>(5)},
                  0.0);
}

TEST_F(QuorfTest, RefusesWhatIsNotOneColumn) {
    // The declared type is aMatrix even when the answer is an error value, so the pointer is cast
    // before its error is read.
    Anyval* result = reinterpret_cast<Anyval*>(ICFFT(ctx, host.scalar(1)));
    EXPECT_STREQ(error_text(result), "must be array");
    EXPECT_EQ(error_position(result), 1);
    result = reinterpret_cast<Anyval*>(ICFFT(ctx, host.matrix({{1, 2}, {3, 4}})));
    EXPECT_STREQ(error_text(result), "must be vector");
    EXPECT_EQ(error_position(result), 1);
}

TEST_F(QuorfTest, SwitchFailsTheCallsAfterTheGoodOnes) {
    aMatrix* z = host.vector({1, 2, 3, 4});
    quorf_fail_after(1, QuorfFailure::error_value);
    EXPECT_EQ(ICFFT(ctx, z)->tag, TAG_ARRAY);
    EXPECT_EQ(ICFFT(ctx, z)->tag, TAG_ERROR);
    EXPECT_EQ(CFFT(ctx, z)->tag, TAG_ERROR);
    // Failed calls count as well: one good and two refused make 3.
    EXPECT_EQ(quorf_calls(), 3);

    quorf_fail_after(0, QuorfFailure::two_columns);
    aMatrix* wide = ICFFT(ctx, z);
    ASSERT_EQ(wide->tag, TAG_ARRAY);
    EXPECT_EQ(wide->cols, 2);

    // Setting the switch also restarts the count, so the next call is number 1.
    quorf_fail_after(0, QuorfFailure::none);
    EXPECT_EQ(ICFFT(ctx, z)->cols, 1);
    EXPECT_EQ(quorf_calls(), 1);
}

}  // namespace
