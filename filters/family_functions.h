// The registered family functions: the built-in filters by family and
// length (daublet, symmlet, coiflet), the B-spline pairs by orders (Bspline)
// and the Battle-Lemarie filters by order (bl). Each makes its filter current
// and answers its low-pass taps.
#pragma once

#include "host/host_values.h"

// Typed forms.
PACK_EXPORT Anyval* daublet(KivCallContext* ctx, const aComplex* n);
PACK_EXPORT Anyval* symmlet(KivCallContext* ctx, const aComplex* n);
PACK_EXPORT Anyval* coiflet(KivCallContext* ctx, const aComplex* n);
PACK_EXPORT Anyval* Bspline(KivCallContext* ctx, const aComplex* m, const aComplex* n);
PACK_EXPORT Anyval* bl(KivCallContext* ctx, const aComplex* m);

