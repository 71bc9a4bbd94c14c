/*
 * Builds the table of a one-column signal by transforming the same samples afresh at each level,
 * and passes arrays of other widths on to cpt2d_core. cpt and lct differ in the bell they hand to
 * cpt_core, which checks the arguments, allocates the table, samples one bell sized for the
 * deepest level and then fills the levels through cosine_packet_level. The signal is only read, so
 * no level depends on another.
 */
#include "cosine/cosine_packets.h"

#include "cosine/bell.h"
#include "cosine/cosine_arguments.h"
#include "cosine/cosine_packets2d.h"
#include "cosine/cosine_table.h"
#include "cosine/dct4.h"
#include "cosine/folding.h"
#include "cosine/local_cosine.h"
#include "host/entry_frame.h"
#include "host/value_helpers.h"
#include "host/work_memory.h"
#include "transforms/packets.h"

// Folding reads neighbours from signal and writes to out, so the two may not overlap: a block's
// edge samples are needed again, unfolded, by the next block. With n = 16 and level 1, block 1
// starts at 8, takes its left samples from just before 8 and its right ones from the signal's
// start.
const char* cosine_packet_level(KivCallContext* context, const double* signal, int n,
                                const double* r, const double* q, int b, uint32_t level,
                                double* out) {
    const int blocks = 1 << level;
    const int len = n >> level;
    for (int k = 0; k < blocks; ++k) {
        const int s = k * len;
        fold(signal + s, periodic_before(signal, n, s, b), periodic_after(signal, n, s + len), len,
             r, q, b, out + s);
        if (const char* text = dct4(context, out + s, len)) return text;
    }
    return nullptr;
}

const char* cosine_packet_table(KivCallContext* context, const double* signal, int n,
                                const double* r, const double* q, int b, uint32_t levels,
                                aMatrix* table) {
    for (uint32_t l = 0; l <= levels; ++l)
        if (const char* text = cosine_packet_level(context, signal, n, r, q, b, l,
                                                   packet_table_level(table, l)->re))
            return text;
    return nullptr;
}

Anyval* cpt_core(KivCallContext* context, aMatrix* x, aComplex* level,
                 double_to_double_func* bell_function) {
    if (Anyval* failure = check_real_data_and_level(context, x, level)) return failure;
    if (const char* text = check_forward_level(level->re)) return fail(context, text, 2);
    const uint32_t levels = static_cast<uint32_t>(level->re);
    const uint32_t rows = static_cast<uint32_t>(x->rows);
    const uint32_t cols = x->cols == 1 ? 1u : static_cast<uint32_t>(x->cols);
    // One level more than asked must divide, which keeps the deepest blocks at exactly 2b samples:
    // n = 16 allows level 3 (b = 1, blocks of 2) but not level 4. The sum is 64 bits wide because
    // 4294967295 + 1 would wrap to 0 in 32 bits and admit any size.
    if (!divisible_by_pow2_wide(rows, cols, uint64_t{levels} + 1))
        return fail(context, ERR_INVALID_LEVEL, 2);
    // Arrays without columns take the matrix path too, where every block is
    // empty.
    if (x->cols != 1) return cpt2d_core(context, x, level, bell_function);

    const int n = x->rows;
    aMatrix* only_level;
    Anyval* table = new_cosine_table(context, levels, rows, 1, &only_level);
    if (table->tag == TAG_ERROR) return table;

    Bell bell;
    const int b = bell_half_length(n, levels);
    if (const char* text = make_bell_pair(bell, b, bell_function)) return fail(context, text, 0);
    if (user_interrupted(context)) return fail(context, ERR_INTERRUPTED, 0);

    WorkBuffer<double> zeros;
    const double* signal = x->re;
    // A missing real plane reads as n zeros.
    if (!signal) {
        zeros = zeroed_work_buffer<double>(n);
        if (!zeros) return fail(context, ERR_OUT_OF_MEMORY, 0);
        signal = zeros.get();
    }
    // When only_level is set, table is that same array, so it is filled as level 0 and not indexed
    // as a container.
    const char* text =
        only_level ? cosine_packet_level(context, signal, n, bell.r.get(), bell.q.get(), b, 0,
                                         only_level->re)
                   : cosine_packet_table(context, signal, n, bell.r.get(), bell.q.get(), b, levels,
                                         static_cast<aMatrix*>(table));
    return text ? fail(context, text, 0) : table;
}

Anyval* cpt(KivCallContext* context, aMatrix* x, aComplex* level) {
    if (Anyval* failure = check_real_data_and_level(context, x, level)) return failure;
    return cpt_core(context, x, level, nullptr);
}

Anyval* lct(KivCallContext* context, aMatrix* x, aComplex* level, aLambda* bell) {
    if (Anyval* failure = check_real_data_and_level(context, x, level)) return failure;
    double_to_double_lambda bell_function(context, bell);
    return cpt_core(context, x, level, &bell_function);
}
