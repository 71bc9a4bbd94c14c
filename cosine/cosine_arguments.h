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
