// The registered wavelet transforms and their inverses:
//   dwt, idwt    periodic wrap-around (data sizes divisible by 2^level)
//   dwts, idwts  symmetric extension (symmetric filters, any size)
//   dwti, idwti  interval wavelets (filters with boundary filters)
// A vector's transform to level L holds [s_L | d_L | ... | d_1]; a matrix
// holds the same nesting in top-left blocks. The result is a new real
// array of the data's size; the filter stays current after the call.
#pragma once

#include "host/host_values.h"

// Typed forms: data, level, filter matrix F, first-tap offsets O and
// high-pass negation flags S (1 x columns-of-F).
PACK_EXPORT Anyval* dwt(KivCallContext* ctx, const aMatrix* data, const aComplex* level,
                        const aMatrix* F);
PACK_EXPORT Anyval* dwt(KivCallContext* ctx, const aMatrix* data, const aComplex* level,
                        const aMatrix* F, const aMatrix* O);
PACK_EXPORT Anyval* dwt(KivCallContext* ctx, const aMatrix* data, const aComplex* level,
                        const aMatrix* F, const aMatrix* O, const aMatrix* S);
PACK_EXPORT Anyval* idwt(KivCallContext* ctx, const aMatrix* data, const aComplex* level,
                         const aMatrix* F);
PACK_EXPORT Anyval* idwt(KivCallContext* ctx, const aMatrix* data, const aComplex* level,
                         const aMatrix* F, const aMatrix* O);
PACK_EXPORT Anyval* idwt(KivCallContext* ctx, const aMatrix* data, const aComplex* level,
                         const aMatrix* F, const aMatrix* O, const aMatrix* S);
PACK_EXPORT Anyval* dwts(KivCallContext* ctx, const aMatrix* data, const aComplex* level,
                         const aMatrix* F);
PACK_EXPORT Anyval* idwts(KivCallContext* ctx, const aMatrix* data, const aComplex* level,
                          const aMatrix* F);
PACK_EXPORT Anyval* dwti(KivCallContext* ctx, const aMatrix* data, const aComplex* level,
                         const aMatrix* F);
PACK_EXPORT Anyval* idwti(KivCallContext* ctx, const aMatrix* data, const aComplex* level,
                          const aMatrix* F);

