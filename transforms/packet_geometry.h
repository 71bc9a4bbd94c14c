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

// The packet trees (their owners: transforms/packet_trees.h). Each maker
// fills *tree with the tree down to `levels` and answers true, or false,
// with nothing kept, when storage runs out; a tree's owners release it, and
// the free functions release it earlier.
struct PacketTree1d;
struct PacketTree2d;
bool make_packet_tree_1d(uint32_t n, uint32_t levels, PacketTree1d* tree);
bool make_packet_tree_2d(uint32_t rows, uint32_t cols, uint32_t levels, PacketTree2d* tree);
void free_packet_tree_1d(PacketTree1d* tree);
void free_packet_tree_2d(PacketTree2d* tree);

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
