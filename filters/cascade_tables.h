// Sampled scaling functions: the cascade algorithm with five refinement
// levels on a grid of 1/32.
#pragma once

#include <cstdint>

class Wavelet;

// Doubles of the shared work area: tables of up to 101 taps fit.
constexpr int32_t CASCADE_WORK_SIZE = 3101;

// Fills out (room for 31(n-1)+1 doubles) with the cascade table of the n
// taps h, 1 <= n <= 101.
void make_cascade_table(double* out, const double* h, int32_t n);

// Allocate and fill the table (31M + 32k + 1 doubles, M = n/2) of the k-th
// left or right boundary scaling function of an interval member, and store
// its address in slot; the slot stays null when storage runs out.
void boundary_cascade_left(double** slot, const Wavelet* wavelet, int32_t k);
void boundary_cascade_right(double** slot, const Wavelet* wavelet, int32_t k);
