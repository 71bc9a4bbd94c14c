// Inverse local cosine transforms of vectors: every block named by a packet
// basis is transformed back by the DCT-IV and unfolded into the result,
// spilling into its neighbours with wrap-around at the ends.
#pragma once

#include <cstdint>

#include "host/host_values.h"
#include "host/user_functions.h"

// Checks the arguments and rebuilds a vector; hands a matrix to
// icpt2d_core. No bell function means the built-in bell.
Anyval* icpt_core(KivCallContext* context, aMatrix* coefficients, aComplex* level,
                  aMatrix* basis, double_to_double_func* bell_function);
