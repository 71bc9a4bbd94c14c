// Internals of the one-level steps: the current filter's taps as one side's
// filter pair, the index range of an extended work buffer, and the inner
// loops (dot products and scaled adds over consecutive entries).
#pragma once

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "filters/current_filter.h"
#include "host/work_memory.h"

// One side of the current filter. A filter's tap t sits at index start + t.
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

// Mathematical modulo: the result lies in [0, n).
inline int wrap_index(int i, int n) {
    const int r = i % n;
    return r < 0 ? r + n : r;
}

// Sums start from 0.0 and run over the taps in increasing order.
inline double dot(const double* taps, const double* x, int length) {
    double sum = 0.0;
    for (int i = 0; i < length; ++i)
        sum += taps[i] * x[i];
    return sum;
}

inline void add_scaled(double a, const double* taps, double* y, int length) {
    for (int i = 0; i < length; ++i)
        y[i] += a * taps[i];
}

// Calls body(count) with the tap count as a compile-time constant for the
// lengths of the built-in families, so that their inner loops unroll, and
// as a plain int otherwise.
template <typename Body>
inline void with_tap_count(int count, Body body) {
    switch (count) {
    case 2: return body(std::integral_constant<int, 2>{});
    case 3: return body(std::integral_constant<int, 3>{});
    case 4: return body(std::integral_constant<int, 4>{});
    case 5: return body(std::integral_constant<int, 5>{});
    case 6: return body(std::integral_constant<int, 6>{});
    case 8: return body(std::integral_constant<int, 8>{});
    case 10: return body(std::integral_constant<int, 10>{});
    case 12: return body(std::integral_constant<int, 12>{});
    case 14: return body(std::integral_constant<int, 14>{});
    case 16: return body(std::integral_constant<int, 16>{});
    case 18: return body(std::integral_constant<int, 18>{});
    case 20: return body(std::integral_constant<int, 20>{});
    default: return body(count);
    }
}

// The filter pass of an analysis: from the extension ext (ext[0] is index
// f.first()), s_k for k < ns and d_k for k < nd, handed to store(k, s, d)
// for k < nd and then store_low(ns - 1, s) when ns = nd + 1.
template <typename Store, typename StoreLow>
inline void analysis_pass(const FilterPair& f, const double* ext, int ns, int nd, Store store,
                          StoreLow store_low) {
    const double* low = ext + (f.low_start - f.first());
    const double* high = ext + (f.high_start - f.first());
    if (f.low_length == f.high_length) {
        // Both sums in one loop: two independent chains over the same taps.
        with_tap_count(f.low_length, [&](auto taps) {
            const double* h = f.low;
            const double* g = f.high;
            for (int k = 0; k < nd; ++k) {
                const double* xs = low + 2 * k;
                const double* xd = high + 2 * k;
                double s = 0.0;
                double d = 0.0;
                for (int i = 0; i < taps; ++i) {
                    s += h[i] * xs[i];
                    d += g[i] * xd[i];
                }
                store(k, s, d);
            }
        });
    } else {
        for (int k = 0; k < nd; ++k)
            store(k, dot(f.low, low + 2 * k, f.low_length),
                  dot(f.high, high + 2 * k, f.high_length));
    }
    if (ns > nd)
        store_low(nd, dot(f.low, low + 2 * nd, f.low_length));
}

// The filter pass of a synthesis over k = first .. end - 1: adds s[k] times
// the low-pass filter at low + 2k, then d[k] times the high-pass filter at
// high + 2k.
inline void synthesis_pass(const FilterPair& f, const double* s, const double* d, int first,
                           int end, double* low, double* high) {
    if (f.low_length == f.high_length) {
        with_tap_count(f.low_length, [&](auto taps) {
            const double* h = f.low;
            const double* g = f.high;
            for (int k = first; k < end; ++k) {
                const double sk = s[k];
                const double dk = d[k];
                double* ys = low + 2 * k;
                for (int i = 0; i < taps; ++i)
                    ys[i] += sk * h[i];
                double* yd = high + 2 * k;
                for (int i = 0; i < taps; ++i)
                    yd[i] += dk * g[i];
            }
        });
    } else {
        for (int k = first; k < end; ++k) {
            add_scaled(s[k], f.low, low + 2 * k, f.low_length);
            add_scaled(d[k], f.high, high + 2 * k, f.high_length);
        }
    }
}

// Writes the two halves of an analysis into x by the order flag.
struct HalvesOut {
    double* low;
    double* high;
    HalvesOut(double* x, int ns, int nd, int order)
        : low(order == 0 ? x : x + nd), high(order == 0 ? x + ns : x) {}
};

// Work buffers of count doubles, owned from the moment they are allocated
// (a trap may unwind from any sum); null when there is no storage, and for
// a count whose byte size a 32-bit int cannot index.
constexpr int64_t kMaxWorkDoubles = INT32_MAX / sizeof(double);

inline WorkBuffer<double> step_buffer(int64_t count) {
    return count > kMaxWorkDoubles ? WorkBuffer<double>() : work_buffer<double>(count);
}
inline WorkBuffer<double> zeroed_step_buffer(int64_t count) {
    return count > kMaxWorkDoubles ? WorkBuffer<double>() : zeroed_work_buffer<double>(count);
}
