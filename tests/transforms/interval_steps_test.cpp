#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "filters/current_filter.h"
#include "filters/filter_registries.h"
#include "transforms/filter_steps.h"

namespace {

// The boundary filters have 10 significant digits.
constexpr double kBoundaryTolerance = 1e-8;

struct IntervalCase {
    int length;  // Daubechies filter length
    std::vector<int> sizes;
};

// The analysis as a matrix, column j the step applied to unit vector j.
std::vector<std::vector<double>> analysis_matrix(int n, int order) {
    std::vector<std::vector<double>> columns;
    for (int j = 0; j < n; ++j) {
        std::vector<double> e(static_cast<size_t>(n), 0.0);
        e[j] = 1.0;
        EXPECT_EQ(analysis_step_interval(e.data(), n, order), nullptr);
        columns.push_back(e);
    }
    return columns;
}

TEST(IntervalSteps, OrthogonalForTheAdmissibleLengths) {
    const IntervalCase cases[] = {{4, {8, 16, 32}}, {6, {12, 16, 24}}};
    for (const IntervalCase& c : cases) {
        install_filter(daublet_by_length(c.length));
        for (int n : c.sizes) {
            for (int order = 0; order < 2; ++order) {
                const auto A = analysis_matrix(n, order);
                for (int i = 0; i < n; ++i) {
                    for (int j = 0; j < n; ++j) {
                        double dot = 0.0;
                        for (int r = 0; r < n; ++r)
                            dot += A[i][r] * A[j][r];
                        ASSERT_NEAR(dot, i == j ? 1.0 : 0.0, kBoundaryTolerance)
                            << "length " << c.length << " n " << n << " columns " << i << ", " << j;
                    }
                }
                std::vector<double> x(static_cast<size_t>(n));
                for (int i = 0; i < n; ++i)
                    x[i] = std::cos(0.9 * i) + 0.1 * i;
                std::vector<double> y = x;
                ASSERT_EQ(analysis_step_interval(y.data(), n, order), nullptr);
                ASSERT_EQ(synthesis_step_interval(y.data(), n, order), nullptr);
                for (int i = 0; i < n; ++i)
                    ASSERT_NEAR(y[i], x[i], kBoundaryTolerance) << c.length << " " << n << " " << i;
            }
        }
    }
}

TEST(IntervalSteps, OrderFlagSwapsTheHalves) {
    install_filter(daublet_by_length(4));
    std::vector<double> low_first(16), high_first(16);
    for (int i = 0; i < 16; ++i)
        low_first[i] = high_first[i] = std::sin(0.5 * i);
    ASSERT_EQ(analysis_step_interval(low_first.data(), 16, 0), nullptr);
    ASSERT_EQ(analysis_step_interval(high_first.data(), 16, 1), nullptr);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(high_first[i], low_first[8 + i]);
        EXPECT_EQ(high_first[8 + i], low_first[i]);
    }
}

// The interval synthesis written out as the scatter of its rows: the left
// rows, the interior filters, then the right rows from the innermost one.
std::vector<double> reference_interval_synthesis(const std::vector<double>& x, int order) {
    const int n = static_cast<int>(x.size());
    const int half = n / 2;
    const int K = CurrentFilter::primal_lowpass_length / 2;
    const double* s = x.data() + (order == 0 ? 0 : half);
    const double* d = x.data() + (order == 0 ? half : 0);
    std::vector<double> y(static_cast<size_t>(n), 0.0);
    for (int k = 0; k < K; ++k) {
        for (int t = 0; t <= K + 2 * k; ++t)
            y[t] += s[k] * CurrentFilter::left_lowpass_boundary_filters[k][t];
        for (int t = 0; t <= K + 2 * k; ++t)
            y[t] += d[k] * CurrentFilter::left_highpass_boundary_filters[k][t];
    }
    for (int k = K; k < half - K; ++k) {
        for (int i = 0; i < CurrentFilter::dual_lowpass_length; ++i)
            y[CurrentFilter::dual_lowpass_start + 2 * k + i] +=
                s[k] * CurrentFilter::dual_lowpass[i];
        for (int i = 0; i < CurrentFilter::primal_lowpass_length; ++i)
            y[CurrentFilter::dual_highpass_start + 2 * k + i] +=
                d[k] * CurrentFilter::dual_highpass[i];
    }
    for (int r = K - 1; r >= 0; --r) {
        for (int t = 0; t <= K + 2 * r; ++t)
            y[n - 1 - t] += s[half - 1 - r] * CurrentFilter::right_lowpass_boundary_filters[r][t];
        for (int t = 0; t <= K + 2 * r; ++t)
            y[n - 1 - t] += d[half - 1 - r] * CurrentFilter::right_highpass_boundary_filters[r][t];
    }
    return y;
}

TEST(IntervalSteps, SynthesisIsTheScatterToTheLastBit) {
    Wavelet* const filters[] = {daublet_by_length(4), daublet_by_length(6), symmlet_by_length(10)};
    for (Wavelet* w : filters) {
        install_filter(w);
        const int length = w->primal_lowpass_length();
        for (int n = 2 * length; n <= 2 * length + 40; n += 2) {
            for (int order = 0; order < 2; ++order) {
                std::vector<double> x(static_cast<size_t>(n));
                for (int i = 0; i < n; ++i)
                    x[i] = std::cos(0.9 * i) + 0.1 * i;
                const std::vector<double> expected = reference_interval_synthesis(x, order);
                ASSERT_EQ(synthesis_step_interval(x.data(), n, order), nullptr);
                for (int i = 0; i < n; ++i)
                    ASSERT_EQ(x[i], expected[i]) << "length " << length << " n " << n
                                                 << " order " << order << " entry " << i;
            }
        }
    }
}

TEST(IntervalSteps, HalfShorterThanTheFilterIsAnInvalidLevel) {
    install_filter(daublet_by_length(6));
    std::vector<double> x(10, 1.0);
    EXPECT_STREQ(analysis_step_interval(x.data(), 10, 0), "invalid level");
    EXPECT_STREQ(synthesis_step_interval(x.data(), 10, 0), "invalid level");
    for (double v : x)
        EXPECT_EQ(v, 1.0);
}

}  // namespace
