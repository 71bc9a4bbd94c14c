// Realness of scalar and vector arguments. The test of the imaginary part
// ends the call on a NaN.
#pragma once

#include "host/integer_checks.h"
#include "host/value_helpers.h"

inline bool is_real_scalar(const aComplex* scalar) { return signalling_equal(scalar->im, 0.0); }

// A real array of exactly one column.
inline bool is_real_vector(const aMatrix* m) { return is_real_array(m) && m->cols == 1; }
