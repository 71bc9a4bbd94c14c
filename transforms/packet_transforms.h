// The registered wavelet packet transforms and their inverses:
//   wpt, iwpt    periodic wrap-around (sizes divisible by 2^level)
//   wpts, iwpts  symmetric extension (symmetric filters, any size)
//   wpti, iwpti  interval wavelets (filters with boundary filters)
// The forward transforms take a level (answering the packet table of
// levels 0 .. L) or a packet basis (answering the coefficients in it, each
// chosen packet at its place); the inverses rebuild the data from the
// coefficients in a basis. The filter stays current after the call.
#pragma once

#include "host/host_values.h"

// Typed forms: data, level (a scalar) or basis (an array), filter matrix F,
// first-tap offsets O and high-pass negation flags S.
PACK_EXPORT Anyval* wpt(KivCallContext* ctx, const aMatrix* data, Anyval* selector,
                        const aMatrix* F);
PACK_EXPORT Anyval* wpt(KivCallContext* ctx, const aMatrix* data, Anyval* selector,
                        const aMatrix* F, const aMatrix* O);
PACK_EXPORT Anyval* wpt(KivCallContext* ctx, const aMatrix* data, Anyval* selector,
                        const aMatrix* F, const aMatrix* O, const aMatrix* S);
PACK_EXPORT Anyval* wpts(KivCallContext* ctx, const aMatrix* data, Anyval* selector,
                         const aMatrix* F);
PACK_EXPORT Anyval* wpti(KivCallContext* ctx, const aMatrix* data, Anyval* selector,
                         const aMatrix* F);

// Typed inverses: coefficients, basis, filter matrix F, O and S as above.
PACK_EXPORT Anyval* iwpt(KivCallContext* ctx, const aMatrix* coefficients, const aMatrix* basis,
                         const aMatrix* F);
PACK_EXPORT Anyval* iwpt(KivCallContext* ctx, const aMatrix* coefficients, const aMatrix* basis,
                         const aMatrix* F, const aMatrix* O);
PACK_EXPORT Anyval* iwpt(KivCallContext* ctx, const aMatrix* coefficients, const aMatrix* basis,
                         const aMatrix* F, const aMatrix* O, const aMatrix* S);
PACK_EXPORT Anyval* iwpts(KivCallContext* ctx, const aMatrix* coefficients,
                          const aMatrix* basis, const aMatrix* F);
PACK_EXPORT Anyval* iwpti(KivCallContext* ctx, const aMatrix* coefficients,
                          const aMatrix* basis, const aMatrix* F);

