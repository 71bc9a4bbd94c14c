// The local cosine and cosine packet transforms and their inverses: the
// registered functions cpt, lct, icpt and ilct in typed form (their
// value-level entries come from host/function_list.def).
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

