#include "transforms/packet_basis.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "harness/test_host.h"
#include "host/value_helpers.h"
#include "transforms/packet_geometry.h"

namespace {

using Rows = std::vector<std::vector<double>>;

class PacketBasisTest : public ::testing::Test {
protected:
    KivCallContext* ctx() { return host.context(); }

    // The text of check_packet_basis for a basis of `cols` columns ("" when
    // it passes).
    std::string check(const Rows& rows, int cols) {
        aMatrix* basis = rows.empty() ? host.empty_matrix(0, cols) : host.matrix(rows);
        double** columns = column_pointers(basis);
        const char* text = check_packet_basis(ctx(), columns, basis->rows, basis->cols);
        std::free(columns);
        return text ? text : "";
    }

    // The tree of a valid basis, as bytes.
    std::vector<uint8_t> tree_1d(const Rows& rows, size_t nodes) {
        WorkBuffer<uint8_t> tree;
        EXPECT_EQ(basis_tree_1d(&tree, host.matrix(rows)), nullptr);
        if (!tree)
            return {};
        std::vector<uint8_t> bytes(tree.get(), tree.get() + nodes);
        mark_split_nodes_1d(tree.get(), floor_log2(static_cast<uint32_t>(nodes + 1)) - 1);
        marked.assign(tree.get(), tree.get() + nodes);
        return bytes;
    }

    TestHost host;
    std::vector<uint8_t> marked;  // the last tree after mark_split_nodes_1d
};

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

TEST_F(PacketBasisTest, EntriesAreCheckedFieldByFieldInRowOrder) {
    struct Case {
        Rows basis;
        const char* text;
    };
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
    EXPECT_EQ(check({{2.5}}, 1), "invalid packet basis");
    EXPECT_EQ(check({}, 4), "invalid packet basis");
}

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

TEST_F(PacketBasisTest, TreeBytesAndSplitMarks) {
    EXPECT_EQ(tree_1d({{0, 0}}, 1), (std::vector<uint8_t>{1}));
    EXPECT_EQ(marked, (std::vector<uint8_t>{1}));

    // Heap order: (0,0) (1,0) (1,1) (2,0) (2,1) (2,2) (2,3).
    EXPECT_EQ(tree_1d({{2, 0}, {2, 1}, {1, 1}}, 7), (std::vector<uint8_t>{0, 0, 1, 1, 1, 0, 0}));
    EXPECT_EQ(marked, (std::vector<uint8_t>{2, 2, 1, 1, 1, 0, 0}));

    // Every ancestor of a packet deep on the right is split, whatever the
    // climbs that reached them first.
    tree_1d({{1, 0}, {2, 2}, {3, 6}, {3, 7}}, 15);
    EXPECT_EQ(marked, (std::vector<uint8_t>{2, 1, 2, 0, 0, 1, 2, 0, 0, 0, 0, 0, 0, 1, 1}));
}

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
    EXPECT_EQ(basis_faults_1d(tree, 2), 2u);
    const uint8_t exact[7] = {0, 1, 0, 0, 0, 1, 1};
    EXPECT_EQ(basis_faults_1d(exact, 2), 0u);
    std::vector<uint8_t> quad(21, 0);
    quad[0] = 1;
    EXPECT_EQ(basis_faults_2d(quad.data(), 2), 0u);
    quad[7] = 1;
    quad[20] = 1;
    EXPECT_EQ(basis_faults_2d(quad.data(), 2), 2u);
}

TEST_F(PacketBasisTest, MaxLevelTruncatesRawValues) {
    aMatrix* basis = host.matrix({{2, 0}, {2.75, 0}, {1, 0}});
    double** columns = column_pointers(basis);
    EXPECT_EQ(max_basis_level(columns, 3), 2u);
    columns[0][1] = -3;
    EXPECT_EQ(max_basis_level(columns, 3), 2u);
    columns[0][0] = 5e9;
    EXPECT_EQ(max_basis_level(columns, 3), 4294967295u);
    columns[0][0] = columns[0][2] = -0.5;
    EXPECT_EQ(max_basis_level(columns, 3), 0u);
    EXPECT_EQ(max_basis_level(columns, 0), 0u);
    std::free(columns);
}

TEST_F(PacketBasisTest, MissingPlaneReadsAsTheRootPacket) {
    aMatrix* basis = host.empty_matrix(3, 2);
    double** columns = column_pointers(basis);
    EXPECT_EQ(validate_basis_entries(columns, 3, 2), nullptr);
    EXPECT_EQ(check_packet_basis(ctx(), columns, 3, 2), nullptr);
    std::free(columns);
    EXPECT_EQ(check({{0, 0, 0}}, 3), "");
}

TEST_F(PacketBasisTest, BasisWithoutRowsCoversNothing) {
    EXPECT_EQ(validate_basis_entries(nullptr, 0, 2), nullptr);
    EXPECT_EQ(check({}, 2), "invalid packet basis");
    EXPECT_EQ(check({}, 3), "invalid packet basis");
}

TEST_F(PacketBasisTest, DepthLimits) {
    // A wavelet basis of depth 20: (1,1), (2,1), .., (20,1), (20,0).
    Rows chain;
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
    WorkBuffer<uint8_t> tree = zeroed_work_buffer<uint8_t>(1);
    uint8_t* const untouched = tree.get();
    EXPECT_STREQ(basis_tree_1d(&tree, host.matrix({{31, 0}})), "out of memory");
    EXPECT_STREQ(basis_tree_1d(&tree, host.matrix({{1, 0}})), "invalid packet basis");
    EXPECT_EQ(tree.get(), untouched);

    Rows quad_chain;
    for (int l = 1; l <= 6; ++l)
        for (double ij : {0.0, 1.0})
            for (double jj : {0.0, 1.0})
                if (ij + jj > 0 || l == 6)
                    quad_chain.push_back({static_cast<double>(l), ij, jj});
    EXPECT_EQ(check(quad_chain, 3), "");
}

}  // namespace
