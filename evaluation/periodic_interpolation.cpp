/*
 * Evaluates one packet of a periodic packet table at a point, in one or two variables. A typed
 * form first makes its filter arguments current, then runs a core that checks the other arguments
 * and hands the packet's coefficients to interpolate_1d or interpolate_2d. The cores take no
 * filter argument, so the selection must come first, and it stays in force even when a core then
 * rejects an argument. Each failure carries the position of the argument it blames.
 */
#include "evaluation/periodic_interpolation.h"

#include "evaluation/filter_argument.h"
#include "evaluation/interpolation_sum.h"
#include "evaluation/scalar_arguments.h"
#include "host/entry_frame.h"
#include "host/integer_checks.h"
#include "host/value_helpers.h"
#include "transforms/packet_geometry.h"

namespace {

// Exactly one column is required, so a single row of several entries fails; waveterp_core relies
// on this to read the data as one contiguous run.
bool is_real_vector(const aMatrix* c) { return is_real_array(c) && c->cols == 1; }

// Columns lie ld entries apart, so with ld 8, row 2 of column 3 is entry 26. The widening to 64
// bits keeps a large offset from wrapping; an array without data gives null.
const double* packet_start(const aMatrix* m, uint32_t row, uint32_t column) {
    return m->re ? m->re + static_cast<int64_t>(column) * m->ld + row : nullptr;
}

// A non-null answer from the selection is the error to pass on, and the core is then skipped.
// Position 5 is where F stands in the user's call.
Anyval* interpolate_with_filter(KivCallContext* ctx, const aComplex* x, const aVector* c,
                                const aComplex* L, const aComplex* k, const aMatrix* F,
                                const aMatrix* O, const aMatrix* S) {
    if (Anyval* failure = select_filter_argument(ctx, F, O, S, 5)) return failure;
    return waveterp_core(ctx, x, c, L, k);
}

Anyval* interpolate_2d_with_filter(KivCallContext* ctx, const aComplex* x, const aComplex* y,
                                   const aMatrix* C, const aComplex* L, const aComplex* k1,
                                   const aComplex* k2, const aMatrix* F, const aMatrix* O,
                                   const aMatrix* S) {
    if (Anyval* failure = select_filter_argument(ctx, F, O, S, 7)) return failure;
    return waveterp2d_core(ctx, x, y, C, L, k1, k2);
}

}  // namespace

Anyval* waveterp_core(KivCallContext* ctx, const aComplex* x, const aVector* c, const aComplex* L,
                      const aComplex* k) {
    if (first_complex({x})) return fail(ctx, "must be real", 1);
    if (!is_real_vector(c)) return fail(ctx, "must be real vector", 2);
    if (int position = first_complex({L, k}, 3)) return fail(ctx, "must be real", position);
    // Range goes before integrality: -0.5 is reported as an invalid level, 2.5 as not an integer.
    // The casts below are exact only because these checks have passed.
    if (const char* text = check_unsigned_range_first(L->re, ERR_INVALID_LEVEL))
        return fail(ctx, text, 3);
    if (const char* text = check_unsigned_integer(k->re)) return fail(ctx, text, 4);
    const uint32_t level = static_cast<uint32_t>(L->re);
    const uint32_t index = static_cast<uint32_t>(k->re);
    const uint32_t rows = static_cast<uint32_t>(c->rows);
    if (!divisible_by_pow2(rows, 1, level)) return fail(ctx, ERR_INVALID_LEVEL, 2);
    // Level 2 admits indices 0 to 3; a larger one names no packet of that level.
    if (!index_below_pow2(index, level)) return fail(ctx, ERR_INVALID_LEVEL, 4);

    // The packet is a pointer into c, not a copy, and its entries are adjacent because c has one
    // column.
    const PeriodicSequence packet{packet_start(c, subband_offset(rows, index, level), 0),
                                  subband_length(rows, index, level)};
    return interpolate_1d(ctx, x, level, k, packet);
}

Anyval* waveterp2d_core(KivCallContext* ctx, const aComplex* x, const aComplex* y,
                        const aMatrix* C, const aComplex* L, const aComplex* k1,
                        const aComplex* k2) {
    if (int position = first_complex({x, y})) return fail(ctx, "must be real", position);
    if (!is_real_array(C)) return fail(ctx, "must be real array", 3);
    if (int position = first_complex({L, k1, k2}, 4)) return fail(ctx, "must be real", position);
    if (const char* text = check_unsigned_integer(L->re)) return fail(ctx, text, 4);
    if (const char* text = check_unsigned_integer(k1->re)) return fail(ctx, text, 5);
    if (const char* text = check_unsigned_integer(k2->re)) return fail(ctx, text, 6);
    const uint32_t level = static_cast<uint32_t>(L->re);
    const uint32_t i = static_cast<uint32_t>(k1->re);
    const uint32_t j = static_cast<uint32_t>(k2->re);
    const uint32_t rows = static_cast<uint32_t>(C->rows);
    const uint32_t cols = static_cast<uint32_t>(C->cols);
    if (!divisible_by_pow2(rows, cols, level)) return fail(ctx, ERR_INVALID_LEVEL, 4);
    // Divisibility is tested first, so a one-column C that does not suit the level is reported as
    // a bad level at 4, not as a missing matrix at 3.
    if (cols == 1) return fail(ctx, ERR_MUST_BE_MATRIX, 3);
    if (!index_below_pow2(i, level)) return fail(ctx, ERR_INVALID_PACKET_INDEX, 5);
    if (!index_below_pow2(j, level)) return fail(ctx, ERR_INVALID_PACKET_INDEX, 6);

    // k1 picks the rows and k2 the columns. The block keeps C's own ld, since neighbouring columns
    // of the packet are still that far apart.
    const PeriodicBlock packet{
        packet_start(C, subband_offset(rows, i, level), subband_offset(cols, j, level)), C->ld,
        subband_length(rows, i, level), subband_length(cols, j, level)};
    return interpolate_2d(ctx, x, y, level, k1, k2, packet);
}

// Typed forms.

Anyval* waveterp(KivCallContext* ctx, const aComplex* x, const aVector* c, const aComplex* L,
                 const aComplex* k, const aMatrix* F) {
    // The shorter overloads pass null for the O and S that the user left out.
    return interpolate_with_filter(ctx, x, c, L, k, F, nullptr, nullptr);
}
Anyval* waveterp(KivCallContext* ctx, const aComplex* x, const aVector* c, const aComplex* L,
                 const aComplex* k, const aMatrix* F, const aMatrix* O) {
    return interpolate_with_filter(ctx, x, c, L, k, F, O, nullptr);
}
Anyval* waveterp(KivCallContext* ctx, const aComplex* x, const aVector* c, const aComplex* L,
                 const aComplex* k, const aMatrix* F, const aMatrix* O, const aMatrix* S) {
    return interpolate_with_filter(ctx, x, c, L, k, F, O, S);
}
Anyval* waveterp2d(KivCallContext* ctx, const aComplex* x, const aComplex* y, const aMatrix* C,
                   const aComplex* L, const aComplex* k1, const aComplex* k2, const aMatrix* F) {
    return interpolate_2d_with_filter(ctx, x, y, C, L, k1, k2, F, nullptr, nullptr);
}
Anyval* waveterp2d(KivCallContext* ctx, const aComplex* x, const aComplex* y, const aMatrix* C,
                   const aComplex* L, const aComplex* k1, const aComplex* k2, const aMatrix* F,
                   const aMatrix* O) {
    return interpolate_2d_with_filter(ctx, x, y, C, L, k1, k2, F, O, nullptr);
}
Anyval* waveterp2d(KivCallContext* ctx, const aComplex* x, const aComplex* y, const aMatrix* C,
                   const aComplex* L, const aComplex* k1, const aComplex* k2, const aMatrix* F,
                   const aMatrix* O, const aMatrix* S) {
    return interpolate_2d_with_filter(ctx, x, y, C, L, k1, k2, F, O, S);
}
