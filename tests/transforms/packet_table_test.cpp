/*
 * Checks packet tables: one-column containers whose element l holds the array of level l. Init
 * fills a container with zero arrays, and the validated copy fills one from a user's table; both
 * return null on success and an error text otherwise. The accessors then read levels and sizes
 * back. The fixture's host supplies the arrays, and its heap lets tests count allocations and
 * change how 1 x 1 results are handed out.
 */
#include "transforms/packet_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "harness/test_host.h"
#include "host/value_helpers.h"

namespace {

class PacketTableTest : public ::testing::Test {
protected:
    KivCallContext* ctx() { return host.context(); }

    // Element 0 is the unsplit data, so the container needs one element more than it has levels.
    aMatrix* container(int levels) { return new_real_matrix(ctx(), levels + 1, 1, true); }

    // A user table whose elements are the given values (arrays nest; a null
    // entry stays a plain number).
    aMatrix* user_table(const std::vector<Anyval*>& elements) {
        aMatrix* table = container(static_cast<int>(elements.size()) - 1);
        for (size_t l = 0; l < elements.size(); ++l)
            if (elements[l])
                matrix_set_nested(table, static_cast<int>(l), 0, elements[l]);
        return table;
    }

    // rows must be at least 1, because v[0] is written.
    aMatrix* column(int rows, double first = 0.0) {
        std::vector<double> v(static_cast<size_t>(rows), 0.0);
        v[0] = first;
        return host.vector(v);
    }

    TestHost host;
};

TEST_F(PacketTableTest, InitFillsEveryLevelWithZeros) {
    // 8 is the smallest row count that admits three levels.
    for (uint32_t rows : {16u, 8u}) {
        aMatrix* table = container(3);
        ASSERT_EQ(packet_table_init(ctx(), table, rows, 1), nullptr) << rows;
        EXPECT_EQ(table->flags & MATRIX_HOLDS_NESTED, MATRIX_HOLDS_NESTED);
        for (uint32_t l = 0; l <= 3; ++l) {
            aMatrix* level = packet_table_level(table, l);
            ASSERT_NE(level, nullptr);
            EXPECT_EQ(level->rows, static_cast<int>(rows));
            EXPECT_EQ(level->cols, 1);
            // The table must hold the only reference to each level.
            EXPECT_EQ(level->refcount, 1);
            EXPECT_EQ(level->flags & MATRIX_IS_NESTED, MATRIX_IS_NESTED);
            for (uint32_t r = 0; r < rows; ++r)
                EXPECT_EQ(level->re[r], 0.0);
        }
        EXPECT_EQ(packet_table_rows(table), rows);
        EXPECT_EQ(packet_table_cols(table), 1u);
        EXPECT_EQ(packet_table_levels(table), 3);
    }
}

// 2^levels may not exceed a side: 3 levels need 8 rows, and the 8 columns of 16 x 8 admit 3 levels
// but not 4.
TEST_F(PacketTableTest, InitRefusesMoreLevelsThanTheSizeAdmits) {
    EXPECT_STREQ(packet_table_init(ctx(), container(3), 4, 1), "invalid packet table");
    EXPECT_STREQ(packet_table_init(ctx(), container(4), 16, 8), "invalid packet table");
    EXPECT_EQ(packet_table_init(ctx(), container(3), 16, 8), nullptr);
}

// Planes of 2^31 bytes or more are refused before any allocation: their
// elements lie beyond the reach of 32-bit signed offsets.
TEST_F(PacketTableTest, ResultPlanesStayBelowTwoGigabytes) {
    aMatrix* table = container(1);
    // Counted once the container exists, so an unchanged count shows that the refusals made no
    // host value.
    const size_t made = host.heap().values_made();
    // 65536 * 4096 doubles of 8 bytes are exactly 2^31 bytes. Likewise 2^28 - 1 levels need 2^28
    // elements, which reach the same limit.
    EXPECT_STREQ(packet_table_init(ctx(), table, 65536, 4096), "out of memory");
    EXPECT_STREQ(packet_table_init(ctx(), table, 4096, 65536), "out of memory");
    EXPECT_EQ(packet_table_container(ctx(), (1u << 28) - 1), nullptr);
    EXPECT_EQ(host.heap().values_made(), made);
}

TEST_F(PacketTableTest, ScalarAnswersBecomePlainNumbers) {
    aMatrix* table = container(0);
    // The host now answers with a plain number for a 1 x 1 array, so level 0 has nothing to nest.
    // It then reads as null and the sizes as 0.
    host.heap().scalar_for_1x1 = true;
    ASSERT_EQ(packet_table_init(ctx(), table, 1, 1), nullptr);
    EXPECT_FALSE(is_nested_element(table->re, 0));
    EXPECT_EQ(table->re[0], 0.0);
    EXPECT_EQ(packet_table_level(table, 0), nullptr);
    EXPECT_EQ(packet_table_rows(table), 0u);
    EXPECT_EQ(packet_table_cols(table), 0u);
    EXPECT_EQ(packet_table_levels(table), 0);
}

// The copy must own new arrays without the imaginary part of level 0, and leave the user's
// reference counts as they were.
TEST_F(PacketTableTest, CopyTakesFreshRealParts) {
    aMatrix* level0 = host.complex_matrix({{1}, {2}, {3}, {4}}, {{5}, {6}, {7}, {8}});
    aMatrix* level1 = host.vector({9, 10, 11, 12});
    aMatrix* user = user_table({level0, level1});
    aMatrix* table = container(1);
    ASSERT_EQ(packet_table_copy_validated(ctx(), table, user), nullptr);
    const aMatrix* sources[] = {level0, level1};
    for (uint32_t l = 0; l < 2; ++l) {
        aMatrix* copy = packet_table_level(table, l);
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, sources[l]);
        EXPECT_EQ(copy->im, nullptr);
        EXPECT_EQ(copy->refcount, 1);
        EXPECT_EQ(sources[l]->refcount, 1);  // from building the user's table only
        for (int r = 0; r < 4; ++r)
            EXPECT_EQ(copy->re[r], sources[l]->re[r]);
    }
}

TEST_F(PacketTableTest, CopyRefusesMalformedTables) {
    struct Case {
        const char* what;
        aMatrix* user;
        int container_levels;
        const char* text;
    };
    // With two rows, level 2 fails because it needs 2^2 = 4. A null entry leaves a plain number in
    // the table, which is refused with a different text than a string.
    const Case cases[] = {
        {"plain number at level 2", user_table({column(16), column(16), nullptr}), 2,
         "invalid packet table"},
        {"string at level 2", user_table({column(16), column(16), host.string("x")}), 2,
         "must be array"},
        {"level 2 of another size", user_table({column(16), column(16), host.matrix({{1, 2}})}), 2,
         "invalid packet table"},
        {"row count differs", user_table({column(16), column(16)}), 2, "invalid packet table"},
        {"too many levels for the size", user_table({column(2), column(2), column(2)}), 2,
         "invalid packet table"},
        {"no real plane", container(1), 1, "invalid packet table"},
        // Rows without columns would be read as a column by the vector forms.
        {"4 x 0 levels", user_table({new_real_matrix(ctx(), 4, 0, true)}), 0,
         "invalid packet table"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(packet_table_copy_validated(ctx(), container(c.container_levels), c.user),
                     c.text)
            << c.what;
}

// The level count is the container's rows less one and is known before init, while the row count
// is read from element 0. Any nonzero size such as 5 x 3 fits, as nothing is split.
TEST_F(PacketTableTest, OneRowContainerHasNoLevelsBelowTheData) {
    aMatrix* table = container(0);
    EXPECT_EQ(packet_table_levels(table), 0);
    EXPECT_EQ(packet_table_rows(table), 0u);  // element 0 is still a plain number
    ASSERT_EQ(packet_table_init(ctx(), table, 5, 3), nullptr);
    EXPECT_EQ(packet_table_rows(table), 5u);
    EXPECT_EQ(packet_table_cols(table), 3u);
}

}  // namespace
