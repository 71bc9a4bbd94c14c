// The library's own radix-2 fast Fourier transform, used to build the
// Battle-Lemarie filters.
#pragma once

#include <cstdint>

// In place over n complex values stored as alternating real and imaginary
// parts (n a power of two): the unscaled transform with kernel
// e^(sign 2 pi i j k / n).
void fft_complex(double* data, int32_t n, int sign);

// In place over n real values (n a power of two, at least 2). Forward
// (direction 1): the transform with positive exponent, packed as F_0,
// F_(n/2), then the real and imaginary parts of F_1 .. F_(n/2-1). Inverse
// (direction -1): takes that packing and returns n/2 times the inverse.
void fft_real(double* data, int32_t n, int direction);

// The smallest e with 2^e >= n for n >= 1 (0 for 1); 1 for 0.
int32_t ceil_log2(int32_t n);
