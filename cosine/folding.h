// Folding and unfolding at block edges, and where a block's neighbours lie.
//
// Folding combines a block of m samples and the b samples on either side of
// it into m values that a DCT-IV then transforms; unfolding adds a
// transformed-back block into an output and spills into the b places on
// either side. Unfolding every block of a partition undoes folding every
// block of it. Blocks are at least 2b long, so the edge zones do not
// overlap.
#pragma once

#include <cstddef>

// dst[t] = src[t] r[t] + left[b-1-t] q[t] and
// dst[m-1-t] = src[m-1-t] r[t] - right[t] q[t] for t < b; the interior is
// copied. left[b-1-t] is the sample t+1 places before the block, right[t]
// the sample t places after it. dst is distinct from the inputs.
void fold(const double* src, const double* left, const double* right, int m, const double* r,
          const double* q, int b, double* dst);

// Adds the block into dst and spills into the places before (left, used as
// left[b-1-t]) and after (right) it.
void unfold(const double* src, int m, double* dst, double* left, double* right, const double* r,
            const double* q, int b);

// Periodic neighbours along a signal of n samples: the b samples before the
// block at `offset` (the last b of the signal for offset 0), and those from
// `end` on (the first b for end = n). The same places take an inverse
// transform's spill.
template <typename T>
T* periodic_before(T* signal, int n, int offset, int b) {
    return signal + (offset == 0 ? n : offset) - b;
}
template <typename T>
T* periodic_after(T* signal, int n, int end) {
    return signal + (end == n ? 0 : end);
}

// Neighbours at the edges of a column-major plane of M rows and N columns
// (entry j*M + i), wrapping around: the last b entries of column c and the
// first entries of column c, and the last b and the first b entries of row i
// gathered in ascending column order into buf.
const double* fold2d_top_source(const double* plane, int M, int c, int b);
const double* fold2d_bottom_source(const double* plane, int M, int c);
void fold2d_left_source(const double* plane, int M, int N, int i, int b, double* buf);
void fold2d_right_source(const double* plane, int M, int i, int b, double* buf);
