// Internals of the one-level steps, over one side's filter pair: the inner
// loops: the analysis pass (dot products over consecutive entries) and the
// synthesis gather, both two sums at a time in SSE2 lanes, each sum in the
// order of its scalar form.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "host/error_texts.h"
#include "host/work_memory.h"
#include "transforms/filter_pair.h"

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

// Two sums side by side in SSE2 lanes: each lane does exactly the
// operations of the scalar sum, in its order, so a pair is two scalar sums
// to the last bit, and traps where they would.
using Lanes = double __attribute__((vector_size(16)));

template <typename V>
inline V load(const double* p) {
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <typename V>
inline V splat(double a) {
    if constexpr (std::is_same_v<V, double>)
        return a;
    else
        return V{a, a};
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
    int k = 0;
    if (f.low_length == f.high_length) {
        // Both sums in one loop: two independent chains over the same taps,
        // for k and k + 1 side by side in lanes (each lane the scalar sum).
        with_tap_count(f.low_length, [&](auto taps) {
            // tap_h(i) and tap_g(i): the taps as lanes.
            auto pairs = [&](auto tap_h, auto tap_g) {
                for (; k + 2 <= nd; k += 2) {
                    const double* xs = low + 2 * k;
                    const double* xd = high + 2 * k;
                    Lanes s = splat<Lanes>(0.0);
                    Lanes d = splat<Lanes>(0.0);
                    for (int i = 0; i < taps; ++i) {
                        s += tap_h(i) * Lanes{xs[i], xs[i + 2]};
                        d += tap_g(i) * Lanes{xd[i], xd[i + 2]};
                    }
                    store(k, s[0], d[0]);
                    store(k + 1, s[1], d[1]);
                }
            };
            if constexpr (!std::is_same_v<decltype(taps), int>) {
                // An unrolled count: the taps splat beforehand.
                Lanes h[taps], g[taps];
                for (int i = 0; i < taps; ++i) {
                    h[i] = splat<Lanes>(f.low[i]);
                    g[i] = splat<Lanes>(f.high[i]);
                }
                pairs([&](int i) { return h[i]; }, [&](int i) { return g[i]; });
            } else {
                pairs([&](int i) { return splat<Lanes>(f.low[i]); },
                      [&](int i) { return splat<Lanes>(f.high[i]); });
            }
            const double* h = f.low;
            const double* g = f.high;
            for (; k < nd; ++k) {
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
        for (; k + 2 <= nd; k += 2) {
            const double* xs = low + 2 * k;
            const double* xd = high + 2 * k;
            Lanes s = splat<Lanes>(0.0);
            for (int i = 0; i < f.low_length; ++i)
                s += splat<Lanes>(f.low[i]) * Lanes{xs[i], xs[i + 2]};
            Lanes d = splat<Lanes>(0.0);
            for (int i = 0; i < f.high_length; ++i)
                d += splat<Lanes>(f.high[i]) * Lanes{xd[i], xd[i + 2]};
            store(k, s[0], d[0]);
            store(k + 1, s[1], d[1]);
        }
        for (; k < nd; ++k)
            store(k, dot(f.low, low + 2 * k, f.low_length),
                  dot(f.high, high + 2 * k, f.high_length));
    }
    if (ns > nd)
        store_low(nd, dot(f.low, low + 2 * nd, f.low_length));
}

// A synthesis adds s_k times the low-pass filter at 2k and d_k times the
// high-pass filter at 2k into its outputs, for k in increasing order, each
// k's low-pass term before its high-pass one. Here it gathers instead: each
// output is one sum of the terms that reach it, taken in that same order,
// so that it is the scatter's value to the last bit.

// The coefficients k of one filter (taps at start + 2k .. start + 2k +
// length - 1) that reach output j: [first_coefficient, last_coefficient].
inline int64_t first_coefficient(int64_t j, int start, int length) {
    return (j - start - length + 2) >> 1;  // ceil((j - start - length + 1) / 2)
}
inline int64_t last_coefficient(int64_t j, int start) { return (j - start) >> 1; }

// The terms of the outputs j = 2m + p of one parity p, for every m whose
// terms all lie inside the coefficients: coefficient m + offset + t with
// tap taps[-2t], t < count. A run of one filter's terms before the terms of
// both (a lead), the terms of both filters, then a run of one filter's
// terms after them (a tail).
struct TermRun {
    const double* coefficients = nullptr;
    const double* taps = nullptr;
    int offset = 0;
    int count = 0;
};

struct ParityTerms {
    TermRun lead;
    int both_offset = 0;
    int both_count = 0;
    const double* low_taps = nullptr;  // tap of s at t = 0, then every other one back
    const double* high_taps = nullptr;
    TermRun tail;
    // The coefficient offsets that the terms reach: [lowest, highest].
    int lowest = 0;
    int highest = -1;

    ParityTerms(const FilterPair& f, const double* s, const double* d, int p) {
        const int h_first = static_cast<int>(first_coefficient(p, f.low_start, f.low_length));
        const int h_last = static_cast<int>(last_coefficient(p, f.low_start));
        const int g_first = static_cast<int>(first_coefficient(p, f.high_start, f.high_length));
        const int g_last = static_cast<int>(last_coefficient(p, f.high_start));
        auto run = [&](bool low, int from, int to) {
            TermRun r;
            r.coefficients = low ? s : d;
            r.taps = low ? f.low + (p - f.low_start - 2 * from)
                         : f.high + (p - f.high_start - 2 * from);
            r.offset = from;
            r.count = std::max(0, to - from + 1);
            return r;
        };
        const bool h_empty = h_last < h_first;
        const bool g_empty = g_last < g_first;
        lowest = h_empty ? g_first : g_empty ? h_first : std::min(h_first, g_first);
        highest = h_empty ? g_last : g_empty ? h_last : std::max(h_last, g_last);
        if (h_empty || g_empty) {
            lead = run(!h_empty, lowest, highest);
            return;
        }
        const int both_first = std::max(h_first, g_first);
        const int both_last = std::min(h_last, g_last);
        if (both_last < both_first) {  // apart: the one that comes first, then the other
            lead = run(h_first < g_first, lowest, std::min(h_last, g_last));
            tail = run(h_first > g_first, std::max(h_first, g_first), highest);
            return;
        }
        lead = run(h_first < g_first, lowest, both_first - 1);
        both_offset = both_first;
        both_count = both_last - both_first + 1;
        low_taps = f.low + (p - f.low_start - 2 * both_first);
        high_taps = f.high + (p - f.high_start - 2 * both_first);
        tail = run(h_last > g_last, both_last + 1, highest);
    }

    bool both_only() const { return lead.count == 0 && tail.count == 0; }
};

// The terms of output 2m + p in their order, those whose coefficient m + r
// has lo <= r < hi: visit(coefficients, r, tap) for the term
// coefficients[m + r] · tap. The lead, then both filters' terms k by k (the
// low-pass term before the high-pass one), then the tail; a run cut to the
// bounds keeps its order. This is the one place that order is written.
template <typename Visit>
inline void for_each_term(const ParityTerms& terms, const double* s, const double* d, int lo,
                          int hi, Visit visit) {
    auto run = [&](const TermRun& r) {
        const int t1 = std::min(r.count, hi - r.offset);
        for (int t = std::max(0, lo - r.offset); t < t1; ++t)
            visit(r.coefficients, r.offset + t, r.taps[-2 * t]);
    };
    run(terms.lead);
    const int t1 = std::min(terms.both_count, hi - terms.both_offset);
    for (int t = std::max(0, lo - terms.both_offset); t < t1; ++t) {
        visit(s, terms.both_offset + t, terms.low_taps[-2 * t]);
        visit(d, terms.both_offset + t, terms.high_taps[-2 * t]);
    }
    run(terms.tail);
}

// Every term of one parity: the bounds hold all its offsets.
template <typename Visit>
inline void for_each_term(const ParityTerms& terms, const double* s, const double* d,
                          Visit visit) {
    for_each_term(terms, s, d, terms.lowest, terms.highest + 1, visit);
}

// The sum of output 2m + p (V = double) or of outputs 2m + p and 2m + 2 + p
// (V = Lanes) over its terms.
template <typename V>
inline V terms_sum(const ParityTerms& terms, const double* s, const double* d, int m) {
    V sum = splat<V>(0.0);
    for_each_term(terms, s, d, [&](const double* c, int r, double tap) {
        sum += load<V>(c + (m + r)) * splat<V>(tap);
    });
    return sum;
}

// The same for output 2m + p of any m, over the coefficients k_begin <= k <
// k_end only, added onto sum.
inline double clipped_sum(const ParityTerms& terms, const double* s, const double* d, int m,
                          int k_begin, int k_end, double sum) {
    for_each_term(terms, s, d, k_begin - m, k_end - m,
                  [&](const double* c, int r, double tap) { sum += c[m + r] * tap; });
    return sum;
}

// The terms of both parities.
struct SynthesisTerms {
    ParityTerms even;
    ParityTerms odd;
    SynthesisTerms(const FilterPair& f, const double* s, const double* d)
        : even(f, s, d, 0), odd(f, s, d, 1) {}

    // Output j (any index of the extension) over the coefficients k_begin
    // <= k < k_end, added onto sum.
    double at(const double* s, const double* d, int j, int k_begin, int k_end,
              double sum) const {
        return clipped_sum(j & 1 ? odd : even, s, d, j >> 1, k_begin, k_end, sum);
    }
};

// The terms of one parity as one list in their order: coefficient
// coefficients[t] + m with the tap taps[t] (splat). False when there are
// more terms than it holds: it holds those of every filter that selection
// makes (at most 100 taps a filter, so 50 + 50 terms a parity).
struct FlatTerms {
    static constexpr int kCapacity = 100;
    const double* coefficients[kCapacity];
    Lanes taps[kCapacity];
    int count = 0;

    bool make(const ParityTerms& terms, const double* s, const double* d) {
        if (terms.lead.count + 2 * terms.both_count + terms.tail.count > kCapacity)
            return false;
        for_each_term(terms, s, d,
                      [&](const double* c, int r, double tap) { add(c + r, tap); });
        return true;
    }

private:
    void add(const double* coefficient, double tap) {
        coefficients[count] = coefficient;
        taps[count] = splat<Lanes>(tap);
        ++count;
    }
};

// Stores the outputs 2m .. 2m + 3 of the even pair e and the odd pair o.
inline void store_outputs(double* out, int m, Lanes e, Lanes o) {
    const Lanes first{e[0], o[0]};
    const Lanes second{e[1], o[1]};
    std::memcpy(out + 2 * m, &first, sizeof first);
    std::memcpy(out + 2 * m + 2, &second, sizeof second);
}

// The outputs 2m and 2m + 1 for m0 <= m < m1, every term inside the
// coefficients: two m at a time in lanes.
inline void gather_inner(const ParityTerms& even, const ParityTerms& odd, const double* s,
                         const double* d, double* out, int m0, int m1) {
    int m = m0;
    if (even.both_only() && odd.both_only() && even.both_count == odd.both_count) {
        // Both filters over the same terms (orthonormal filters and the like):
        // a tap count known at compile time and the taps splat beforehand.
        with_tap_count(even.both_count, [&](auto count) {
            if constexpr (!std::is_same_v<decltype(count), int>) {
                Lanes he[count], ge[count], ho[count], go[count];
                for (int t = 0; t < count; ++t) {
                    he[t] = splat<Lanes>(even.low_taps[-2 * t]);
                    ge[t] = splat<Lanes>(even.high_taps[-2 * t]);
                    ho[t] = splat<Lanes>(odd.low_taps[-2 * t]);
                    go[t] = splat<Lanes>(odd.high_taps[-2 * t]);
                }
                const double* se = s + even.both_offset;
                const double* de = d + even.both_offset;
                const double* so = s + odd.both_offset;
                const double* dd = d + odd.both_offset;
                for (; m + 2 <= m1; m += 2) {
                    Lanes e = splat<Lanes>(0.0);
                    Lanes o = splat<Lanes>(0.0);
                    for (int t = 0; t < count; ++t) {
                        e += load<Lanes>(se + m + t) * he[t];
                        e += load<Lanes>(de + m + t) * ge[t];
                        o += load<Lanes>(so + m + t) * ho[t];
                        o += load<Lanes>(dd + m + t) * go[t];
                    }
                    store_outputs(out, m, e, o);
                }
            }
        });
    }
    // Any other terms: one parity at a time, its terms flattened into one
    // list in their order, four outputs (two pairs of lanes) per step.
    const ParityTerms* parities[2] = {&even, &odd};
    for (int p = 0; p < 2; ++p) {
        const ParityTerms& terms = *parities[p];
        int k = m;
        FlatTerms flat;
        if (flat.make(terms, s, d)) {
            with_tap_count(flat.count, [&](auto count) {
                for (; k + 4 <= m1; k += 4) {
                    Lanes a = splat<Lanes>(0.0);
                    Lanes b = splat<Lanes>(0.0);
                    for (int t = 0; t < count; ++t) {
                        a += load<Lanes>(flat.coefficients[t] + k) * flat.taps[t];
                        b += load<Lanes>(flat.coefficients[t] + k + 2) * flat.taps[t];
                    }
                    out[2 * k + p] = a[0];
                    out[2 * k + 2 + p] = a[1];
                    out[2 * k + 4 + p] = b[0];
                    out[2 * k + 6 + p] = b[1];
                }
            });
        }
        for (; k < m1; ++k)
            out[2 * k + p] = terms_sum<double>(terms, s, d, k);
    }
}

// Outputs out[j], j_begin <= j < j_end, of the synthesis over the
// coefficients k_begin <= k < k_end; outputs j < accumulate_end are added
// onto what out[j] holds, the others start from 0.0.
inline void synthesis_gather(const SynthesisTerms& terms, const double* s, const double* d,
                             int k_begin, int k_end, double* out, int j_begin, int j_end,
                             int accumulate_end) {
    const ParityTerms& even = terms.even;
    const ParityTerms& odd = terms.odd;
    // The m whose outputs 2m and 2m + 1 both have all their terms inside.
    const int64_t m_first = std::max<int64_t>(
        {int64_t{k_begin} - even.lowest, int64_t{k_begin} - odd.lowest,
         (int64_t{std::max(j_begin, accumulate_end)} + 1) >> 1});
    const int64_t m_end = std::min<int64_t>({int64_t{k_end} - even.highest,
                                             int64_t{k_end} - odd.highest, int64_t{j_end} >> 1});
    const bool inner = m_first < m_end;
    const int m0 = inner ? static_cast<int>(m_first) : 0;
    const int m1 = inner ? static_cast<int>(m_end) : 0;
    const int inner_begin = inner ? 2 * m0 : j_begin;
    const int inner_end = inner ? 2 * m1 : j_begin;
    for (int j = j_begin; j < inner_begin; ++j)
        out[j] = terms.at(s, d, j, k_begin, k_end, j < accumulate_end ? out[j] : 0.0);
    gather_inner(even, odd, s, d, out, m0, m1);
    for (int j = inner_end; j < j_end; ++j)
        out[j] = terms.at(s, d, j, k_begin, k_end, j < accumulate_end ? out[j] : 0.0);
}

// The periodic synthesis of s and d (half coefficients each, period n =
// 2 half): its first `outputs` samples into out. The sums of the terms that
// fall beyond either end (the scatter's overhang) are folded back as the
// scatter folds them: those before 0 in increasing index, then those from n
// on in decreasing index, each added onto the finished sum of its target.
inline void periodic_synthesis(const FilterPair& f, const SynthesisTerms& terms, const double* s,
                               const double* d, int n, double* out, int outputs) {
    const int half = n / 2;
    synthesis_gather(terms, s, d, 0, half, out, 0, outputs, 0);
    for (int i = f.first(); i < 0; ++i) {
        const int target = i >= -n ? i + n : wrap_index(i, n);
        if (target < outputs)
            out[target] += terms.at(s, d, i, 0, half, 0.0);
    }
    for (int i = f.last(); i >= 0; --i) {
        const int target = i < n ? i : wrap_index(i, n);
        if (target < outputs)
            out[target] += terms.at(s, d, n + i, 0, half, 0.0);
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

// An analysis step of x by a kernel that extends x into ext, a work buffer
// of the extent of the analysis filters f, and filters it back into x.
using AnalysisKernel = void (*)(const FilterPair& f, double* x, int n, int order, double* ext);
inline const char* analysis_in_work_buffer(const FilterPair& f, double* x, int n, int order,
                                           AnalysisKernel kernel) {
    const WorkBuffer<double> ext = step_buffer(f.extended_length(n));
    if (!ext)
        return error_message(ERR_OUT_OF_MEMORY);
    kernel(f, x, n, order, ext.get());
    return nullptr;
}

// The in-place form of a step whose kernel writes its n results from x into
// another buffer y: y is a work buffer of `length` doubles (length >= n),
// copied back into x.
using OutOfPlaceKernel = void (*)(const double* x, double* y, int n, int order);
inline const char* through_work_buffer(double* x, int n, int order, int64_t length,
                                       OutOfPlaceKernel kernel) {
    const WorkBuffer<double> y = step_buffer(length);
    if (!y)
        return error_message(ERR_OUT_OF_MEMORY);
    kernel(x, y.get(), n, order);
    std::memcpy(x, y.get(), static_cast<size_t>(n) * sizeof(double));
    return nullptr;
}
