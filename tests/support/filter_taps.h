// Filters as the tests hold them: taps and the index of the first tap, and
// the high-pass rule written out, so that the tests' expected values do not
// come from the library's own high-pass filters.
#pragma once

#include <vector>

#include "filters/wavelet.h"

struct Taps {
    std::vector<double> taps;
    int start;
};

// High-pass from low-pass: reversed, alternate taps negated from
// (len/2) mod 2; indices a..b of the low-pass become 1-b..1-a.
inline Taps highpass_of(const Taps& low) {
    const int len = static_cast<int>(low.taps.size());
    Taps high{std::vector<double>(low.taps.rbegin(), low.taps.rend()),
              1 - (low.start + len - 1)};
    for (int j = (len / 2) % 2; j < len; j += 2)
        high.taps[j] = -high.taps[j];
    return high;
}

// The low-pass filters of an object, as the test's own taps.
inline Taps primal_lowpass_of(const Wavelet* w) {
    const double* h = w->primal_lowpass();
    return {std::vector<double>(h, h + w->primal_lowpass_length()), w->primal_lowpass_start()};
}
inline Taps dual_lowpass_of(const Wavelet* w) {
    const double* h = w->dual_lowpass();
    return {std::vector<double>(h, h + w->dual_lowpass_length()), w->dual_lowpass_start()};
}
