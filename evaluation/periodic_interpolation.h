// The functions that one packet of a periodic wavelet packet transform
// stands for, at a point: the packet's coefficients, repeated periodically,
// as the coefficients of the integer translates of the dual packet function
// of the same index.
//   waveterp(x, c, L, k, F [, O [, S]])           packet k of level L of c
//   waveterp2d(x, y, C, L, k1, k2, F [, O [, S]]) packet (k1, k2) of C
// c (or C) holds all packets of level L side by side, as a level of a
// periodic packet table does; x goes with the rows, y with the columns. The
// filter is made current and stays current.
#pragma once

#include "host/host_values.h"

// Cores with the current filter.
Anyval* waveterp_core(KivCallContext* ctx, const aComplex* x, const aVector* c, const aComplex* L,
                      const aComplex* k);
Anyval* waveterp2d_core(KivCallContext* ctx, const aComplex* x, const aComplex* y,
                        const aMatrix* C, const aComplex* L, const aComplex* k1,
                        const aComplex* k2);

// Typed forms.
PACK_EXPORT Anyval* waveterp(KivCallContext* ctx, const aComplex* x, const aVector* c,
                             const aComplex* L, const aComplex* k, const aMatrix* F);
PACK_EXPORT Anyval* waveterp(KivCallContext* ctx, const aComplex* x, const aVector* c,
                             const aComplex* L, const aComplex* k, const aMatrix* F,
                             const aMatrix* O);
PACK_EXPORT Anyval* waveterp(KivCallContext* ctx, const aComplex* x, const aVector* c,
                             const aComplex* L, const aComplex* k, const aMatrix* F,
                             const aMatrix* O, const aMatrix* S);
PACK_EXPORT Anyval* waveterp2d(KivCallContext* ctx, const aComplex* x, const aComplex* y,
                               const aMatrix* C, const aComplex* L, const aComplex* k1,
                               const aComplex* k2, const aMatrix* F);
PACK_EXPORT Anyval* waveterp2d(KivCallContext* ctx, const aComplex* x, const aComplex* y,
                               const aMatrix* C, const aComplex* L, const aComplex* k1,
                               const aComplex* k2, const aMatrix* F, const aMatrix* O);
PACK_EXPORT Anyval* waveterp2d(KivCallContext* ctx, const aComplex* x, const aComplex* y,
                               const aMatrix* C, const aComplex* L, const aComplex* k1,
                               const aComplex* k2, const aMatrix* F, const aMatrix* O,
                               const aMatrix* S);

