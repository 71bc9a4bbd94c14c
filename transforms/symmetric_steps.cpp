#include <cstring>

#include "host/error_texts.h"
#include "transforms/step_kernels.h"
#include "transforms/filter_steps.h"

namespace {

// Index of the sample that a symmetric extension of n >= 2 samples shows at
// index i: whole-sample symmetry (period 2n - 2, end samples not repeated)
// or half-sample symmetry (period 2n, end samples repeated).
int reflect(int i, int n, bool whole_sample) {
    const int period = whole_sample ? 2 * n - 2 : 2 * n;
    const int j = wrap_index(i, period);
    if (j < n)
        return j;
    return whole_sample ? period - j : period - 1 - j;
}

// Appends a[from], a[from - 1], ..., a[to], each times sign; nothing when
// from < to.
double* append_descending(double* out, const double* a, int from, int to, double sign) {
    for (int j = from; j >= to; --j)
        *out++ = sign * a[j];
    return out;
}

}  // namespace

const char* analysis_step_symmetric(double* x, int n, int order) {
    if (n < 2)
        return error_message(ERR_INVALID_LEVEL);
    const FilterPair f = primal_filters();
    const WorkBuffer<double> ext = step_buffer(f.extended_length(n));
    if (!ext)
        return error_message(ERR_OUT_OF_MEMORY);
    const bool whole_sample = f.low_length % 2 != 0;
    double* origin = ext.get() - f.first();
    std::memcpy(origin, x, static_cast<size_t>(n) * sizeof(double));
    for (int i = f.first(); i < 0; ++i)
        origin[i] = x[reflect(i, n, whole_sample)];
    for (int i = n; i <= n + f.last(); ++i)
        origin[i] = x[reflect(i, n, whole_sample)];

    const int ns = n - n / 2;
    const int nd = n / 2;
    const HalvesOut out(x, ns, nd, order);
    analysis_pass(
        f, ext.get(), ns, nd,
        [&](int k, double s, double d) {
            out.low[k] = s;
            out.high[k] = d;
        },
        [&](int k, double s) { out.low[k] = s; });
    return nullptr;
}

int symmetric_extend(const double* x, int n, double** out, int* out_length, int order) {
    const bool whole_sample = CurrentFilter::dual_lowpass_length % 2 != 0;
    const int length = whole_sample ? 2 * n - 2 : 2 * n;
    WorkBuffer<double> v = step_buffer(length);
    if (!v)
        return 1;
    const int ns = n - n / 2;
    const int nd = n / 2;
    const double* s = order == 0 ? x : x + nd;
    const double* d = order == 0 ? x + ns : x;
    const int h = nd;  // n/2 for even n, (n - 1)/2 for odd n
    const bool odd = n % 2 != 0;

    double* low = order == 0 ? v.get() : v.get() + length / 2;
    double* high = order == 0 ? v.get() + length / 2 : v.get();
    std::memcpy(low, s, static_cast<size_t>(ns) * sizeof(double));
    std::memcpy(high, d, static_cast<size_t>(nd) * sizeof(double));
    if (whole_sample) {
        append_descending(low + ns, s, h - 1, 1, 1.0);
        append_descending(high + nd, d, odd ? h - 1 : h - 2, 0, 1.0);
    } else {
        append_descending(low + ns, s, h - 1, 0, 1.0);
        double* rest = high + nd;
        if (odd)
            *rest++ = 0.0;
        append_descending(rest, d, h - 1, 0, -1.0);
    }
    *out = v.release();
    *out_length = length;
    return 0;
}

const char* synthesis_step_symmetric(double* x, int n, int order) {
    if (n < 2)
        return error_message(ERR_INVALID_LEVEL);
    double* extended = nullptr;
    int length = 0;
    if (symmetric_extend(x, n, &extended, &length, order) != 0)
        return error_message(ERR_OUT_OF_MEMORY);
    const WorkBuffer<double> v(extended);
    // The periodic synthesis of the extension, of which only the first n
    // samples are kept, and so computed, straight into x: v holds the
    // coefficients. Its extent is refused as the periodic step's buffer is.
    const FilterPair f = dual_filters();
    if (f.extended_length(length) > kMaxWorkDoubles)
        return error_message(ERR_OUT_OF_MEMORY);
    const int half = length / 2;
    const double* s = order == 0 ? v.get() : v.get() + half;
    const double* d = order == 0 ? v.get() + half : v.get();
    periodic_synthesis(f, s, d, length, x, n);
    return nullptr;
}
