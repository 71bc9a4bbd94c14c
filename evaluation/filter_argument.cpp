/*
 * Checks F, then O and S where given, each against its own argument position, and then lets the
 * arguments present decide which selection runs. The chosen filter itself is not handed back;
 * callers learn only success or the error value.
 */
#include "evaluation/filter_argument.h"

#include "filters/current_filter.h"
#include "host/entry_frame.h"
#include "host/value_helpers.h"

Anyval* select_filter_argument(KivCallContext* ctx, const aMatrix* F, const aMatrix* O,
                               const aMatrix* S, int position) {
    if (!is_real_array(F)) return fail(ctx, "must be real array", position);
    if (O && !is_real_array(O)) return fail(ctx, "must be real array", position + 1);
    if (S && !is_real_array(S)) return fail(ctx, "must be real array", position + 2);
    const Wavelet* selected = S   ? select_filter(F, O, S)
                              : O ? select_filter_offsets(F, O)
                                  : select_filter_default(ctx, F);
    return selected ? nullptr : fail(ctx, ERR_FILTER_UNIMPLEMENTED, position);
}
