// Packet geometry: where packet k of level l lies in a level vector, how
// long it is, which level counts a size admits, and the heap-ordered packet
// trees of one and two dimensions.
//
// Packets of a level are in frequency order: the filter path of packet k is
// the Gray code k ^ (k >> 1), read from the first split down, a set bit
// meaning the high-pass branch. A part of length m gives ceil(m/2) samples to
// its low-pass child and floor(m/2) to its high-pass child; an even parent
// stores its low-pass child first, an odd parent its high-pass child.
//
// All arithmetic is unsigned 32-bit. The sizes n and m of the level tests
// are the rows and columns of the data; m = 1 marks a vector, whose single
// column is not tested.
#pragma once

#include <cstdint>

// Index of the highest set bit; 0 for n < 2.
uint32_t floor_log2(uint32_t n);
// floor(log4 n); 0 for n < 4.
uint32_t floor_log4(uint32_t n);

// level <= floor_log2(n) and, unless m = 1, level <= floor_log2(m).
bool level_ok(uint32_t n, uint32_t m, uint32_t level);
// 2^level divides n and, unless m = 1, m. True for level 0.
bool divisible_by_pow2(uint32_t n, uint32_t m, uint32_t level);
// divisible_by_pow2, and the data at the last level to be transformed
// (n >> (level - 1), or 2n at level 0; likewise m) hold a whole filter.
bool interval_level_ok(uint32_t n, uint32_t m, uint32_t level, uint32_t filter_length);

// Length and offset (inside its level vector) of packet k of a level of a
// signal of length n.
uint32_t subband_length(uint32_t n, uint32_t k, uint32_t level);
uint32_t subband_offset(uint32_t n, uint32_t k, uint32_t level);

// One-dimensional tree: 2^(L+1) - 1 entries in heap order, packet (l, k) at
// entry 2^l - 1 + k, the children of entry p at 2p + 1 and 2p + 2. Offsets
// start again at 0 on every level. The arrays are owned by PacketTree1d
// (transforms/work_memory.h), which fills them with fill_packet_tree_1d;
// make_packet_tree_1d hands them to a caller that frees them with
// free_packet_tree_1d, and answers false, with nothing allocated, when
// storage runs out.
uint64_t packet_tree_entries_1d(uint32_t levels);
void fill_packet_tree_1d(uint32_t n, uint32_t levels, uint32_t* lengths, uint32_t* offsets);
bool make_packet_tree_1d(uint32_t n, uint32_t levels, uint32_t** lengths, uint32_t** offsets);
void free_packet_tree_1d(uint32_t* lengths, uint32_t* offsets);

// Two-dimensional tree: (4^(L+1) - 1)/3 entries per array, indexed by
// quad_node_index. Packet (l, i, j) covers rows [row offset, + row length)
// and columns [column offset, + column length) of its level's matrix.
// Owned by PacketTree2d likewise.
uint64_t packet_tree_entries_2d(uint32_t levels);
void fill_packet_tree_2d(uint32_t rows, uint32_t cols, uint32_t levels, uint32_t* row_lengths,
                         uint32_t* row_offsets, uint32_t* col_lengths, uint32_t* col_offsets);
bool make_packet_tree_2d(uint32_t rows, uint32_t cols, uint32_t levels, uint32_t** row_lengths,
                         uint32_t** row_offsets, uint32_t** col_lengths, uint32_t** col_offsets);
void free_packet_tree_2d(uint32_t* row_lengths, uint32_t* row_offsets, uint32_t* col_lengths,
                         uint32_t* col_offsets);

// Node number of packet (i, j) of a level in a two-dimensional tree:
// (4^level - 1)/3 plus the interleaving of the low 16 bits of i (odd bit
// positions) and j (even positions). The children of node p are
// 4p + 1 + 2a + b for the child (2i + a, 2j + b). Levels up to 15.
uint32_t quad_node_index(uint32_t i, uint32_t j, uint32_t level);

struct QuadNodePosition {
    uint16_t i;
    uint16_t j;
    uint16_t level;
};
// The inverse of quad_node_index.
QuadNodePosition quad_node_position(uint32_t node);
