/*
 * Finds the packet basis of least additive cost in a packet table. The search costs the packets of
 * the deepest level, then climbs level by level, keeping in each node the cheaper of the packet
 * itself and the best bases of its children. The answer is read from the root down: one walk
 * counts the chosen packets per level to size the result, and a second identical walk writes the
 * rows. Vector and matrix tables share these walks through Arity and differ in their trees and
 * cost sums.
 */
#include "transforms/best_basis.h"

#include <array>

#include "host/entry_frame.h"
#include "host/value_helpers.h"
#include "transforms/packet_geometry.h"
#include "transforms/packet_table.h"
#include "transforms/table_arguments.h"
#include "transforms/packet_trees.h"

namespace {

// One packet of the search: the least cost of any basis of its subtree, and
// whether the packet itself is that basis.
struct SearchNode {
    double cost;
    // Nodes below a chosen one keep their own flags, leaves included, so the flags describe a
    // basis only when walked from the root.
    bool chosen;
};

// Node numbering of a complete tree whose nodes have Arity children (2: heap
// order, 4: quad node numbers).
template <uint32_t Arity>
constexpr uint64_t nodes_above(uint32_t level) {
    // Sum of Arity^l over the levels above: 7 for level 3 of a binary tree, (16 - 1) / 3 = 5 for
    // level 2 of a quad tree. It is also the first node number of the level and, taken at levels +
    // 1, the size of the whole tree.
    constexpr uint32_t bits = Arity == 2 ? 1 : 2;
    return ((uint64_t{1} << (bits * level)) - 1) / (Arity - 1);
}

// Calls visit(p, level) on every chosen node reached from node p without
// passing a chosen node, depth first, children in ascending order. Every
// leaf is chosen, so the walk ends there at the latest.
template <uint32_t Arity, typename Visit>
void walk_basis(const SearchNode* nodes, uint32_t p, uint32_t level, Visit& visit) {
    if (nodes[p].chosen) {
        visit(p, level);
        return;
    }
    // Node 1 has children 3 and 4 in a binary tree, 5 to 8 in a quad tree.
    for (uint32_t c = 1; c <= Arity; ++c) walk_basis<Arity>(nodes, Arity * p + c, level + 1, visit);
}

// Rows per level of the basis found, with the total.
struct LevelCounts {
    std::array<uint32_t, 33> rows{};
    uint32_t total = 0;
};

template <uint32_t Arity>
LevelCounts count_basis_nodes(const SearchNode* nodes) {
    LevelCounts counts;
    auto count = [&](uint32_t, uint32_t level) {
        counts.rows[level] += 1;
        counts.total += 1;
    };
    walk_basis<Arity>(nodes, 0, 0, count);
    return counts;
}

// Writes the basis rows sorted by level; within a level the walk meets the
// nodes in ascending order, which is the order they keep.
template <uint32_t Arity>
void collect_basis(const SearchNode* nodes, const LevelCounts& counts, aMatrix* result) {
    std::array<uint32_t, 33> next{};
    // Start row of each level as a running sum. With one packet at level 1 and two at level 2,
    // level 1 starts at row 0 and level 2 at row 1.
    for (uint32_t l = 1; l < next.size(); ++l) next[l] = next[l - 1] + counts.rows[l - 1];
    double* const level_column = result->re;
    double* const first_index = result->re + result->ld;
    auto write = [&](uint32_t p, uint32_t level) {
        const uint32_t row = next[level]++;
        level_column[row] = level;
        if constexpr (Arity == 2) {
            // Undoes the heap numbering: node 4 at level 2 is packet 4 - 3 = 1.
            first_index[row] = p - static_cast<uint32_t>(nodes_above<2>(level));
        } else {
            const QuadNodePosition at = quad_node_position(p);
            first_index[row] = at.i;
            first_index[row + result->ld] = at.j;
        }
    };
    walk_basis<Arity>(nodes, 0, 0, write);
}

template <uint32_t Arity>
Anyval* basis_answer(KivCallContext* context, const SearchNode* nodes) {
    const LevelCounts counts = count_basis_nodes<Arity>(nodes);
    // The total is at least 1, because the walk stops at the root or, further down, at a leaf.
    aMatrix* result = new_real_matrix(context, counts.total, Arity == 2 ? 2 : 3);
    if (!result) return fail(context, ERR_OUT_OF_MEMORY, 0);
    collect_basis<Arity>(nodes, counts, result);
    return result;
}

const double* level_plane(const aMatrix* table, uint32_t level) {
    const aMatrix* m = packet_table_level(table, level);
    return m ? m->re : nullptr;
}

}  // namespace

double additive_cost(const double* x, uint32_t count, double_to_double_func& f) {
    double sum = 0.0;
    for (uint32_t i = 0; i < count; ++i) sum += f.eval(&x[i]);
    return sum;
}

// Adds row by row although the data is addressed by column. Floating-point sums depend on their
// order, so another order could tip a near tie between a packet and its children.
double additive_cost2d(double* const* columns, uint32_t rows, uint32_t row_offset, uint32_t cols,
                       uint32_t col_offset, double_to_double_func& f) {
    double sum = 0.0;
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t c = 0; c < cols; ++c) sum += f.eval(&columns[col_offset + c][row_offset + r]);
    return sum;
}

Anyval* best_basis_core(KivCallContext* context, const aMatrix* table, double_to_double_func& f) {
    if (packet_table_cols(table) > 1) return best_basis2d_core(context, table, f);
    const uint32_t n = packet_table_rows(table);
    const uint32_t levels = static_cast<uint32_t>(packet_table_levels(table));
    PacketTree1d tree;
    if (!make_packet_tree_1d(n, levels, &tree)) return fail(context, ERR_OUT_OF_MEMORY, 0);
    WorkBuffer<SearchNode> nodes = zeroed_work_buffer<SearchNode>(nodes_above<2>(levels + 1));
    if (!nodes) return fail(context, ERR_OUT_OF_MEMORY, 0);

    const double* leaves = level_plane(table, levels);
    const uint32_t first_leaf = static_cast<uint32_t>(nodes_above<2>(levels));
    for (uint32_t k = 0; k < (1u << levels); ++k) {
        if (user_interrupted(context)) return fail(context, ERR_INTERRUPTED, 0);
        const uint32_t p = first_leaf + k;
        nodes[p] = {additive_cost(leaves + tree.offsets[p], tree.lengths[p], f), true};
    }
    // Climbs because a node needs its children's final costs. The counter is compared before it is
    // decremented, so the body sees levels - 1 down to 0 and is skipped when level 0 is the only
    // one.
    for (uint32_t l = levels; l-- > 0;) {
        const double* plane = level_plane(table, l);
        const uint32_t first = static_cast<uint32_t>(nodes_above<2>(l));
        for (uint32_t k = 0; k < (1u << l); ++k) {
            if (user_interrupted(context)) return fail(context, ERR_INTERRUPTED, 0);
            const uint32_t p = first + k;
            const double own = additive_cost(plane + tree.offsets[p], tree.lengths[p], f);
            const double sum = nodes[2 * p + 2].cost + nodes[2 * p + 1].cost;
            // A tie keeps the children: own 5 against 2 + 3 stays split. A NaN cost on either side
            // also fails the test and leaves the node unchosen; the leaves still end the walk.
            nodes[p] = sum > own ? SearchNode{own, true} : SearchNode{sum, false};
        }
    }
    return basis_answer<2>(context, nodes.get());
}

Anyval* best_basis2d_core(KivCallContext* context, const aMatrix* table,
                          double_to_double_func& f) {
    const uint32_t rows = packet_table_rows(table);
    const uint32_t cols = packet_table_cols(table);
    const uint32_t levels = static_cast<uint32_t>(packet_table_levels(table));
    PacketTree2d tree;
    if (!make_packet_tree_2d(rows, cols, levels, &tree)) return fail(context, ERR_OUT_OF_MEMORY, 0);
    WorkBuffer<SearchNode> nodes = zeroed_work_buffer<SearchNode>(nodes_above<4>(levels + 1));
    if (!nodes) return fail(context, ERR_OUT_OF_MEMORY, 0);

    auto block_cost = [&](double* const* columns, uint32_t p) {
        return additive_cost2d(columns, tree.row_lengths[p], tree.row_offsets[p],
                               tree.col_lengths[p], tree.col_offsets[p], f);
    };
    ColumnPointers leaves = column_pointers(packet_table_level(table, levels));
    if (!leaves) return fail(context, ERR_OUT_OF_MEMORY, 0);
    const uint32_t side = 1u << levels;
    for (uint32_t i = 0; i < side; ++i) {
        if (user_interrupted(context)) return fail(context, ERR_INTERRUPTED, 0);
        for (uint32_t j = 0; j < side; ++j) {
            const uint32_t p = quad_node_index(i, j, levels);
            nodes[p] = {block_cost(leaves.get(), p), true};
        }
    }
    for (uint32_t l = levels; l-- > 0;) {
        ColumnPointers columns = column_pointers(packet_table_level(table, l));
        if (!columns) return fail(context, ERR_OUT_OF_MEMORY, 0);
        if (user_interrupted(context)) return fail(context, ERR_INTERRUPTED, 0);
        for (uint32_t i = 0; i < (1u << l); ++i)
            for (uint32_t j = 0; j < (1u << l); ++j) {
                const uint32_t p = quad_node_index(i, j, l);
                const double own = block_cost(columns.get(), p);
                // Runs from the last child to the first; with four terms the grouping affects
                // rounding. Ties again go to the children.
                const double sum = ((nodes[4 * p + 4].cost + nodes[4 * p + 3].cost) +
                                    nodes[4 * p + 2].cost) +
                                   nodes[4 * p + 1].cost;
                nodes[p] = own < sum ? SearchNode{own, true} : SearchNode{sum, false};
            }
    }
    return basis_answer<4>(context, nodes.get());
}

Anyval* best_basis(KivCallContext* context, const aVector* table, aLambda* f) {
    if (!is_real_table_vector(table))
        return fail(context, "must be real vector", 1);
    double_to_double_lambda cost(context, f);
    aMatrix* copy = nullptr;
    // A non-null return is the error answer to pass on; otherwise the search reads the copy in
    // place of the argument.
    if (Anyval* failure = copy_table_argument(context, table, 1, &copy)) return failure;
    return best_basis_core(context, copy, cost);
}
