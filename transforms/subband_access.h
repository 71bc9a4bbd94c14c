// Reading and replacing one packet (subband) of a transform result: one
// level of a packet table, a packet transform to a basis, or a plain wavelet
// transform, where packet 0 of level L is the smooth part and packet 1 the
// detail part. Packet (L, k) of a vector and packet (L, i, j) of a matrix lie
// where the packet geometry puts them (i selects rows, j columns).
//
// The four cores take the packet indices; the forwarders supply a fixed one
// (0 smooth, 1 detail; the matrix details by a direction string "H" (1, 0),
// "V" (0, 1) or "D" (1, 1)) and answer the core's errors with the positions
// of their own arguments. Results are new real arrays; the arguments are
// never modified and the current filter is not used.
#pragma once

#include "host/host_values.h"

// Typed forms.
PACK_EXPORT Anyval* get_subband(KivCallContext* ctx, const aMatrix* data, const aComplex* level,
                                const aComplex* index);
PACK_EXPORT Anyval* get_subband2d(KivCallContext* ctx, const aMatrix* data,
                                  const aComplex* level, const aComplex* row_index,
                                  const aComplex* column_index);
PACK_EXPORT Anyval* put_subband(KivCallContext* ctx, const aMatrix* data, const aComplex* level,
                                const aComplex* index, const aMatrix* subband);
PACK_EXPORT Anyval* put_subband2d(KivCallContext* ctx, const aMatrix* data,
                                  const aComplex* level, const aComplex* row_index,
                                  const aComplex* column_index, const aMatrix* block);
PACK_EXPORT Anyval* get_smooth(KivCallContext* ctx, const aMatrix* data, const aComplex* level);
PACK_EXPORT Anyval* get_detail(KivCallContext* ctx, const aMatrix* data, const aComplex* level);
PACK_EXPORT Anyval* put_smooth(KivCallContext* ctx, const aMatrix* data, const aComplex* level,
                               const aMatrix* subband);
PACK_EXPORT Anyval* put_detail(KivCallContext* ctx, const aMatrix* data, const aComplex* level,
                               const aMatrix* subband);
PACK_EXPORT Anyval* get_smooth2d(KivCallContext* ctx, const aMatrix* data,
                                 const aComplex* level);
PACK_EXPORT Anyval* get_detail2d(KivCallContext* ctx, const aMatrix* data, const aComplex* level,
                                 const aString* direction);
PACK_EXPORT Anyval* put_smooth2d(KivCallContext* ctx, const aMatrix* data,
                                 const aComplex* level, const aMatrix* block);
PACK_EXPORT Anyval* put_detail2d(KivCallContext* ctx, const aMatrix* data,
                                 const aComplex* level, const aMatrix* block,
                                 const aString* direction);

