// Scaling functions (father) and wavelets (mother) of a filter named by a
// wavelet string such as "d4", "s8", "bs22" or "haar", in one and two
// variables, on the primal side and (dl) the dual side:
//   father(x, s)           father(x, j, k, s)
//   father2d(x, y, s)      father2d(x, y, j, kx, ky, s)
//   mother2d(x, y, s, d)   mother2d(x, y, j, kx, ky, s, d)
// and likewise mother, dlfather, dlmother, dlfather2d, dlmother2d. The
// direction d of a two-dimensional wavelet is "H" (wavelet in x, scaling
// function in y), "V" (the converse) or "D" (wavelets in both). The named
// filter is made current and stays current, also when a later check fails.
// The short forms take level and shifts 0; every error names the user's
// argument.
#pragma once

#include "host/host_values.h"

// Typed forms.
PACK_EXPORT Anyval* father(KivCallContext* ctx, const aComplex* x, const aComplex* j,
                           const aComplex* k, const aString* s);
PACK_EXPORT Anyval* mother(KivCallContext* ctx, const aComplex* x, const aComplex* j,
                           const aComplex* k, const aString* s);
PACK_EXPORT Anyval* dlfather(KivCallContext* ctx, const aComplex* x, const aComplex* j,
                             const aComplex* k, const aString* s);
PACK_EXPORT Anyval* dlmother(KivCallContext* ctx, const aComplex* x, const aComplex* j,
                             const aComplex* k, const aString* s);
PACK_EXPORT Anyval* father2d(KivCallContext* ctx, const aComplex* x, const aComplex* y,
                             const aComplex* j, const aComplex* kx, const aComplex* ky,
                             const aString* s);
PACK_EXPORT Anyval* dlfather2d(KivCallContext* ctx, const aComplex* x, const aComplex* y,
                               const aComplex* j, const aComplex* kx, const aComplex* ky,
                               const aString* s);
PACK_EXPORT Anyval* mother2d(KivCallContext* ctx, const aComplex* x, const aComplex* y,
                             const aComplex* j, const aComplex* kx, const aComplex* ky,
                             const aString* s, const aString* d);
PACK_EXPORT Anyval* dlmother2d(KivCallContext* ctx, const aComplex* x, const aComplex* y,
                               const aComplex* j, const aComplex* kx, const aComplex* ky,
                               const aString* s, const aString* d);

// Typed short forms, level and shifts 0; not exported, as the host reaches
// them only through the value-level entries.
Anyval* father(KivCallContext* ctx, const aComplex* x, const aString* s);
Anyval* mother(KivCallContext* ctx, const aComplex* x, const aString* s);
Anyval* dlfather(KivCallContext* ctx, const aComplex* x, const aString* s);
Anyval* dlmother(KivCallContext* ctx, const aComplex* x, const aString* s);
Anyval* father2d(KivCallContext* ctx, const aComplex* x, const aComplex* y, const aString* s);
Anyval* dlfather2d(KivCallContext* ctx, const aComplex* x, const aComplex* y, const aString* s);
Anyval* mother2d(KivCallContext* ctx, const aComplex* x, const aComplex* y, const aString* s,
                 const aString* d);
Anyval* dlmother2d(KivCallContext* ctx, const aComplex* x, const aComplex* y, const aString* s,
                   const aString* d);

