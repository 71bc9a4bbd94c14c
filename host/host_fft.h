// The host's FFT library (quorf) as the pack uses it.
#pragma once

#include "host/host_values.h"

// The unscaled transform with positive exponent of a complex column:
// Y[m] = sum_j z[j] e^(+2 pi i j m / N). Answers a new N x 1 array, or an
// error value.
PACK_EXPORT aMatrix* ICFFT(KivCallContext* context, Anyval* column);

// The same with negative exponent. Not used by the pack.
PACK_EXPORT aMatrix* CFFT(KivCallContext* context, Anyval* column);
