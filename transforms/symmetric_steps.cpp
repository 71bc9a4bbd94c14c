#include <algorithm>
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

// Positions from .. to - 1 of both halves of the extension that
// symmetric_extend makes, into v (P entries, halves laid out by the order
// flag): a half holds its coefficients, then their reflection.
OUTSIDE_OWNER_SCOPE void fill_extension(const double* x, int n, int order, bool whole_sample,
                                        double* v, int from, int to) {
    const int half = whole_sample ? n - 1 : n;
    const int ns = n - n / 2;
    const int nd = n / 2;
    const double* s = order == 0 ? x : x + nd;
    const double* d = order == 0 ? x + ns : x;
    const int h = nd;  // n/2 for even n, (n - 1)/2 for odd n
    const bool odd = n % 2 != 0;
    double* low = order == 0 ? v : v + half;
    double* high = order == 0 ? v + half : v;
    auto copy = [&](double* out, const double* in, int end) {
        if (from < end)
            std::memcpy(out + from, in + from, static_cast<size_t>(end - from) * sizeof(double));
    };
    copy(low, s, std::min(to, ns));
    copy(high, d, std::min(to, nd));
    // Low half: s_(h-1) down to s_1 (whole-sample) or s_0 (half-sample).
    for (int q = std::max(from, ns); q < to; ++q)
        low[q] = s[h - 1 - (q - ns)];
    // High half: whole-sample d_(h-1) (odd n) or d_(h-2) (even n) down to
    // d_0; half-sample 0 (odd n), then -d_(h-1) down to -d_0.
    const int top = whole_sample ? (odd ? h - 1 : h - 2) : h - 1;
    const int gap = !whole_sample && odd ? 1 : 0;
    const double sign = whole_sample ? 1.0 : -1.0;
    for (int q = std::max(from, nd); q < to; ++q)
        high[q] = gap && q == nd ? 0.0 : sign * d[top - (q - nd - gap)];
}

// The symmetric analysis of x (n >= 2) in the work buffer ext.
OUTSIDE_OWNER_SCOPE void symmetric_analysis(const FilterPair& f, double* x, int n, int order,
                                            double* ext) {
    const bool whole_sample = f.low_length % 2 != 0;
    double* origin = ext - f.first();
    std::memcpy(origin, x, static_cast<size_t>(n) * sizeof(double));
    for (int i = f.first(); i < 0; ++i)
        origin[i] = x[reflect(i, n, whole_sample)];
    for (int i = n; i <= n + f.last(); ++i)
        origin[i] = x[reflect(i, n, whole_sample)];

    const int ns = n - n / 2;
    const int nd = n / 2;
    const HalvesOut out(x, ns, nd, order);
    analysis_pass(
        f, ext, ns, nd,
        [&](int k, double s, double d) {
            out.low[k] = s;
            out.high[k] = d;
        },
        [&](int k, double s) { out.low[k] = s; });
}

// The first n samples of the periodic synthesis of the extension v (length
// entries) of x, straight into x. They reach the extension's first
// coefficients and its last ones only: just those are filled in.
OUTSIDE_OWNER_SCOPE void symmetric_synthesis(const FilterPair& f, double* x, int n, int order,
                                             bool whole_sample, double* v, int length) {
    const int half = length / 2;
    const double* s = order == 0 ? v : v + half;
    const double* d = order == 0 ? v + half : v;
    const SynthesisTerms terms(f, s, d);
    const int lowest = std::min(terms.even.lowest, terms.odd.lowest);
    const int highest = std::max(terms.even.highest, terms.odd.highest);
    // Outputs j < n take coefficients up to (n - 1)/2 + highest; the
    // overhang beyond the period folds in from half + lowest on.
    const int head = std::clamp((n - 1) / 2 + highest + 1, 0, half);
    const int tail = std::clamp(half + lowest, head, half);
    fill_extension(x, n, order, whole_sample, v, 0, head);
    fill_extension(x, n, order, whole_sample, v, tail, half);
    periodic_synthesis(f, terms, s, d, length, x, n);
}

}  // namespace

const char* analysis_step_symmetric(double* x, int n, int order) {
    if (n < 2)
        return error_message(ERR_INVALID_LEVEL);
    return analysis_in_work_buffer(primal_filters(), x, n, order, symmetric_analysis);
}

bool symmetric_extend(const double* x, int n, WorkBuffer<double>* out, int* out_length,
                      int order) {
    const bool whole_sample = CurrentFilter::dual_lowpass_length % 2 != 0;
    const int length = whole_sample ? 2 * n - 2 : 2 * n;
    *out = step_buffer(length);
    if (!*out)
        return false;
    fill_extension(x, n, order, whole_sample, out->get(), 0, length / 2);
    *out_length = length;
    return true;
}

const char* synthesis_step_symmetric(double* x, int n, int order) {
    if (n < 2)
        return error_message(ERR_INVALID_LEVEL);
    // The periodic synthesis of the extension of symmetric_extend, of which
    // only the first n samples are kept, and so computed. A sample that is
    // thrown away therefore cannot trap: idwts([0; 0; 1.5e308], 1,
    // Bspline(3, 7)) answers its three finite samples where the whole period
    // would overflow past them, an error that no caller sees the sample of.
    // A kept sample that overflows still answers "overflow". The buffer and
    // its refusals are the extension's and the periodic step's.
    const FilterPair f = dual_filters();
    const bool whole_sample = f.low_length % 2 != 0;
    const int length = whole_sample ? 2 * n - 2 : 2 * n;
    const WorkBuffer<double> v = step_buffer(length);
    if (!v || f.extended_length(length) > kMaxWorkDoubles)
        return error_message(ERR_OUT_OF_MEMORY);
    symmetric_synthesis(f, x, n, order, whole_sample, v.get(), length);
    return nullptr;
}
