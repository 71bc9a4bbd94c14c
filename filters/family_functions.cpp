// daublet, symmlet, coiflet and Bspline: a built-in member by family and
// length or orders, made current and answered as its low-pass taps.
#include "filters/family_functions.h"

#include <cmath>
#include <cstring>

#include "filters/current_filter.h"
#include "filters/filter_registries.h"
#include "host/entry_frame.h"
#include "host/integer_checks.h"
#include "host/value_helpers.h"

namespace {
const char* const MUST_BE_REAL = "must be real";

bool is_complex(const aComplex* x) { return signalling_differ(x->im, 0.0); }
// 4.0 equals its floor and passes; 4.5 has floor 4.0 and counts as a fraction.
bool is_fraction(double x) { return signalling_differ(std::floor(x), x); }

// The current filter's first `rows` taps of each side as a rows x columns
// array (column 1 the dual low-pass, zeros after its length).
Anyval* current_taps(KivCallContext* ctx, int32_t rows, int32_t columns) {
    // The rows below a shorter dual filter are not written by the copies that follow, so their
    // zeros have to come from this allocation.
    aMatrix* result = new_real_matrix(ctx, rows, columns, true);
    if (!result) return fail(ctx, ERR_OUT_OF_MEMORY, 0);
    // rows must not exceed the primal length, since that many doubles are read from the current
    // filter. For B-spline orders 2 and 4 there are 9 rows: 9 primal taps go in column 0, 3 dual
    // taps in column 1, and 6 zeros remain.
    std::memcpy(result->re, CurrentFilter::primal_lowpass, sizeof(double) * rows);
    if (columns == 2)
        std::memcpy(result->re + result->ld, CurrentFilter::dual_lowpass,
                    sizeof(double) * CurrentFilter::dual_lowpass_length);
    return result;
}

// The first failing check picks the message: -2.5 is reported as not an even integer because the
// fraction test precedes the sign test, while -3 fails the sign test.
template <typename Member>
Anyval* orthonormal_family(KivCallContext* ctx, const aComplex* length,
                           Member* (*by_length)(int32_t)) {
    if (is_complex(length)) return fail(ctx, MUST_BE_REAL, 1);
    const double x = length->re;
    if (is_fraction(x)) return fail(ctx, ERR_MUST_BE_EVEN_INTEGER, 1);
    if (x <= 0) return fail(ctx, ERR_MUST_BE_POSITIVE_INTEGER, 1);
    // Converting a double beyond the uint32_t range is undefined, so larger values are refused
    // before the cast.
    if (x > 4294967295.0) return fail(ctx, ERR_FILTER_UNIMPLEMENTED, 1);
    const uint32_t n = static_cast<uint32_t>(x);
    if (n % 2 != 0) return fail(ctx, ERR_MUST_BE_EVEN_INTEGER, 1);
    // Even lengths above the int32_t range turn negative here: 4294967294 becomes -2, which the
    // length lookup answers with null.
    Member* w = by_length(static_cast<int32_t>(n));
    if (!w) return fail(ctx, ERR_FILTER_UNIMPLEMENTED, 1);
    // Reached after all argument checks, so a refused argument leaves the previous filter current.
    // The result is allocated afterwards, so running out of memory there still leaves the new
    // filter installed.
    install_filter(w);
    return current_taps(ctx, CurrentFilter::primal_lowpass_length, 1);
}
}  // namespace

Anyval* daublet(KivCallContext* ctx, const aComplex* n) {
    return orthonormal_family(ctx, n, daublet_by_length);
}

Anyval* symmlet(KivCallContext* ctx, const aComplex* n) {
    return orthonormal_family(ctx, n, symmlet_by_length);
}

Anyval* coiflet(KivCallContext* ctx, const aComplex* n) {
    return orthonormal_family(ctx, n, coiflet_by_length);
}

// Each kind of check covers m and then n before the next kind starts, so m = 1.5 with n = -1
// reports argument 2: the sign test of n comes before the fraction test of m.
Anyval* Bspline(KivCallContext* ctx, const aComplex* m, const aComplex* n) {
    if (is_complex(m)) return fail(ctx, MUST_BE_REAL, 1);
    if (is_complex(n)) return fail(ctx, MUST_BE_REAL, 2);
    if (m->re <= 0) return fail(ctx, ERR_MUST_BE_POSITIVE_INTEGER, 1);
    if (n->re <= 0) return fail(ctx, ERR_MUST_BE_POSITIVE_INTEGER, 2);
    if (is_fraction(m->re)) return fail(ctx, ERR_MUST_BE_INTEGER, 1);
    if (is_fraction(n->re)) return fail(ctx, ERR_MUST_BE_INTEGER, 2);
    if (m->re > 3) return fail(ctx, ERR_FILTER_UNIMPLEMENTED, 1);
    if (n->re > 10) return fail(ctx, ERR_FILTER_UNIMPLEMENTED, 2);
    BSpline* w = bspline_by_order(static_cast<int32_t>(m->re), static_cast<int32_t>(n->re));
    // Orders within the limits can still lack a pair, such as 2 and 3. Neither argument is wrong
    // by itself, hence position 0.
    if (!w) return fail(ctx, ERR_FILTER_UNIMPLEMENTED, 0);
    install_filter(w);
    return current_taps(ctx, CurrentFilter::primal_lowpass_length, 2);
}
