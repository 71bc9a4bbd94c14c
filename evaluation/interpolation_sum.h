// The sum that every interpolation evaluates: coefficients taken
// periodically, times the integer translates of the dual packet function
// whose support reaches the point.
#pragma once

#include <cstdint>

#include "host/host_values.h"

// One period of a sequence: entry n is data[n mod period]. No data reads
// as zeros, and so does an empty period (a packet of an empty array).
struct PeriodicSequence {
    const double* data;
    uint32_t period;
};

// One period of a separable two-dimensional sequence: entry (m1, m2) is
// data[(m2 mod cols) * stride + (m1 mod rows)].
struct PeriodicBlock {
    const double* data;
    int32_t stride;
    uint32_t rows;
    uint32_t cols;
};

// 2^(-L/2) sum over n of c[n] W_k(t - n), t = x 2^-L, as a new scalar; one
// interrupt poll per term. The evaluator's own arguments blame no one; an
// error of k stays at 4.
Anyval* interpolate_1d(KivCallContext* ctx, const aComplex* x, uint32_t level, const aComplex* k,
                       const PeriodicSequence& c);

// 2^-L sum over m2, m1 of C[m1, m2] W_k1(tx - m1) W_k2(ty - m2), as a new
// scalar; errors of k1 and k2 blame 5 and 6. Polls only inside the
// evaluator.
Anyval* interpolate_2d(KivCallContext* ctx, const aComplex* x, const aComplex* y, uint32_t level,
                       const aComplex* k1, const aComplex* k2, const PeriodicBlock& C);
