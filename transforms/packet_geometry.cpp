/*
 * Finds packet spans in two ways that have to agree: one packet at a time by following its filter
 * path, or for all levels at once by filling a tree of lengths and offsets. Both split through
 * half, which keeps the rounding rule in one place. The tree makers obtain all their arrays first
 * and then fill from the root down, because a child is computed from its parent's stored entry.
 * The quad node functions share quad_nodes_above, which gives the first node number of a level.
 */
#include "transforms/packet_geometry.h"

#include <cstddef>

#include "transforms/packet_trees.h"

namespace {

// n >> s, also for shifts of 32 and more.
uint32_t shift_right(uint32_t n, uint32_t s) { return s < 32 ? n >> s : 0; }

// The child half of a part of length m: floor(m/2) on the high-pass
// branch, ceil(m/2) on the low-pass one.
uint32_t half(uint32_t m, bool highpass) { return highpass ? m >> 1 : m - (m >> 1); }

bool bit(uint32_t x, uint32_t t) { return t < 32 && ((x >> t) & 1u); }

// Path bits above bit 31 are clear: those splits all take the low-pass
// half, which reaches its fixed point (0 or 1) within 32 halvings.
uint32_t skip_high_splits(uint32_t& m, uint32_t level) {
    // The loop may stop early because further low-pass halves leave 0 or 1 unchanged: at level 40
    // a length of 5 goes 3, 2, 1 and stays there. The clamp to 32 then drops the splits that no
    // longer matter.
    uint32_t t = level;
    while (t > 32 && m > 1) {
        m = half(m, false);
        --t;
    }
    return t < 32 ? t : 32;
}

// (4^level - 1)/3: the number of nodes above a level of a quad tree.
uint64_t quad_nodes_above(uint32_t level) {
    // Level 2 gives (16 - 1)/3 = 5, the root and its 4 children. From level 32 on the shift would
    // reach 64 bits, which is undefined, so the count stays at its largest value.
    return level >= 32 ? ~uint64_t{0} / 3 : ((uint64_t{1} << (2 * level)) - 1) / 3;
}

}  // namespace

// The builtin is undefined for 0, hence the separate answer for small n.
uint32_t floor_log2(uint32_t n) { return n < 2 ? 0 : 31 - static_cast<uint32_t>(__builtin_clz(n)); }

uint32_t floor_log4(uint32_t n) { return floor_log2(n) / 2; }

bool level_ok(uint32_t n, uint32_t m, uint32_t level) {
    return level <= floor_log2(n) && (m == 1 || level <= floor_log2(m));
}

bool divisible_by_pow2(uint32_t n, uint32_t m, uint32_t level) {
    // Level 3 gives the mask 7, which accepts 24 and rejects 20. From level 32 on every bit is
    // tested, so only a size of 0 passes.
    const uint32_t mask = level >= 32 ? ~0u : (1u << level) - 1;
    return (n & mask) == 0 && (m == 1 || (m & mask) == 0);
}

bool interval_level_ok(uint32_t n, uint32_t m, uint32_t level, uint32_t filter_length) {
    if (!divisible_by_pow2(n, m, level))
        return false;
    // The length of the data at the last level to be transformed.
    auto last = [level](uint32_t size) -> uint64_t {
        // Widening before the doubling keeps sizes of 2^31 and more from wrapping to a small
        // number. For 32 samples and level 3 the result is 32 >> 2 = 8, so a filter of length 8
        // still fits.
        return level == 0 ? uint64_t{size} * 2 : shift_right(size, level - 1);
    };
    return last(n) >= filter_length && (m == 1 || last(m) >= filter_length);
}

uint32_t subband_length(uint32_t n, uint32_t k, uint32_t level) {
    const uint32_t g = k ^ (k >> 1);
    uint32_t m = n;
    // For n = 5, k = 2, level 2 the Gray code is 3, so both splits are high-pass: 5 gives 2, then
    // 1.
    for (uint32_t t = skip_high_splits(m, level); t-- > 0;)
        m = half(m, bit(g, t));
    return m;
}

uint32_t subband_offset(uint32_t n, uint32_t k, uint32_t level) {
    const uint32_t g = k ^ (k >> 1);
    uint32_t m = n;
    uint32_t offset = 0;
    for (uint32_t t = skip_high_splits(m, level); t-- > 0;) {
        const bool highpass = bit(g, t);
        // The skipped sibling has the opposite filter and is measured from the parent's length, so
        // this must precede the update of m. For n = 5, k = 2, level 2 the first split skips 3
        // samples and the second skips none, giving offset 3.
        if (bit(k, t))  // second child: skip the first
            offset += half(m, !highpass);
        m = half(m, highpass);
    }
    return offset;
}

namespace {

// An array of a packet tree; none beyond half the address space, which no
// tree of data that fits in it ever needs.
WorkBuffer<uint32_t> packet_tree_array(uint64_t entries) {
    // Dividing the limit instead of multiplying entries avoids overflow, and the saturated counts
    // of very deep trees are refused here too.
    if (entries > SIZE_MAX / 2 / sizeof(uint32_t))
        return WorkBuffer<uint32_t>();
    return work_buffer<uint32_t>(entries);
}

// Each of a tree's arrays, `entries` apiece; false, with none of them kept,
// when one cannot be had.
template <size_t Count>
bool allocate_tree_arrays(WorkBuffer<uint32_t>* const (&arrays)[Count], uint64_t entries) {
    for (WorkBuffer<uint32_t>* a : arrays) {
        *a = packet_tree_array(entries);
        if (!*a) {
            for (WorkBuffer<uint32_t>* b : arrays)
                b->reset();
            return false;
        }
    }
    return true;
}

uint64_t packet_tree_entries_1d(uint32_t levels) {
    return levels >= 63 ? ~uint64_t{0} : (uint64_t{2} << levels) - 1;
}

void fill_packet_tree_1d(uint32_t n, uint32_t levels, uint32_t* len, uint32_t* off) {
    len[0] = n;
    off[0] = 0;
    for (uint32_t l = 0; l < levels; ++l) {
        const uint32_t first_node = (1u << l) - 1;
        uint32_t running = 0;
        for (uint32_t j = 0; j < (1u << l); ++j) {
            const uint32_t p = first_node + j;
            // The first child has index 2j, and the lowest Gray code bit of 2j is j & 1, so the
            // parent's parity alone picks the branch. With n = 5, level 1 holds 3, 2 and level 2
            // holds 2, 1, 1, 1, as subband_length answers.
            const uint32_t first = half(len[p], j & 1u);
            len[2 * p + 1] = first;
            off[2 * p + 1] = running;
            running += first;
            // Taking the remainder, not a second rounding, makes the children add up to the parent
            // for odd lengths as well.
            len[2 * p + 2] = len[p] - first;
            off[2 * p + 2] = running;
            running += len[p] - first;
        }
    }
}

// The leaves at `levels` count too, hence the + 1: two levels need 1 + 4 + 16 = 21 entries.
uint64_t packet_tree_entries_2d(uint32_t levels) { return quad_nodes_above(levels + 1); }

void fill_packet_tree_2d(uint32_t rows, uint32_t cols, uint32_t levels, uint32_t* rlen,
                         uint32_t* roff, uint32_t* clen, uint32_t* coff) {
    rlen[0] = rows;
    roff[0] = 0;
    clen[0] = cols;
    coff[0] = 0;
    for (uint32_t l = 0; l < levels; ++l) {
        for (uint32_t i = 0; i < (1u << l); ++i) {
            for (uint32_t j = 0; j < (1u << l); ++j) {
                const uint32_t p = quad_node_index(i, j, l);
                const uint32_t r1 = half(rlen[p], i & 1u);
                const uint32_t c1 = half(clen[p], j & 1u);
                const uint32_t r[2] = {r1, rlen[p] - r1};
                const uint32_t c[2] = {c1, clen[p] - c1};
                for (uint32_t a = 0; a < 2; ++a) {
                    for (uint32_t b = 0; b < 2; ++b) {
                        // Interleaving (2i + a, 2j + b) gives four times the parent's interleaving
                        // plus 2a + b, and each level starts at four times the previous start plus
                        // 1. The sum is this number, so it matches quad_node_index without another
                        // call.
                        const uint32_t child = 4 * p + 1 + 2 * a + b;
                        rlen[child] = r[a];
                        roff[child] = roff[p] + (a ? r1 : 0);
                        clen[child] = c[b];
                        coff[child] = coff[p] + (b ? c1 : 0);
                    }
                }
            }
        }
    }
}

}  // namespace

bool make_packet_tree_1d(uint32_t n, uint32_t levels, PacketTree1d* tree) {
    WorkBuffer<uint32_t>* const arrays[] = {&tree->lengths, &tree->offsets};
    if (!allocate_tree_arrays(arrays, packet_tree_entries_1d(levels)))
        return false;
    fill_packet_tree_1d(n, levels, tree->lengths.get(), tree->offsets.get());
    return true;
}

bool make_packet_tree_2d(uint32_t rows, uint32_t cols, uint32_t levels, PacketTree2d* tree) {
    WorkBuffer<uint32_t>* const arrays[] = {&tree->row_lengths, &tree->row_offsets,
                                            &tree->col_lengths, &tree->col_offsets};
    if (!allocate_tree_arrays(arrays, packet_tree_entries_2d(levels)))
        return false;
    fill_packet_tree_2d(rows, cols, levels, tree->row_lengths.get(), tree->row_offsets.get(),
                        tree->col_lengths.get(), tree->col_offsets.get());
    return true;
}

void free_packet_tree_1d(PacketTree1d* tree) { *tree = PacketTree1d(); }

void free_packet_tree_2d(PacketTree2d* tree) { *tree = PacketTree2d(); }

uint32_t quad_node_index(uint32_t i, uint32_t j, uint32_t level) {
    // For (2, 1) at level 2, bit 1 of i lands on position 3 and bit 0 of j on position 0, giving
    // 9; with the 5 nodes above, the node is 14.
    uint32_t interleaved = 0;
    for (uint32_t t = 0; t < 16; ++t)
        interleaved |= ((i >> t) & 1u) << (2 * t + 1) | ((j >> t) & 1u) << (2 * t);
    return static_cast<uint32_t>(quad_nodes_above(level)) + interleaved;
}

QuadNodePosition quad_node_position(uint32_t node) {
    // floor(log4(3p + 1)), in 64 bits since 3p + 1 may pass 2^32.
    const uint64_t x = uint64_t{3} * node + 1;
    // Within level l, x runs from 4^l to 4^(l+1) - 3, so half its highest bit index is the level.
    // Node 14 gives x = 43, highest bit 5, level 2. x is at least 1, as the builtin requires.
    const uint32_t level = (63 - static_cast<uint32_t>(__builtin_clzll(x))) / 2;
    const uint32_t rest = node - static_cast<uint32_t>(quad_nodes_above(level));
    QuadNodePosition pos{0, 0, static_cast<uint16_t>(level)};
    for (uint32_t t = 0; t < 16; ++t) {
        pos.j = static_cast<uint16_t>(pos.j | ((rest >> (2 * t)) & 1u) << t);
        pos.i = static_cast<uint16_t>(pos.i | ((rest >> (2 * t + 1)) & 1u) << t);
    }
    return pos;
}
