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

#include <array>
#include <cstddef>

#include "host/entry_frame.h"

// Kinds of a value-level entry whose leading arguments are followed by a
// filter matrix and then optional offsets and flags (scalars become 1 x 1).
template <size_t N, size_t M>
constexpr std::array<Kind, N> kinds_with_filter(const std::array<Kind, M>& leading) {
    static_assert(N > M);
    std::array<Kind, N> kinds{};
    for (size_t i = 0; i < N; ++i)
        kinds[i] = i < M ? leading[i] : i == M ? Kind::array : Kind::scalar_or_array;
    return kinds;
}

// Argument i of an entry of `count` arguments, null when not given.
inline const aMatrix* optional_matrix(const Arguments& values, size_t i, size_t count) {
    return i < count ? values.matrix(static_cast<int>(i)) : nullptr;
}
