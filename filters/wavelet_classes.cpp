#include "filters/wavelet_classes.h"

#include <cstdlib>
#include <initializer_list>
#include <new>

#include "filters/cascade_tables.h"
#include "filters/filter_registries.h"
#include "host/value_helpers.h"

void make_highpass(double* g, const double* h, int32_t len) {
    for (int32_t i = 0; i < len; ++i) g[len - 1 - i] = h[i];
    for (int32_t j = (len / 2) % 2; j < len; j += 2) g[j] = -g[j];
}

namespace {
void negate(double* a, int32_t n) {
    for (int32_t i = 0; i < n; ++i) a[i] = -a[i];
}

void copy_column(double* out, const aMatrix* F, int32_t column, int32_t count) {
    for (int32_t r = 0; r < count; ++r) out[r] = matrix_real(F, r, column);
}

// calloc of n doubles for each entry of sizes; all or nothing.
bool allocate_all(double** arrays, const int32_t* sizes, int count) {
    for (int i = 0; i < count; ++i) {
        arrays[i] = static_cast<double*>(std::calloc(static_cast<size_t>(sizes[i]), sizeof(double)));
        if (!arrays[i]) {
            for (int j = 0; j < i; ++j) std::free(arrays[j]);
            return false;
        }
    }
    return true;
}

void free_all(double** arrays, int count) {
    for (int i = 0; i < count; ++i) std::free(arrays[i]);
}

// Runs make(place) on new storage for an Object built on the given arrays;
// when the storage runs out or the construction traps (a user filter whose
// cascade overflows), nothing stays allocated.
template <typename Object, typename Make>
Object* construct_on(double** arrays, int count, Make make) {
    void* place = ::operator new(sizeof(Object), std::nothrow);
    if (!place) {
        free_all(arrays, count);
        return nullptr;
    }
    try {
        return make(place);
    } catch (...) {
        ::operator delete(place);
        free_all(arrays, count);
        throw;
    }
}
}  // namespace

// ---- orthonormal ----

OrthonormalWavelet::OrthonormalWavelet(double* lowpass, double* highpass, int32_t n,
                                       double* cascade)
    : lowpass_taps(lowpass), highpass_taps(highpass), cascade_table(cascade), length(n) {
    build_from_lowpass();
}

OrthonormalWavelet::OrthonormalWavelet(const aMatrix* F, double* lowpass, double* highpass,
                                       double* cascade)
    : lowpass_taps(lowpass), highpass_taps(highpass), cascade_table(cascade), length(F->rows) {
    copy_column(lowpass_taps, F, 0, length);
    build_from_lowpass();
}

void OrthonormalWavelet::build_from_lowpass() {
    make_highpass(highpass_taps, lowpass_taps, length);
    make_cascade_table(cascade_table, lowpass_taps, length);
}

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
    // a whole edge) stays null rather than failing the bank.
    const int32_t M = length / 2;
    left_cascade_tables = static_cast<double**>(std::calloc(static_cast<size_t>(M), sizeof(double*)));
    right_cascade_tables = static_cast<double**>(std::calloc(static_cast<size_t>(M), sizeof(double*)));
    for (int32_t k = 0; k < M; ++k) {
        if (left_cascade_tables) boundary_cascade_left(&left_cascade_tables[k], this, k);
        if (right_cascade_tables) boundary_cascade_right(&right_cascade_tables[k], this, k);
    }
}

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
    coiflet_registry[n / 2] = this;
}

BattleLemarie::BattleLemarie(double* lowpass, double* highpass, int32_t n, double* cascade,
                             int32_t order)
    : OrthonormalWavelet(lowpass, highpass, n, cascade), next(battle_lemarie_list), order(order) {
    battle_lemarie_list = this;
}

UserDefinedOrthonormal::UserDefinedOrthonormal(const aMatrix* F, double* lowpass,
                                               double* highpass, double* cascade,
                                               int32_t start, int32_t negated)
    : OrthonormalWavelet(F, lowpass, highpass, cascade),
      next(user_orthonormal_list),
      start(start),
      negated(negated) {
    if (negated) negate_highpass();
    user_orthonormal_list = this;
}

UserDefinedOrthonormal* UserDefinedOrthonormal::create(const aMatrix* F, int32_t start,
                                                       int32_t negated) {
    const int32_t n = F->rows;
    double* arrays[3];
    const int32_t sizes[3] = {n, n, cascade_size(n)};
    if (!allocate_all(arrays, sizes, 3)) return nullptr;
    return construct_on<UserDefinedOrthonormal>(arrays, 3, [&](void* place) {
        return new (place) UserDefinedOrthonormal(F, arrays[0], arrays[1], arrays[2], start, negated);
    });
}

// ---- biorthogonal ----

BiorthogonalWavelet::BiorthogonalWavelet(double* primal_lowpass, double* dual_lowpass,
                                         double* primal_highpass, double* dual_highpass,
                                         int32_t primal_length, int32_t dual_length,
                                         double* primal_cascade, double* dual_cascade)
    : primal_lowpass_taps(primal_lowpass),
      primal_highpass_taps(primal_highpass),
      dual_lowpass_taps(dual_lowpass),
      dual_highpass_taps(dual_highpass),
      primal_cascade_table(primal_cascade),
      dual_cascade_table(dual_cascade),
      primal_length(primal_length),
      dual_length(dual_length) {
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
    make_highpass(primal_highpass_taps, dual_lowpass_taps, dual_length);
    make_cascade_table(primal_cascade_table, primal_lowpass_taps, primal_length);
    make_cascade_table(dual_cascade_table, dual_lowpass_taps, dual_length);
}

void BiorthogonalWavelet::negate_primal_highpass() { negate(primal_highpass_taps, dual_length); }
void BiorthogonalWavelet::negate_dual_highpass() { negate(dual_highpass_taps, primal_length); }

BSpline::BSpline(double* primal_lowpass, double* dual_lowpass, double* primal_highpass,
                 double* dual_highpass, int32_t primal_length, int32_t dual_length,
                 double* primal_cascade, double* dual_cascade)
    : BiorthogonalWavelet(primal_lowpass, dual_lowpass, primal_highpass, dual_highpass,
                          primal_length, dual_length, primal_cascade, dual_cascade),
      order(dual_length - 1),
      dual_order((primal_length - dual_length + 2) / 2) {
    bspline_registry[primal_length] = this;
}

UserDefinedBiorthogonal::UserDefinedBiorthogonal(const aMatrix* F, double* arrays[6],
                                                 int32_t primal_start, int32_t dual_start,
                                                 int32_t primal_negated, int32_t dual_negated)
    : BiorthogonalWavelet(F, arrays[0], arrays[1], arrays[2], arrays[3], arrays[4], arrays[5]),
      next(user_biorthogonal_list),
      primal_start(primal_start),
      dual_start(dual_start),
      primal_negated(primal_negated),
      dual_negated(dual_negated) {
    if (primal_negated) negate_primal_highpass();
    if (dual_negated) negate_dual_highpass();
    user_biorthogonal_list = this;
}

UserDefinedBiorthogonal* UserDefinedBiorthogonal::create(const aMatrix* F, int32_t primal_start,
                                                         int32_t dual_start,
                                                         int32_t primal_negated,
                                                         int32_t dual_negated) {
    const int32_t p = first_column_length(F);
    const int32_t d = second_column_length(F);
    // primal low-pass, dual low-pass, primal high-pass, dual high-pass, cascades
    double* arrays[6];
    const int32_t sizes[6] = {p, d, d, p, cascade_size(p), cascade_size(d)};
    if (!allocate_all(arrays, sizes, 6)) return nullptr;
    return construct_on<UserDefinedBiorthogonal>(arrays, 6, [&](void* place) {
        return new (place) UserDefinedBiorthogonal(F, arrays, primal_start, dual_start,
                                                   primal_negated, dual_negated);
    });
}
