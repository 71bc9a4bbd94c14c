/*
 * Fills, copies and adds runs of doubles with plain forward loops; the contiguous copy and add are
 * the strided ones with increment 1.
 */
#include "cosine/vector_utils.h"

void vec_fill(double* x, int n, double v) {
    for (int i = 0; i < n; ++i) x[i] = v;
}

void vec_copy(const double* src, double* dst, int n) { vec_copy_strided(src, 1, dst, 1, n); }

void vec_add(const double* x, double* y, int n) { vec_add_strided(x, 1, y, 1, n); }

void vec_copy_strided(const double* src, ptrdiff_t src_inc, double* dst, ptrdiff_t dst_inc,
                      int n) {
    // The index is widened to ptrdiff_t by the increment, so the offset is not limited to int.
    for (int i = 0; i < n; ++i) dst[i * dst_inc] = src[i * src_inc];
}

void vec_add_strided(const double* x, ptrdiff_t x_inc, double* y, ptrdiff_t y_inc, int n) {
    for (int i = 0; i < n; ++i) y[i * y_inc] += x[i * x_inc];
}
