// Battle-Lemarie filters: the low-pass filter of the orthonormalised
// B-spline scaling function of degree m, from a sampled frequency response.
#pragma once

#include <cstdint>

#include "host/work_memory.h"

// Taps of the filter of degree m (m = 0 to 6): 40 for even m, 39 for odd.
constexpr int32_t battle_lemarie_length(int32_t m) { return 40 - m % 2; }

// The cardinal B-spline of order p (support [0, p], p >= 2) at the integer k.
double bspline_at_integer(int32_t p, int32_t k);

// The L taps of the filter for B-spline order p = m + 1, in the first L of
// the FFT size's doubles of a new array; null, with nothing left allocated,
// when storage runs out.
WorkBuffer<double> battle_lemarie_coefficients(int32_t p, int32_t L);
