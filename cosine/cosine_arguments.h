// Argument checks and sizes shared by the forward and inverse local cosine
// transforms, in one and two dimensions.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/host_values.h"

// The data (or coefficients) must be a real array, position 1, and the
// level real, position 2. Answers the error value or null.
Anyval* check_real_data_and_level(KivCallContext* context, const aMatrix* data,
                                  const aComplex* level);

// The forward transforms' level test: range first ("invalid level"), then
// integrality ("must be integer"). Null when the level is whole and in
// [0, 4294967295].
const char* check_forward_level(double level);

// 2^level divides n and, unless m = 1, m; exact for every level up to 2^32.
bool divisible_by_pow2_wide(uint32_t n, uint32_t m, uint64_t level);

// The bell half-length of a transform to `level`: size / 2^(level+1).
int bell_half_length(int size, uint32_t level);

// The count of an n x m plane; SIZE_MAX, which no allocation grants, when
// its bytes would not fit the address space.
size_t plane_count(int n, int m);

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
