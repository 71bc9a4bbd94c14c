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

// "invalid level" when half of the n samples is shorter than the filter.
const char* interval_refusal(int n) {
    return n / 2 < CurrentFilter::primal_lowpass_length ? error_message(ERR_INVALID_LEVEL)
                                                        : nullptr;
}

// The analysis of w into y, of a length the step accepts.
OUTSIDE_OWNER_SCOPE void interval_analysis(const double* w, double* y, int n, int order) {
    const FilterPair f = primal_filters();
    const int half = n / 2;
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
}

// The synthesis of x into y, of a length the step accepts.
OUTSIDE_OWNER_SCOPE void interval_synthesis(const double* x, double* y, int n, int order) {
    const FilterPair f = dual_filters();
    const int half = n / 2;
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
}

}  // namespace

const char* analysis_step_interval(double* x, int n, int order) {
    if (const char* text = interval_refusal(n))
        return text;
    return through_work_buffer(x, n, order, n, interval_analysis);
}

const char* synthesis_step_interval(double* x, int n, int order) {
    if (const char* text = interval_refusal(n))
        return text;
    return through_work_buffer(x, n, order, n, interval_synthesis);
}

const char* analysis_step_interval_into(const double* x, double* y, int n, int order) {
    if (const char* text = interval_refusal(n))
        return text;
    interval_analysis(x, y, n, order);
    return nullptr;
}

const char* synthesis_step_interval_into(const double* x, double* y, int n, int order) {
    if (const char* text = interval_refusal(n))
        return text;
    interval_synthesis(x, y, n, order);
    return nullptr;
}
