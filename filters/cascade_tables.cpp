#include "filters/cascade_tables.h"

#include <cstring>

#include "filters/wavelet.h"
#include "host/work_memory.h"

namespace {
// Shared by every table construction so that building one allocates nothing;
// zero between constructions.
double cascade_work[CASCADE_WORK_SIZE];

void clear(double* a, int32_t n) { std::memset(a, 0, sizeof(double) * static_cast<size_t>(n)); }

// Moves the first len doubles of work to out and clears them in work.
void take_pass(double* out, double* work, int32_t len) {
    std::memcpy(out, work, sizeof(double) * static_cast<size_t>(len));
    clear(work, len);
}

constexpr int PASSES = 4;
}  // namespace

void make_cascade_table(double* out, const double* h, int32_t n) {
    clear(cascade_work, 31 * (n - 1) + 1);
    std::memcpy(out, h, sizeof(double) * static_cast<size_t>(n));
    int32_t len = n;
    for (int pass = 0; pass < PASSES; ++pass) {
        const int32_t next = 2 * len + n - 2;
        for (int32_t m = 0; m < next; ++m) {
            // Terms with 0 <= m - 2k <= n - 1, by decreasing k.
            int32_t k = m / 2 < len - 1 ? m / 2 : len - 1;
            const int32_t k_low = m - n + 1 > 0 ? (m - n + 2) / 2 : 0;
            double sum = 0.0;
            for (; k >= k_low; --k) sum += out[k] * h[m - 2 * k];
            cascade_work[m] = sum;
        }
        len = next;
        take_pass(out, cascade_work, len);
    }
}

namespace {
// Builds the table of a boundary scaling function: 31M + 32k + 1 doubles,
// started by `seed` from the M + 2k + 1 taps of its boundary row and refined
// by `refine`, which adds one pass's products into the work area. The table
// and its work area are cleared and owned until the table is complete; the
// slot receives the table only then, and stays null when storage runs out.
template <typename Seed, typename Refine>
void build_boundary_table(double** slot, int32_t M, int32_t k, Seed seed, Refine refine) {
    *slot = nullptr;
    const uint64_t size = static_cast<uint64_t>(31 * M + 32 * k + 1);
    WorkBuffer<double> table = zeroed_work_buffer<double>(size);
    WorkBuffer<double> work = zeroed_work_buffer<double>(size);
    if (!table || !work) return;
    double* out = table.get();

    int32_t len = M + 2 * k + 1;
    seed(out, len);
    for (int pass = 0; pass < PASSES; ++pass) {
        refine(out, work.get(), len);
        len = M + 2 * len - 1;
        take_pass(out, work.get(), len);
    }
    *slot = table.release();
}
}  // namespace

void boundary_cascade_left(double** slot, const Wavelet* wavelet, int32_t k) {
    const double* h = wavelet->primal_lowpass();
    const int32_t n = wavelet->primal_lowpass_length();
    const int32_t s = wavelet->primal_lowpass_start();
    double* const* F = wavelet->left_lowpass_boundary_filters();
    const int32_t M = n / 2;
    build_boundary_table(
        slot, M, k,
        [&](double* out, int32_t len) {
            std::memcpy(out, F[k], sizeof(double) * static_cast<size_t>(len));
        },
        [&](const double* out, double* work, int32_t len) {
            for (int32_t i = 0; i < M; ++i)
                for (int32_t j = 0; j <= M + 2 * i; ++j) work[j] += out[i] * F[i][j];
            for (int32_t i = M; i < len; ++i)
                for (int32_t t = 0; t < n; ++t) work[s + n + 2 * (i - M) + t] += out[i] * h[t];
        });
}

void boundary_cascade_right(double** slot, const Wavelet* wavelet, int32_t k) {
    const double* h = wavelet->primal_lowpass();
    const int32_t n = wavelet->primal_lowpass_length();
    double* const* F = wavelet->right_lowpass_boundary_filters();
    const int32_t M = n / 2;
    build_boundary_table(
        slot, M, k,
        // The row reversed, so that its boundary coefficients come last.
        [&](double* out, int32_t len) {
            for (int32_t t = 0; t < len; ++t) out[t] = F[k][len - 1 - t];
        },
        [&](const double* out, double* work, int32_t len) {
            const int32_t q = len - M;
            for (int32_t i = 0; i < q; ++i)
                for (int32_t t = 0; t < n; ++t) work[2 * i + t] += out[i] * h[t];
            for (int32_t j = 0; j < M; ++j) {
                const double* row = F[M - 1 - j];
                for (int32_t u = 0; u <= 3 * M - 2 - 2 * j; ++u)
                    work[M + 2 * len - 2 - u] += out[q + j] * row[u];
            }
        });
}
