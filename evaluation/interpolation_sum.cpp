/*
 * Sums periodic coefficients times integer translates of a dual packet function at one point. The
 * point is divided by 2^level, the support of the packet limits the translates to those that reach
 * it, and each term calls the evaluator with level and shifts zero. The host scalars for the point
 * are made once and overwritten for every term. The scale factor is applied to the finished sum.
 */
#include "evaluation/interpolation_sum.h"

#include <cmath>

#include "evaluation/packet_evaluator.h"
#include "evaluation/packet_support.h"
#include "evaluation/scalar_arguments.h"
#include "evaluation/wavelet_entries.h"
#include "host/entry_frame.h"

namespace {

// n mod period in 0 .. period - 1, also for negative n.
uint32_t remainder_of(int64_t n, uint32_t period) {
    // The remainder takes the sign of n: for n = -1 and period 4 it is -1, which the next line
    // lifts to 3.
    const int64_t r = n % period;
    return static_cast<uint32_t>(r < 0 ? r + period : r);
}

double entry(const PeriodicSequence& c, int64_t n) {
    if (!c.data || c.period == 0) return 0.0;
    return c.data[remainder_of(n, c.period)];
}

double entry(const PeriodicBlock& C, int64_t m1, int64_t m2) {
    if (!C.data || C.rows == 0 || C.cols == 0) return 0.0;
    // The column offset is formed in 64 bits before the row is added.
    return C.data[static_cast<int64_t>(remainder_of(m2, C.cols)) * C.stride +
                  remainder_of(m1, C.rows)];
}

// The translates n whose support [n + a, n + b] holds t.
TranslateRange translates_at(double t, uint32_t k) {
    const SupportInterval support = packet_support_interval(k);
    // n + a <= t <= n + b means t - b <= n <= t - a. With support [0, 3] and t = 4.5 this gives n
    // = 2, 3, 4.
    return translate_range(std::ceil(t - support.b), std::floor(t - support.a));
}

Anyval* out_of_memory(KivCallContext* ctx) { return fail(ctx, ERR_OUT_OF_MEMORY, 0); }

}  // namespace

Anyval* interpolate_1d(KivCallContext* ctx, const aComplex* x, uint32_t level, const aComplex* k,
                       const PeriodicSequence& c) {
    const double t = x->re * std::pow(0.5, level);
    const TranslateRange range = translates_at(t, static_cast<uint32_t>(k->re));
    // The evaluator only reads its arguments, so one point serves every term.
    aComplex* point = new_host_scalar(ctx, 0.0);
    aComplex* zero = new_host_scalar(ctx, 0.0);
    if (!point || !zero) return out_of_memory(ctx);
    // Stays 0 when no translate reaches the point, and 0 is then the answer.
    double sum = 0.0;
    for (int64_t n = range.first; n <= range.last; ++n) {
        if (user_interrupted(ctx)) return fail(ctx, ERR_INTERRUPTED, 0);
        point->re = t - static_cast<double>(n);
        Anyval* v = dlwavelet(ctx, point, zero, zero, k);
        // Positions 1 to 3 are scalars made here, which the caller never passed.
        if (v->tag == TAG_ERROR) return remap_error_position(v, {{1, 0}, {2, 0}, {3, 0}});
        sum = static_cast<aComplex*>(v)->re * entry(c, n) + sum;
    }
    // sqrt(2)^-level is 2^(-level/2): level 2 gives a factor of 0.5.
    return scalar_result(ctx, sum * std::pow(1.4142135623730951, -static_cast<double>(level)));
}

Anyval* interpolate_2d(KivCallContext* ctx, const aComplex* x, const aComplex* y, uint32_t level,
                       const aComplex* k1, const aComplex* k2, const PeriodicBlock& C) {
    const double scale = std::pow(0.5, level);
    const double tx = x->re * scale, ty = y->re * scale;
    const TranslateRange rows = translates_at(tx, static_cast<uint32_t>(k1->re));
    const TranslateRange cols = translates_at(ty, static_cast<uint32_t>(k2->re));
    aComplex* point_x = new_host_scalar(ctx, 0.0);
    aComplex* point_y = new_host_scalar(ctx, 0.0);
    aComplex* zero = new_host_scalar(ctx, 0.0);
    if (!point_x || !point_y || !zero) return out_of_memory(ctx);
    double sum = 0.0;
    for (int64_t m2 = cols.first; m2 <= cols.last; ++m2) {
        for (int64_t m1 = rows.first; m1 <= rows.last; ++m1) {
            point_x->re = tx - static_cast<double>(m1);
            point_y->re = ty - static_cast<double>(m2);
            Anyval* v = dlwavelet2d(ctx, point_x, point_y, zero, zero, zero, k1, k2);
            // The evaluator counts three zeros after the two points, so k1 and k2 are its
            // arguments 6 and 7.
            if (v->tag == TAG_ERROR)
                return remap_error_position(
                    v, {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 5}, {7, 6}});
            sum = static_cast<aComplex*>(v)->re * entry(C, m1, m2) + sum;
        }
    }
    // One factor 2^(-level/2) for each variable: level 2 gives 0.25.
    return scalar_result(ctx, sum * std::pow(2.0, -static_cast<double>(level)));
}
