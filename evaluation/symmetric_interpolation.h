// Interpolation of a packet of a symmetric-extension transform, whose
// packets may have any length: the packet's coefficients are extended
// symmetrically or antisymmetrically about both ends, and one period of that
// extension is taken periodically as the coefficients of the integer
// translates of the dual packet function.
//   swaveterp(x, c, L, k, F)             packet k of level L of c
//   swaveterp2d(x, y, C, L, k1, k2, F)   packet (k1, k2) of C
// The level may be any value up to floor(log2) of each size. Only filters
// with a symmetric wavelet are accepted; the filter is made current and
// stays current, also when it is refused as not symmetric.
#pragma once

#include "host/host_values.h"

// Cores with the current filter.
Anyval* swaveterp_core(KivCallContext* ctx, const aComplex* x, const aVector* c,
                       const aComplex* L, const aComplex* k);
Anyval* swaveterp2d_core(KivCallContext* ctx, const aComplex* x, const aComplex* y,
                         const aMatrix* C, const aComplex* L, const aComplex* k1,
                         const aComplex* k2);

// Typed forms.
PACK_EXPORT Anyval* swaveterp(KivCallContext* ctx, const aComplex* x, const aVector* c,
                              const aComplex* L, const aComplex* k, const aMatrix* F);
PACK_EXPORT Anyval* swaveterp2d(KivCallContext* ctx, const aComplex* x, const aComplex* y,
                                const aMatrix* C, const aComplex* L, const aComplex* k1,
                                const aComplex* k2, const aMatrix* F);

