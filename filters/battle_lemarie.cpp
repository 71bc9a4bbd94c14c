#include "filters/battle_lemarie.h"

#include <cmath>
#include <new>

#include "filters/current_filter.h"
#include "filters/family_functions.h"
#include "filters/fft.h"
#include "filters/filter_registries.h"
#include "filters/kept_objects.h"
#include "host/entry_frame.h"
#include "host/integer_checks.h"
#include "host/value_helpers.h"

double bspline_at_integer(int32_t p, int32_t k) {
    if (k <= 0 || k > p) return 0.0;
    if (p == 2) return k == 1 ? 1.0 : 0.0;
    return (k * bspline_at_integer(p - 1, k) + (p - k) * bspline_at_integer(p - 1, k - 1)) /
           (p - 1);
}

namespace {
constexpr double sqrt2 = 1.4142135623730951;

WorkBuffer<double> new_doubles(int32_t n) {
    return zeroed_work_buffer<double>(static_cast<uint64_t>(n));
}

int32_t wrap(int32_t j, int32_t N) { return ((j % N) + N) % N; }

// The ratio spectrum sqrt(S(w)/S(2w)) of the spectra a = S(w) and b = S(2w)
// in the packed layout, into b.
OUTSIDE_OWNER_SCOPE void ratio_spectrum(const double* a, double* b, int32_t N) {
    auto ratio = [](double x, double y) {
        return signalling_equal(y, 0.0) ? std::sqrt(std::fabs(x * 1e10))
                                        : std::sqrt(std::fabs(x / y));
    };
    b[0] = ratio(a[0], b[0]);
    b[1] = ratio(a[1], b[1]);
    for (int32_t k = 1; k < N / 2; ++k) {
        b[2 * k] = ratio(a[2 * k], b[2 * k]);
        b[2 * k + 1] = 0.0;
    }
}

// The convolution of q (N entries, periodic) with the B-spline filter c
// (p + 1 taps), centred, into g.
OUTSIDE_OWNER_SCOPE void centred_convolution(const double* c, int32_t p, const double* q,
                                             int32_t N, double* g) {
    const int32_t centre = p / 2;
    for (int32_t j = 0; j < N; ++j) {
        double sum = 0.0;
        for (int32_t i = 0; i <= p; ++i) sum += c[i] * q[wrap(j + centre - i, N)];
        g[j] = sum;
    }
}
}  // namespace

WorkBuffer<double> battle_lemarie_coefficients(int32_t p, int32_t L) {
    const int32_t N = L < 1024 ? 1024 : int32_t{1} << ceil_log2(L);
    WorkBuffer<double> A = new_doubles(N);
    WorkBuffer<double> B = new_doubles(N);
    WorkBuffer<double> G = new_doubles(N);
    WorkBuffer<double> C = new_doubles(p + 1);
    if (!A || !B || !G || !C) return WorkBuffer<double>();

    // Binomial row of the B-spline two-scale filter.
    C[p] = 1.0;
    for (int32_t j = 1; j <= p; ++j) C[p - j] = C[p - j + 1] * (p - j + 1) / j;

    // The B-spline of order 2p at the integers around its centre, once at
    // unit spacing (A) and once at doubled positions (B).
    for (int32_t j = 0; j < p; ++j) {
        const double a = bspline_at_integer(2 * p, p + j);
        A[j] = a;
        B[2 * j] = a;
        if (j > 0) {
            A[N - j] = a;
            B[N - 2 * j] = a;
        }
    }

    // Both sequences are even, so their spectra are real: S(w) and S(2w).
    fft_real(A.get(), N, 1);
    fft_real(B.get(), N, 1);

    ratio_spectrum(A.get(), B.get(), N);
    fft_real(B.get(), N, -1);  // q = (N/2) g
    centred_convolution(C.get(), p, B.get(), N, G.get());

    const int32_t s = 1 - (L + 1) / 2;
    const double scale = (N / 2) * std::ldexp(1.0, p);
    for (int32_t t = 0; t < L; ++t) A[t] = G[wrap(s + t, N)] * sqrt2 / scale;
    return A;
}

namespace {
// The object of order m, made on first request; null when storage runs out,
// with nothing kept.
BattleLemarie* battle_lemarie_of_order(int32_t m) {
    if (BattleLemarie* w = battle_lemarie_by_order(m)) return w;
    const int32_t L = battle_lemarie_length(m);
    WorkBuffer<double> arrays[3] = {battle_lemarie_coefficients(m + 1, L), new_doubles(L),
                                    new_doubles(cascade_size(L))};
    if (!arrays[0] || !arrays[1] || !arrays[2]) return nullptr;
    return make_kept<BattleLemarie>(arrays, [&](void* place) {
        return new (place) BattleLemarie(arrays[0].get(), arrays[1].get(), L, arrays[2].get(), m);
    });
}
}  // namespace

Anyval* bl(KivCallContext* ctx, const aComplex* m) {
    if (signalling_differ(m->im, 0.0)) return fail(ctx, "must be real", 1);
    if (const char* text = check_unsigned_integer(m->re)) return fail(ctx, text, 1);
    if (m->re > 6) return fail(ctx, ERR_FILTER_UNIMPLEMENTED, 1);
    const int32_t order = static_cast<int32_t>(m->re);
    const int32_t L = battle_lemarie_length(order);
    aMatrix* result = new_real_matrix(ctx, L, 1, false);
    if (!result) return fail(ctx, ERR_OUT_OF_MEMORY, 0);
    BattleLemarie* w = battle_lemarie_of_order(order);
    if (!w) return fail(ctx, ERR_OUT_OF_MEMORY, 0);
    install_filter(w);
    for (int32_t t = 0; t < L; ++t) result->re[t] = CurrentFilter::primal_lowpass[t];
    return result;
}
