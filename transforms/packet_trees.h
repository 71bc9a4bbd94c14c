// Packet trees: the lengths and offsets of every packet down to a level, in
// arrays owned by the pack's one owner of work memory (host/work_memory.h)
// from the moment they are allocated, so that a tree goes with the scope
// that made it on every way out, a trap included. make_packet_tree_1d and
// make_packet_tree_2d (transforms/packet_geometry.h) fill them.
#pragma once

#include <cstdint>

#include "host/work_memory.h"
#include "transforms/packet_geometry.h"

// One dimension: 2^(L+1) - 1 entries per array in heap order, packet (l, k)
// at entry 2^l - 1 + k, the children of entry p at 2p + 1 and 2p + 2.
// Offsets start again at 0 on every level.
struct PacketTree1d {
    WorkBuffer<uint32_t> lengths;
    WorkBuffer<uint32_t> offsets;
};

// Two dimensions: (4^(L+1) - 1)/3 entries per array, indexed by
// quad_node_index. Packet (l, i, j) covers rows [row offset, + row length)
// and columns [column offset, + column length) of its level's matrix.
struct PacketTree2d {
    WorkBuffer<uint32_t> row_lengths;
    WorkBuffer<uint32_t> row_offsets;
    WorkBuffer<uint32_t> col_lengths;
    WorkBuffer<uint32_t> col_offsets;
};
