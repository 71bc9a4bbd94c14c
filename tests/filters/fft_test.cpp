/*
 * Compares the fast transforms with a direct sum over the definition, for power-of-two lengths up
 * to 1024. Complex data are interleaved real and imaginary parts, and neither direction scales its
 * result. Seeds derive from the length, so a failure repeats with the same data.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "filters/fft.h"

namespace {

// Direct DFT with kernel e^(sign 2 pi i j k / n).
std::vector<double> direct_dft(const std::vector<double>& data, int n, int sign) {
    std::vector<double> c(n), s(n);
    for (int m = 0; m < n; ++m) {
        c[m] = std::cos(2 * M_PI * m / n);
        s[m] = sign * std::sin(2 * M_PI * m / n);
    }
    std::vector<double> out(2 * n, 0.0);
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < n; ++j) {
            // The kernel has period n, so the product is reduced to an entry of the tables: n = 8,
            // j = 3, k = 5 gives 15 mod 8 = 7.
            const int m = int((int64_t(j) * k) % n);
            out[2 * k] += data[2 * j] * c[m] - data[2 * j + 1] * s[m];
            out[2 * k + 1] += data[2 * j] * s[m] + data[2 * j + 1] * c[m];
        }
    return out;
}

std::vector<double> random_values(int count, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    std::vector<double> v(count);
    for (double& x : v) x = value(random);
    return v;
}

TEST(Fft, ComplexAgreesWithTheDirectTransform) {
    for (int n = 1; n <= 1024; n *= 2)
        for (int sign : {1, -1}) {
            std::vector<double> data = random_values(2 * n, n);
            const std::vector<double> expected = direct_dft(data, n, sign);
            fft_complex(data.data(), n, sign);
            for (int i = 0; i < 2 * n; ++i)
                ASSERT_NEAR(data[i], expected[i], 1e-12 * n) << "n " << n << " sign " << sign;
        }
}

TEST(Fft, RealForwardPacksTheSpectrumAndInverseUndoesIt) {
    for (int n = 2; n <= 1024; n *= 2) {
        const std::vector<double> original = random_values(n, 7 * n);
        std::vector<double> complex(2 * n, 0.0);
        for (int j = 0; j < n; ++j) complex[2 * j] = original[j];
        const std::vector<double> F = direct_dft(complex, n, 1);

        std::vector<double> data = original;
        fft_real(data.data(), n, 1);
        const double tolerance = 1e-12 * n;
        EXPECT_NEAR(data[0], F[0], tolerance) << n;
        // For real input the terms 0 and n/2 have no imaginary part, so both fit in the first
        // pair. At n = 2 they are the whole spectrum and the loop below does not run.
        EXPECT_NEAR(data[1], F[n], tolerance) << n;  // F_(n/2), real
        for (int k = 1; k < n / 2; ++k) {
            ASSERT_NEAR(data[2 * k], F[2 * k], tolerance) << "n " << n << " k " << k;
            ASSERT_NEAR(data[2 * k + 1], F[2 * k + 1], tolerance) << "n " << n << " k " << k;
        }

        // The round trip multiplies by n/2: at n = 8 each value returns four times as large.
        fft_real(data.data(), n, -1);
        for (int j = 0; j < n; ++j)
            ASSERT_NEAR(data[j], (n / 2) * original[j], tolerance) << "n " << n << " j " << j;
    }
}

TEST(Fft, CeilLog2) {
    // Zero answers 1 as a special case; otherwise the result rounds up, so 1024 gives 10 and 1025
    // gives 11.
    const int cases[][2] = {{0, 1}, {1, 0}, {2, 1}, {3, 2}, {4, 2}, {1024, 10}, {1025, 11}};
    for (const auto& c : cases) EXPECT_EQ(ceil_log2(c[0]), c[1]) << c[0];
}

}  // namespace
