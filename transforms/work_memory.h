// Work memory of the packet transforms, searches and functions on packets:
// packet trees whose arrays are owned by the pack's one owner
// (host/work_memory.h) from the moment they are allocated, so that they go
// with the scope that made them on every way out, a trap included.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "host/work_memory.h"
#include "transforms/packet_geometry.h"

// An array of a packet tree; none beyond half the address space, which no
// tree of data that fits in it ever needs.
inline WorkBuffer<uint32_t> packet_tree_array(uint64_t entries) {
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

// The one-dimensional packet tree of n samples down to `levels`.
struct PacketTree1d {
    WorkBuffer<uint32_t> lengths;
    WorkBuffer<uint32_t> offsets;

    // False, with nothing kept, when storage runs out.
    bool make(uint32_t n, uint32_t levels) {
        WorkBuffer<uint32_t>* const arrays[] = {&lengths, &offsets};
        if (!allocate_tree_arrays(arrays, packet_tree_entries_1d(levels)))
            return false;
        fill_packet_tree_1d(n, levels, lengths.get(), offsets.get());
        return true;
    }
};

// The two-dimensional packet tree of a rows x cols matrix down to `levels`,
// indexed by quad_node_index.
struct PacketTree2d {
    WorkBuffer<uint32_t> row_lengths;
    WorkBuffer<uint32_t> row_offsets;
    WorkBuffer<uint32_t> col_lengths;
    WorkBuffer<uint32_t> col_offsets;

    // False, with nothing kept, when storage runs out.
    bool make(uint32_t rows, uint32_t cols, uint32_t levels) {
        WorkBuffer<uint32_t>* const arrays[] = {&row_lengths, &row_offsets, &col_lengths,
                                                &col_offsets};
        if (!allocate_tree_arrays(arrays, packet_tree_entries_2d(levels)))
            return false;
        fill_packet_tree_2d(rows, cols, levels, row_lengths.get(), row_offsets.get(),
                            col_lengths.get(), col_offsets.get());
        return true;
    }
};
