// Selection of the filter object for a filter matrix with its offsets and
// flags: the installed filter when it matches, else an equal built-in,
// Battle-Lemarie or earlier user-defined object, else a new user object.
#include <cmath>
#include <cstdint>

#include "filters/current_filter.h"
#include "filters/filter_registries.h"
#include "host/fpu_guards.h"
#include "host/integer_checks.h"
#include "host/value_helpers.h"

namespace {
// User-defined filters longer than this would not fit the cascade work area.
constexpr int32_t MAX_USER_TAPS = 100;

// An integral offset within the 32-bit range.
bool read_offset(const aMatrix* O, int column, int32_t* start) {
    const double o = matrix_real(O, 0, column);
    if (signalling_differ(std::floor(o), o)) return false;
    if (o < -2147483648.0 || o > 2147483647.0) return false;
    *start = static_cast<int32_t>(o);
    return true;
}

// A user filter's high-pass starts at 2 - start - taps, which must be a
// 32-bit integer too.
bool highpass_start_fits(int32_t start, int32_t taps) {
    const int64_t highpass_start = int64_t{2} - start - taps;
    return highpass_start >= INT32_MIN && highpass_start <= INT32_MAX;
}

// A flag of exactly 0 or 1.
bool read_flag(const aMatrix* S, int column, int32_t* flag) {
    const double s = matrix_real(S, 0, column);
    if (signalling_equal(s, 0.0)) {
        *flag = 0;
        return true;
    }
    if (signalling_equal(s, 1.0)) {
        *flag = 1;
        return true;
    }
    return false;
}

const double* column(const aMatrix* F, int c) { return F->re ? F->re + c * F->ld : nullptr; }

bool has_filter_columns(const aMatrix* F) { return F->cols == 1 || F->cols == 2; }

// A tap that is not finite would be kept in a user object, and every later
// lookup that compares with it would trap. Such a filter ends the call as a
// NaN met by a comparison does, before anything is looked up or made.
void refuse_non_finite_taps(const aMatrix* F) {
    for (int32_t c = 0; c < F->cols; ++c) {
        const double* taps = column(F, c);
        if (!taps) return;
        for (int32_t r = 0; r < F->rows; ++r)
            if (!std::isfinite(taps[r])) raise_invalid_operation();
    }
}

Wavelet* select_orthonormal(const aMatrix* F, int32_t start, int32_t flag) {
    const int32_t n = F->rows;
    Wavelet* current = CurrentFilter::wavelet;
    if (current && current->kind() == WAVELET_ORTHONORMAL &&
        CurrentFilter::primal_lowpass_length == n &&
        filters_equal(CurrentFilter::primal_lowpass, column(F, 0), n) &&
        CurrentFilter::primal_lowpass_start == start &&
        CurrentFilter::primal_highpass_negated == flag)
        return current;

    Wavelet* w = find_daublet(F, start, flag);
    if (!w) w = find_symmlet(F, start, flag);
    if (!w) w = find_coiflet(F, start, flag);
    if (!w) w = find_battle_lemarie(F, start, flag);
    if (!w) w = find_user_orthonormal(F, start, flag);
    if (!w) {
        // A filter needs at least one tap.
        if (n > MAX_USER_TAPS || n < 1 || !highpass_start_fits(start, n)) return nullptr;
        w = UserDefinedOrthonormal::create(F, start, flag);
        if (!w) return nullptr;
    }
    install_filter(w);
    return w;
}

Wavelet* select_biorthogonal(const aMatrix* F, const aMatrix* O, const aMatrix* S,
                             int32_t start0, int32_t flag0) {
    const int32_t p = first_column_length(F);
    const int32_t d = second_column_length(F);
    int32_t start1, flag1;
    if (!read_offset(O, 1, &start1) || !read_flag(S, 1, &flag1)) return nullptr;

    Wavelet* current = CurrentFilter::wavelet;
    if (current && current->kind() == WAVELET_BIORTHOGONAL &&
        CurrentFilter::primal_lowpass_length == p && CurrentFilter::dual_lowpass_length == d &&
        filters_equal(CurrentFilter::primal_lowpass, column(F, 0), p) &&
        filters_equal(CurrentFilter::dual_lowpass, column(F, 1), d) &&
        CurrentFilter::primal_lowpass_start == start0 &&
        CurrentFilter::dual_lowpass_start == start1 &&
        CurrentFilter::primal_highpass_negated == flag0 &&
        CurrentFilter::dual_highpass_negated == flag1)
        return current;

    Wavelet* w = find_bspline(F, start0, start1, flag0, flag1);
    if (!w) w = find_user_biorthogonal(F, start0, start1, flag0, flag1);
    if (!w) {
        if (p > MAX_USER_TAPS || d > MAX_USER_TAPS || p < 1 || d < 1 ||
            !highpass_start_fits(start1, d) || !highpass_start_fits(start0, p))
            return nullptr;
        w = UserDefinedBiorthogonal::create(F, start0, start1, flag0, flag1);
        if (!w) return nullptr;
    }
    install_filter(w);
    return w;
}

// A 1 x count row over values.
void make_row(aMatrix* row, double* values, int count) {
    *row = aMatrix{};
    row->tag = TAG_ARRAY;
    row->ld = 1;
    row->bytes = static_cast<uint32_t>(count * sizeof(double));
    row->re = values;
    row->rows = 1;
    row->cols = count;
    row->refcount = 1;
}

// select_filter once F is known to have one or two columns of finite taps.
Wavelet* select_finite(const aMatrix* F, const aMatrix* O, const aMatrix* S) {
    // F's column count was tested first, which keeps the reads below inside
    // O and S.
    const int32_t columns = F->cols;
    if (O->cols != columns || S->cols != columns || O->rows != 1 || S->rows != 1) return nullptr;
    int32_t start0, flag0;
    if (!read_offset(O, 0, &start0) || !read_flag(S, 0, &flag0)) return nullptr;
    if (columns == 1) return select_orthonormal(F, start0, flag0);
    return select_biorthogonal(F, O, S, start0, flag0);
}
}  // namespace

Wavelet* select_filter(const aMatrix* F, const aMatrix* O, const aMatrix* S) {
    if (!has_filter_columns(F)) return nullptr;
    refuse_non_finite_taps(F);
    return select_finite(F, O, S);
}

Wavelet* select_filter_offsets(const aMatrix* F, const aMatrix* O) {
    double zeros[2] = {0.0, 0.0};
    aMatrix S;
    make_row(&S, zeros, F->cols == 2 ? 2 : 1);
    return has_filter_columns(F) ? select_filter(F, O, &S) : nullptr;
}

bool default_filter_params(const aMatrix* F, FilterParams* out) {
    const Wavelet* w = nullptr;
    if (F->cols == 1) {
        w = find_daublet_by_filter(F);
        if (!w) w = find_symmlet_by_filter(F);
        if (!w) w = find_coiflet_by_filter(F);
        if (!w) w = find_battle_lemarie_by_filter(F);
    } else if (F->cols == 2) {
        w = find_bspline_by_filter(F);
    } else {
        return false;
    }
    out->offsets[0] = w ? w->primal_lowpass_start() : 0;
    out->offsets[1] = w ? w->dual_lowpass_start() : 0;
    out->flags[0] = w ? w->primal_highpass_negated() : 0;
    out->flags[1] = w ? w->dual_highpass_negated() : 0;
    make_row(&out->offset_row, out->offsets, F->cols);
    make_row(&out->flag_row, out->flags, F->cols);
    return true;
}

Wavelet* select_filter_default(KivCallContext*, const aMatrix* F) {
    if (!has_filter_columns(F)) return nullptr;
    // Before the defaults, which are looked up by the taps.
    refuse_non_finite_taps(F);
    FilterParams params;
    if (!default_filter_params(F, &params)) return nullptr;
    return select_finite(F, &params.offset_row, &params.flag_row);
}
