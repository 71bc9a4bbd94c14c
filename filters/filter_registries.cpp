/*
 * Searches the built-in registries and the run-time lists for a filter object. For built-in
 * families the shape of the request gives a slot, and taps are compared only with the object in
 * it; run-time lists are walked from the head until one fits. The lookups that also take offsets
 * and flags add with_params, so an object with equal taps but other parameters counts as a miss. A
 * miss is reported as null, and the lookups change neither registries nor lists.
 */
#include "filters/filter_registries.h"

#include <cmath>

#include "host/integer_checks.h"
#include "host/value_helpers.h"

BattleLemarie* battle_lemarie_list = nullptr;
UserDefinedOrthonormal* user_orthonormal_list = nullptr;
UserDefinedBiorthogonal* user_biorthogonal_list = nullptr;

bool filters_equal(const double* a, const double* b, int32_t n) {
    if (!a) return !b;
    if (!b) return false;
    for (int32_t i = 0; i < n; ++i) {
        // The difference is measured against the mean magnitude of the two taps. 0.5 against 0.5 +
        // 1e-13 gives about 2e-13 and passes; 0 against 1e-20 gives 2 and fails, so a zero tap
        // matches only zero.
        const double m = (std::fabs(a[i]) + std::fabs(b[i])) / 2;
        // Two zero taps are equal; dividing by their mean would give 0 / 0.
        if (m == 0.0) continue;
        // The negated form makes a NaN ratio count as a difference, which the plain test >= 1e-12
        // would let through.
        if (!(std::fabs((b[i] - a[i]) / m) < 1e-12)) return false;
    }
    return true;
}

namespace {
int32_t column_length(const aMatrix* F, int32_t column) {
    // A one-column F gets length 0 for its second column, and nothing is read past its data.
    if (!F->re || column >= F->cols) return 0;
    // Only zeros at the bottom are dropped, zeros between taps stay. Nine rows holding three
    // non-zero taps and then six zeros give 3.
    int32_t length = F->rows;
    // A NaN tap ends the call here, as every comparison that meets one does.
    while (length > 0 && signalling_equal(matrix_real(F, length - 1, column), 0.0)) --length;
    return length;
}

// Start of a column of F's real plane, null without one.
const double* column(const aMatrix* F, int32_t c) { return F->re ? F->re + c * F->ld : nullptr; }

// The registry entry at n/2 for an even n within the family's bound.
template <typename Member, int32_t Size>
Member* entry_by_length(Member* (&registry)[Size], int32_t n, int32_t bound) {
    // The bound keeps n / 2 inside the registry: 20 gives slot 10 of 11, and 30 gives slot 15 of
    // 16. A slot without a member, as for an 8-tap Coiflet, is null and reads as a miss.
    if (n % 2 != 0 || n > bound || n < 0) return nullptr;
    return registry[n / 2];
}

template <typename Member, int32_t Size>
Member* entry_by_filter(Member* (&registry)[Size], const aMatrix* F) {
    if (F->cols != 1) return nullptr;
    const int32_t r = F->rows;
    // Rows are counted without trimming, so a 4-tap filter padded with two zero rows goes to slot
    // 3 and is compared with the 6-tap member. The Size test must come before the registry is
    // read.
    if (r % 2 != 0 || r / 2 >= Size || r < 0) return nullptr;
    Member* e = registry[r / 2];
    if (e && filters_equal(e->primal_lowpass(), column(F, 0), e->primal_lowpass_length()))
        return e;
    return nullptr;
}

// The object when its offset and flag are the requested ones.
template <typename Member>
Member* with_params(Member* e, int32_t start, int32_t negated) {
    // A null e passes through as null, so callers can wrap a search without checking whether it
    // succeeded.
    if (e && e->primal_lowpass_start() == start && e->primal_highpass_negated() == negated)
        return e;
    return nullptr;
}

template <typename Member>
Member* with_params(Member* e, int32_t primal_start, int32_t dual_start, int32_t primal_negated,
                    int32_t dual_negated) {
    // The pair form requires offsets and flags of both sides to agree; one difference makes it a
    // miss.
    if (e && e->primal_lowpass_start() == primal_start && e->dual_lowpass_start() == dual_start &&
        e->primal_highpass_negated() == primal_negated &&
        e->dual_highpass_negated() == dual_negated)
        return e;
    return nullptr;
}

// First object of a run-time orthonormal list whose taps equal F's column
// and that `accept` takes.
template <typename Member, typename Accept>
Member* list_by_filter(Member* list, const aMatrix* F, Accept accept) {
    if (F->cols != 1) return nullptr;
    // The length test precedes the tap comparison so that no more taps are read than F has rows.
    // An object that accept refuses does not end the walk, so a later one with the same taps can
    // still be found.
    for (Member* e = list; e; e = e->next)
        if (e->primal_lowpass_length() == F->rows &&
            filters_equal(e->primal_lowpass(), column(F, 0), e->primal_lowpass_length()) &&
            accept(e))
            return e;
    return nullptr;
}

// A pair whose lengths and both low-pass filters equal F's trimmed columns.
bool pair_equals(const Wavelet* e, const aMatrix* F, int32_t p, int32_t d) {
    // Comparing lengths first ensures that p and d fit the object's arrays as well as F's columns
    // before any tap is read.
    return e->primal_lowpass_length() == p && e->dual_lowpass_length() == d &&
           filters_equal(e->primal_lowpass(), column(F, 0), p) &&
           filters_equal(e->dual_lowpass(), column(F, 1), d);
}
}  // namespace

int32_t first_column_length(const aMatrix* F) { return column_length(F, 0); }
int32_t second_column_length(const aMatrix* F) { return column_length(F, 1); }

Daublet* daublet_by_length(int32_t n) { return entry_by_length(daublet_registry, n, 20); }
Symmlet* symmlet_by_length(int32_t n) { return entry_by_length(symmlet_registry, n, 20); }
Coiflet* coiflet_by_length(int32_t n) { return entry_by_length(coiflet_registry, n, 30); }

BSpline* bspline_by_order(int32_t order, int32_t dual_order) {
    // Slots whose index is no pair's primal length, such as 3, are null and must be skipped.
    for (BSpline* e : bspline_registry)
        if (e && e->order == order && e->dual_order == dual_order) return e;
    return nullptr;
}

BattleLemarie* battle_lemarie_by_order(int32_t order) {
    for (BattleLemarie* e = battle_lemarie_list; e; e = e->next)
        if (e->order == order) return e;
    return nullptr;
}

Daublet* find_daublet_by_filter(const aMatrix* F) { return entry_by_filter(daublet_registry, F); }
Symmlet* find_symmlet_by_filter(const aMatrix* F) { return entry_by_filter(symmlet_registry, F); }
Coiflet* find_coiflet_by_filter(const aMatrix* F) { return entry_by_filter(coiflet_registry, F); }

BattleLemarie* find_battle_lemarie_by_filter(const aMatrix* F) {
    // Here the taps alone decide; offset and flag are tested by find_battle_lemarie afterwards.
    return list_by_filter(battle_lemarie_list, F, [](const BattleLemarie*) { return true; });
}

BSpline* find_bspline_by_filter(const aMatrix* F) {
    const int32_t p = first_column_length(F);
    const int32_t d = second_column_length(F);
    // p is tested against 20 before it indexes the 21 slots. Because p and d are trimmed lengths,
    // extra zero rows at the bottom of F do not prevent a match.
    if (F->cols != 2 || p > 20) return nullptr;
    BSpline* e = bspline_registry[p];
    return e && pair_equals(e, F, p, d) ? e : nullptr;
}

// At most one Daublet is tried per row count, so a different offset or flag ends the search with
// null.
Daublet* find_daublet(const aMatrix* F, int32_t start, int32_t negated) {
    return with_params(find_daublet_by_filter(F), start, negated);
}
Symmlet* find_symmlet(const aMatrix* F, int32_t start, int32_t negated) {
    return with_params(find_symmlet_by_filter(F), start, negated);
}
Coiflet* find_coiflet(const aMatrix* F, int32_t start, int32_t negated) {
    return with_params(find_coiflet_by_filter(F), start, negated);
}
BattleLemarie* find_battle_lemarie(const aMatrix* F, int32_t start, int32_t negated) {
    return with_params(find_battle_lemarie_by_filter(F), start, negated);
}

UserDefinedOrthonormal* find_user_orthonormal(const aMatrix* F, int32_t start, int32_t negated) {
    // The parameter test runs inside the walk, so objects with the same taps but other parameters
    // are passed over rather than ending the search.
    return list_by_filter(user_orthonormal_list, F, [&](const UserDefinedOrthonormal* e) {
        return with_params(e, start, negated) != nullptr;
    });
}

BSpline* find_bspline(const aMatrix* F, int32_t primal_start, int32_t dual_start,
                      int32_t primal_negated, int32_t dual_negated) {
    return with_params(find_bspline_by_filter(F), primal_start, dual_start, primal_negated,
                       dual_negated);
}

UserDefinedBiorthogonal* find_user_biorthogonal(const aMatrix* F, int32_t primal_start,
                                                int32_t dual_start, int32_t primal_negated,
                                                int32_t dual_negated) {
    if (F->cols != 2) return nullptr;
    // The trimmed lengths depend only on F, so they are computed once and compared with each pair
    // in the list.
    const int32_t p = first_column_length(F);
    const int32_t d = second_column_length(F);
    for (UserDefinedBiorthogonal* e = user_biorthogonal_list; e; e = e->next)
        if (pair_equals(e, F, p, d) &&
            with_params(e, primal_start, dual_start, primal_negated, dual_negated))
            return e;
    return nullptr;
}
