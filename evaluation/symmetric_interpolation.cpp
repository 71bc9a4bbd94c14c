/*
 * Evaluates, at the points x or x and y, the function given by one packet's coefficients, in a
 * vector and a matrix form. Each filter-taking entry makes F current before it calls its core,
 * because the core reads the filter from the CurrentFilter statics. A core tests its arguments,
 * extends the packet using the dual low-pass length, and hands the result with its period to the
 * interpolation sum. The first failing test decides the answer.
 */
#include "evaluation/symmetric_interpolation.h"

#include "evaluation/filter_argument.h"
#include "evaluation/interpolation_sum.h"
#include "evaluation/scalar_arguments.h"
#include "evaluation/symmetric_extension.h"
#include "filters/current_filter.h"
#include "host/entry_frame.h"
#include "host/integer_checks.h"
#include "host/value_helpers.h"
#include "transforms/packet_geometry.h"

namespace {

bool current_filter_is_symmetric() {
    // The null test covers the time before any installation, when the field still holds its load
    // value: a core then answers ERR_NOT_SYMMETRIC instead of calling through null.
    return CurrentFilter::wavelet && CurrentFilter::wavelet->is_symmetric();
}

// Answers null once F is selected and otherwise the failure, which the caller must return without
// entering its core.
Anyval* with_filter(KivCallContext* ctx, const aMatrix* F, int position) {
    return select_filter_argument(ctx, F, nullptr, nullptr, position);
}

}  // namespace

Anyval* swaveterp_core(KivCallContext* ctx, const aComplex* x, const aVector* c,
                       const aComplex* L, const aComplex* k) {
    if (first_complex({x})) return fail(ctx, "must be real", 1);
    if (!is_real_array(c) || c->cols != 1) return fail(ctx, "must be real vector", 2);
    // Numbering starts at 3 here, so a real L with a complex k blames argument 4; 0 means that
    // neither is complex.
    if (int position = first_complex({L, k}, 3)) return fail(ctx, "must be real", position);
    if (!current_filter_is_symmetric()) return fail(ctx, ERR_NOT_SYMMETRIC, 5);
    if (const char* text = check_unsigned_range_first(L->re, ERR_INVALID_LEVEL))
        return fail(ctx, text, 3);
    if (const char* text = check_unsigned_range_first(k->re, ERR_INVALID_PACKET_INDEX))
        return fail(ctx, text, 4);
    // Converting a double that uint32_t cannot hold is undefined, so the tests of L and k have to
    // come first.
    const uint32_t level = static_cast<uint32_t>(L->re);
    const uint32_t index = static_cast<uint32_t>(k->re);
    if (!level_ok(static_cast<uint32_t>(c->rows), 1, level)) return fail(ctx, ERR_INVALID_LEVEL, 3);
    if (!index_below_pow2(index, level)) return fail(ctx, ERR_INVALID_LEVEL, 4);

    // The extension is owned here from the moment it is made, so a trap in
    // the sum releases it too.
    WorkBuffer<double> extension;
    uint32_t period = 0;
    if (const char* text = extend_subband_1d(c, CurrentFilter::dual_lowpass_length, level, index,
                                             &extension, &period))
        return fail(ctx, text, 0);
    // The sequence takes a bare pointer into the buffer, so extension must stay in scope until the
    // sum has returned.
    return interpolate_1d(ctx, x, level, k, PeriodicSequence{extension.get(), period});
}

Anyval* swaveterp2d_core(KivCallContext* ctx, const aComplex* x, const aComplex* y,
                         const aMatrix* C, const aComplex* L, const aComplex* k1,
                         const aComplex* k2) {
    if (int position = first_complex({x, y})) return fail(ctx, "must be real", position);
    if (!is_real_array(C)) return fail(ctx, "must be real array", 3);
    if (int position = first_complex({L, k1, k2}, 4)) return fail(ctx, "must be real", position);
    if (!current_filter_is_symmetric()) return fail(ctx, ERR_NOT_SYMMETRIC, 7);
    if (const char* text = check_unsigned_integer(L->re)) return fail(ctx, text, 4);
    if (const char* text = check_unsigned_integer(k1->re)) return fail(ctx, text, 5);
    if (const char* text = check_unsigned_integer(k2->re)) return fail(ctx, text, 6);
    const uint32_t level = static_cast<uint32_t>(L->re);
    const uint32_t i = static_cast<uint32_t>(k1->re);
    const uint32_t j = static_cast<uint32_t>(k2->re);
    const uint32_t cols = static_cast<uint32_t>(C->cols);
    // Both dimensions limit the level: a 16 by 5 C allows at most 2, because floor(log2 5) = 2.
    if (!level_ok(static_cast<uint32_t>(C->rows), cols, level))
        return fail(ctx, ERR_INVALID_LEVEL, 4);
    // level_ok does not refuse a single column as such, since the vector form passes 1 too, so it
    // is refused here, after the level has been judged.
    if (cols == 1) return fail(ctx, ERR_MUST_BE_MATRIX, 3);
    if (!index_below_pow2(i, level)) return fail(ctx, ERR_INVALID_PACKET_INDEX, 5);
    if (!index_below_pow2(j, level)) return fail(ctx, ERR_INVALID_PACKET_INDEX, 6);

    // Any failure of the extension is answered as storage running out; the
    // checks above leave it no other (the vector form's passes its text on,
    // which can then only be the same one).
    ExtendedSubband extension;
    if (extend_subband_2d(C, CurrentFilter::dual_lowpass_length, level, i, j, &extension))
        return fail(ctx, ERR_OUT_OF_MEMORY, 0);
    const PeriodicBlock block{extension.block.get(), static_cast<int32_t>(extension.P1),
                              extension.P1, extension.P2};
    return interpolate_2d(ctx, x, y, level, k1, k2, block);
}

Anyval* swaveterp(KivCallContext* ctx, const aComplex* x, const aVector* c, const aComplex* L,
                  const aComplex* k, const aMatrix* F) {
    if (Anyval* failure = with_filter(ctx, F, 5)) return failure;
    return swaveterp_core(ctx, x, c, L, k);
}

Anyval* swaveterp2d(KivCallContext* ctx, const aComplex* x, const aComplex* y, const aMatrix* C,
                    const aComplex* L, const aComplex* k1, const aComplex* k2,
                    const aMatrix* F) {
    if (Anyval* failure = with_filter(ctx, F, 7)) return failure;
    return swaveterp2d_core(ctx, x, y, C, L, k1, k2);
}
