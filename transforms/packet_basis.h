// Packet bases: sets of packets of the complete packet tree that cover the
// signal exactly once. A basis is a real array with one row per chosen
// packet, (level, index) for vectors or (level, row index, column index) for
// matrices, rows in any order, a repeated row counting once. Its depth is its
// largest level; it is valid when every packet of that level lies in exactly
// one chosen packet.
//
// Whether a basis covers exactly once costs work and storage in the number
// of its rows, not in 2^depth: a dense basis is counted on its tree, which
// is then no larger than its rows; a sparse one by sorting the ranges of
// leaves (the packets of the deepest level) that its rows cover, which must
// tile the leaves.
//
// A basis tree holds one byte per node of the packet tree down to the depth:
// one dimension 2^(L+1) - 1 bytes in heap order (packet (l, k) at
// 2^l - 1 + k, children of p at 2p + 1 and 2p + 2), two dimensions
// (4^(L+1) - 1)/3 bytes indexed by quad_node_index (children of p at
// 4p + 1 .. 4p + 4). Only the basis transforms, whose data have at least
// one sample per leaf, make one: the forward ones split the nodes marked
// BASIS_SPLIT, the inverse ones mark every node they rebuild BASIS_CHOSEN.
//
// Failures are texts of the error table ("must be integer", "invalid packet
// basis", "out of memory"); the caller attaches them to an argument.
#pragma once

#include <cstdint>

#include "host/host_values.h"
#include "host/work_memory.h"

enum : uint8_t {
    BASIS_FREE = 0,    // not chosen
    BASIS_CHOSEN = 1,  // a chosen packet (or, in an inverse transform, a rebuilt one)
    BASIS_SPLIT = 2,   // a proper ancestor of a chosen packet
};

// The deepest trees that 32-bit node numbers index and the address space
// holds (2^31 - 1 and (4^15 - 1)/3 bytes). Every check refuses deeper
// bases as "out of memory", whatever their rows: no tree of theirs could be
// had.
constexpr uint32_t MAX_BASIS_DEPTH_1D = 30;
constexpr uint32_t MAX_BASIS_DEPTH_2D = 14;

// Checks the column count (2 or 3) and then, row by row and field by field,
// that each field is integral and in range: the level in [0, 4294967295],
// an index in [0, 2^level). A basis without rows passes. A missing real
// plane (null column pointers) reads as zeros.
const char* validate_basis_entries(double* const* columns, int rows, int cols);

// The largest value of the level column truncated toward zero, without
// validating: negative values give 0, values from 2^32 on 4294967295. A
// basis without rows has depth 0.
uint32_t max_basis_level(double* const* columns, int rows);

// The cover test shared by every basis check, for a basis whose entries
// passed validate_basis_entries: "out of memory" for a depth beyond the
// limits above or when the rows' work array cannot be had, "invalid packet
// basis" unless the distinct rows' packets cover the deepest level exactly
// once. One dimension reads the first two columns, two dimensions three.
const char* check_basis_cover(double* const* columns, int rows, bool two_dimensional);

// The tree of a basis whose entries passed validate_basis_entries, marked
// BASIS_CHOSEN on the chosen packets (a one-dimensional tree reads the first
// two columns). Its cover is tested first, by check_basis_cover; on failure
// (that test's texts, or "out of memory" for the tree) *tree is left
// untouched.
const char* basis_tree_1d(WorkBuffer<uint8_t>* tree, const aMatrix* basis);
const char* basis_tree_2d(WorkBuffer<uint8_t>* tree, const aMatrix* basis);

// Coverage faults of a tree holding only the chosen marks: uncovered leaves
// and chosen packets inside chosen packets. 0 for an exact cover.
uint32_t basis_faults_1d(const uint8_t* tree, uint32_t depth);
uint32_t basis_faults_2d(const uint8_t* tree, uint32_t depth);

// Marks BASIS_SPLIT on every proper ancestor of a chosen packet of an exact
// cover.
void mark_split_nodes_1d(uint8_t* tree, uint32_t depth);
void mark_split_nodes_2d(uint8_t* tree, uint32_t depth);

// The whole test of a basis given by its column pointers: its entries, then
// its cover (two columns one-dimensional, three two-dimensional). It does
// not compare the depth with any data.
const char* check_packet_basis(KivCallContext* context, double* const* columns, int rows,
                               int cols);
