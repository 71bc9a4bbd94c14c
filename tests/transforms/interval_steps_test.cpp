/*
 * Checks the one-level interval steps, which use special boundary filters at both ends of the data
 * where a periodic step would wrap around. The analysis is tested for orthogonality and for being
 * undone by the synthesis, and both steps are compared bit for bit with written-out references.
 * The steps and the references read the boundary filters from the shared CurrentFilter, so
 * install_filter has to come before either. Lengths whose half is shorter than the filter must be
 * refused with the output untouched.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "filters/current_filter.h"
#include "filters/filter_registries.h"
#include "tests/support/filter_taps.h"
#include "transforms/filter_steps.h"

namespace {

// The boundary filters have 10 significant digits.
constexpr double kBoundaryTolerance = 1e-8;

struct IntervalCase {
    int length;  // Daubechies filter length
    // Even lengths of at least twice the filter length; the first of each list is exactly that
    // minimum, 8 for 4 taps and 12 for 6.
    std::vector<int> sizes;
};

// The analysis as a matrix, column j the step applied to unit vector j.
std::vector<std::vector<double>> analysis_matrix(int n, int order) {
    std::vector<std::vector<double>> columns;
    for (int j = 0; j < n; ++j) {
        std::vector<double> e(static_cast<size_t>(n), 0.0);
        e[j] = 1.0;
        // An EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns one.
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
                // A[i] is column i of the matrix, so the loops below take dot products of columns.
                // Orthonormal columns of a square matrix mean that its transpose is its inverse,
                // which is why the synthesis can use the same boundary rows.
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

// Equality is exact because the flag may only change where a coefficient is stored, not how it is
// computed. With 16 samples each half has 8 entries.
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

// The boundary rows of the installed filter: K = La/2 rows per set, row k
// of K + 1 + 2k taps.
struct BoundaryRows {
    // The initializers read CurrentFilter when an object is created, so it must be created after
    // install_filter and not kept across another install. The rows are not owned here.
    double** left_low = CurrentFilter::left_lowpass_boundary_filters;
    double** left_high = CurrentFilter::left_highpass_boundary_filters;
    double** right_low = CurrentFilter::right_lowpass_boundary_filters;
    double** right_high = CurrentFilter::right_highpass_boundary_filters;
};

// The interval analysis written out: the left rows on the data from its
// first sample, the interior sums on the data itself, the right rows on the
// data read backwards from its last sample.
std::vector<double> reference_interval_analysis(const std::vector<double>& x, int order,
                                                const Taps& h, const Taps& g) {
    const int n = static_cast<int>(x.size());
    const int half = n / 2;
    // Half the filter length, and so the number of boundary coefficients at each end of each half.
    const int K = static_cast<int>(h.taps.size()) / 2;
    const BoundaryRows rows;
    std::vector<double> s(static_cast<size_t>(half)), d(static_cast<size_t>(half));
    // Row k has K + 1 + 2k taps, hence the <= below: with K = 2 the rows have 3 and 5 taps. The
    // longest reaches index 3K - 2, inside the data for every n of at least 4K.
    for (int k = 0; k < K; ++k) {
        double low = 0.0, high = 0.0;
        for (int t = 0; t <= K + 2 * k; ++t) {
            low += rows.left_low[k][t] * x[t];
            high += rows.left_high[k][t] * x[t];
        }
        s[k] = low;
        d[k] = high;
    }
    // At the smallest length, n = 4K, half is 2K and this loop is empty, so all coefficients come
    // from boundary rows. For K = 2 and n = 16 it covers k = 2 to 5. The index is not wrapped, so
    // the filters must stay inside the data from k = K on.
    for (int k = K; k < half - K; ++k) {
        double low = 0.0, high = 0.0;
        for (size_t i = 0; i < h.taps.size(); ++i)
            low += h.taps[i] * x[2 * k + h.start + static_cast<int>(i)];
        for (size_t i = 0; i < g.taps.size(); ++i)
            high += g.taps[i] * x[2 * k + g.start + static_cast<int>(i)];
        s[k] = low;
        d[k] = high;
    }
    // Row 0 belongs to the outermost coefficient: with half = 8 and K = 2, rows 0 and 1 give
    // entries 7 and 6.
    for (int r = 0; r < K; ++r) {
        double low = 0.0, high = 0.0;
        for (int t = 0; t <= K + 2 * r; ++t) {
            low += rows.right_low[r][t] * x[n - 1 - t];
            high += rows.right_high[r][t] * x[n - 1 - t];
        }
        s[half - 1 - r] = low;
        d[half - 1 - r] = high;
    }
    std::vector<double> out = order == 0 ? s : d;
    out.insert(out.end(), (order == 0 ? d : s).begin(), (order == 0 ? d : s).end());
    return out;
}

// The interval synthesis written out as the scatter of its rows: the left
// rows, the interior filters, then the right rows from the innermost one.
std::vector<double> reference_interval_synthesis(const std::vector<double>& x, int order,
                                                 const Taps& H, const Taps& G) {
    const int n = static_cast<int>(x.size());
    const int half = n / 2;
    const int K = static_cast<int>(G.taps.size()) / 2;
    const BoundaryRows rows;
    const double* s = x.data() + (order == 0 ? 0 : half);
    const double* d = x.data() + (order == 0 ? half : 0);
    // Starts from zero because neighbouring rows overlap and add to the same samples.
    std::vector<double> y(static_cast<size_t>(n), 0.0);
    // Each coefficient is spread over the samples its analysis row read, which applies the
    // transpose. All low-pass terms of a row are added before its high-pass terms; the bit-exact
    // test depends on that order.
    for (int k = 0; k < K; ++k) {
        for (int t = 0; t <= K + 2 * k; ++t)
            y[t] += s[k] * rows.left_low[k][t];
        for (int t = 0; t <= K + 2 * k; ++t)
            y[t] += d[k] * rows.left_high[k][t];
    }
    for (int k = K; k < half - K; ++k) {
        for (size_t i = 0; i < H.taps.size(); ++i)
            y[H.start + 2 * k + static_cast<int>(i)] += s[k] * H.taps[i];
        for (size_t i = 0; i < G.taps.size(); ++i)
            y[G.start + 2 * k + static_cast<int>(i)] += d[k] * G.taps[i];
    }
    // The order runs inwards to outwards, r = K - 1 down to 0, so the coefficients are taken with
    // rising index half - 1 - r, as in the loops before.
    for (int r = K - 1; r >= 0; --r) {
        for (int t = 0; t <= K + 2 * r; ++t)
            y[n - 1 - t] += s[half - 1 - r] * rows.right_low[r][t];
        for (int t = 0; t <= K + 2 * r; ++t)
            y[n - 1 - t] += d[half - 1 - r] * rows.right_high[r][t];
    }
    return y;
}

// Both steps, in place and out of place, are their written-out forms to the
// last bit; the out-of-place forms leave their input alone.
TEST(IntervalSteps, StepsAreTheWrittenOutSumsToTheLastBit) {
    using InPlace = const char* (*)(double*, int, int);
    using Into = const char* (*)(const double*, double*, int, int);
    struct Form {
        const char* what;
        InPlace in_place;
        Into into;
        // Chooses the reference, and with it the filters: h and g for analysis, H and G for
        // synthesis.
        bool analysis;
    };
    const Form forms[] = {
        {"analysis", analysis_step_interval, analysis_step_interval_into, true},
        {"synthesis", synthesis_step_interval, synthesis_step_interval_into, false},
    };
    Wavelet* const filters[] = {daublet_by_length(4), daublet_by_length(6), symmlet_by_length(8),
                                symmlet_by_length(10)};
    for (Wavelet* w : filters) {
        install_filter(w);
        const Taps h = primal_lowpass_of(w);
        const Taps g = highpass_of(dual_lowpass_of(w));
        const Taps H = dual_lowpass_of(w);
        const Taps G = highpass_of(primal_lowpass_of(w));
        const int length = w->primal_lowpass_length();
        for (const Form& form : forms) {
            // Begins at the shortest admissible length, where no interior filter is used, and goes
            // on to lengths where the interior dominates. Only even lengths are tried.
            for (int n = 2 * length; n <= 2 * length + 40; n += 2) {
                for (int order = 0; order < 2; ++order) {
                    std::vector<double> data(static_cast<size_t>(n));
                    for (int i = 0; i < n; ++i)
                        data[i] = std::cos(0.9 * i) + 0.1 * i;
                    // Reads the boundary rows of the filter installed for this w, so the exact
                    // comparison does not suffer from their limited digits: step and reference
                    // share them.
                    const std::vector<double> expected =
                        form.analysis ? reference_interval_analysis(data, order, h, g)
                                      : reference_interval_synthesis(data, order, H, G);
                    std::vector<double> x = data;
                    ASSERT_EQ(form.in_place(x.data(), n, order), nullptr);
                    const std::vector<double> input = data;
                    // No entry may keep this -1.0 unless the reference has it too, so a skipped
                    // write shows up.
                    std::vector<double> y(static_cast<size_t>(n), -1.0);
                    ASSERT_EQ(form.into(input.data(), y.data(), n, order), nullptr);
                    ASSERT_EQ(input, data);
                    for (int i = 0; i < n; ++i) {
                        ASSERT_EQ(x[i], expected[i]) << form.what << ", length " << length
                                                     << " n " << n << " order " << order
                                                     << " entry " << i;
                        ASSERT_EQ(y[i], expected[i]) << form.what << " out of place, length "
                                                     << length << " n " << n << " order "
                                                     << order << " entry " << i;
                    }
                }
            }
        }
    }
}

// Half of 10 is 5, less than the 6 taps, although 10 samples are more than the filter is long. The
// ones in x and the -1.0 in y show that the refusal comes before any write, in place and out of
// place.
TEST(IntervalSteps, HalfShorterThanTheFilterIsAnInvalidLevel) {
    install_filter(daublet_by_length(6));
    std::vector<double> x(10, 1.0);
    EXPECT_STREQ(analysis_step_interval(x.data(), 10, 0), "invalid level");
    EXPECT_STREQ(synthesis_step_interval(x.data(), 10, 0), "invalid level");
    for (double v : x)
        EXPECT_EQ(v, 1.0);
    std::vector<double> y(10, -1.0);
    EXPECT_STREQ(analysis_step_interval_into(x.data(), y.data(), 10, 0), "invalid level");
    EXPECT_STREQ(synthesis_step_interval_into(x.data(), y.data(), 10, 0), "invalid level");
    for (double v : y)
        EXPECT_EQ(v, -1.0);
}

}  // namespace
