/*
 * Exercises the helpers that classify, fill, copy and create the host's arrays. Planes are
 * column-major doubles, and a null plane stands for zeros. A nested element is a pair of words in
 * a double's place, an address below and a mark above, so much of the testing asks whether such
 * words are kept apart from numbers. Copying and creating report refusal by a text, an error value
 * or null.
 */
#include "host/value_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "tests/support/host_expectations.h"

// An imaginary plane is allowed if it is all zeros, and the comparison is exact: even 1e-300 makes
// the array complex. Arrays without elements count as real.
TEST(IsRealArray, ByTagAndImaginaryPlane) {
    TestHost host;
    EXPECT_TRUE(is_real_array(host.matrix({{1, 2}})));
    EXPECT_TRUE(is_real_array(host.empty_matrix(0, 3)));
    EXPECT_TRUE(is_real_array(host.empty_matrix(3, 0)));
    EXPECT_TRUE(is_real_array(host.complex_matrix({{1, 2}}, {{0, 0}})));
    EXPECT_FALSE(is_real_array(host.complex_matrix({{1, 2}}, {{0, 1e-300}})));
    EXPECT_FALSE(is_real_array(host.scalar(1)));
    EXPECT_FALSE(is_real_array(host.string("x")));
}

namespace {
// Element `index` of the real plane made to read as nested (high word all
// ones), as a bit-for-bit copy of a table's element would.
void look_nested(aMatrix* m, int index) {
    // The low word comes first, as in a little-endian double. The address is made up, so a check
    // has to decide by the mark and must not follow it.
    const uint32_t words[2] = {0x1000u, NESTED_MARK};
    std::memcpy(&m->re[index], words, sizeof words);
}
}  // namespace

// An array that holds nested elements, by flag or only by its words, is no
// real array of numbers; a table check accepts it.
TEST(IsRealArray, RefusesNestedElementsWhereverTheyLie) {
    // The index counts along the plane as row + column * ld. With ld 3, index 4 is row 1 of the
    // second column; with 2 rows and ld 3, index 2 is padding below the first column and must be
    // ignored.
    struct Case {
        const char* what;
        int rows, cols, ld;
        int index;  // element made to look nested; -1 none
        bool real;
    };
    const Case cases[] = {
        {"first element", 8, 1, 8, 0, false},
        {"last of an odd column", 7, 1, 7, 6, false},
        {"past the unrolled part", 11, 1, 11, 9, false},
        {"second column", 3, 2, 3, 4, false},
        {"in the stride padding", 2, 2, 3, 2, true},
        {"none", 9, 3, 9, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestHost host;
        // Built with ld rows and then cut down to the wanted number, which leaves the stride
        // larger than the rows where the case asks for padding.
        aMatrix* m = host.matrix(std::vector<std::vector<double>>(
            static_cast<size_t>(c.ld), std::vector<double>(static_cast<size_t>(c.cols), 1.5)));
        m->rows = c.rows;
        if (c.index >= 0) look_nested(m, c.index);
        EXPECT_EQ(is_real_array(m), c.real);
        // For these arrays the two checks are exact opposites, while the table check accepts both
        // kinds.
        EXPECT_EQ(holds_nested_elements(m), !c.real);
        EXPECT_TRUE(is_real_table(m));
    }
    TestHost host;
    aMatrix* table = host.empty_matrix(1, 1);
    matrix_set_nested(table, 0, 0, host.matrix({{1}}));
    EXPECT_FALSE(is_real_array(table));
    EXPECT_TRUE(is_real_table(table));
    matrix_set_flags(table, MATRIX_HOLDS_NESTED, true);
    std::free(table->re);
    table->re = nullptr;  // the flag alone refuses it
    EXPECT_FALSE(is_real_array(table));
    // NaNs of other high words are numbers, and are not compared.
    EXPECT_TRUE(is_real_array(host.matrix({{std::nan(""), -std::nan("")}})));
    // Accepting nested elements does not extend to a nonzero imaginary plane.
    EXPECT_FALSE(is_real_table(host.complex_matrix({{1}}, {{2}})));
}

TEST(LazyStore, AllocatesAZeroedPlaneOnlyForNonzeroValues) {
    TestHost host;
    aMatrix* m = host.empty_matrix(2, 3);
    // Storing zero into an absent plane changes nothing, because absence already means zero.
    matrix_set_real(m, 1, 1, 0.0);
    EXPECT_EQ(m->re, nullptr);
    matrix_set_real(m, 1, 2, 2.5);
    ASSERT_NE(m->re, nullptr);
    // The other five elements must read as zero, so the new plane has to be cleared before the
    // store.
    EXPECT_EQ(matrix_rows(m), (std::vector<std::vector<double>>{{0, 0, 0}, {0, 0, 2.5}}));
    matrix_set_complex(m, 0, 0, 1.0, 0.0);
    EXPECT_EQ(m->im, nullptr);
    matrix_set_complex(m, 0, 1, 0.0, -1.0);
    ASSERT_NE(m->im, nullptr);
    // Row 0 of column 1 with a stride of 2 lies at index 0 + 1 * 2.
    EXPECT_EQ(m->im[2], -1.0);
    double* plane = nullptr;
    // Allocation belongs to the matrix setters; the plane-level store leaves a null plane null
    // even for a nonzero value.
    plane_store_element(plane, 2, 0, 0, 1.0);  // no plane: nothing happens
    EXPECT_EQ(plane, nullptr);
}

TEST(ScalarToMatrix, ImaginaryPlaneOnlyForComplexScalars) {
    TestHost host;
    Anyval* real = scalar_to_matrix(host.context(), host.scalar(3));
    ASSERT_ARRAY(real, 1, 1);
    EXPECT_EQ(static_cast<aMatrix*>(real)->im, nullptr);
    EXPECT_EQ(static_cast<aMatrix*>(real)->re[0], 3.0);
    Anyval* complex = scalar_to_matrix(host.context(), host.scalar(3, 4));
    // The imaginary part 4 needs a plane of its own, whereas a real scalar leaves that pointer
    // null.
    ASSERT_ARRAY(complex, 1, 1);
    EXPECT_EQ(static_cast<aMatrix*>(complex)->re[0], 3.0);
    EXPECT_EQ(static_cast<aMatrix*>(complex)->im[0], 4.0);
}

TEST(NestedElements, StoreTheAddressAndMarkBothArrays) {
    TestHost host;
    aMatrix* table = host.empty_matrix(2, 1);
    aMatrix* inner = host.matrix({{7}});
    matrix_set_nested(table, 1, 0, inner);
    matrix_set_nested(table, 0, 0, inner);
    // Two stores of the same array raise its count twice, one reference for each element that
    // points to it.
    EXPECT_EQ(inner->refcount, 2);
    EXPECT_TRUE(inner->flags & MATRIX_IS_NESTED);
    EXPECT_TRUE(table->flags & MATRIX_HOLDS_NESTED);
    ASSERT_TRUE(is_nested_element(table->re, 1));
    EXPECT_EQ(element_words(table->re, 1).high, NESTED_MARK);
    EXPECT_EQ(nested_value(table->re, 1), inner);
    // The last argument chooses between setting and clearing the given flag.
    matrix_set_flags(table, MATRIX_HOLDS_NESTED, false);
    EXPECT_FALSE(table->flags & MATRIX_HOLDS_NESTED);
}

TEST(CopyPacketTableEntry, CopiesRealPartsAndRefusesOthers) {
    TestHost host;
    KivCallContext* c = host.context();
    aMatrix* inner = host.complex_matrix({{1, 2}, {3, 4}}, {{9, 9}, {9, 9}});
    aMatrix* copy = nullptr;
    // An element has just 32 bits for the address, so the cast keeps the whole pointer only where
    // pointers are that wide.
    uint32_t address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(inner));
    EXPECT_EQ(copy_packet_table_entry(c, address, NESTED_MARK, &copy), nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(matrix_rows(copy), (std::vector<std::vector<double>>{{1, 2}, {3, 4}}));
    // The nines of the imaginary plane are dropped without an error.
    EXPECT_EQ(copy->im, nullptr);
    // A good address does not help without the mark in the high word.
    EXPECT_STREQ(copy_packet_table_entry(c, address, 0, &copy), "invalid packet table");
    uint32_t text = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(host.string("s")));
    EXPECT_STREQ(copy_packet_table_entry(c, text, NESTED_MARK, &copy), "must be array");
    uint32_t empty = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(host.empty_matrix(2, 1)));
    // The source has no real plane, yet the copy succeeds and reads as two zeros.
    EXPECT_EQ(copy_packet_table_entry(c, empty, NESTED_MARK, &copy), nullptr);
    EXPECT_EQ(matrix_rows(copy), (std::vector<std::vector<double>>{{0}, {0}}));
}

// A level is an array of numbers: one that holds nested elements, by flag or
// by its words only, would hand them on without their references.
TEST(CopyPacketTableEntry, RefusesLevelsThatHoldNestedElements) {
    TestHost host;
    KivCallContext* c = host.context();
    auto address = [](const aMatrix* m) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(m)); };
    aMatrix* copy = nullptr;
    aMatrix* inner_table = host.empty_matrix(1, 1);
    matrix_set_nested(inner_table, 0, 0, host.matrix({{1}}));
    EXPECT_STREQ(copy_packet_table_entry(c, address(inner_table), NESTED_MARK, &copy),
                 "invalid packet table");
    aMatrix* looks_nested = host.matrix({{1, 2}, {3, 4}, {5, 6}});
    look_nested(looks_nested, 5);
    EXPECT_STREQ(copy_packet_table_entry(c, address(looks_nested), NESTED_MARK, &copy),
                 "invalid packet table");
    EXPECT_EQ(copy, nullptr);
}

TEST(ColumnPointers, PointIntoTheRealPlane) {
    TestHost host;
    aMatrix* m = host.matrix({{1, 2, 3}, {4, 5, 6}});
    ColumnPointers columns = column_pointers(m);
    ASSERT_NE(columns, nullptr);
    // Column first, then row, both from zero: third column, second row.
    EXPECT_EQ(columns[2][1], 6.0);
    columns = column_pointers(host.empty_matrix(2, 2));
    // Without a real plane the list of columns still exists, but its entries are null.
    EXPECT_EQ(columns[1], nullptr);
}

// A host may answer a 1 by 1 request with a scalar, whose layout is not an array's. The helpers
// turn that answer into an error or null; a 1 by 2 request is not affected.
TEST(HostScalarAnswers, AreNeverUsedAsArrays) {
    TestHost host;
    host.heap().scalar_for_1x1 = true;
    EXPECT_ERROR(scalar_to_matrix(host.context(), host.scalar(3)), "out of memory", 0);
    EXPECT_EQ(new_real_matrix(host.context(), 1, 1), nullptr);
    EXPECT_NE(new_real_matrix(host.context(), 1, 2), nullptr);
}

// One limit for every array the pack makes: each side at most 2^31 - 1 and a
// plane below 2^31 bytes (2^28 doubles), refused before anything is
// allocated or asked of the host.
TEST(ResultPlanes, StayBelowTwoGigabytes) {
    struct Case {
        uint64_t rows, cols;
        bool fits;
    };
    // 2^28 doubles of 8 bytes make exactly 2^31 bytes, one element too many; 2^28 - 1 of them take
    // 2147483640 bytes and fit.
    const uint64_t most = uint64_t{1} << 28;
    const Case cases[] = {
        {most - 1, 1, true},     {1, most - 1, true},        {most, 1, false},
        {1, most, false},        {most / 2, 2, false},       {65536, 65536, false},
        {2147483647, 0, true},   {0, 2147483647, true},      {2147483648, 0, false},
        {0, 2147483648, false},  {uint64_t{1} << 32, 0, false}, {uint64_t{1} << 33, 4, false},
    };
    TestHost host;
    // 65536 x 65536 is 2^32 elements, which would wrap to 0 in 32 bits and seem to fit. A side of
    // 2^31 is refused even when the other is 0 and the plane is empty.
    for (const Case& c : cases)
        EXPECT_EQ(result_plane_fits(c.rows, c.cols), c.fits) << c.rows << " x " << c.cols;
    const size_t made = host.heap().values_made();
    EXPECT_EQ(new_real_matrix(host.context(), most, 1), nullptr);
    EXPECT_EQ(new_real_matrix(host.context(), uint64_t{1} << 27, 2, false), nullptr);
    EXPECT_EQ(new_real_matrix(host.context(), uint64_t{1} << 32, 0), nullptr);
    // An unchanged count shows that the host was not asked to make a value for the three refused
    // sizes.
    EXPECT_EQ(host.heap().values_made(), made);
    // An empty array is a valid result and keeps both its dimensions.
    aMatrix* empty = new_real_matrix(host.context(), 3, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->rows, 3);
    EXPECT_EQ(empty->cols, 0);
}
