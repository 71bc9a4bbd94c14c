// The inverse local cosine transform of matrices: every rectangle named by a
// two-dimensional packet basis is transformed back by the separable DCT-IV,
// unfolded along its rows, and then everything is unfolded along the
// columns, with wrap-around at the matrix edges.
#pragma once

#include "cosine/cosine_packets2d.h"
#include "host/host_values.h"
#include "host/user_functions.h"

// The matrix form of icpt_core: the same arguments and answers.
Anyval* icpt2d_core(KivCallContext* context, aMatrix* coefficients, aComplex* level,
                    aMatrix* basis, double_to_double_func* bell_function);

// Replaces the coefficients of the rectangles in the M x N plane W by their
// reconstruction. Answers "out of memory", a block transform's text, or null.
const char* inverse_cosine_packet_level2d(KivCallContext* context, double* W, int M, int N,
                                          const double* r, const double* q, int b,
                                          const Rectangles& rectangles);
