// Work memory of the packet searches and the functions on packets: packet
// trees and column pointers that go with the scope that made them (see
// host/work_memory.h).
#pragma once

#include <cstdint>

#include "host/work_memory.h"
#include "transforms/packet_geometry.h"

// The one-dimensional packet tree of n samples down to `levels`.
struct PacketTree1d {
    uint32_t* lengths = nullptr;
    uint32_t* offsets = nullptr;

    PacketTree1d() = default;
    PacketTree1d(const PacketTree1d&) = delete;
    PacketTree1d& operator=(const PacketTree1d&) = delete;
    ~PacketTree1d() {
        if (lengths) free_packet_tree_1d(lengths, offsets);
    }
    bool make(uint32_t n, uint32_t levels) {
        return make_packet_tree_1d(n, levels, &lengths, &offsets);
    }
};

// The two-dimensional packet tree of a rows x cols matrix down to `levels`,
// indexed by quad_node_index.
struct PacketTree2d {
    uint32_t* row_lengths = nullptr;
    uint32_t* row_offsets = nullptr;
    uint32_t* col_lengths = nullptr;
    uint32_t* col_offsets = nullptr;

    PacketTree2d() = default;
    PacketTree2d(const PacketTree2d&) = delete;
    PacketTree2d& operator=(const PacketTree2d&) = delete;
    ~PacketTree2d() {
        if (row_lengths) free_packet_tree_2d(row_lengths, row_offsets, col_lengths, col_offsets);
    }
    bool make(uint32_t rows, uint32_t cols, uint32_t levels) {
        return make_packet_tree_2d(rows, cols, levels, &row_lengths, &row_offsets, &col_lengths,
                                   &col_offsets);
    }
};
