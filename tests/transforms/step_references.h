// Written-out forms of the one-level steps that the transform tests build
// their expected values from, apart from the library's steps.
#pragma once

#include <algorithm>
#include <vector>

#include "tests/support/filter_taps.h"

// The symmetric analysis written out: x~ reflects x at its ends, without
// repeating the end samples for an odd analysis low-pass length (period
// 2n - 2) and repeating them for an even one (period 2n).
inline std::vector<double> reference_symmetric_analysis(const std::vector<double>& x, int order,
                                                 const Taps& h, const Taps& g) {
    const int n = static_cast<int>(x.size());
    const bool whole_sample = h.taps.size() % 2 != 0;
    const int period = whole_sample ? 2 * n - 2 : 2 * n;
    auto extended = [&](int i) {
        const int j = ((i % period) + period) % period;
        if (j < n)
            return x[j];
        return x[whole_sample ? period - j : period - 1 - j];
    };
    auto sum = [&](const Taps& f, int k) {
        double total = 0.0;
        for (size_t t = 0; t < f.taps.size(); ++t)
            total += f.taps[t] * extended(2 * k + f.start + static_cast<int>(t));
        return total;
    };
    std::vector<double> low, high;
    for (int k = 0; k < n - n / 2; ++k)
        low.push_back(sum(h, k));
    for (int k = 0; k < n / 2; ++k)
        high.push_back(sum(g, k));
    std::vector<double> out = order == 0 ? low : high;
    out.insert(out.end(), (order == 0 ? high : low).begin(), (order == 0 ? high : low).end());
    return out;
}

// The same with the filters of an object: its primal low-pass and the
// high-pass made from its dual low-pass.
inline std::vector<double> symmetric_analysis_of(const Wavelet* w, const std::vector<double>& x,
                                                 int order) {
    return reference_symmetric_analysis(x, order, primal_lowpass_of(w),
                                        highpass_of(dual_lowpass_of(w)));
}

// The periodic synthesis written out as a scatter: every s_k adds its
// taps into y[2k + i], then every d_k; the overhang is folded back, the
// part before 0 first, then the part from n on from its far end.
inline std::vector<double> reference_periodic_synthesis(const std::vector<double>& x, int order,
                                                 const Taps& H, const Taps& G) {
    const int n = static_cast<int>(x.size());
    const int half = n / 2;
    // The buffer holds 0 .. n - 1 whatever the starts.
    const int lo = std::min({H.start, G.start, 0});
    const int hi = std::max({H.start + static_cast<int>(H.taps.size()),
                             G.start + static_cast<int>(G.taps.size()), 0}) - 1;
    std::vector<double> buffer(static_cast<size_t>(n + hi - lo + 1), 0.0);
    double* y = buffer.data() - lo;
    const double* s = x.data() + (order == 0 ? 0 : half);
    const double* d = x.data() + (order == 0 ? half : 0);
    for (int k = 0; k < half; ++k) {
        for (size_t i = 0; i < H.taps.size(); ++i)
            y[H.start + 2 * k + static_cast<int>(i)] += s[k] * H.taps[i];
        for (size_t i = 0; i < G.taps.size(); ++i)
            y[G.start + 2 * k + static_cast<int>(i)] += d[k] * G.taps[i];
    }
    auto wrap = [n](int i) { return ((i % n) + n) % n; };
    for (int i = lo; i < 0; ++i)
        y[wrap(i)] += y[i];
    for (int i = hi; i >= 0; --i)
        y[wrap(i)] += y[n + i];
    return std::vector<double>(y, y + n);
}

// The extended coefficients of the symmetric synthesis, from its table: s
// (ceil(n/2)) and d (floor(n/2)) read by the order flag; with h = floor(n/2)
// and an odd synthesis low-pass length (P = 2n - 2)
//   even n: s_0 .. s_(h-1), s_(h-1) .. s_1 | d_0 .. d_(h-1), d_(h-2) .. d_0
//   odd n:  s_0 .. s_h,     s_(h-1) .. s_1 | d_0 .. d_(h-1), d_(h-1) .. d_0
// and an even one (P = 2n)
//   even n: s_0 .. s_(h-1), s_(h-1) .. s_0 | d_0 .. d_(h-1), -d_(h-1) .. -d_0
//   odd n:  s_0 .. s_h,     s_(h-1) .. s_0 | d_0 .. d_(h-1), 0, -d_(h-1) .. -d_0
// the halves laid out by the order flag. A falling run whose first index is
// below its last is empty.
inline std::vector<double> table_extension(const std::vector<double>& x, int order, int dual_length) {
    const int n = static_cast<int>(x.size());
    const int h = n / 2;
    const bool odd_filter = dual_length % 2 != 0;
    const bool odd_n = n % 2 != 0;
    const double* s = x.data() + (order == 0 ? 0 : h);
    const double* d = x.data() + (order == 0 ? n - h : 0);
    std::vector<double> low, high;
    auto rising = [](std::vector<double>& out, const double* a, int last) {
        for (int j = 0; j <= last; ++j)
            out.push_back(a[j]);
    };
    auto falling = [](std::vector<double>& out, const double* a, int first, int last,
                      double sign) {
        for (int j = first; j >= last; --j)
            out.push_back(sign * a[j]);
    };
    rising(low, s, odd_n ? h : h - 1);
    falling(low, s, h - 1, odd_filter ? 1 : 0, 1.0);
    rising(high, d, h - 1);
    if (odd_filter) {
        falling(high, d, odd_n ? h - 1 : h - 2, 0, 1.0);
    } else {
        if (odd_n)
            high.push_back(0.0);
        falling(high, d, h - 1, 0, -1.0);
    }
    std::vector<double> v = order == 0 ? low : high;
    v.insert(v.end(), (order == 0 ? high : low).begin(), (order == 0 ? high : low).end());
    return v;
}
