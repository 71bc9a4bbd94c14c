// Written-out forms of the one-level steps that the transform tests build
// their expected values from, apart from the library's steps.
#pragma once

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
