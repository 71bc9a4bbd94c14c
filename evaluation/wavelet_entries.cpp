/*
 * Evaluates primal and dual wavelet functions of one or two variables through shared helpers. The
 * exported forms differ in the core pointer they pass and in which filter arguments they replace
 * by null. Forms with a filter select it first, because the evaluator takes none and depends on
 * the current one; the two-variable forms without a filter go straight to product. A two-variable
 * value takes two calls of the same evaluator, whose error positions are translated to the longer
 * argument list.
 */
#include "evaluation/wavelet_entries.h"

#include <cmath>

#include "evaluation/filter_argument.h"
#include "evaluation/scalar_arguments.h"
#include "host/entry_frame.h"
#include "host/integer_checks.h"

namespace {

using Core = Anyval* (*)(KivCallContext*, const aComplex*, const aComplex*, const aComplex*,
                         const aComplex*);
// The type Core picks, among the overloads of wavelet, the one with four scalars and no filter, so
// with_filter cannot call back into the filter forms below.
constexpr Core primal = &wavelet;
constexpr Core dual = &dlwavelet;

// The filter is selected before core looks at the scalars, so a bad filter is reported ahead of a
// bad x, and a bad x still leaves the new filter in place. Position 5 is F's, after the four
// scalars.
Anyval* with_filter(KivCallContext* ctx, Core core, const aComplex* x, const aComplex* j,
                    const aComplex* k, const aComplex* n, const aMatrix* F, const aMatrix* O,
                    const aMatrix* S) {
    if (Anyval* failure = select_filter_argument(ctx, F, O, S, 5)) return failure;
    return core(ctx, x, j, k, n);
}

// Integral (to the nearest whole number) and not negative; zero passes.
bool is_packet_index(double n) { return signalling_equal(std::floor(n + 0.5), n) && n >= 0.0; }

// The cast is unchecked and valid only for a complex scalar, so callers must rule out an error
// result first.
double real_part(const Anyval* scalar) { return static_cast<const aComplex*>(scalar)->re; }

Anyval* product(KivCallContext* ctx, Core core, const aComplex* x, const aComplex* y,
                const aComplex* j, const aComplex* kx, const aComplex* ky, const aComplex* nx,
                const aComplex* ny) {
    if (int position = first_complex({x, y, j, kx, ky, nx, ny}))
        return fail(ctx, "must be real", position);
    // Both packet indices are tested before j, so when nx and j are both bad, position 6 is
    // reported and not 3. An index of 2.5 fails because floor(2.5 + 0.5) is 3.
    if (!is_packet_index(nx->re)) return fail(ctx, ERR_MUST_BE_POSITIVE_INTEGER, 6);
    if (!is_packet_index(ny->re)) return fail(ctx, ERR_MUST_BE_POSITIVE_INTEGER, 7);
    if (check_signed_integer(j->re)) return fail(ctx, ERR_MUST_BE_INTEGER, 3);
    Anyval* a = core(ctx, x, j, kx, nx);
    // The evaluator counts x, j, k, n as 1 to 4, while here they stand at 1, 3, 4, 6; position 1
    // needs no entry. Returning now leaves y unevaluated, so an error in the x factor wins.
    if (a->tag == TAG_ERROR) return remap_error_position(a, {{2, 3}, {3, 4}, {4, 6}});
    Anyval* b = core(ctx, y, j, ky, ny);
    // In this call y takes the place of x, so all four positions move: a bad ky comes back as 3
    // and is reported as 5.
    if (b->tag == TAG_ERROR) return remap_error_position(b, {{1, 2}, {2, 3}, {3, 5}, {4, 7}});
    return scalar_result(ctx, real_part(b) * real_part(a));
}

Anyval* product_with_filter(KivCallContext* ctx, Core core, const aComplex* x, const aComplex* y,
                            const aComplex* j, const aComplex* kx, const aComplex* ky,
                            const aComplex* nx, const aComplex* ny, const aMatrix* F,
                            const aMatrix* O, const aMatrix* S) {
    // F is the eighth argument here, after seven scalars. A failed selection returns before the
    // scalars are tested.
    if (Anyval* failure = select_filter_argument(ctx, F, O, S, 8)) return failure;
    return product(ctx, core, x, y, j, kx, ky, nx, ny);
}

}  // namespace

// Typed forms with a filter.

Anyval* wavelet(KivCallContext* ctx, const aComplex* x, const aComplex* j, const aComplex* k,
                const aComplex* n, const aMatrix* F) {
    return with_filter(ctx, primal, x, j, k, n, F, nullptr, nullptr);
}
Anyval* wavelet(KivCallContext* ctx, const aComplex* x, const aComplex* j, const aComplex* k,
                const aComplex* n, const aMatrix* F, const aMatrix* O) {
    return with_filter(ctx, primal, x, j, k, n, F, O, nullptr);
}
Anyval* wavelet(KivCallContext* ctx, const aComplex* x, const aComplex* j, const aComplex* k,
                const aComplex* n, const aMatrix* F, const aMatrix* O, const aMatrix* S) {
    return with_filter(ctx, primal, x, j, k, n, F, O, S);
}
Anyval* dlwavelet(KivCallContext* ctx, const aComplex* x, const aComplex* j, const aComplex* k,
                  const aComplex* n, const aMatrix* F) {
    return with_filter(ctx, dual, x, j, k, n, F, nullptr, nullptr);
}
Anyval* dlwavelet(KivCallContext* ctx, const aComplex* x, const aComplex* j, const aComplex* k,
                  const aComplex* n, const aMatrix* F, const aMatrix* O) {
    return with_filter(ctx, dual, x, j, k, n, F, O, nullptr);
}
Anyval* dlwavelet(KivCallContext* ctx, const aComplex* x, const aComplex* j, const aComplex* k,
                  const aComplex* n, const aMatrix* F, const aMatrix* O, const aMatrix* S) {
    return with_filter(ctx, dual, x, j, k, n, F, O, S);
}

// Two-variable cores and typed forms.

Anyval* wavelet2d(KivCallContext* ctx, const aComplex* x, const aComplex* y, const aComplex* j,
                  const aComplex* kx, const aComplex* ky, const aComplex* nx,
                  const aComplex* ny) {
    // No filter is selected here, so the result depends on the one already current.
    return product(ctx, primal, x, y, j, kx, ky, nx, ny);
}
Anyval* dlwavelet2d(KivCallContext* ctx, const aComplex* x, const aComplex* y, const aComplex* j,
                    const aComplex* kx, const aComplex* ky, const aComplex* nx,
                    const aComplex* ny) {
    return product(ctx, dual, x, y, j, kx, ky, nx, ny);
}
Anyval* wavelet2d(KivCallContext* ctx, const aComplex* x, const aComplex* y, const aComplex* j,
                  const aComplex* kx, const aComplex* ky, const aComplex* nx, const aComplex* ny,
                  const aMatrix* F) {
    return product_with_filter(ctx, primal, x, y, j, kx, ky, nx, ny, F, nullptr, nullptr);
}
Anyval* wavelet2d(KivCallContext* ctx, const aComplex* x, const aComplex* y, const aComplex* j,
                  const aComplex* kx, const aComplex* ky, const aComplex* nx, const aComplex* ny,
                  const aMatrix* F, const aMatrix* O) {
    return product_with_filter(ctx, primal, x, y, j, kx, ky, nx, ny, F, O, nullptr);
}
Anyval* wavelet2d(KivCallContext* ctx, const aComplex* x, const aComplex* y, const aComplex* j,
                  const aComplex* kx, const aComplex* ky, const aComplex* nx, const aComplex* ny,
                  const aMatrix* F, const aMatrix* O, const aMatrix* S) {
    return product_with_filter(ctx, primal, x, y, j, kx, ky, nx, ny, F, O, S);
}
Anyval* dlwavelet2d(KivCallContext* ctx, const aComplex* x, const aComplex* y, const aComplex* j,
                    const aComplex* kx, const aComplex* ky, const aComplex* nx,
                    const aComplex* ny, const aMatrix* F) {
    return product_with_filter(ctx, dual, x, y, j, kx, ky, nx, ny, F, nullptr, nullptr);
}
Anyval* dlwavelet2d(KivCallContext* ctx, const aComplex* x, const aComplex* y, const aComplex* j,
                    const aComplex* kx, const aComplex* ky, const aComplex* nx,
                    const aComplex* ny, const aMatrix* F, const aMatrix* O) {
    // The null takes the place of S, which this form does not accept.
    return product_with_filter(ctx, dual, x, y, j, kx, ky, nx, ny, F, O, nullptr);
}
Anyval* dlwavelet2d(KivCallContext* ctx, const aComplex* x, const aComplex* y, const aComplex* j,
                    const aComplex* kx, const aComplex* ky, const aComplex* nx,
                    const aComplex* ny, const aMatrix* F, const aMatrix* O, const aMatrix* S) {
    return product_with_filter(ctx, dual, x, y, j, kx, ky, nx, ny, F, O, S);
}
