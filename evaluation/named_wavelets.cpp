/*
 * Evaluates scaling functions and wavelets whose filter is named by a string. The full forms take
 * level and shifts and go through named_1d or named_2d, which check the scalars, parse the string
 * into a filter matrix and call the primal or dual evaluator with packet index 0 or 1. The short
 * forms supply a zero scalar for level and shifts and call the full forms. Errors travel back the
 * same way, and each layer renumbers the argument position from its callee's list to its own, with
 * 0 for values it made itself.
 */
#include "evaluation/named_wavelets.h"

#include <cstring>

#include "evaluation/scalar_arguments.h"
#include "evaluation/wavelet_entries.h"
#include "filters/wavelet_strings.h"
#include "host/entry_frame.h"

namespace {

using Evaluate1d = Anyval* (*)(KivCallContext*, const aComplex*, const aComplex*,
                               const aComplex*, const aComplex*, const aMatrix*);
using Evaluate2d = Anyval* (*)(KivCallContext*, const aComplex*, const aComplex*,
                               const aComplex*, const aComplex*, const aComplex*,
                               const aComplex*, const aComplex*, const aMatrix*);
// The pointer type fixes the signature that ends in the filter matrix, so named_1d and named_2d
// can take the primal or the dual evaluator as a parameter.
constexpr Evaluate1d primal_1d = &wavelet;
constexpr Evaluate1d dual_1d = &dlwavelet;
constexpr Evaluate2d primal_2d = &wavelet2d;
constexpr Evaluate2d dual_2d = &dlwavelet2d;

// The renumbering of each layer: from the callee's positions to its own.
Anyval* from_string_1d(Anyval* r) { return remap_error_position(r, {{1, 4}}); }
// The evaluator's arguments are x, j, k, n, F. The packet index n is made here, so its errors go
// to 0; F came from the string, the caller's argument 4. Positions 1 to 3 agree in both lists.
Anyval* from_wavelet_1d(Anyval* r) { return remap_error_position(r, {{4, 0}, {5, 4}}); }
// The full form counts x, j, k, s, the short one x, s: level and shift were supplied here, and the
// string moves from 4 to 2.
Anyval* from_short_1d(Anyval* r) { return remap_error_position(r, {{2, 0}, {3, 0}, {4, 2}}); }
// The parser sees the string as its first argument; in the two-dimensional forms it is the sixth,
// after x, y, j, kx, ky.
Anyval* from_string_2d(Anyval* r) { return remap_error_position(r, {{1, 6}}); }
// Both packet indices are made here, and the filter matrix at 8 stands for the string at 6.
Anyval* from_wavelet_2d(Anyval* r) { return remap_error_position(r, {{6, 0}, {7, 0}, {8, 6}}); }
// Level and both shifts go to 0; the string, sixth in the full form, is third after x and y.
Anyval* from_short_father_2d(Anyval* r) {
    return remap_error_position(r, {{3, 0}, {4, 0}, {5, 0}, {6, 3}});
}
// As for the father, with the direction string moving from 7 to 4.
Anyval* from_short_mother_2d(Anyval* r) {
    return remap_error_position(r, {{3, 0}, {4, 0}, {5, 0}, {6, 3}, {7, 4}});
}

// The packet indices of a two-dimensional wavelet direction, or false.
bool direction_packets(const aString* d, double* nx, double* ny) {
    // Exactly one character is accepted, and the switch is case-sensitive: "HV" fails here, "h" in
    // the default branch. On false the outputs are untouched.
    if (!d->text || std::strlen(d->text) != 1) return false;
    switch (d->text[0]) {
        // Index 1 is the wavelet and 0 the scaling function, so H pairs the wavelet in x with the
        // scaling function in y; V is the reverse, and D takes the wavelet in both.
        case 'H': *nx = 1.0, *ny = 0.0; return true;
        case 'V': *nx = 0.0, *ny = 1.0; return true;
        case 'D': *nx = 1.0, *ny = 1.0; return true;
        default: return false;
    }
}

Anyval* out_of_memory(KivCallContext* ctx) { return fail(ctx, ERR_OUT_OF_MEMORY, 0); }

Anyval* named_1d(KivCallContext* ctx, Evaluate1d evaluate, double packet, const aComplex* x,
                 const aComplex* j, const aComplex* k, const aString* s) {
    // The list must keep the order of the arguments, since the index found is reported as the
    // position; 0 means that none is complex.
    if (int position = first_complex({x, j, k})) return fail(ctx, "must be real", position);
    Anyval* F = parse_filter_string(ctx, s);
    // The parser answers either an error value or the filter matrix, so the tag has to be tested
    // before the cast below.
    if (F->tag == TAG_ERROR) return from_string_1d(F);
    aComplex* n = new_host_scalar(ctx, packet);
    if (!n) return out_of_memory(ctx);
    return from_wavelet_1d(evaluate(ctx, x, j, k, n, static_cast<aMatrix*>(F)));
}

// d null: the scaling function in both variables.
Anyval* named_2d(KivCallContext* ctx, Evaluate2d evaluate, const aComplex* x, const aComplex* y,
                 const aComplex* j, const aComplex* kx, const aComplex* ky, const aString* s,
                 const aString* d) {
    // Same rule of order as in one dimension: x, y, j, kx, ky are positions 1 to 5.
    if (int position = first_complex({x, y, j, kx, ky}))
        return fail(ctx, "must be real", position);
    Anyval* F = parse_filter_string(ctx, s);
    if (F->tag == TAG_ERROR) return from_string_2d(F);
    // Both indices stay 0 when there is no direction. A bad direction is looked at only after the
    // filter string has parsed, so with both wrong the string is blamed.
    double packet_x = 0.0, packet_y = 0.0;
    if (d && !direction_packets(d, &packet_x, &packet_y))
        return fail(ctx, "invalid 2d wavelet string", 7);
    aComplex* nx = new_host_scalar(ctx, packet_x);
    aComplex* ny = new_host_scalar(ctx, packet_y);
    if (!nx || !ny) return out_of_memory(ctx);
    return from_wavelet_2d(evaluate(ctx, x, y, j, kx, ky, nx, ny, static_cast<aMatrix*>(F)));
}

using Typed1d = Anyval* (*)(KivCallContext*, const aComplex*, const aComplex*, const aComplex*,
                            const aString*);
using TypedFather2d = Anyval* (*)(KivCallContext*, const aComplex*, const aComplex*,
                                  const aComplex*, const aComplex*, const aComplex*,
                                  const aString*);
using TypedMother2d = Anyval* (*)(KivCallContext*, const aComplex*, const aComplex*,
                                  const aComplex*, const aComplex*, const aComplex*,
                                  const aString*, const aString*);

// The short forms: level and shifts 0.
Anyval* short_1d(KivCallContext* ctx, Typed1d typed, const aComplex* x, const aString* s) {
    // One zero can stand for level and shift at once, because the full forms take their scalars as
    // const.
    aComplex* zero = new_host_scalar(ctx, 0.0);
    if (!zero) return out_of_memory(ctx);
    return from_short_1d(typed(ctx, x, zero, zero, s));
}

Anyval* short_father_2d(KivCallContext* ctx, TypedFather2d typed, const aComplex* x,
                        const aComplex* y, const aString* s) {
    aComplex* zero = new_host_scalar(ctx, 0.0);
    if (!zero) return out_of_memory(ctx);
    return from_short_father_2d(typed(ctx, x, y, zero, zero, zero, s));
}

Anyval* short_mother_2d(KivCallContext* ctx, TypedMother2d typed, const aComplex* x,
                        const aComplex* y, const aString* s, const aString* d) {
    aComplex* zero = new_host_scalar(ctx, 0.0);
    if (!zero) return out_of_memory(ctx);
    return from_short_mother_2d(typed(ctx, x, y, zero, zero, zero, s, d));
}

// Each name has a full and a short overload; the pointer type picks the full one, so a short form
// reaches the function with level and shifts and not itself.
constexpr Typed1d typed_father = &father;
constexpr Typed1d typed_mother = &mother;
constexpr Typed1d typed_dlfather = &dlfather;
constexpr Typed1d typed_dlmother = &dlmother;
constexpr TypedFather2d typed_father2d = &father2d;
constexpr TypedFather2d typed_dlfather2d = &dlfather2d;
constexpr TypedMother2d typed_mother2d = &mother2d;
constexpr TypedMother2d typed_dlmother2d = &dlmother2d;

}  // namespace

// Typed forms.

Anyval* father(KivCallContext* ctx, const aComplex* x, const aComplex* j, const aComplex* k,
               const aString* s) {
    return named_1d(ctx, primal_1d, 0.0, x, j, k, s);
}
Anyval* mother(KivCallContext* ctx, const aComplex* x, const aComplex* j, const aComplex* k,
               const aString* s) {
    return named_1d(ctx, primal_1d, 1.0, x, j, k, s);
}
Anyval* dlfather(KivCallContext* ctx, const aComplex* x, const aComplex* j, const aComplex* k,
                 const aString* s) {
    return named_1d(ctx, dual_1d, 0.0, x, j, k, s);
}
Anyval* dlmother(KivCallContext* ctx, const aComplex* x, const aComplex* j, const aComplex* k,
                 const aString* s) {
    return named_1d(ctx, dual_1d, 1.0, x, j, k, s);
}
Anyval* father2d(KivCallContext* ctx, const aComplex* x, const aComplex* y, const aComplex* j,
                 const aComplex* kx, const aComplex* ky, const aString* s) {
    // The null direction selects packet 0 in both variables.
    return named_2d(ctx, primal_2d, x, y, j, kx, ky, s, nullptr);
}
Anyval* dlfather2d(KivCallContext* ctx, const aComplex* x, const aComplex* y, const aComplex* j,
                   const aComplex* kx, const aComplex* ky, const aString* s) {
    return named_2d(ctx, dual_2d, x, y, j, kx, ky, s, nullptr);
}
Anyval* mother2d(KivCallContext* ctx, const aComplex* x, const aComplex* y, const aComplex* j,
                 const aComplex* kx, const aComplex* ky, const aString* s, const aString* d) {
    // named_2d takes a null direction for the scaling function, so d must be non-null for a
    // wavelet to be evaluated.
    return named_2d(ctx, primal_2d, x, y, j, kx, ky, s, d);
}
Anyval* dlmother2d(KivCallContext* ctx, const aComplex* x, const aComplex* y, const aComplex* j,
                   const aComplex* kx, const aComplex* ky, const aString* s, const aString* d) {
    return named_2d(ctx, dual_2d, x, y, j, kx, ky, s, d);
}

// Typed short forms.

Anyval* father(KivCallContext* ctx, const aComplex* x, const aString* s) {
    // An unreadable string shows the renumbering: the parser reports position 1, named_1d turns it
    // into 4, and short_1d into 2, where this form has s.
    return short_1d(ctx, typed_father, x, s);
}
Anyval* mother(KivCallContext* ctx, const aComplex* x, const aString* s) {
    return short_1d(ctx, typed_mother, x, s);
}
Anyval* dlfather(KivCallContext* ctx, const aComplex* x, const aString* s) {
    return short_1d(ctx, typed_dlfather, x, s);
}
Anyval* dlmother(KivCallContext* ctx, const aComplex* x, const aString* s) {
    return short_1d(ctx, typed_dlmother, x, s);
}
Anyval* father2d(KivCallContext* ctx, const aComplex* x, const aComplex* y, const aString* s) {
    return short_father_2d(ctx, typed_father2d, x, y, s);
}
Anyval* dlfather2d(KivCallContext* ctx, const aComplex* x, const aComplex* y, const aString* s) {
    return short_father_2d(ctx, typed_dlfather2d, x, y, s);
}
Anyval* mother2d(KivCallContext* ctx, const aComplex* x, const aComplex* y, const aString* s,
                 const aString* d) {
    // A direction such as "X" fails in named_2d at 7 and leaves here at 4. A bad filter string
    // goes from 1 to 6 and then to 3.
    return short_mother_2d(ctx, typed_mother2d, x, y, s, d);
}
Anyval* dlmother2d(KivCallContext* ctx, const aComplex* x, const aComplex* y, const aString* s,
                   const aString* d) {
    return short_mother_2d(ctx, typed_dlmother2d, x, y, s, d);
}
