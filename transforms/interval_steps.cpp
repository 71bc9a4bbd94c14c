#include <cstring>

#include "host/error_texts.h"
#include "transforms/step_kernels.h"
#include "transforms/filter_steps.h"

namespace {

// The boundary filter sets of the current filter: K = La/2 rows per set,
// row r (r = 0 nearest its edge) holding K + 1 + 2r taps. Right rows apply
// to the data read backwards from the last sample.
struct BoundaryFilters {
    double* const* left_low;
    double* const* left_high;
    double* const* right_low;
    double* const* right_high;
    int rows;
};

BoundaryFilters boundary_filters() {
    return {CurrentFilter::left_lowpass_boundary_filters,
            CurrentFilter::left_highpass_boundary_filters,
            CurrentFilter::right_lowpass_boundary_filters,
            CurrentFilter::right_highpass_boundary_filters,
            CurrentFilter::primal_lowpass_length / 2};
}

double dot_backwards(const double* taps, const double* last, int length) {
    double sum = 0.0;
    for (int t = 0; t < length; ++t)
        sum += taps[t] * last[-t];
    return sum;
}

void add_scaled_backwards(double a, const double* taps, double* last, int length) {
    for (int t = 0; t < length; ++t)
        last[-t] += a * taps[t];
}

}  // namespace

OUT_OF_LINE const char* analysis_step_interval_into(const double* w, double* y, int n, int order) {
    const FilterPair f = primal_filters();
    const int half = n / 2;
    if (half < f.low_length)
        return error_message(ERR_INVALID_LEVEL);
    const BoundaryFilters b = boundary_filters();
    const int K = b.rows;
    const HalvesOut out(y, half, half, order);
    for (int k = 0; k < K; ++k) {
        out.low[k] = dot(b.left_low[k], w, K + 1 + 2 * k);
        out.high[k] = dot(b.left_high[k], w, K + 1 + 2 * k);
    }
    // The interior is the periodic filter pass over w from k = K on: its
    // extension starts at index f.first() of coefficient K.
    analysis_pass(
        f, w + 2 * K + f.first(), half - 2 * K, half - 2 * K,
        [&](int k, double s, double d) {
            out.low[K + k] = s;
            out.high[K + k] = d;
        },
        [](int, double) {});
    const double* last = w + n - 1;
    for (int r = 0; r < K; ++r) {
        out.low[half - 1 - r] = dot_backwards(b.right_low[r], last, K + 1 + 2 * r);
        out.high[half - 1 - r] = dot_backwards(b.right_high[r], last, K + 1 + 2 * r);
    }
    return nullptr;
}

const char* analysis_step_interval(double* x, int n, int order) {
    if (n / 2 < CurrentFilter::primal_lowpass_length)
        return error_message(ERR_INVALID_LEVEL);
    const WorkBuffer<double> w = step_buffer(n);
    if (!w)
        return error_message(ERR_OUT_OF_MEMORY);
    std::memcpy(w.get(), x, static_cast<size_t>(n) * sizeof(double));
    return analysis_step_interval_into(w.get(), x, n, order);
}

OUT_OF_LINE const char* synthesis_step_interval_into(const double* x, double* y, int n, int order) {
    const FilterPair f = dual_filters();
    const int half = n / 2;
    if (half < CurrentFilter::primal_lowpass_length)
        return error_message(ERR_INVALID_LEVEL);
    const BoundaryFilters b = boundary_filters();
    const int K = b.rows;
    const double* s = order == 0 ? x : x + half;
    const double* d = order == 0 ? x + half : x;
    // The left rows reach y[0 .. 3K - 2]; the interior terms are added onto
    // them there, and the right rows onto everything last.
    const int left_end = std::min(n, 3 * K - 1);
    std::memset(y, 0, static_cast<size_t>(left_end) * sizeof(double));
    for (int k = 0; k < K; ++k) {
        add_scaled(s[k], b.left_low[k], y, K + 1 + 2 * k);
        add_scaled(d[k], b.left_high[k], y, K + 1 + 2 * k);
    }
    synthesis_gather(SynthesisTerms(f, s, d), s, d, K, half - K, y, 0, n, left_end);
    double* last = y + n - 1;
    for (int r = K - 1; r >= 0; --r) {
        add_scaled_backwards(s[half - 1 - r], b.right_low[r], last, K + 1 + 2 * r);
        add_scaled_backwards(d[half - 1 - r], b.right_high[r], last, K + 1 + 2 * r);
    }
    return nullptr;
}

const char* synthesis_step_interval(double* x, int n, int order) {
    if (n / 2 < CurrentFilter::primal_lowpass_length)
        return error_message(ERR_INVALID_LEVEL);
    const WorkBuffer<double> y = step_buffer(n);
    if (!y)
        return error_message(ERR_OUT_OF_MEMORY);
    if (const char* text = synthesis_step_interval_into(x, y.get(), n, order))
        return text;
    std::memcpy(x, y.get(), static_cast<size_t>(n) * sizeof(double));
    return nullptr;
}
