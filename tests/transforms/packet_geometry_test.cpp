/*
 * Checks the arithmetic that places wavelet packets: how deep data may be split, where each packet
 * of a level starts and how long it is, and how tree nodes are numbered. Small cases carry literal
 * values, while the sweeps compare the library with packet_layout.h, which finds the same layout
 * by splitting. Those helpers are themselves held against the literals here, so the tree tests can
 * use them as a reference.
 */
#include "transforms/packet_geometry.h"
#include "transforms/packet_trees.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/transforms/packet_layout.h"

namespace {

// Zero has no logarithm, but floor_log2 must answer 0 for it, as it does for 1.
TEST(PacketGeometry, FloorLogs) {
    const uint32_t log2_of[] = {0, 0, 1, 1, 2};
    for (uint32_t n = 0; n < 5; ++n)
        EXPECT_EQ(floor_log2(n), log2_of[n]) << n;
    EXPECT_EQ(floor_log2(0xFFFFFFFFu), 31u);
    EXPECT_EQ(floor_log4(3), 0u);
    EXPECT_EQ(floor_log4(4), 1u);
    EXPECT_EQ(floor_log4(15), 1u);
    EXPECT_EQ(floor_log4(16), 2u);
}

struct LevelCase {
    uint32_t n, m, level;
    bool expected;
};

// A level fits while 2^level exceeds neither side, except that m = 1 sets no limit: 8 x 4 admits
// level 2 but not 3. Divisibility plays no part, so 5 samples admit level 2.
TEST(PacketGeometry, LevelOk) {
    const LevelCase cases[] = {
        {8, 1, 3, true}, {8, 1, 4, false}, {8, 4, 3, false}, {8, 4, 2, true},
        {5, 1, 2, true}, {1, 1, 0, true},  {1, 1, 1, false},
    };
    for (const LevelCase& c : cases)
        EXPECT_EQ(level_ok(c.n, c.m, c.level), c.expected) << c.n << " " << c.m << " " << c.level;
}

// Level 40 is beyond the width of a 32-bit shift: 8 must be refused there, while 0 is a multiple
// of every power.
TEST(PacketGeometry, DivisibleByPow2) {
    const LevelCase cases[] = {
        {12, 1, 2, true}, {12, 1, 3, false}, {12, 6, 2, false}, {12, 6, 1, true},
        {7, 3, 0, true},  {1, 1, 0, true},   {8, 1, 40, false}, {0, 1, 40, true},
    };
    for (const LevelCase& c : cases)
        EXPECT_EQ(divisible_by_pow2(c.n, c.m, c.level), c.expected)
            << c.n << " " << c.m << " " << c.level;
}

// Above level 0, the part about to be split is tested: at level 3, 32 >> 2 = 8 holds 4 taps but
// not 12.
TEST(PacketGeometry, IntervalLevelOk) {
    EXPECT_TRUE(interval_level_ok(32, 1, 3, 4));
    EXPECT_FALSE(interval_level_ok(32, 1, 3, 12));
    EXPECT_TRUE(interval_level_ok(32, 1, 4, 4));    // 32 >> 3 = 4 still holds a filter
    EXPECT_FALSE(interval_level_ok(32, 1, 5, 4));   // 32 >> 4 = 2
    EXPECT_FALSE(interval_level_ok(32, 1, 6, 4));   // not divisible
    EXPECT_TRUE(interval_level_ok(2, 1, 0, 4));     // level 0: 2n >= length
    EXPECT_FALSE(interval_level_ok(1, 1, 0, 4));
    EXPECT_FALSE(interval_level_ok(32, 8, 3, 4));   // the columns are tested too
    EXPECT_TRUE(interval_level_ok(32, 16, 3, 4));
}

struct LayoutCase {
    uint32_t n, level;
    std::vector<uint32_t> lengths, offsets;
};

// Traced for 7 samples: level 1 gives 4 and 3. Packet 1 is odd, so its 3 samples are stored as
// high 1, then low 2, and level 2 reads 2, 2, 1, 2. At level 3 packet 5 is empty and shares its
// offset with packet 6.
const LayoutCase kLayouts[] = {
    {7, 1, {4, 3}, {0, 4}},
    {7, 2, {2, 2, 1, 2}, {0, 2, 4, 5}},
    {7, 3, {1, 1, 1, 1, 1, 0, 1, 1}, {0, 1, 2, 3, 4, 5, 5, 6}},
    {13, 2, {4, 3, 3, 3}, {0, 4, 7, 10}},
    {7, 0, {7}, {0}},
};

TEST(PacketGeometry, SubbandLayouts) {
    for (const LayoutCase& c : kLayouts) {
        for (uint32_t k = 0; k < c.lengths.size(); ++k) {
            EXPECT_EQ(subband_length(c.n, k, c.level), c.lengths[k]) << c.n << " " << c.level << " " << k;
            EXPECT_EQ(subband_offset(c.n, k, c.level), c.offsets[k]) << c.n << " " << c.level << " " << k;
            // The tests' own layout, which the tests below rely on.
            EXPECT_EQ(packet_span(c.n, c.level, k).length, c.lengths[k]);
            EXPECT_EQ(packet_span(c.n, c.level, k).offset, c.offsets[k]);
        }
    }
}

// The tree and the subband functions, level by level, against the split.
TEST(PacketGeometry, TreeAndSubbandFunctionsFollowTheSplit) {
    for (uint32_t n : {1u, 2u, 3u, 5u, 7u, 8u, 13u, 31u, 100u}) {
        // Five levels are more than the short signals can fill, so empty packets are covered as
        // well.
        const uint32_t levels = 5;
        PacketTree1d tree;
        ASSERT_TRUE(make_packet_tree_1d(n, levels, &tree));
        const uint32_t* lengths = tree.lengths.get();
        const uint32_t* offsets = tree.offsets.get();
        for (uint32_t l = 0; l <= levels; ++l) {
            const std::vector<Span> spans = level_spans(n, l);
            for (uint32_t k = 0; k < (1u << l); ++k) {
                // Levels are stored one after another, so level l starts after the 2^l - 1 packets
                // above it: packet 2 of level 2 is entry 5.
                const uint32_t e = (1u << l) - 1 + k;
                EXPECT_EQ(lengths[e], spans[k].length) << n << " " << l << " " << k;
                EXPECT_EQ(offsets[e], spans[k].offset) << n << " " << l << " " << k;
                EXPECT_EQ(subband_length(n, k, l), spans[k].length) << n << " " << l << " " << k;
                EXPECT_EQ(subband_offset(n, k, l), spans[k].offset) << n << " " << l << " " << k;
            }
        }
        free_packet_tree_1d(&tree);
        EXPECT_EQ(tree.lengths, nullptr);
    }
}

TEST(PacketGeometry, TreeOfLength8) {
    PacketTree1d tree;
    ASSERT_TRUE(make_packet_tree_1d(8, 3, &tree));
    for (uint32_t k = 0; k < 8; ++k) {
        EXPECT_EQ(tree.lengths[7 + k], 1u);
        EXPECT_EQ(tree.offsets[7 + k], k);
    }
}

// 31 levels would need 2^32 - 1 entries per array, and 20 quad levels about 1.47 * 10^12 nodes. A
// refusal must leave the pointers null, with no half-built tree behind.
TEST(PacketGeometry, TreeTooLargeFailsCleanly) {
    PacketTree1d line;
    EXPECT_FALSE(make_packet_tree_1d(8, 31, &line));
    EXPECT_EQ(line.lengths, nullptr);
    EXPECT_EQ(line.offsets, nullptr);
    PacketTree2d quad;
    EXPECT_FALSE(make_packet_tree_2d(8, 8, 20, &quad));
    EXPECT_EQ(quad.row_lengths, nullptr);
    EXPECT_EQ(quad.col_offsets, nullptr);
}

TEST(PacketGeometry, QuadNodeNumbers) {
    struct Case {
        uint32_t i, j, level, node;
    };
    // Node 18 is packet (2, 3) of level 2: 5 nodes lie above, the row adds 8 and the column 1 + 4.
    // The last case is the final node of level 15; the final one of level 16 would not fit 32
    // bits.
    const Case cases[] = {{0, 0, 0, 0},  {0, 0, 1, 1},  {0, 1, 1, 2},
                          {1, 0, 1, 3},  {1, 1, 1, 4},  {2, 3, 2, 18},
                          {3, 3, 2, 20}, {0x7FFF, 0x7FFF, 15, 1431655764u}};
    for (const Case& c : cases) {
        EXPECT_EQ(quad_node_index(c.i, c.j, c.level), c.node) << c.i << " " << c.j << " " << c.level;
        const QuadNodePosition p = quad_node_position(c.node);
        EXPECT_EQ(p.i, c.i);
        EXPECT_EQ(p.j, c.j);
        EXPECT_EQ(p.level, c.level);
        // The tests' own numbering, which the tests below rely on.
        EXPECT_EQ(quad_node(c.i, c.j, c.level), c.node);
        const QuadPlace at = quad_place(c.node - quad_node(0, 0, c.level), c.level);
        EXPECT_EQ(at.i, c.i);
        EXPECT_EQ(at.j, c.j);
    }
}

TEST(PacketGeometry, TwoDimensionalTreeFollowsEachAxis) {
    // The sides differ, so exchanged axes would show up.
    const uint32_t rows = 13, cols = 7, levels = 3;
    PacketTree2d tree;
    ASSERT_TRUE(make_packet_tree_2d(rows, cols, levels, &tree));
    const uint32_t* rlen = tree.row_lengths.get();
    const uint32_t* roff = tree.row_offsets.get();
    const uint32_t* clen = tree.col_lengths.get();
    const uint32_t* coff = tree.col_offsets.get();
    for (uint32_t l = 0; l <= levels; ++l) {
        for (uint32_t i = 0; i < (1u << l); ++i) {
            for (uint32_t j = 0; j < (1u << l); ++j) {
                const uint32_t p = quad_node(i, j, l);
                EXPECT_EQ(rlen[p], packet_span(rows, l, i).length);
                EXPECT_EQ(roff[p], packet_span(rows, l, i).offset);
                EXPECT_EQ(clen[p], packet_span(cols, l, j).length);
                EXPECT_EQ(coff[p], packet_span(cols, l, j).offset);
            }
        }
    }
    free_packet_tree_2d(&tree);
    EXPECT_EQ(tree.row_lengths, nullptr);
}

}  // namespace
