/*
 * Tests the rules by which a list of wavelet packets counts as a basis: each row holds a level and
 * one or two indices, and the distinct rows must together hold each deepest-level packet exactly
 * once. Most cases go through the fixture's check(), which turns rows of doubles into a host
 * matrix and column pointers and gives back the fault text, empty for a pass. Other tests look at
 * the byte tree built from a basis, its split marks, its fault counts and the depth limits. A
 * randomized test compares the verdicts with a plain count of holders.
 */
#include "transforms/packet_basis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "harness/test_host.h"
#include "host/value_helpers.h"
#include "tests/support/wavelet_chains.h"
#include "transforms/packet_geometry.h"

namespace {

using Rows = std::vector<std::vector<double>>;

// check() serves one and two dimensions alike, as the column count of the matrix tells which is
// meant. tree_1d() yields a tree twice: as built in its return value, and with the split marks in
// marked.
class PacketBasisTest : public ::testing::Test {
protected:
    KivCallContext* ctx() { return host.context(); }

    // The text of check_packet_basis for a basis of `cols` columns ("" when
    // it passes).
    std::string check(const Rows& rows, int cols) {
        // A list without rows cannot show its width, so only then does cols count; otherwise the
        // matrix takes its width from the rows.
        aMatrix* basis = rows.empty() ? host.empty_matrix(0, cols) : host.matrix(rows);
        // The owner has to live until the check is done, because columns only points into what it
        // holds.
        const ColumnPointers owner = column_pointers(basis);
        double** columns = owner.get();
        const char* text = check_packet_basis(ctx(), columns, basis->rows, basis->cols);
        return text ? text : "";
    }

    // The tree of a valid basis, as bytes.
    std::vector<uint8_t> tree_1d(const Rows& rows, size_t nodes) {
        WorkBuffer<uint8_t> tree;
        EXPECT_EQ(basis_tree_1d(&tree, host.matrix(rows)), nullptr);
        // The failure is already recorded by the line above; marked then keeps what the previous
        // call left in it.
        if (!tree)
            return {};
        // Copied before the marking, which works in place and would overwrite the tree as built.
        std::vector<uint8_t> bytes(tree.get(), tree.get() + nodes);
        // A full binary tree of depth d has 2^(d+1) - 1 nodes, so 7 nodes give the depth 3 - 1 =
        // 2. The node count must be that of the basis's own depth; a greater one would read past
        // the tree.
        mark_split_nodes_1d(tree.get(), floor_log2(static_cast<uint32_t>(nodes + 1)) - 1);
        marked.assign(tree.get(), tree.get() + nodes);
        return bytes;
    }

    TestHost host;
    std::vector<uint8_t> marked;  // the last tree after mark_split_nodes_1d
};

// Packet (l, i) can be pictured as the interval from i / 2^l to (i + 1) / 2^l. Row order is free
// and repeats are allowed. (1, 0) with (3, 4) to (3, 7) passes because four eighths fill the right
// half; (2, 0), (2, 1), (2, 2) leaves the last quarter open, and (0, 0) with (1, 1) covers the
// right half twice.
TEST_F(PacketBasisTest, OneDimensionalCovers) {
    struct Case {
        Rows basis;
        const char* text;
    };
    const Case cases[] = {
        {{{0, 0}}, ""},
        {{{1, 0}, {1, 1}}, ""},
        {{{1, 1}, {1, 0}}, ""},
        {{{1, 0}, {1, 1}, {1, 1}}, ""},
        {{{2, 0}, {2, 1}, {1, 1}}, ""},
        {{{1, 0}, {3, 4}, {3, 5}, {3, 6}, {3, 7}}, ""},
        {{{1, 0}}, "invalid packet basis"},
        {{{1, 0}, {1, 1}, {2, 0}}, "invalid packet basis"},
        {{{0, 0}, {1, 1}}, "invalid packet basis"},
        {{{2, 0}, {2, 1}, {2, 2}}, "invalid packet basis"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(check(c.basis, 2), c.text) << ::testing::PrintToString(c.basis);
}

// The first faulty entry in row order decides the text, and entry faults come before the cover
// test: (1, 1) alone would be a gap, yet with (2.5, 0) after it the answer is about the integer.
TEST_F(PacketBasisTest, EntriesAreCheckedFieldByFieldInRowOrder) {
    struct Case {
        Rows basis;
        const char* text;
    };
    // Indices run from 0 to 2^level - 1, so (1, 2) is out of range. The level 4294967296 is 2^32,
    // which would wrap to 0 in 32 bits and pass as the root packet if it were converted before its
    // range is tested.
    const Case cases[] = {
        {{{2.5, 0}}, "must be integer"},
        {{{1, 0.5}}, "must be integer"},
        {{{1, 2}}, "invalid packet basis"},
        {{{-1, 0}}, "invalid packet basis"},
        {{{3, -1}}, "invalid packet basis"},
        {{{5e9, 0}}, "invalid packet basis"},
        {{{4294967296.0, 0}}, "invalid packet basis"},
        {{{1e300, 0}}, "invalid packet basis"},  // 2^level is not formed
        {{{2000, 1e300}}, "out of memory"},  // a valid entry, but no tree that deep
        {{{2.5, 0}, {1, 1}}, "must be integer"},
        {{{1, 1}, {2.5, 0}}, "must be integer"},
        {{{-1, 0.5}}, "invalid packet basis"},  // the level's range before the index
        {{{1, 2}, {1, 0.5}}, "invalid packet basis"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(check(c.basis, 2), c.text) << ::testing::PrintToString(c.basis);
}

TEST_F(PacketBasisTest, ColumnCountIsTestedBeforeAnyRow) {
    EXPECT_EQ(check({{1, 0, 0, 0}}, 4), "invalid packet basis");
    // The fractional level would give "must be integer" if rows were looked at first; the text
    // shows that the width is tested before them.
    EXPECT_EQ(check({{2.5}}, 1), "invalid packet basis");
    EXPECT_EQ(check({}, 4), "invalid packet basis");
}

// Packet (l, i, j) splits into (l + 1, 2i + a, 2j + b) with a and b 0 or 1. So (1, 1, 1) may be
// replaced by (2, 2, 2), (2, 2, 3), (2, 3, 2) and (2, 3, 3); leaving one out makes a gap, and (2,
// 3, 3) beside (1, 1, 1) itself an overlap.
TEST_F(PacketBasisTest, TwoDimensionalCovers) {
    struct Case {
        Rows basis;
        const char* text;
    };
    const Case cases[] = {
        {{{0, 0, 0}}, ""},
        {{{1, 0, 0}, {1, 0, 1}, {1, 1, 0}, {1, 1, 1}}, ""},
        {{{1, 0, 0}, {1, 1, 1}}, "invalid packet basis"},
        {{{1, 0, 2}}, "invalid packet basis"},
        {{{1, 0, 1.5}}, "must be integer"},
        {{{1, 0, 0}, {1, 0, 1}, {1, 1, 0}, {2, 2, 2}, {2, 2, 3}, {2, 3, 2}, {2, 3, 3}}, ""},
        {{{1, 0, 0}, {1, 0, 1}, {1, 1, 0}, {2, 2, 2}, {2, 2, 3}, {2, 3, 2}},
         "invalid packet basis"},
        {{{1, 0, 0}, {1, 0, 1}, {1, 1, 0}, {1, 1, 1}, {2, 3, 3}}, "invalid packet basis"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(check(c.basis, 3), c.text) << ::testing::PrintToString(c.basis);
}

// As built, a byte is 1 for a chosen packet and 0 otherwise; marking sets the ancestors of chosen
// packets to 2. Node (l, i) sits at 2^l - 1 + i, so (2, 0), (2, 1) and (1, 1) set bytes 3, 4 and
// 2.
TEST_F(PacketBasisTest, TreeBytesAndSplitMarks) {
    EXPECT_EQ(tree_1d({{0, 0}}, 1), (std::vector<uint8_t>{1}));
    EXPECT_EQ(marked, (std::vector<uint8_t>{1}));

    // Heap order: (0,0) (1,0) (1,1) (2,0) (2,1) (2,2) (2,3).
    EXPECT_EQ(tree_1d({{2, 0}, {2, 1}, {1, 1}}, 7), (std::vector<uint8_t>{0, 0, 1, 1, 1, 0, 0}));
    EXPECT_EQ(marked, (std::vector<uint8_t>{2, 2, 1, 1, 1, 0, 0}));

    // Every ancestor of a packet deep on the right is split, whatever the
    // climbs that reached them first.
    tree_1d({{1, 0}, {2, 2}, {3, 6}, {3, 7}}, 15);
    // (2, 2) is node 5 and climbs through 2 to 0. (3, 6) and (3, 7) are nodes 13 and 14 with
    // parent 6, which must become 2 as well even though node 2 above it is already marked.
    EXPECT_EQ(marked, (std::vector<uint8_t>{2, 1, 2, 0, 0, 1, 2, 0, 0, 0, 0, 0, 0, 1, 1}));
}

// (1, 1, 1) is present only through its four children, so it and the root must read 2. The 1 + 4 +
// 16 = 21 expected bytes are worked out from each node's position, not from an assumed numbering
// within a level.
TEST_F(PacketBasisTest, TwoDimensionalSplitMarks) {
    WorkBuffer<uint8_t> tree;
    ASSERT_EQ(basis_tree_2d(&tree, host.matrix({{1, 0, 0}, {1, 0, 1}, {1, 1, 0}, {2, 2, 2},
                                                {2, 2, 3}, {2, 3, 2}, {2, 3, 3}})),
              nullptr);
    mark_split_nodes_2d(tree.get(), 2);
    const uint32_t node_11 = quad_node_index(1, 1, 1);
    for (uint32_t p = 0; p < 21; ++p) {
        const QuadNodePosition at = quad_node_position(p);
        const bool chosen =
            (at.level == 1 && p != node_11) || (at.level == 2 && at.i >= 2 && at.j >= 2);
        const uint8_t expected = p == 0 || p == node_11 ? 2 : chosen ? 1 : 0;
        EXPECT_EQ(tree[p], expected) << p;
    }
}

TEST_F(PacketBasisTest, FaultCountsOverlapsAndGaps) {
    // Depth 2: (1,0) chosen, (2,0) inside it, (2,2) chosen, (2,3) uncovered.
    const uint8_t tree[7] = {0, 1, 0, 1, 0, 1, 0};
    // One fault is the overlap at node 3, the other the gap at node 6.
    EXPECT_EQ(basis_faults_1d(tree, 2), 2u);
    const uint8_t exact[7] = {0, 1, 0, 0, 0, 1, 1};
    EXPECT_EQ(basis_faults_1d(exact, 2), 0u);
    // The root alone is a full cover. Nodes 5 to 20 are level 2, so bytes 7 and 20 each add a
    // packet inside the root: two overlaps.
    std::vector<uint8_t> quad(21, 0);
    quad[0] = 1;
    EXPECT_EQ(basis_faults_2d(quad.data(), 2), 0u);
    quad[7] = 1;
    quad[20] = 1;
    EXPECT_EQ(basis_faults_2d(quad.data(), 2), 2u);
}

// The levels here have not passed the entry check, so fractions, negatives and huge values all
// need a defined answer: 2.75 counts as 2, and -3 does not disturb the maximum.
TEST_F(PacketBasisTest, MaxLevelTruncatesRawValues) {
    aMatrix* basis = host.matrix({{2, 0}, {2.75, 0}, {1, 0}});
    const ColumnPointers owner = column_pointers(basis);
    double** columns = owner.get();
    EXPECT_EQ(max_basis_level(columns, 3), 2u);
    columns[0][1] = -3;
    EXPECT_EQ(max_basis_level(columns, 3), 2u);
    // 5e9 exceeds 2^32 - 1, and a direct cast to a 32-bit integer would be undefined, so the
    // answer is held at the largest value.
    columns[0][0] = 5e9;
    EXPECT_EQ(max_basis_level(columns, 3), 4294967295u);
    // Row 1 still holds -3, so no level is positive now and the result is 0, the same as for no
    // rows.
    columns[0][0] = columns[0][2] = -0.5;
    EXPECT_EQ(max_basis_level(columns, 3), 0u);
    EXPECT_EQ(max_basis_level(columns, 0), 0u);
}

TEST_F(PacketBasisTest, MissingPlaneReadsAsTheRootPacket) {
    // Without a plane the entries read as 0, so the three rows are the root packet repeated, which
    // is a valid cover.
    aMatrix* basis = host.empty_matrix(3, 2);
    const ColumnPointers owner = column_pointers(basis);
    double** columns = owner.get();
    EXPECT_EQ(validate_basis_entries(columns, 3, 2), nullptr);
    EXPECT_EQ(check_packet_basis(ctx(), columns, 3, 2), nullptr);
    EXPECT_EQ(check({{0, 0, 0}}, 3), "");
}

// Zero rows give the entry check nothing to refuse, and the null column pointers must not be read.
// The refusal comes from the cover test.
TEST_F(PacketBasisTest, BasisWithoutRowsCoversNothing) {
    EXPECT_EQ(validate_basis_entries(nullptr, 0, 2), nullptr);
    EXPECT_EQ(check({}, 2), "invalid packet basis");
    EXPECT_EQ(check({}, 3), "invalid packet basis");
}

TEST_F(PacketBasisTest, DepthLimits) {
    // A wavelet basis of depth 20: (1,1), (2,1), .., (20,1), (20,0).
    Rows chain;
    // (l, 1) is the right half of (l - 1, 0), so each row takes half of what is left and (20, 0)
    // closes the rest: 21 rows, where a full tree would have 2^21 - 1 = 2097151 nodes.
    for (int l = 1; l <= 20; ++l)
        chain.push_back({static_cast<double>(l), 1});
    chain.push_back({20, 0});
    EXPECT_EQ(check(chain, 2), "");
    chain.pop_back();
    EXPECT_EQ(check(chain, 2), "invalid packet basis");

    // Trees that 32-bit node numbers cannot index are refused before any
    // byte is written.
    EXPECT_EQ(check({{31, 0}}, 2), "out of memory");
    EXPECT_EQ(check({{4294967295.0, 0}}, 2), "out of memory");
    EXPECT_EQ(check({{15, 0, 0}}, 3), "out of memory");
    // Shows that a refused basis leaves its caller's buffer in place, whether it is refused for
    // its depth or for a gap.
    WorkBuffer<uint8_t> tree = zeroed_work_buffer<uint8_t>(1);
    uint8_t* const untouched = tree.get();
    EXPECT_STREQ(basis_tree_1d(&tree, host.matrix({{31, 0}})), "out of memory");
    EXPECT_STREQ(basis_tree_1d(&tree, host.matrix({{1, 0}})), "invalid packet basis");
    EXPECT_EQ(tree.get(), untouched);

    Rows quad_chain;
    // Levels 1 to 5 give the three quadrants other than (0, 0), which is split further; level 6
    // gives all four. That makes 5 * 3 + 4 = 19 rows.
    for (int l = 1; l <= 6; ++l)
        for (double ij : {0.0, 1.0})
            for (double jj : {0.0, 1.0})
                if (ij + jj > 0 || l == 6)
                    quad_chain.push_back({static_cast<double>(l), ij, jj});
    EXPECT_EQ(check(quad_chain, 3), "");
}


uint32_t depth_of(const Rows& rows) {
    uint32_t depth = 0;
    for (const auto& row : rows) depth = std::max(depth, static_cast<uint32_t>(row[0]));
    return depth;
}

// Adds the nodes of levels 0 to depth as a geometric series: depth 2 gives (2^3 - 1) / 1 = 7 in
// one dimension and (4^3 - 1) / 3 = 21 in two.
uint64_t tree_nodes(uint32_t depth, bool two_dimensional) {
    const uint32_t bits = two_dimensional ? 2 : 1;
    return ((uint64_t{1} << (bits * (depth + 1))) - 1) / ((1u << bits) - 1);
}

// Whether the distinct rows cover each packet of the deepest level D exactly
// once, counted packet by packet: (l, i, j) holds the packets (D, r, c) with
// r >> (D - l) = i and c >> (D - l) = j (in one dimension, r alone).
bool covers_exactly_once(Rows rows, bool two_dimensional) {
    // Repeated rows count once, and unique drops only neighbours, hence the sort. It works on a
    // copy, so the caller's row order stays.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    const uint32_t depth = depth_of(rows);
    const uint32_t side = 1u << depth;
    const uint32_t columns = two_dimensional ? side : 1;
    std::vector<int> holders(static_cast<size_t>(side) * columns, 0);
    for (const auto& row : rows) {
        const uint32_t shift = depth - static_cast<uint32_t>(row[0]);
        const uint32_t i = static_cast<uint32_t>(row[1]);
        const uint32_t j = two_dimensional ? static_cast<uint32_t>(row[2]) : 0;
        // With depth 3, packet (1, 1) has shift 2 and holds rows 4 to 7. Indices must lie within
        // their level, or the count would be written past holders.
        for (uint32_t r = i << shift; r < (i + 1) << shift; ++r) {
            if (!two_dimensional) {
                ++holders[r];
                continue;
            }
            for (uint32_t c = j << shift; c < (j + 1) << shift; ++c)
                ++holders[static_cast<size_t>(r) * columns + c];
        }
    }
    return std::all_of(holders.begin(), holders.end(), [](int n) { return n == 1; });
}

// Dense bases (a tree of at most 8 bytes per row) and sparse ones are
// decided in different ways; both must answer as the count of the packets
// that hold each deepest-level packet.
TEST_F(PacketBasisTest, CoverTestAgreesWithACountOfHolders) {
    // The fixed seed repeats the same bases on each run, so a failing one can be found again.
    std::mt19937 random(20261219);
    for (const bool two_dimensional : {false, true}) {
        const uint32_t max_depth = two_dimensional ? 4 : 7;
        const uint32_t children = two_dimensional ? 4 : 2;
        int valid = 0, dense = 0, tried = 0;
        for (int trial = 0; trial < 4000; ++trial) {
            // A random cover by splitting, bushy or (sparse) mostly along one
            // path, then sometimes spoiled: a row dropped, repeated, one more
            // packet, or a row replaced by another (a gap and an overlap).
            const bool sparse = trial % 2 == 1;
            Rows rows;
            std::function<void(uint32_t, uint32_t, uint32_t, bool)> grow =
                [&](uint32_t l, uint32_t i, uint32_t j, bool on_path) {
                    // Bushy trees split a node two times in three. In sparse ones the nodes on the
                    // path split down to max_depth and the others one time in eight, which gives
                    // deep trees with few rows.
                    const bool split = l < max_depth && (sparse ? on_path || random() % 8 == 0
                                                                : random() % 3 != 0);
                    if (!split) {
                        rows.push_back(two_dimensional
                                           ? std::vector<double>{double(l), double(i), double(j)}
                                           : std::vector<double>{double(l), double(i)});
                        return;
                    }
                    const uint32_t path_child = random() % children;
                    for (uint32_t c = 0; c < children; ++c) {
                        // In two dimensions the high bit of c goes to i and the low bit to j: c =
                        // 2 gives (2i + 1, 2j).
                        const uint32_t a = two_dimensional ? c >> 1 : c;
                        grow(l + 1, 2 * i + a, two_dimensional ? 2 * j + (c & 1) : 0,
                             on_path && c == path_child);
                    }
                };
            grow(0, 0, 0, true);
            std::shuffle(rows.begin(), rows.end(), random);
            // The value 4 leaves the cover whole. The kind of spoiling does not settle the
            // verdict: a repeated row is still valid, and an added packet may happen to be there
            // already. So the expected answer is counted afresh below.
            const uint32_t spoil = random() % 5;
            switch (spoil) {
                case 0: rows.erase(rows.begin() + random() % rows.size()); break;
                case 1: rows.push_back(rows[random() % rows.size()]); break;
                case 2:
                case 3: {
                    if (spoil == 3) rows.erase(rows.begin() + random() % rows.size());
                    const uint32_t l = random() % (max_depth + 1);
                    const double i = random() % (1u << l), j = random() % (1u << l);
                    rows.push_back(two_dimensional ? std::vector<double>{double(l), i, j}
                                                   : std::vector<double>{double(l), i});
                    break;
                }
                default: break;
            }
            // Dropping the only row of a root cover leaves nothing; bases without rows have their
            // own test, and such a trial does not enter tried.
            if (rows.empty()) continue;
            dense += tree_nodes(depth_of(rows), two_dimensional) <= 8 * rows.size();
            ++tried;
            const bool expected = covers_exactly_once(rows, two_dimensional);
            valid += expected;
            EXPECT_EQ(check(rows, two_dimensional ? 3 : 2), expected ? "" : "invalid packet basis")
                << ::testing::PrintToString(rows);
        }
        // Both answers and both kinds of bases are well represented.
        EXPECT_GT(valid, tried / 5) << two_dimensional;
        EXPECT_LT(valid, tried * 4 / 5) << two_dimensional;
        EXPECT_GT(dense, tried / 5) << two_dimensional;
        EXPECT_LT(dense, tried * 4 / 5) << two_dimensional;
    }
}

// Deep bases are decided from their rows, up to the depths whose trees
// could be had; deeper ones are out of memory whatever their rows. (That no
// tree of 2^depth bytes decides them is asserted where the pack's
// allocations are watched, with the calls that check a basis.)
TEST_F(PacketBasisTest, DeepBasesAreDecidedFromTheirRows) {
    struct Case {
        Rows basis;
        const char* text;
    };
    // Both spoiled chains keep a depth that is still decided, 30 and 14, so the answer must
    // concern the cover. 16383 is 2^14 - 1, the last index of level 14, so the added row is a
    // legal entry and fails only by its overlap.
    Rows gap = wavelet_chain(30, false);
    gap.erase(gap.begin() + 7);
    Rows overlap = wavelet_chain(14, true);
    overlap.push_back({14, 16383, 16383});
    const Case cases[] = {
        {wavelet_chain(29, false), ""},
        {wavelet_chain(30, false), ""},
        {{{30, 0}}, "invalid packet basis"},
        {{{29, 0}}, "invalid packet basis"},
        {gap, "invalid packet basis"},
        {wavelet_chain(31, false), "out of memory"},
        {{{31, 0}}, "out of memory"},
        {wavelet_chain(13, true), ""},
        {wavelet_chain(14, true), ""},
        {{{14, 0, 0}}, "invalid packet basis"},
        {overlap, "invalid packet basis"},
        {wavelet_chain(15, true), "out of memory"},
        {{{15, 0, 0}}, "out of memory"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(check(c.basis, static_cast<int>(c.basis[0].size())), c.text)
            << c.basis.size() << " rows, depth " << c.basis[0][0];
}

}  // namespace
