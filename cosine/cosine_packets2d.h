// Two-dimensional cosine packets: at level l a matrix is cut into 4^l equal
// rectangles; each is folded along its columns, then along its rows, under
// one bell with wrap-around at the matrix edges, and transformed by the
// separable DCT-IV.
#pragma once

#include <cstdint>

#include "host/host_values.h"
#include "host/user_functions.h"

// Rectangles of a plane, inclusive bounds: rectangle e covers rows
// first_row[e] .. last_row[e] and columns first_col[e] .. last_col[e].
struct Rectangles {
    int* first_row;
    int* last_row;
    int* first_col;
    int* last_col;
    int count;
};

enum class BlockDirection { forward, inverse };

// The matrix form of cpt_core: the same arguments and answers.
Anyval* cpt2d_core(KivCallContext* context, aMatrix* x, aComplex* level,
                   double_to_double_func* bell_function);

// Folds and transforms every rectangle of the M x N plane W (leading
// dimension M) in place. Answers "out of memory", a block transform's text,
// or null.
const char* cosine_packet_level2d(KivCallContext* context, double* W, int M, int N,
                                  const double* r, const double* q, int b,
                                  const Rectangles& rectangles);

// The separable DCT-IV of one block of a plane: forward runs its columns,
// then its rows; inverse its rows, then its columns.
const char* dct_block2d(KivCallContext* context, double* plane, int ld, int first_row, int rows,
                        int first_col, int cols, BlockDirection direction);

// The bell half-length of a matrix transform to `level`, from the shorter
// side so that every rectangle down to that level holds both edge zones.
int bell_half_length_2d(int M, int N, uint32_t level);

// Copies the real plane of `source` (zeros when it has none) into the
// contiguous M x N plane `dst`, and back.
void copy_into_plane(const aMatrix* source, double* dst);
void copy_from_plane(const double* src, aMatrix* target);
