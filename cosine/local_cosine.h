// The local cosine and cosine packet transforms and their inverses: the
// registered functions cpt, lct, icpt and ilct, in typed and value-level
// form.
#pragma once

#include "host/host_values.h"

// Cosine packet table of x (a vector or a matrix) down to `level`, with the
// built-in bell (cpt) or the user's bell function (lct).
PACK_EXPORT Anyval* cpt(KivCallContext* context, aMatrix* x, aComplex* level);
PACK_EXPORT Anyval* lct(KivCallContext* context, aMatrix* x, aComplex* level, aLambda* bell);

// Rebuilds a vector or matrix from the coefficients of the blocks that
// `basis` names, with the bell of a transform to `level`.
PACK_EXPORT Anyval* icpt(KivCallContext* context, aMatrix* coefficients, aComplex* level,
                         aMatrix* basis);
PACK_EXPORT Anyval* ilct(KivCallContext* context, aMatrix* coefficients, aComplex* level,
                         aMatrix* basis, aLambda* bell);

PACK_EXPORT Anyval* cpt(KivCallContext* context, Anyval* x, Anyval* level);
PACK_EXPORT Anyval* lct(KivCallContext* context, Anyval* x, Anyval* level, Anyval* bell);
PACK_EXPORT Anyval* icpt(KivCallContext* context, Anyval* coefficients, Anyval* level,
                         Anyval* basis);
PACK_EXPORT Anyval* ilct(KivCallContext* context, Anyval* coefficients, Anyval* level,
                         Anyval* basis, Anyval* bell);
