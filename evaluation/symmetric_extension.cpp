/*
 * Extends a packet's samples by mirroring to one full period, so that a finite packet can be read
 * as a periodic sequence. plan_extension derives the kind of symmetry, the packet's place and the
 * period from the signal length, the parity of the filter length and the packet index; fill then
 * carries the plan out. The one-dimensional form does this once, the two-dimensional form first
 * down the columns and then across the rows. The period is computed by period_of alone, and extend
 * refuses any other.
 */
#include "evaluation/symmetric_extension.h"

#include <cstring>

#include "host/error_texts.h"
#include "transforms/packet_geometry.h"

namespace {

// The left end is named first, then the right. A ws end does not repeat its end sample in the
// mirror image, an hs end does.
enum class ExtensionKind : uint8_t {
    ws_ws,
    hs_ws,
    ws_hs,
    hs_hs,
    antisymmetric_odd,
    antisymmetric_even,
};

// What follows the n samples in one period: an optional inserted zero, then
// the samples from index n - 1 - skip_right down to skip_left, times sign.
struct Mirror {
    int skip_right;  // 1 when the right end is whole-sample symmetric
    int skip_left;   // 1 when the left end is whole-sample symmetric
    double sign;
    bool zero;
};

// For samples a b c d, ws_ws gives a b c d c b, hs_ws gives a b c d c b a, ws_hs gives a b c d d c
// b, and antisymmetric_odd gives a b c d 0 -d -c -b -a.
Mirror mirror_of(ExtensionKind kind) {
    switch (kind) {
        case ExtensionKind::ws_ws: return {1, 1, 1.0, false};
        case ExtensionKind::hs_ws: return {1, 0, 1.0, false};
        case ExtensionKind::ws_hs: return {0, 1, 1.0, false};
        case ExtensionKind::hs_hs: return {0, 0, 1.0, false};
        case ExtensionKind::antisymmetric_odd: return {0, 0, -1.0, true};
        case ExtensionKind::antisymmetric_even: return {0, 0, -1.0, false};
    }
    return {0, 0, 1.0, false};
}

uint32_t period_of(ExtensionKind kind, uint32_t n) {
    const Mirror m = mirror_of(kind);
    // The tail can be negative: one ws_ws sample gives 1 - 1 - 1 = -1, which counts as 0 and
    // leaves period 1. An empty input also has period 1, matching the single zero that extend
    // writes.
    const int64_t tail = static_cast<int64_t>(n) - m.skip_right - m.skip_left + (m.zero ? 1 : 0);
    const int64_t period = static_cast<int64_t>(n) + (tail > 0 ? tail : 0);
    return period > 0 ? static_cast<uint32_t>(period) : 1;
}

// Nothing is written when the period does not match, so out must hold exactly period_of(kind, n)
// entries. It must not overlap x.
bool extend(ExtensionKind kind, const double* x, uint32_t n, double* out, uint32_t period) {
    if (period != period_of(kind, n)) return false;
    if (n == 0) {
        out[0] = 0.0;
        return true;
    }
    const Mirror m = mirror_of(kind);
    std::memcpy(out, x, n * sizeof(double));
    uint32_t at = n;
    if (m.zero) out[at++] = 0.0;
    for (int64_t i = static_cast<int64_t>(n) - 1 - m.skip_right; i >= m.skip_left; --i)
        out[at++] = m.sign * x[i];
    return true;
}

struct ExtensionPlan {
    ExtensionKind kind;
    uint32_t offset;
    uint32_t length;
    uint32_t period;
};

// An odd parent length makes the right end ws for the low-pass filter of either parity, but hs for
// an odd high-pass filter. Even high-pass filters give the antisymmetric kinds, where an odd
// parent inserts the zero.
ExtensionKind choose_kind(bool high, bool odd_filter, bool odd_parent) {
    if (!high)
        return odd_filter ? (odd_parent ? ExtensionKind::ws_ws : ExtensionKind::ws_hs)
                          : (odd_parent ? ExtensionKind::hs_ws : ExtensionKind::hs_hs);
    return odd_filter ? (odd_parent ? ExtensionKind::hs_hs : ExtensionKind::hs_ws)
                      : (odd_parent ? ExtensionKind::antisymmetric_odd
                                    : ExtensionKind::antisymmetric_even);
}

const char* plan_extension(uint32_t M, int32_t filter_length, uint32_t k, uint32_t L,
                           ExtensionPlan* plan) {
    if (L == 0 && k != 0) return error_message(ERR_UNKNOWN);
    // Level 0 is the low-pass child of nothing, with the signal as parent.
    const uint32_t parent = L == 0 ? M : subband_length(M, k >> 1, L - 1);
    // The lowest bit of k ^ (k >> 1) tells which filter made the packet: k = 1 and 2 are
    // high-pass, k = 0 and 3 low-pass.
    const bool high = L > 0 && ((k ^ (k >> 1)) & 1u);
    plan->kind = choose_kind(high, filter_length % 2 != 0, parent % 2 != 0);
    plan->offset = subband_offset(M, k, L);
    plan->length = subband_length(M, k, L);
    plan->period = period_of(plan->kind, plan->length);
    return nullptr;
}

const double* column_start(const aMatrix* m, uint32_t row, uint32_t column) {
    return m->re ? m->re + static_cast<int64_t>(column) * m->ld + row : nullptr;
}

// Extends the n samples at x (zeros when x is null) by the plan's kind.
void fill(const ExtensionPlan& plan, const double* x, double* out) {
    if (!x) {
        std::memset(out, 0, plan.period * sizeof(double));
        return;
    }
    // The result needs no test, because plan.period came from period_of with the same kind and
    // length.
    extend(plan.kind, x, plan.length, out, plan.period);
}

}  // namespace

bool extend_ws_ws(const double* x, uint32_t n, double* out, uint32_t period) {
    return extend(ExtensionKind::ws_ws, x, n, out, period);
}
bool extend_hs_ws(const double* x, uint32_t n, double* out, uint32_t period) {
    return extend(ExtensionKind::hs_ws, x, n, out, period);
}
bool extend_ws_hs(const double* x, uint32_t n, double* out, uint32_t period) {
    return extend(ExtensionKind::ws_hs, x, n, out, period);
}
bool extend_hs_hs(const double* x, uint32_t n, double* out, uint32_t period) {
    return extend(ExtensionKind::hs_hs, x, n, out, period);
}
bool extend_antisymmetric_odd(const double* x, uint32_t n, double* out, uint32_t period) {
    return extend(ExtensionKind::antisymmetric_odd, x, n, out, period);
}
bool extend_antisymmetric_even(const double* x, uint32_t n, double* out, uint32_t period) {
    return extend(ExtensionKind::antisymmetric_even, x, n, out, period);
}

// Runs the planning step alone, so a caller can learn the period without any buffer; on an error
// *period is left untouched.
const char* extension_period(uint32_t M, int32_t filter_length, uint32_t k, uint32_t L,
                             uint32_t* period) {
    ExtensionPlan plan{};
    if (const char* text = plan_extension(M, filter_length, k, L, &plan)) return text;
    *period = plan.period;
    return nullptr;
}

const char* extend_subband_1d(const aVector* c, int32_t filter_length, uint32_t L, uint32_t k,
                              WorkBuffer<double>* out, uint32_t* period) {
    ExtensionPlan plan{};
    if (const char* text = plan_extension(static_cast<uint32_t>(c->rows), filter_length, k, L,
                                          &plan))
        return text;
    *period = plan.period;
    // The caller's owner holds the buffer before it is filled: a signalling
    // NaN among the samples traps in the mirroring.
    *out = work_buffer<double>(plan.period);
    // *period is already set when this fails, so only the returned text tells success from
    // failure.
    if (!*out) return error_message(ERR_OUT_OF_MEMORY);
    fill(plan, column_start(c, plan.offset, 0), out->get());
    return nullptr;
}

const char* extend_subband_2d(const aMatrix* C, int32_t filter_length, uint32_t L, uint32_t k1,
                              uint32_t k2, ExtendedSubband* out) {
    const uint32_t rows = static_cast<uint32_t>(C->rows);
    const uint32_t cols = static_cast<uint32_t>(C->cols);
    ExtensionPlan down{}, across{};
    if (const char* text = plan_extension(cols, filter_length, k2, L, &across)) return text;
    if (const char* text = plan_extension(rows, filter_length, k1, L, &down)) return text;
    out->P1 = down.period;
    out->P2 = across.period;

    // out must arrive without buffers: each request is then made only if the one before succeeded,
    // and testing scratch alone covers all three. The 64-bit products keep the sizes from
    // wrapping.
    out->columns = work_buffer<double*>(across.period);
    if (out->columns) out->block = work_buffer<double>(uint64_t{down.period} * across.period);
    WorkBuffer<double> scratch;
    if (out->block) scratch = work_buffer<double>(uint64_t{cols} + across.period);
    if (!scratch) {
        out->block.reset();
        out->columns.reset();
        return error_message(ERR_OUT_OF_MEMORY);
    }
    double** pointers = out->columns.get();
    for (uint32_t j = 0; j < across.period; ++j)
        pointers[j] = out->block.get() + uint64_t{j} * down.period;

    // Down the packet's columns, then across every extended row.
    for (uint32_t j = 0; j < across.length; ++j)
        fill(down, column_start(C, down.offset, across.offset + j), pointers[j]);
    // The first cols entries of scratch hold a row's samples and the rest its extension, so source
    // and target never overlap.
    double* extended = scratch.get() + cols;
    // Rows are not contiguous in the block, hence the copy out and back. A 4 by 4 packet with
    // ws_ws down and hs_hs across has 4 columns of 6 after the first pass; this pass widens each
    // of the 6 rows to 8, corners included.
    for (uint32_t i = 0; i < down.period; ++i) {
        for (uint32_t j = 0; j < across.length; ++j) scratch[j] = pointers[j][i];
        fill(across, scratch.get(), extended);
        for (uint32_t j = 0; j < across.period; ++j) pointers[j][i] = extended[j];
    }
    return nullptr;
}
