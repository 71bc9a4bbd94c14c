// Small vector operations of the local cosine transforms. Counts of zero or
// less do nothing; increments count in doubles.
#pragma once

#include <cstddef>

void vec_fill(double* x, int n, double v);
void vec_copy(const double* src, double* dst, int n);
void vec_add(const double* x, double* y, int n);
void vec_copy_strided(const double* src, ptrdiff_t src_inc, double* dst, ptrdiff_t dst_inc, int n);
void vec_add_strided(const double* x, ptrdiff_t x_inc, double* y, ptrdiff_t y_inc, int n);

// Zeroed work vectors are zeroed_work_buffer<double> (host/work_memory.h),
// released with their owner.
