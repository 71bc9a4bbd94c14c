// Unscaled discrete Fourier transforms of any length.
//
// Powers of two run an iterative radix-2 transform; every other length is
// turned into a power-of-two circular convolution (Bluestein), so each length
// costs O(N log N). Plans are kept for the few most recent lengths, since a
// caller typically transforms many columns of one length in a row.
#pragma once

#include <cstddef>

namespace quorf {

enum class Direction {
    positive,  // Y[m] = sum_j z[j] e^(+2 pi i j m / N)
    negative,  // Y[m] = sum_j z[j] e^(-2 pi i j m / N)
};

// Transforms the N values (re[j], im[j]) in place, unscaled. Answers false,
// leaving the values unchanged, when the work storage cannot be had.
bool dft(double* re, double* im, size_t n, Direction direction);

// Drops every kept plan.
void release_plans();

}  // namespace quorf
