// One side of the current filter as its two filters: what the one-level
// steps filter with and what the packet evaluator descends by.
#pragma once

#include <algorithm>
#include <cstdint>

#include "filters/current_filter.h"

// A filter's tap t sits at index start + t.
struct FilterPair {
    const double* low;
    const double* high;
    int low_length;
    int high_length;
    int low_start;
    int high_start;

    // The index range of an extension of n samples that every tap of both
    // filters reaches: [first, n + last]. It always holds 0 .. n - 1, so the
    // data themselves sit in the buffer at offset -first. A user's first-tap
    // offset may be any 32-bit integer: the length is taken in 64 bits, and
    // last() fits an int once a buffer of that length has been allocated.
    int first() const { return std::min({low_start, high_start, 0}); }
    int last() const { return static_cast<int>(last_index()); }
    int64_t extended_length(int n) const { return int64_t{n} + last_index() - first() + 1; }

private:
    int64_t last_index() const {
        return std::max({int64_t{low_start} + low_length, int64_t{high_start} + high_length,
                         int64_t{0}}) - 1;
    }
};

// Analysis: primal low-pass h (La taps) and primal high-pass g (Lg taps).
inline FilterPair primal_filters() {
    return {CurrentFilter::primal_lowpass, CurrentFilter::primal_highpass,
            CurrentFilter::primal_lowpass_length, CurrentFilter::dual_lowpass_length,
            CurrentFilter::primal_lowpass_start, CurrentFilter::primal_highpass_start};
}

// Synthesis: dual low-pass H (Lg taps) and dual high-pass G (La taps).
inline FilterPair dual_filters() {
    return {CurrentFilter::dual_lowpass, CurrentFilter::dual_highpass,
            CurrentFilter::dual_lowpass_length, CurrentFilter::primal_lowpass_length,
            CurrentFilter::dual_lowpass_start, CurrentFilter::dual_highpass_start};
}
