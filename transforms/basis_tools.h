// Tools that make packet bases or use them without transforming anything:
//   extract_basis    the coefficients of a basis gathered out of a packet
//                    table, as a packet transform to that basis lays them out
//   create_level     all packets of one level: (L, k), or with dimension 2
//                    (create_level2d) (L, i, j), i outer
//   wavebs           the plain wavelet basis of depth J: the smooth packet of
//                    level J, then the details of levels J down to 1
//   basis_display2d  a 128 x 128 picture of a two-dimensional basis: packet
//                    (l, i, j) is the square of side 128 >> l at rows i·s and
//                    columns j·s, drawn as 0.0 lines on a 255.0 background
// None of them uses the current filter.
#pragma once

#include "host/host_values.h"

// Typed forms.
PACK_EXPORT Anyval* extract_basis(KivCallContext* ctx, const aMatrix* table,
                                  const aMatrix* basis);
PACK_EXPORT Anyval* create_level(KivCallContext* ctx, const aComplex* level,
                                 const aComplex* dimension);
PACK_EXPORT Anyval* create_level2d(KivCallContext* ctx, const aComplex* level);
PACK_EXPORT Anyval* wavebs(KivCallContext* ctx, const aComplex* depth,
                           const aComplex* dimension);
PACK_EXPORT Anyval* basis_display2d(KivCallContext* ctx, const aMatrix* basis);

