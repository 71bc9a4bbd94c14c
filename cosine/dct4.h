// The orthonormal discrete cosine transform of type IV, in place:
//   X[k] = sqrt(2/n) sum_j x[j] cos(pi (j + 1/2)(k + 1/2) / n).
// It is its own inverse, so the forward and inverse local cosine transforms
// share it.
#pragma once

#include "host/host_values.h"

// Transforms the n doubles at x through the host's FFT. Answers null, or
// "out of memory" or "internal fft error" with x unchanged. n <= 0 writes
// nothing.
const char* dct4(KivCallContext* context, double* x, int n);
