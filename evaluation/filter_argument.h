// The filter arguments of the evaluators and interpolations: a filter
// matrix F at `position`, optional first-tap offsets O and high-pass
// negation flags S after it. Each must be real; the filter is then selected
// and made current.
#pragma once

#include "host/host_values.h"

// Null once the filter is current, else the error value: "must be real
// array" at the first non-real argument, "filter unimplemented" at
// `position` whatever part of F, O or S the selection refused. Without S the
// flags are zero; without O as well, offsets and flags are those of the
// built-in filter that F equals.
Anyval* select_filter_argument(KivCallContext* ctx, const aMatrix* F, const aMatrix* O,
                               const aMatrix* S, int position);
