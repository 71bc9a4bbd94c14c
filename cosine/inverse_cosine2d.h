// The inverse local cosine transform of matrices: every rectangle named by a
// two-dimensional packet basis is transformed back by the separable DCT-IV
// and unfolded along its rows and its columns, with wrap-around at the
// matrix edges.
#pragma once

#include <cstddef>

#include "cosine/cosine_packets2d.h"
#include "host/host_values.h"
#include "host/user_functions.h"

// The matrix form of icpt_core: the same arguments and answers.
Anyval* icpt2d_core(KivCallContext* context, aMatrix* coefficients, aComplex* level,
                    aMatrix* basis, double_to_double_func* bell_function);

// Adds the reconstruction from the coefficients of the rectangles in the
// M x N plane W into the M x N plane out (leading dimension ld). The
// rectangles may be of any levels down to the bell's: each one's
// contribution, spill included, is unfolded along the rows with its own
// column bounds and along the columns with its own row bounds. W is
// overwritten. Answers "out of memory", a block transform's text, or null.
const char* inverse_cosine_packet_level2d(KivCallContext* context, double* W, int M, int N,
                                          const double* r, const double* q, int b,
                                          const Rectangles& rectangles, double* out,
                                          ptrdiff_t ld);
