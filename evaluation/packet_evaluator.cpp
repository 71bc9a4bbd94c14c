#include "evaluation/packet_evaluator.h"

#include <cmath>
#include <cstring>

#include "evaluation/scalar_arguments.h"
#include "filters/current_filter.h"
#include "host/entry_frame.h"
#include "host/integer_checks.h"
#include "host/work_memory.h"
#include "transforms/filter_pair.h"
#include "transforms/packet_geometry.h"

namespace {

// One side of the current filter: its filters and its scaling function.
struct Side {
    FilterPair filters;
    double (*cascade)(int32_t);
};

Side primal_side() { return {primal_filters(), primal_cascade_value}; }
Side dual_side() { return {dual_filters(), dual_cascade_value}; }

// The samples and the scratch row must fit a 32-bit byte count.
constexpr uint64_t MAX_SHIFTS = 0xFFFFFFFFu / (2 * sizeof(double));

// Grid indices this far out lie outside every cascade table, whatever the
// shift: converting them is not needed.
constexpr double FAR_GRID_INDEX = 0x1p62;

// The grid index is 32·2^d·(x·2^-j - k) - 32·lo. Where the table is, it lies
// below 2^43 in magnitude, and the terms of k and lo are below 2^68 each
// (|k| < 2^31, |lo| < 2^63, d <= 32), so once the point's own term
// 32·2^d·2^-j·|x| reaches 2^71 the point is outside, however far. Deciding
// that from x and the exponents keeps the products that could overflow from
// being formed. `j` is a level whose scale 2^-j is finite.
bool beyond_every_table(double x, double j, int bits) {
    const double exponent = 71.0 - 5 - bits + j;
    if (exponent > 1023.0) return false;  // no finite point gets there
    // The comparison traps on a NaN, as the grid index would.
    return std::fabs(x) >= std::ldexp(1.0, static_cast<int>(exponent));
}

// The scaling function at the grid index m - 32i of each shift i < count,
// into samples[i]; an index beyond 32 bits leaves its sample as it was.
OUTSIDE_OWNER_SCOPE void sample_shifts(double (*cascade)(int32_t), int64_t m, uint64_t count,
                                       double* samples) {
    for (uint64_t i = 0; i < count; ++i) {
        const int64_t t = m - 32 * static_cast<int64_t>(i);
        if (t >= INT32_MIN && t <= INT32_MAX)
            samples[i] = cascade(static_cast<int32_t>(t));
    }
}

// One step down the path: the `next` sums of the filter f (taps taps) over
// samples at even offsets, through scratch back into samples.
OUTSIDE_OWNER_SCOPE void filter_down(const double* f, int32_t taps, uint64_t next,
                                     double* samples, double* scratch) {
    for (uint64_t i = 0; i < next; ++i) {
        double sum = 0.0;
        for (int32_t t = 0; t < taps; ++t) sum += f[t] * samples[2 * i + t];
        scratch[i] = sum;
    }
    std::memcpy(samples, scratch, static_cast<size_t>(next) * sizeof(double));
}

Anyval* evaluate(KivCallContext* ctx, const Side& side, const aComplex* x,
                 const aComplex* j, const aComplex* k, const aComplex* n) {
    if (int position = first_complex({x, j, k, n})) return fail(ctx, "must be real", position);
    if (const char* text = check_unsigned_integer(n->re)) return fail(ctx, text, 4);
    if (const char* text = check_signed_integer(k->re)) return fail(ctx, text, 3);
    if (const char* text = check_signed_integer(j->re)) return fail(ctx, text, 2);
    // Only reachable by calling the core before any filter was installed.
    const FilterPair& f = side.filters;
    if (!f.low || !f.high || f.low_length < 1 || f.high_length < 1)
        return fail(ctx, ERR_FILTER_UNIMPLEMENTED, 0);

    const uint32_t index = static_cast<uint32_t>(n->re);
    const uint32_t path = index ^ (index >> 1);
    const int bits = index ? static_cast<int>(floor_log2(index)) + 1 : 0;

    // Shifts lo .. lo + count - 1 of the scaling function take part.
    int64_t lo = 0;
    uint64_t count = 1;
    for (int i = 0; i < bits; ++i) {
        const bool high = (path >> i) & 1u;
        lo = 2 * lo + (high ? f.high_start : f.low_start);
        count = 2 * count - 1 + static_cast<uint64_t>(high ? f.high_length - 1 : f.low_length - 1);
        if (count > MAX_SHIFTS) return fail(ctx, ERR_OUT_OF_MEMORY, 0);
    }
    WorkBuffer<double> buffer = zeroed_work_buffer<double>(2 * count);
    if (!buffer) return fail(ctx, ERR_OUT_OF_MEMORY, 0);
    double* samples = buffer.get();
    double* scratch = samples + count;

    // Only a very negative level overflows here: its scale itself does.
    const double scale = checked_pow(2.0, -j->re);
    if (!beyond_every_table(x->re, j->re, bits)) {
        const double y = (x->re * scale - k->re) * std::ldexp(1.0, bits) - static_cast<double>(lo);
        const double grid = std::floor(32.0 * y);
        if (std::fabs(grid) < FAR_GRID_INDEX)
            sample_shifts(side.cascade, static_cast<int64_t>(grid), count, samples);
    }

    for (int p = bits - 1; p >= 0; --p) {
        if (user_interrupted(ctx)) return fail(ctx, ERR_INTERRUPTED, 0);
        const bool high = (path >> p) & 1u;
        const double* taps = high ? f.high : f.low;
        const int32_t length = high ? f.high_length : f.low_length;
        const uint64_t next = (count - length + 2) / 2;
        filter_down(taps, length, next, samples, scratch);
        count = next;
    }

    // A zero needs no normalisation, whose power alone may overflow at a
    // level whose scale does not.
    const double value = samples[0];
    if (signalling_equal(value, 0.0)) return scalar_result(ctx, value);
    return scalar_result(ctx, value * checked_pow(std::sqrt(2.0), bits + 5 - 2 * j->re));
}

}  // namespace

Anyval* wavelet(KivCallContext* ctx, const aComplex* x, const aComplex* j, const aComplex* k,
                const aComplex* n) {
    return evaluate(ctx, primal_side(), x, j, k, n);
}

Anyval* dlwavelet(KivCallContext* ctx, const aComplex* x, const aComplex* j, const aComplex* k,
                  const aComplex* n) {
    return evaluate(ctx, dual_side(), x, j, k, n);
}
