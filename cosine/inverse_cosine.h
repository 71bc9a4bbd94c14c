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

// The checks that both inverse cores begin with: real coefficients (1), a
// real level (2), a real basis (3).
Anyval* check_inverse_arguments(KivCallContext* context, const aMatrix* coefficients,
                                const aComplex* level, const aMatrix* basis);

// What both inverse cores check next, once the basis has the right column
// count, in this order: the column pointers of the basis ("out of memory" at
// 0), its entries (at 2), at least one row (2), the level (2), the size's
// divisibility by 2^level (2), then by 2 to the depth of the basis, which
// may not pass the level (3), the result (0) and the cover (2). A matrix
// (`matrix`) answers two of them otherwise than a vector: a depth fault as
// "invalid level in packet basis" instead of "invalid level", and any
// failed cover as "invalid packet basis" instead of the cover check's own
// text. Answers the error value, or null with the level and the new zeroed
// result of the coefficients' size.
Anyval* check_inverse_basis(KivCallContext* context, const aMatrix* coefficients,
                            const aComplex* level, const aMatrix* basis, bool matrix,
                            uint32_t* levels, aMatrix** result);
