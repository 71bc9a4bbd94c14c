/*
 * Builds the filter objects from their low-pass taps and makes them findable. A constructor stores
 * the array pointers it is handed, derives the high-pass taps and cascade tables from the low-pass
 * taps, and in the concrete classes ends by entering the object in a registry slot or at the head
 * of a linked list. Built-in families receive arrays that already hold their taps, while the
 * user-defined classes first copy theirs out of F. For those, the create functions size and
 * allocate the arrays, and make_kept gives up ownership only after the constructor has returned.
 */
#include "filters/wavelet_classes.h"

#include <initializer_list>
#include <new>

#include "filters/cascade_tables.h"
#include "filters/filter_registries.h"
#include "filters/kept_objects.h"
#include "host/value_helpers.h"

// g and h must not overlap, because the reversal reads h while writing g.
void make_highpass(double* g, const double* h, int32_t len) {
    for (int32_t i = 0; i < len; ++i) g[len - 1 - i] = h[i];
    // The starting parity makes g[len / 2] one of the negated taps for even and odd lengths alike.
    // With len 4, h = a b c d starts at 0 and gives -d c -b a; with len 6 the start is 1, and with
    // len 3 the result is c -b a.
    for (int32_t j = (len / 2) % 2; j < len; j += 2) g[j] = -g[j];
}

namespace {
void negate(double* a, int32_t n) {
    for (int32_t i = 0; i < n; ++i) a[i] = -a[i];
}

// count may be smaller than F's row count, as for a biorthogonal column whose trailing entries are
// left out; out needs room for count taps.
void copy_column(double* out, const aMatrix* F, int32_t column, int32_t count) {
    for (int32_t r = 0; r < count; ++r) out[r] = matrix_real(F, r, column);
}
}  // namespace

// ---- orthonormal ----

OrthonormalWavelet::OrthonormalWavelet(double* lowpass, double* highpass, int32_t n,
                                       double* cascade)
    : lowpass_taps(lowpass), highpass_taps(highpass), cascade_table(cascade), length(n) {
    // The lowpass array must already hold its taps here, since both derived arrays are computed
    // from it at once.
    build_from_lowpass();
}

OrthonormalWavelet::OrthonormalWavelet(const aMatrix* F, double* lowpass, double* highpass,
                                       double* cascade)
    : lowpass_taps(lowpass), highpass_taps(highpass), cascade_table(cascade), length(F->rows) {
    // The taps have to be in place before the build step, which reads lowpass_taps and not F.
    copy_column(lowpass_taps, F, 0, length);
    build_from_lowpass();
}

void OrthonormalWavelet::build_from_lowpass() {
    make_highpass(highpass_taps, lowpass_taps, length);
    make_cascade_table(cascade_table, lowpass_taps, length);
}

// Flips the sign in place, so it belongs after build_from_lowpass and a second call would undo the
// first. The cascade table depends on the low-pass taps alone and stays valid.
void OrthonormalWavelet::negate_highpass() { negate(highpass_taps, length); }

IntervalOrthonormalWavelet::IntervalOrthonormalWavelet(double* lowpass, double* highpass,
                                                       int32_t n, double* cascade)
    : OrthonormalWavelet(lowpass, highpass, n, cascade) {}

IntervalOrthonormalWavelet::IntervalOrthonormalWavelet(double* lowpass, double* highpass,
                                                       int32_t n, double* cascade,
                                                       const BoundarySets& sets)
    : OrthonormalWavelet(lowpass, highpass, n, cascade),
      left_lowpass_set(sets.left_lowpass),
      left_highpass_set(sets.left_highpass),
      right_lowpass_set(sets.right_lowpass),
      right_highpass_set(sets.right_highpass) {
    // Nothing reads these tables; when storage runs out at load a table (or
    // a whole edge) stays null rather than failing the bank. They are built
    // at load, from the bank's own taps, where nothing traps.
    const int32_t M = length / 2;
    // Zeroed, so that an entry whose table is never made is null and can still be passed to free.
    WorkBuffer<double*> left = zeroed_work_buffer<double*>(static_cast<uint64_t>(M));
    WorkBuffer<double*> right = zeroed_work_buffer<double*>(static_cast<uint64_t>(M));
    for (int32_t k = 0; k < M; ++k) {
        // The object is still under construction: its taps, length and four boundary sets are set,
        // but a virtual call through this pointer stops at this class, where is_symmetric and
        // has_interval_filters have no body yet.
        if (left) boundary_cascade_left(&left[k], this, k);
        if (right) boundary_cascade_right(&right[k], this, k);
    }
    // From here the object owns the pointer arrays and the tables in them, and its destructor
    // frees them.
    left_cascade_tables = left.release();
    right_cascade_tables = right.release();
}

// Frees only the boundary cascade tables built by the constructor that takes sets. After the other
// constructor both pointers are null and are skipped. The taps and the boundary sets are not freed
// here.
IntervalOrthonormalWavelet::~IntervalOrthonormalWavelet() {
    const int32_t M = length / 2;
    for (double** tables : {left_cascade_tables, right_cascade_tables}) {
        if (!tables) continue;
        for (int32_t k = 0; k < M; ++k) std::free(tables[k]);
        std::free(tables);
    }
}

Daublet::Daublet(double* lowpass, double* highpass, int32_t n, double* cascade)
    : IntervalOrthonormalWavelet(lowpass, highpass, n, cascade) {
    // Slots go by half the length, so 2 to 20 taps use slots 1 to 10. A second object of the same
    // length would replace the first.
    daublet_registry[n / 2] = this;
}

Daublet::Daublet(double* lowpass, double* highpass, int32_t n, double* cascade,
                 const BoundarySets& sets)
    : IntervalOrthonormalWavelet(lowpass, highpass, n, cascade, sets) {
    daublet_registry[n / 2] = this;
}

Symmlet::Symmlet(double* lowpass, double* highpass, int32_t n, double* cascade)
    : IntervalOrthonormalWavelet(lowpass, highpass, n, cascade) {
    symmlet_registry[n / 2] = this;
}

Symmlet::Symmlet(double* lowpass, double* highpass, int32_t n, double* cascade,
                 const BoundarySets& sets)
    : IntervalOrthonormalWavelet(lowpass, highpass, n, cascade, sets) {
    symmlet_registry[n / 2] = this;
}

Coiflet::Coiflet(double* lowpass, double* highpass, int32_t n, double* cascade)
    : OrthonormalWavelet(lowpass, highpass, n, cascade) {
    // Lengths 6, 12, 18, 24 and 30 land in slots 3, 6, 9, 12 and 15, leaving gaps between them.
    coiflet_registry[n / 2] = this;
}

BattleLemarie::BattleLemarie(double* lowpass, double* highpass, int32_t n, double* cascade,
                             int32_t filter_order)
    : OrthonormalWavelet(lowpass, highpass, n, cascade),
      next(battle_lemarie_list),
      order(filter_order) {
    // Together with the next initializer, which saved the old head, this puts the newest filter at
    // the front of the list.
    battle_lemarie_list = this;
}

UserDefinedOrthonormal::UserDefinedOrthonormal(const aMatrix* F, double* lowpass,
                                               double* highpass, double* cascade,
                                               int32_t first_tap, int32_t negate)
    : OrthonormalWavelet(F, lowpass, highpass, cascade),
      next(user_orthonormal_list),
      start(first_tap),
      negated(negate) {
    // The base constructor has just built the high-pass filter with its normal sign, so a nonzero
    // flag is applied on top of it.
    if (negate) negate_highpass();
    // Linking comes last: if building the cascade table traps, the list has not yet been given a
    // pointer to storage that the call still owns and will free.
    user_orthonormal_list = this;
}

UserDefinedOrthonormal* UserDefinedOrthonormal::create(const aMatrix* F, int32_t start,
                                                       int32_t negated) {
    const int32_t n = F->rows;
    WorkBuffer<double> arrays[3];
    // For n = 4 the sizes are 4, 4 and 31 * 3 + 1 = 94. On failure, the arrays obtained so far are
    // released as the local buffers go out of scope.
    if (!allocate_arrays(arrays, {n, n, cascade_size(n)})) return nullptr;
    return make_kept<UserDefinedOrthonormal>(arrays, [&](void* place) {
        return new (place) UserDefinedOrthonormal(F, arrays[0].get(), arrays[1].get(),
                                                  arrays[2].get(), start, negated);
    });
}

// ---- biorthogonal ----

BiorthogonalWavelet::BiorthogonalWavelet(double* primal_lowpass, double* dual_lowpass,
                                         double* primal_highpass, double* dual_highpass,
                                         int32_t primal_n, int32_t dual_n,
                                         double* primal_cascade, double* dual_cascade)
    : primal_lowpass_taps(primal_lowpass),
      primal_highpass_taps(primal_highpass),
      dual_lowpass_taps(dual_lowpass),
      dual_highpass_taps(dual_highpass),
      primal_cascade_table(primal_cascade),
      dual_cascade_table(dual_cascade),
      primal_length(primal_n),
      dual_length(dual_n) {
    build_from_lowpass();
}

BiorthogonalWavelet::BiorthogonalWavelet(const aMatrix* F, double* primal_lowpass,
                                         double* dual_lowpass, double* primal_highpass,
                                         double* dual_highpass, double* primal_cascade,
                                         double* dual_cascade)
    : primal_lowpass_taps(primal_lowpass),
      primal_highpass_taps(primal_highpass),
      dual_lowpass_taps(dual_lowpass),
      dual_highpass_taps(dual_highpass),
      primal_cascade_table(primal_cascade),
      dual_cascade_table(dual_cascade),
      primal_length(first_column_length(F)),
      dual_length(second_column_length(F)) {
    copy_column(primal_lowpass_taps, F, 0, primal_length);
    copy_column(dual_lowpass_taps, F, 1, dual_length);
    build_from_lowpass();
}

void BiorthogonalWavelet::build_from_lowpass() {
    // Each side's high-pass filter comes from the other side's low-pass.
    make_highpass(dual_highpass_taps, primal_lowpass_taps, primal_length);
    // The lengths cross over with the taps: the primal high-pass filter has dual_length taps and
    // the dual one primal_length, and the arrays must be sized to match.
    make_highpass(primal_highpass_taps, dual_lowpass_taps, dual_length);
    make_cascade_table(primal_cascade_table, primal_lowpass_taps, primal_length);
    make_cascade_table(dual_cascade_table, dual_lowpass_taps, dual_length);
}

// Runs over dual_length because this filter was made from the dual low-pass taps; primal_length
// could run past the array or leave taps unflipped.
void BiorthogonalWavelet::negate_primal_highpass() { negate(primal_highpass_taps, dual_length); }
void BiorthogonalWavelet::negate_dual_highpass() { negate(dual_highpass_taps, primal_length); }

BSpline::BSpline(double* primal_lowpass, double* dual_lowpass, double* primal_highpass,
                 double* dual_highpass, int32_t primal_n, int32_t dual_n,
                 double* primal_cascade, double* dual_cascade)
    : BiorthogonalWavelet(primal_lowpass, dual_lowpass, primal_highpass, dual_highpass,
                          primal_n, dual_n, primal_cascade, dual_cascade),
      order(dual_n - 1),
      dual_order((primal_n - dual_n + 2) / 2) {
    // Indexed by the whole primal length, not half of it, so lengths 4 and 5 get separate slots.
    // Two pairs with equal primal_n would share one, and the later would win.
    bspline_registry[primal_n] = this;
}

UserDefinedBiorthogonal::UserDefinedBiorthogonal(const aMatrix* F, double* arrays[6],
                                                 int32_t primal_first_tap, int32_t dual_first_tap,
                                                 int32_t negate_primal, int32_t negate_dual)
    : BiorthogonalWavelet(F, arrays[0], arrays[1], arrays[2], arrays[3], arrays[4], arrays[5]),
      next(user_biorthogonal_list),
      primal_start(primal_first_tap),
      dual_start(dual_first_tap),
      primal_negated(negate_primal),
      dual_negated(negate_dual) {
    // Each flag affects only the high-pass filter of its own side, and both are applied before the
    // object joins the list.
    if (negate_primal) negate_primal_highpass();
    if (negate_dual) negate_dual_highpass();
    user_biorthogonal_list = this;
}

UserDefinedBiorthogonal* UserDefinedBiorthogonal::create(const aMatrix* F, int32_t primal_start,
                                                         int32_t dual_start,
                                                         int32_t primal_negated,
                                                         int32_t dual_negated) {
    // The base constructor measures F again with the same two functions, so F must not change
    // between this sizing and the copy. Unlike the orthonormal case, the row count is not used as
    // the length.
    const int32_t p = first_column_length(F);
    const int32_t d = second_column_length(F);
    // primal low-pass, dual low-pass, primal high-pass, dual high-pass, cascades
    WorkBuffer<double> arrays[6];
    // The order must match the constructor's use of arrays[0] to arrays[5]. With p = 5 and d = 3
    // the sizes are 5, 3, 3, 5, 125 and 63.
    if (!allocate_arrays(arrays, {p, d, d, p, cascade_size(p), cascade_size(d)})) return nullptr;
    return make_kept<UserDefinedBiorthogonal>(arrays, [&](void* place) {
        double* taps[6];
        // Borrowed pointers only: the buffers keep ownership until make_kept releases them, and
        // the constructor copies the pointers into fields, so this local array may go away
        // afterwards.
        for (int i = 0; i < 6; ++i) taps[i] = arrays[i].get();
        return new (place) UserDefinedBiorthogonal(F, taps, primal_start, dual_start,
                                                   primal_negated, dual_negated);
    });
}
