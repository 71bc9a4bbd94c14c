/*
 * Mixes each block's edge zones with neighbouring samples under the bell, and spreads them back
 * with the transposed weights: fold writes dst outright while unfold adds, so an output must start
 * at zero and collect the blocks in turn. The fold2d functions find the wrap-around neighbours for
 * the matrix form, as pointers for columns and gathered copies for rows.
 */
#include "cosine/folding.h"

#include "cosine/vector_utils.h"

void fold(const double* src, const double* left, const double* right, int m, const double* r,
          const double* q, int b, double* dst) {
    for (int t = 0; t < b; ++t) {
        // Even reflection about the left edge, odd about the right.
        dst[t] = src[t] * r[t] + left[b - 1 - t] * q[t];
        dst[m - 1 - t] = src[m - 1 - t] * r[t] - right[t] * q[t];
    }
    // When m equals 2b the edge zones meet and there is no interior: m = 4, b = 2 fills places 0,
    // 3, 1, 2 above.
    if (m > 2 * b) vec_copy(src + b, dst + b, m - 2 * b);
}

void unfold(const double* src, int m, double* dst, double* left, double* right, const double* r,
            const double* q, int b) {
    if (m > 2 * b) vec_add(src + b, dst + b, m - 2 * b);
    for (int t = 0; t < b; ++t) {
        dst[t] += r[t] * src[t];
        left[b - 1 - t] += q[t] * src[t];
    }
    for (int t = 0; t < b; ++t) {
        dst[m - 1 - t] += r[t] * src[m - 1 - t];
        right[t] -= q[t] * src[m - 1 - t];
    }
}

const double* fold2d_top_source(const double* plane, int M, int c, int b) {
    return plane + static_cast<ptrdiff_t>(c) * M + M - b;
}

const double* fold2d_bottom_source(const double* plane, int M, int c) {
    return plane + static_cast<ptrdiff_t>(c) * M;
}

void fold2d_left_source(const double* plane, int M, int N, int i, int b, double* buf) {
    vec_copy_strided(plane + static_cast<ptrdiff_t>(N - b) * M + i, M, buf, 1, b);
}

void fold2d_right_source(const double* plane, int M, int i, int b, double* buf) {
    vec_copy_strided(plane + i, M, buf, 1, b);
}
