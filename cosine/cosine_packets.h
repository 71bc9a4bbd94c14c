// Cosine packet tables of vectors: every level l from 0 to L cuts the
// signal into 2^l equal blocks, folds each with its neighbours under one
// bell (wrapping around at the ends) and transforms it by the DCT-IV.
#pragma once

#include <cstdint>

#include "host/host_values.h"
#include "host/user_functions.h"

// Checks the arguments, builds the table of a vector, hands a matrix to
// cpt2d_core. No bell function means the built-in bell.
Anyval* cpt_core(KivCallContext* context, aMatrix* x, aComplex* level,
                 double_to_double_func* bell_function);

// Fills levels 0..L of `table` (n x 1 zeroed arrays) from the n samples of
// `signal`. Answers a block transform's text, or null.
const char* cosine_packet_table(KivCallContext* context, const double* signal, int n,
                                const double* r, const double* q, int b, uint32_t levels,
                                aMatrix* table);

// Level l alone, into the n doubles at out.
const char* cosine_packet_level(KivCallContext* context, const double* signal, int n,
                                const double* r, const double* q, int b, uint32_t level,
                                double* out);
