#include "transforms/packet_basis.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "host/error_texts.h"
#include "host/integer_checks.h"
#include "host/value_helpers.h"
#include "transforms/packet_geometry.h"

namespace {

double basis_value(double* const* columns, int column, int row) {
    return columns[column] ? columns[column][row] : 0.0;
}

// A validated field as an integer (round to nearest, as the fields are whole).
uint32_t basis_field(double* const* columns, int column, int row) {
    return static_cast<uint32_t>(std::floor(basis_value(columns, column, row) + 0.5));
}

// The shape of a complete tree whose nodes have `Arity` children: level l
// starts at node (Arity^l - 1)/(Arity - 1), the children of node p are
// Arity·p + 1 .. Arity·p + Arity and its parent (p - 1)/Arity.
template <uint32_t Arity>
struct TreeShape {
    static constexpr uint32_t max_depth = Arity == 2 ? MAX_BASIS_DEPTH_1D : MAX_BASIS_DEPTH_2D;
    static constexpr uint32_t bits = Arity == 2 ? 1 : 2;

    static uint32_t level_start(uint32_t level) {
        return static_cast<uint32_t>(((uint64_t{1} << (bits * level)) - 1) / (Arity - 1));
    }
    static uint32_t level_width(uint32_t level) { return uint32_t{1} << (bits * level); }
    static uint32_t nodes(uint32_t depth) { return level_start(depth + 1); }
};

// Fault count of a tree that holds only chosen marks.
template <uint32_t Arity>
class CoverCount {
public:
    CoverCount(const uint8_t* tree, uint32_t depth)
        : tree_(tree), first_leaf_(TreeShape<Arity>::level_start(depth)) {}

    // 1 when p or each path below it meets a mark first, summed over paths.
    uint32_t marked(uint32_t p) const {
        if (tree_[p] != BASIS_FREE)
            return 1;
        if (p >= first_leaf_)
            return 0;
        uint32_t sum = 0;
        for (uint32_t c = 1; c <= Arity; ++c)
            sum += marked(Arity * p + c);
        return sum;
    }

    // Uncovered leaves, plus every first mark below a mark.
    uint32_t faults(uint32_t p) const {
        const bool leaf = p >= first_leaf_;
        if (tree_[p] == BASIS_FREE && leaf)
            return 1;
        if (leaf)
            return 0;
        uint32_t sum = 0;
        for (uint32_t c = 1; c <= Arity; ++c)
            sum += tree_[p] == BASIS_FREE ? faults(Arity * p + c) : marked(Arity * p + c);
        return sum;
    }

private:
    const uint8_t* tree_;
    uint32_t first_leaf_;
};

// In an exact cover the first chosen packet below any node to be split sits
// at the first position under its parent, so only those positions start a
// climb; a climb ends at the root or at a node already marked.
template <uint32_t Arity>
void mark_split_nodes(uint8_t* tree, uint32_t depth) {
    for (uint32_t level = depth; level >= 1; --level) {
        const uint32_t start = TreeShape<Arity>::level_start(level);
        const uint32_t width = TreeShape<Arity>::level_width(level);
        for (uint32_t offset = 0; offset < width; offset += Arity) {
            uint32_t p = start + offset;
            if (tree[p] != BASIS_CHOSEN)
                continue;
            while (p > 0) {
                p = (p - 1) / Arity;
                if (tree[p] == BASIS_SPLIT)
                    break;
                tree[p] = BASIS_SPLIT;
            }
        }
    }
}

uint32_t node_1d(double* const* columns, int row) {
    const uint32_t level = basis_field(columns, 0, row);
    return (uint32_t{1} << level) - 1 + basis_field(columns, 1, row);
}

uint32_t node_2d(double* const* columns, int row) {
    return quad_node_index(basis_field(columns, 1, row), basis_field(columns, 2, row),
                           basis_field(columns, 0, row));
}

template <uint32_t Arity>
uint32_t node_of(double* const* columns, int row) {
    return Arity == 2 ? node_1d(columns, row) : node_2d(columns, row);
}

// The tree of depth `depth` with the rows' packets marked BASIS_CHOSEN;
// null when storage runs out.
template <uint32_t Arity>
WorkBuffer<uint8_t> marked_tree(double* const* columns, int rows, uint32_t depth) {
    WorkBuffer<uint8_t> tree = zeroed_work_buffer<uint8_t>(TreeShape<Arity>::nodes(depth));
    if (tree)
        for (int r = 0; r < rows; ++r)
            tree[node_of<Arity>(columns, r)] = BASIS_CHOSEN;
    return tree;
}

// Packet (l, m), m its place among the Arity^l packets of level l (the
// index, or in two dimensions the interleaved bits of its row and column
// indices, which is how quad node numbers order a level), covers the leaves
// m·s .. (m + 1)·s - 1 of depth D, s = Arity^(D - l): packets of a tree
// cover nested or disjoint ranges, and the distinct ones tile the leaves
// exactly when each starts where the one before it ends. A row is kept as
// its range's start above its level, so that sorting puts a packet before
// the packets inside it and a repeated row next to itself.
template <uint32_t Arity>
const char* cover_by_ranges(double* const* columns, int rows, uint32_t depth) {
    using Shape = TreeShape<Arity>;
    WorkBuffer<uint64_t> ranges = work_buffer<uint64_t>(static_cast<uint64_t>(rows));
    if (!ranges)
        return error_message(ERR_OUT_OF_MEMORY);
    constexpr uint32_t kLevelBits = 6;
    for (int r = 0; r < rows; ++r) {
        const uint32_t level = basis_field(columns, 0, r);
        const uint32_t place = node_of<Arity>(columns, r) - Shape::level_start(level);
        const uint64_t start = uint64_t{place} << (Shape::bits * (depth - level));
        ranges[r] = start << kLevelBits | level;
    }
    std::sort(ranges.get(), ranges.get() + rows);
    uint64_t covered = 0;
    for (int r = 0; r < rows; ++r) {
        if (r > 0 && ranges[r] == ranges[r - 1])
            continue;
        if (ranges[r] >> kLevelBits != covered)
            return error_message(ERR_INVALID_PACKET_BASIS);
        const uint32_t level = static_cast<uint32_t>(ranges[r] & ((1u << kLevelBits) - 1));
        covered += uint64_t{1} << (Shape::bits * (depth - level));
    }
    if (covered != uint64_t{1} << (Shape::bits * depth))
        return error_message(ERR_INVALID_PACKET_BASIS);
    return nullptr;
}

// A tree no larger than the rows' sort keys would be is counted directly:
// the dense bases (a whole level, most best bases) are decided fastest so,
// and their marked tree goes to *counted when it is asked for. A sparser
// basis is decided by sorting its rows' ranges. Either way the work and
// storage stay within a fixed multiple of the rows.
template <uint32_t Arity>
const char* check_cover(double* const* columns, int rows,
                        WorkBuffer<uint8_t>* counted = nullptr) {
    const uint32_t depth = max_basis_level(columns, rows);
    if (depth > TreeShape<Arity>::max_depth)
        return error_message(ERR_OUT_OF_MEMORY);
    const int count = rows > 0 ? rows : 0;
    if (TreeShape<Arity>::nodes(depth) > sizeof(uint64_t) * static_cast<uint64_t>(count))
        return cover_by_ranges<Arity>(columns, count, depth);
    WorkBuffer<uint8_t> tree = marked_tree<Arity>(columns, count, depth);
    if (!tree)
        return error_message(ERR_OUT_OF_MEMORY);
    if (CoverCount<Arity>(tree.get(), depth).faults(0) != 0)
        return error_message(ERR_INVALID_PACKET_BASIS);
    if (counted)
        *counted = std::move(tree);
    return nullptr;
}

template <uint32_t Arity>
const char* basis_tree(WorkBuffer<uint8_t>* out, const aMatrix* basis) {
    ColumnPointers columns = column_pointers(basis);
    if (!columns)
        return error_message(ERR_OUT_OF_MEMORY);
    WorkBuffer<uint8_t> tree;
    if (const char* text = check_cover<Arity>(columns.get(), basis->rows, &tree))
        return text;
    if (!tree)
        tree = marked_tree<Arity>(columns.get(), basis->rows,
                                  max_basis_level(columns.get(), basis->rows));
    if (!tree)
        return error_message(ERR_OUT_OF_MEMORY);
    *out = std::move(tree);
    return nullptr;
}

// One field: integral first, then in [low, high).
const char* check_field(double v, double low, double high) {
    if (signalling_differ(std::floor(v), v))
        return error_message(ERR_MUST_BE_INTEGER);
    if (v < low || v >= high)
        return error_message(ERR_INVALID_PACKET_BASIS);
    return nullptr;
}

}  // namespace

const char* validate_basis_entries(double* const* columns, int rows, int cols) {
    if (cols != 2 && cols != 3)
        return error_message(ERR_INVALID_PACKET_BASIS);
    for (int r = 0; r < rows; ++r) {
        const double level = basis_value(columns, 0, r);
        if (const char* text = check_field(level, 0.0, 4294967296.0))
            return text;
        // 2^level overflows from 1024 on; every finite index is below it.
        const double width = level < 1024.0 ? std::ldexp(1.0, static_cast<int>(level))
                                            : std::numeric_limits<double>::infinity();
        for (int c = 1; c < cols; ++c)
            if (const char* text = check_field(basis_value(columns, c, r), 0.0, width))
                return text;
    }
    return nullptr;
}

uint32_t max_basis_level(double* const* columns, int rows) {
    if (rows < 1)
        return 0;
    double deepest = basis_value(columns, 0, 0);
    for (int r = 1; r < rows; ++r) {
        const double level = basis_value(columns, 0, r);
        if (level > deepest)
            deepest = level;
    }
    // Saturate instead of converting out of range.
    if (!(deepest >= 0.0))
        return 0;
    if (deepest >= 4294967296.0)
        return 0xFFFFFFFFu;
    return static_cast<uint32_t>(deepest);
}

const char* check_basis_cover(double* const* columns, int rows, bool two_dimensional) {
    return two_dimensional ? check_cover<4>(columns, rows) : check_cover<2>(columns, rows);
}

const char* basis_tree_1d(WorkBuffer<uint8_t>* tree, const aMatrix* basis) {
    return basis_tree<2>(tree, basis);
}

const char* basis_tree_2d(WorkBuffer<uint8_t>* tree, const aMatrix* basis) {
    return basis_tree<4>(tree, basis);
}

uint32_t basis_faults_1d(const uint8_t* tree, uint32_t depth) {
    return CoverCount<2>(tree, depth).faults(0);
}

uint32_t basis_faults_2d(const uint8_t* tree, uint32_t depth) {
    return CoverCount<4>(tree, depth).faults(0);
}

void mark_split_nodes_1d(uint8_t* tree, uint32_t depth) { mark_split_nodes<2>(tree, depth); }

void mark_split_nodes_2d(uint8_t* tree, uint32_t depth) { mark_split_nodes<4>(tree, depth); }

const char* check_packet_basis(KivCallContext*, double* const* columns, int rows, int cols) {
    if (const char* text = validate_basis_entries(columns, rows, cols))
        return text;
    return check_basis_cover(columns, rows, cols == 3);
}
