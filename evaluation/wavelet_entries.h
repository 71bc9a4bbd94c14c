// The registered point evaluators wavelet, dlwavelet (one variable) and
// wavelet2d, dlwavelet2d (two variables), with a filter argument:
//   wavelet(x, j, k, n, F [, O [, S]])
//   wavelet2d(x, y, j, kx, ky, nx, ny, F [, O [, S]])
// The filter is made current first and stays current after the call; the
// dl forms evaluate the dual functions. The two-variable value is the
// product of the one-variable values at x (with kx, nx) and at y (with ky,
// ny), each on its own grid.
#pragma once

#include "evaluation/packet_evaluator.h"
#include "host/host_values.h"

// Typed forms with a filter.
PACK_EXPORT Anyval* wavelet(KivCallContext* ctx, const aComplex* x, const aComplex* j,
                            const aComplex* k, const aComplex* n, const aMatrix* F);
PACK_EXPORT Anyval* wavelet(KivCallContext* ctx, const aComplex* x, const aComplex* j,
                            const aComplex* k, const aComplex* n, const aMatrix* F,
                            const aMatrix* O);
PACK_EXPORT Anyval* wavelet(KivCallContext* ctx, const aComplex* x, const aComplex* j,
                            const aComplex* k, const aComplex* n, const aMatrix* F,
                            const aMatrix* O, const aMatrix* S);
PACK_EXPORT Anyval* dlwavelet(KivCallContext* ctx, const aComplex* x, const aComplex* j,
                              const aComplex* k, const aComplex* n, const aMatrix* F);
PACK_EXPORT Anyval* dlwavelet(KivCallContext* ctx, const aComplex* x, const aComplex* j,
                              const aComplex* k, const aComplex* n, const aMatrix* F,
                              const aMatrix* O);
PACK_EXPORT Anyval* dlwavelet(KivCallContext* ctx, const aComplex* x, const aComplex* j,
                              const aComplex* k, const aComplex* n, const aMatrix* F,
                              const aMatrix* O, const aMatrix* S);

// Two-variable cores with the current filter. Errors blame x 1, y 2, j 3,
// kx 4, ky 5, nx 6, ny 7, or 0. The packet indices are tested here for
// "must be positive integer" only; their range, and the shifts, are tested
// by the one-variable cores, the x factor in full before the y factor.
PACK_EXPORT Anyval* wavelet2d(KivCallContext* ctx, const aComplex* x, const aComplex* y,
                              const aComplex* j, const aComplex* kx, const aComplex* ky,
                              const aComplex* nx, const aComplex* ny);
PACK_EXPORT Anyval* dlwavelet2d(KivCallContext* ctx, const aComplex* x, const aComplex* y,
                                const aComplex* j, const aComplex* kx, const aComplex* ky,
                                const aComplex* nx, const aComplex* ny);

// Typed two-variable forms with a filter.
PACK_EXPORT Anyval* wavelet2d(KivCallContext* ctx, const aComplex* x, const aComplex* y,
                              const aComplex* j, const aComplex* kx, const aComplex* ky,
                              const aComplex* nx, const aComplex* ny, const aMatrix* F);
PACK_EXPORT Anyval* wavelet2d(KivCallContext* ctx, const aComplex* x, const aComplex* y,
                              const aComplex* j, const aComplex* kx, const aComplex* ky,
                              const aComplex* nx, const aComplex* ny, const aMatrix* F,
                              const aMatrix* O);
PACK_EXPORT Anyval* wavelet2d(KivCallContext* ctx, const aComplex* x, const aComplex* y,
                              const aComplex* j, const aComplex* kx, const aComplex* ky,
                              const aComplex* nx, const aComplex* ny, const aMatrix* F,
                              const aMatrix* O, const aMatrix* S);
PACK_EXPORT Anyval* dlwavelet2d(KivCallContext* ctx, const aComplex* x, const aComplex* y,
                                const aComplex* j, const aComplex* kx, const aComplex* ky,
                                const aComplex* nx, const aComplex* ny, const aMatrix* F);
PACK_EXPORT Anyval* dlwavelet2d(KivCallContext* ctx, const aComplex* x, const aComplex* y,
                                const aComplex* j, const aComplex* kx, const aComplex* ky,
                                const aComplex* nx, const aComplex* ny, const aMatrix* F,
                                const aMatrix* O);
PACK_EXPORT Anyval* dlwavelet2d(KivCallContext* ctx, const aComplex* x, const aComplex* y,
                                const aComplex* j, const aComplex* kx, const aComplex* ky,
                                const aComplex* nx, const aComplex* ny, const aMatrix* F,
                                const aMatrix* O, const aMatrix* S);

