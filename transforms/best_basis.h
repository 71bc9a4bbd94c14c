// best_basis: the packet basis of least additive cost in a packet table.
//
// The cost of a packet is the sum of a user function f over its
// coefficients; the cost of a basis the sum over its packets. The search
// compares every packet with its children bottom-up and keeps the parent
// only when it is strictly cheaper. A table whose level 0 has more than one
// column is searched in two dimensions. The answer has one row per packet,
// (level, index) or (level, row index, column index), sorted by level and
// within a level by node number.
#pragma once

#include <cstdint>

#include "host/host_values.h"
#include "host/user_functions.h"

// Sum of f over count coefficients, from the first.
double additive_cost(const double* x, uint32_t count, double_to_double_func& f);
// Sum of f over a block of a level array, row by row, within a row column by
// column.
double additive_cost2d(double* const* columns, uint32_t rows, uint32_t row_offset, uint32_t cols,
                       uint32_t col_offset, double_to_double_func& f);

// Searches a validated table copy; answers the basis or an error value at 0
// ("out of memory", "interrupted"). Two-dimensional tables go to
// best_basis2d_core.
Anyval* best_basis_core(KivCallContext* context, const aMatrix* table, double_to_double_func& f);
Anyval* best_basis2d_core(KivCallContext* context, const aMatrix* table,
                          double_to_double_func& f);

PACK_EXPORT Anyval* best_basis(KivCallContext* context, const aVector* table, aLambda* f);
