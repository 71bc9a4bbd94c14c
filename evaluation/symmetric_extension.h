// One period of the symmetric or antisymmetric extension of a packet of a
// symmetric-extension transform, about both ends of the packet. Which kind a
// packet gets depends on the parity of the filter length, on whether it is
// the low-pass or the high-pass child of its parent and on the parity of the
// parent's length (the signal's own at level 0).
//
// Whole-sample symmetry (ws) mirrors about an end sample without repeating
// it, half-sample symmetry (hs) about the point half a sample beyond the end,
// repeating the end sample. A single sample mirrored about itself at both
// ends is the constant sequence (period 1), and an empty packet extends to
// zeros (period 1), so that every period holds at least one entry.
#pragma once

#include <cstdint>

#include "host/host_values.h"
#include "host/work_memory.h"

// The six kinds, for x[0 .. n-1]; each fills out with one period and
// answers true, or answers false writing nothing when `period` is not its
// period:
//   ws_ws               2n - 2   x0 .. x(n-1), x(n-2) .. x1
//   hs_ws               2n - 1   x0 .. x(n-1), x(n-2) .. x0
//   ws_hs               2n - 1   x0 .. x(n-1), x(n-1) .. x1
//   hs_hs               2n       x0 .. x(n-1), x(n-1) .. x0
//   antisymmetric_odd   2n + 1   x0 .. x(n-1), 0, -x(n-1) .. -x0
//   antisymmetric_even  2n       x0 .. x(n-1), -x(n-1) .. -x0
bool extend_ws_ws(const double* x, uint32_t n, double* out, uint32_t period);
bool extend_hs_ws(const double* x, uint32_t n, double* out, uint32_t period);
bool extend_ws_hs(const double* x, uint32_t n, double* out, uint32_t period);
bool extend_hs_hs(const double* x, uint32_t n, double* out, uint32_t period);
bool extend_antisymmetric_odd(const double* x, uint32_t n, double* out, uint32_t period);
bool extend_antisymmetric_even(const double* x, uint32_t n, double* out, uint32_t period);

// The period of the extension of packet k of level L of a signal of length
// M. "unknown error" for a nonzero packet at level 0.
const char* extension_period(uint32_t M, int32_t filter_length, uint32_t k, uint32_t L,
                             uint32_t* period);

// One period of the extension of packet k of level L of the vector c, in a
// new buffer that *out owns. "unknown error" or "out of memory".
const char* extend_subband_1d(const aVector* c, int32_t filter_length, uint32_t L, uint32_t k,
                              WorkBuffer<double>* out, uint32_t* period);

// The separable extension E of a packet of a matrix: P1 x P2 doubles (P1
// along the rows), column by column in one block, addressed by P2 column
// pointers: E[i, j] is columns[j][i]. Its owners release the block, then
// the pointers.
struct ExtendedSubband {
    ColumnPointers columns;
    WorkBuffer<double> block;
    uint32_t P1 = 0;
    uint32_t P2 = 0;
};

// The extension of packet (k1, k2) of level L of C into *out. "unknown
// error" or "out of memory".
const char* extend_subband_2d(const aMatrix* C, int32_t filter_length, uint32_t L, uint32_t k1,
                              uint32_t k2, ExtendedSubband* out);
