// The per-family registries of filter objects and every lookup: by family
// key, by coefficients, and by coefficients with offsets and flags.
#pragma once

#include <cstdint>

#include "filters/wavelet_classes.h"
#include "host/host_values.h"

// Built-in families, indexed by n/2 (B-spline pairs by primal length). They
// are defined beside the bank that fills them, so that every lookup links
// the bank.
extern Daublet* daublet_registry[11];
extern Symmlet* symmlet_registry[11];
extern Coiflet* coiflet_registry[16];
extern BSpline* bspline_registry[21];

// Run-time objects, newest first.
extern BattleLemarie* battle_lemarie_list;
extern UserDefinedOrthonormal* user_orthonormal_list;
extern UserDefinedBiorthogonal* user_biorthogonal_list;

// Coefficient equality with a relative tolerance of 1e-12 per tap; a null
// array equals only a null array.
bool filters_equal(const double* a, const double* b, int32_t n);

// F's row count less the exact zeros at the end of column 0 (column 1); 0
// when the column is all zeros or there is no real plane.
int32_t first_column_length(const aMatrix* F);
int32_t second_column_length(const aMatrix* F);

Daublet* daublet_by_length(int32_t n);
Symmlet* symmlet_by_length(int32_t n);
Coiflet* coiflet_by_length(int32_t n);
BSpline* bspline_by_order(int32_t order, int32_t dual_order);
BattleLemarie* battle_lemarie_by_order(int32_t order);

Daublet* find_daublet_by_filter(const aMatrix* F);
Symmlet* find_symmlet_by_filter(const aMatrix* F);
Coiflet* find_coiflet_by_filter(const aMatrix* F);
BattleLemarie* find_battle_lemarie_by_filter(const aMatrix* F);
BSpline* find_bspline_by_filter(const aMatrix* F);

Daublet* find_daublet(const aMatrix* F, int32_t start, int32_t negated);
Symmlet* find_symmlet(const aMatrix* F, int32_t start, int32_t negated);
Coiflet* find_coiflet(const aMatrix* F, int32_t start, int32_t negated);
BattleLemarie* find_battle_lemarie(const aMatrix* F, int32_t start, int32_t negated);
UserDefinedOrthonormal* find_user_orthonormal(const aMatrix* F, int32_t start, int32_t negated);
BSpline* find_bspline(const aMatrix* F, int32_t primal_start, int32_t dual_start,
                      int32_t primal_negated, int32_t dual_negated);
UserDefinedBiorthogonal* find_user_biorthogonal(const aMatrix* F, int32_t primal_start,
                                                int32_t dual_start, int32_t primal_negated,
                                                int32_t dual_negated);
