// Point values of wavelet packet functions of the current filter: packet 0
// is the scaling function, packet 1 the wavelet, packets 2, 3, ... the
// wavelet packet functions in frequency order. The value at x of packet n,
// level j and shift k is 2^-j W_n(2^-j x - k), built from the sampled
// scaling function by one refinement pass per bit of the packet's filter
// path, and piecewise constant on steps of 2^(j - d - 5) (d the bit length
// of n).
//
// Neither core takes a filter: both read the current filter, `wavelet` its
// primal side and `dlwavelet` its dual side, and never change it. Errors
// blame x 1, j 2, k 3, n 4, or 0 for "out of memory", "interrupted" and a
// missing filter ("filter unimplemented").
#pragma once

#include "host/host_values.h"

PACK_EXPORT Anyval* wavelet(KivCallContext* ctx, const aComplex* x, const aComplex* j,
                            const aComplex* k, const aComplex* n);
PACK_EXPORT Anyval* dlwavelet(KivCallContext* ctx, const aComplex* x, const aComplex* j,
                              const aComplex* k, const aComplex* n);
