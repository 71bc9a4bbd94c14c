/*
 * Checks the functions that read one packet out of a wavelet-packet array or return the array with
 * one packet replaced, for vectors and for matrices. The data number their own elements, so a
 * wrong offset or length shows in the values, and packet_span supplies the expected layout for the
 * exhaustive tests. The smooth and detail forwarders are held to the same packets as the general
 * entries with index 0 or 1. The remaining tests give arguments with several faults at once to fix
 * the order of the checks and the argument position reported with each error.
 */
#include "transforms/subband_access.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <vector>

#include "host/function_rows.h"
#include "tests/support/host_expectations.h"
#include "tests/transforms/packet_layout.h"

namespace {

using Rows = std::vector<std::vector<double>>;

// A NaN level or index is expected to give "floating point error" at position 0, which names no
// argument, rather than a range or integer error.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Entry (r, c) holds 10r + c, so every element names its place.
Rows numbered(int rows, int cols) {
    // The numbers are unique only up to ten columns, since (0, 10) and (1, 0) would both hold 10;
    // the shapes used here stay below that. They are whole numbers, exact in a double, so results
    // can be compared with EXPECT_EQ.
    Rows m(static_cast<size_t>(rows), std::vector<double>(static_cast<size_t>(cols)));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            m[r][c] = 10.0 * r + c;
    return m;
}

// The block of `m` at rows [r0, r0 + nr) and columns [c0, c0 + nc).
Rows block_of(const Rows& m, int r0, int nr, int c0, int nc) {
    // Indexing is unchecked, so the block must lie inside m. The arguments go by axis, start and
    // count for the rows and then for the columns, not as two corners.
    Rows b(static_cast<size_t>(nr), std::vector<double>(static_cast<size_t>(nc)));
    for (int r = 0; r < nr; ++r)
        for (int c = 0; c < nc; ++c)
            b[r][c] = m[r0 + r][c0 + c];
    return b;
}

// Makes one row per value, so {20, 30} equals a 2 x 1 packet and not a 1 x 2 one.
Rows column(std::vector<double> values) {
    Rows m;
    for (double v : values)
        m.push_back({v});
    return m;
}

class SubbandAccessTest : public ::testing::Test {
protected:
    KivCallContext* ctx() { return host.context(); }
    // Anyval* selects the value-level entries.
    Anyval* num(double x, double im = 0.0) { return host.scalar(x, im); }
    Anyval* text(const char* s) { return host.string(s); }
    Anyval* vec(int n) { return host.matrix(numbered(n, 1)); }
    Anyval* mat(int rows, int cols) { return host.matrix(numbered(rows, cols)); }
    // The tests fill with -1, which numbered() never produces, so an element written outside the
    // packet shows up just as one missed inside it does.
    Anyval* filled(int rows, int cols, double value) {
        return host.matrix(Rows(static_cast<size_t>(rows),
                                std::vector<double>(static_cast<size_t>(cols), value)));
    }

    TestHost host;
};

TEST_F(SubbandAccessTest, VectorPacketsOfLengthSixAndEight) {
    // Length 6 at level 2: lengths 2, 1, 1, 2 at offsets 0, 2, 3, 4.
    const int offsets[] = {0, 2, 3, 4};
    // The 6 splits into 3 and 3. The first 3 splits into 2 and 1, but the second into 1 and 2,
    // because the parts of an odd-numbered packet are stored in reverse order. Taking the longer
    // part first everywhere would move packet 3 from offset 4 to 5.
    const int lengths[] = {2, 1, 1, 2};
    for (int k = 0; k < 4; ++k) {
        Anyval* packet = get_subband(ctx(), vec(6), num(2), num(k));
        ASSERT_ARRAY(packet, lengths[k], 1);
        EXPECT_EQ(matrix_rows(packet), block_of(numbered(6, 1), offsets[k], lengths[k], 0, 1))
            << k;
    }
    // A three-level transform of length 8: [s3 | d3 | d2 d2 | d1 d1 d1 d1].
    EXPECT_EQ(matrix_rows(get_smooth(ctx(), vec(8), num(3))), column({0}));
    // The array does not record how deep it was transformed, so the level argument alone decides
    // the cut. The detail is packet 1 of its level: row 1 at level 3, rows 2 and 3 at level 2,
    // rows 4 to 7 at level 1.
    EXPECT_EQ(matrix_rows(get_detail(ctx(), vec(8), num(3))), column({10}));
    EXPECT_EQ(matrix_rows(get_detail(ctx(), vec(8), num(2))), column({20, 30}));
    EXPECT_EQ(matrix_rows(get_detail(ctx(), vec(8), num(1))), column({40, 50, 60, 70}));
    EXPECT_EQ(matrix_rows(get_smooth(ctx(), vec(8), num(1))), column({0, 10, 20, 30}));
    // Level 0 is the whole vector.
    EXPECT_EQ(matrix_rows(get_subband(ctx(), vec(5), num(0), num(0))), numbered(5, 1));
    EXPECT_EQ(matrix_rows(get_smooth(ctx(), vec(5), num(0))), numbered(5, 1));
}

TEST_F(SubbandAccessTest, MatrixBlocksOfFiveByThree) {
    // At level 1 the 5 rows split into 3 and 2 and the 3 columns into 2 and 1, the longer part
    // first.
    const Rows m = numbered(5, 3);
    struct Case {
        const char* what;
        Anyval* result;
        int r0, nr, c0, nc;
    };
    // The letters stand for packet indices (row, column): H is (1, 0), V is (0, 1) and D is (1,
    // 1). The "(1, 1, 0)" case reads the same block as H through the general entry.
    const Case cases[] = {
        {"smooth", get_smooth2d(ctx(), mat(5, 3), num(1)), 0, 3, 0, 2},
        {"D", get_detail2d(ctx(), mat(5, 3), num(1), text("D")), 3, 2, 2, 1},
        {"H", get_detail2d(ctx(), mat(5, 3), num(1), text("H")), 3, 2, 0, 2},
        {"V", get_detail2d(ctx(), mat(5, 3), num(1), text("V")), 0, 3, 2, 1},
        {"(1, 1, 0)", get_subband2d(ctx(), mat(5, 3), num(1), num(1), num(0)), 3, 2, 0, 2},
        {"level 0", get_subband2d(ctx(), mat(5, 3), num(0), num(0), num(0)), 0, 5, 0, 3},
    };
    for (const Case& c : cases) {
        ASSERT_ARRAY(c.result, c.nr, c.nc) << c.what;
        EXPECT_EQ(matrix_rows(c.result), block_of(m, c.r0, c.nr, c.c0, c.nc)) << c.what;
    }
}

TEST_F(SubbandAccessTest, OneColumnArrayInTwoDimensions) {
    // The level is bounded by the smaller dimension. With one column only level 0 is left, since
    // 2^1 > 1, although the same four values taken as a vector allow levels up to 2.
    Anyval* whole = get_subband2d(ctx(), vec(4), num(0), num(0), num(0));
    ASSERT_ARRAY(whole, 4, 1);
    EXPECT_EQ(matrix_rows(whole), numbered(4, 1));
    ExpectErrors({
        {"get_subband2d", get_subband2d(ctx(), vec(4), num(1), num(0), num(0)), "invalid level", 2},
        {"put_subband2d", put_subband2d(ctx(), vec(4), num(1), num(0), num(0), vec(2)),
         "invalid level", 2},
        {"get_smooth2d", get_smooth2d(ctx(), vec(4), num(1)), "invalid level", 2},
    });
}

// Every packet of every admitted level: reading and putting back changes
// nothing; putting other values changes exactly the packet.
TEST_F(SubbandAccessTest, PutOfGetReturnsTheDataForEveryVectorPacket) {
    // Odd lengths are included because a length need not be divisible by 2^level here, only at
    // least as large. So 7 goes up to level 2, and 8 and 13 up to level 3.
    for (int n : {7, 8, 13}) {
        const Rows data = numbered(n, 1);
        for (uint32_t level = 0; (1u << level) <= static_cast<uint32_t>(n); ++level) {
            for (uint32_t k = 0; k < (1u << level); ++k) {
                // Within these levels a packet has at least one element, so the reads and writes
                // below are never empty.
                const Span span = packet_span(n, level, k);
                const int offset = static_cast<int>(span.offset);
                const int length = static_cast<int>(span.length);
                Anyval* packet = get_subband(ctx(), vec(n), num(level), num(k));
                ASSERT_ARRAY(packet, length, 1);
                Anyval* back = put_subband(ctx(), vec(n), num(level), num(k), packet);
                ASSERT_ARRAY(back, n, 1);
                EXPECT_EQ(matrix_rows(back), data) << n << " " << level << " " << k;

                // Putting back what was read would also succeed if put_subband ignored its packet.
                // Writing -1 shows that the whole span is replaced and nothing beside it.
                Rows expected = data;
                for (int r = offset; r < offset + length; ++r)
                    expected[r][0] = -1;
                EXPECT_EQ(matrix_rows(put_subband(ctx(), vec(n), num(level), num(k),
                                                  filled(length, 1, -1))),
                          expected)
                    << n << " " << level << " " << k;
            }
        }
    }
}

TEST_F(SubbandAccessTest, PutOfGetReturnsTheDataForEveryMatrixPacket) {
    // The shapes have the smaller dimension once in the rows and twice in the columns, so a level
    // bound taken from one axis alone would fail. 5 x 3 stops at level 1, while 8 x 6 and 4 x 7
    // reach level 2 with 16 packets.
    for (auto [rows, cols] : {std::pair{5, 3}, std::pair{8, 6}, std::pair{4, 7}}) {
        const Rows data = numbered(rows, cols);
        for (uint32_t level = 0; (1u << level) <= static_cast<uint32_t>(std::min(rows, cols)); ++level) {
            for (uint32_t i = 0; i < (1u << level); ++i) {
                for (uint32_t j = 0; j < (1u << level); ++j) {
                    // Row and column spans are independent: each comes from its own length and
                    // index at the shared level. For 4 x 7 at level 1 the rows split 2 and 2, the
                    // columns 4 and 3.
                    const int r0 = static_cast<int>(packet_span(rows, level, i).offset);
                    const int nr = static_cast<int>(packet_span(rows, level, i).length);
                    const int c0 = static_cast<int>(packet_span(cols, level, j).offset);
                    const int nc = static_cast<int>(packet_span(cols, level, j).length);
                    Anyval* packet =
                        get_subband2d(ctx(), mat(rows, cols), num(level), num(i), num(j));
                    ASSERT_ARRAY(packet, nr, nc);
                    EXPECT_EQ(matrix_rows(packet), block_of(data, r0, nr, c0, nc));
                    Anyval* back = put_subband2d(ctx(), mat(rows, cols), num(level), num(i),
                                                 num(j), packet);
                    EXPECT_EQ(matrix_rows(back), data);

                    Rows expected = data;
                    for (int r = r0; r < r0 + nr; ++r)
                        for (int c = c0; c < c0 + nc; ++c)
                            expected[r][c] = -1;
                    EXPECT_EQ(matrix_rows(put_subband2d(ctx(), mat(rows, cols), num(level),
                                                        num(i), num(j), filled(nr, nc, -1))),
                              expected)
                        << rows << "x" << cols << " (" << level << ", " << i << ", " << j << ")";
                }
            }
        }
    }
}

TEST_F(SubbandAccessTest, ForwardersReplaceTheirPacket) {
    Rows expected = numbered(8, 1);
    // Packet 1 of level 2 in a vector of 8 covers rows 2 and 3; packet 0 of level 3, used next, is
    // row 0 alone.
    expected[2][0] = expected[3][0] = -1;
    EXPECT_EQ(matrix_rows(put_detail(ctx(), vec(8), num(2), filled(2, 1, -1))), expected);
    expected = numbered(8, 1);
    expected[0][0] = -1;
    EXPECT_EQ(matrix_rows(put_smooth(ctx(), vec(8), num(3), filled(1, 1, -1))), expected);

    const Rows m = numbered(5, 3);
    // The four blocks tile the 5 x 3 matrix: s takes rows 0 to 2 of columns 0 and 1, v the same
    // rows of column 2, h rows 3 and 4 of columns 0 and 1, and d the rest.
    Rows h = m, v = m, d = m, s = m;
    for (int r = 3; r < 5; ++r)
        h[r][0] = h[r][1] = d[r][2] = -1;
    for (int r = 0; r < 3; ++r)
        v[r][2] = s[r][0] = s[r][1] = -1;
    // The block comes before the direction string. H needs 2 x 2 and V needs 3 x 1, so mixing up
    // the two directions would fail on the dimensions as well as on the values.
    EXPECT_EQ(matrix_rows(put_detail2d(ctx(), mat(5, 3), num(1), filled(2, 2, -1), text("H"))),
              h);
    EXPECT_EQ(matrix_rows(put_detail2d(ctx(), mat(5, 3), num(1), filled(3, 1, -1), text("V"))),
              v);
    EXPECT_EQ(matrix_rows(put_detail2d(ctx(), mat(5, 3), num(1), filled(2, 1, -1), text("D"))),
              d);
    EXPECT_EQ(matrix_rows(put_smooth2d(ctx(), mat(5, 3), num(1), filled(3, 2, -1))), s);
}

// put_subband truncates a fractional level or index instead of refusing it.
TEST_F(SubbandAccessTest, PutTruncatesFractions) {
    // Level 1.5 and index 1.9 both become 1, which selects rows 4 to 7. Rounding the level to 2
    // would ask for a packet of two elements and refuse the four given.
    Rows expected = numbered(8, 1);
    for (int r = 4; r < 8; ++r)
        expected[r][0] = -1;
    EXPECT_EQ(matrix_rows(put_subband(ctx(), vec(8), num(1.5), num(1.9), filled(4, 1, -1))),
              expected);
    EXPECT_EQ(matrix_rows(put_detail(ctx(), vec(8), num(1.5), filled(4, 1, -1))), expected);
    Rows smooth = numbered(8, 1);
    for (int r = 0; r < 4; ++r)
        smooth[r][0] = -1;
    // The level is truncated through the forwarders too, while get_smooth refuses the same 1.5
    // with "must be integer".
    EXPECT_EQ(matrix_rows(put_smooth(ctx(), vec(8), num(1.5), filled(4, 1, -1))), smooth);
}

TEST_F(SubbandAccessTest, ArgumentsAreNotModified) {
    aMatrix* data = host.matrix(numbered(8, 1));
    aMatrix* subband = host.matrix(column({-1, -2}));
    // Level 2, index 1 replaces rows 2 and 3 in the result only; both arguments are read again
    // afterwards to show that they kept their values.
    ASSERT_ARRAY(put_subband(ctx(), data, host.scalar(2), host.scalar(1), subband), 8, 1);
    EXPECT_EQ(matrix_rows(data), numbered(8, 1));
    EXPECT_EQ(matrix_rows(subband), column({-1, -2}));
}

// Data without a real plane reads as zeros; a column stride larger than the
// row count is honoured on both sides.
TEST_F(SubbandAccessTest, MissingPlanesAndStrides) {
    // The packet must come back with its proper 2 x 2 shape and zeros in it, although there is no
    // plane to copy from.
    Anyval* zeros = get_subband2d(ctx(), host.empty_matrix(4, 4), num(1), num(1), num(0));
    ASSERT_ARRAY(zeros, 2, 2);
    EXPECT_EQ(matrix_rows(zeros), (Rows{{0, 0}, {0, 0}}));
    Anyval* put = put_subband(ctx(), host.empty_matrix(4, 1), num(1), num(1),
                              host.empty_matrix(2, 1));
    EXPECT_EQ(matrix_rows(put), column({0, 0, 0, 0}));

    // A 3 x 2 matrix stored with stride 4.
    double* plane = static_cast<double*>(std::malloc(8 * sizeof(double)));
    // The 99 at the end of each stored column is padding and must not turn up in a result. Column
    // 1 starts at element 4; stepping by the row count of 3 would start at 3 and read 99 first.
    const double stored[8] = {0, 10, 20, 99, 1, 11, 21, 99};
    for (int e = 0; e < 8; ++e)
        plane[e] = stored[e];
    auto* strided =
        static_cast<aMatrix*>(aMatrix::mk(ctx()->allocator, 3, 2, plane, nullptr, 64));
    // The stride has to be set before the matrix is read, because the plane is already laid out
    // with four elements per column.
    strided->ld = 4;
    // Rows split into 2 and 1 and columns into 1 and 1, so block (0, 1) holds 1 and 11. The put
    // below replaces block (1, 0), the single element 20, and its result has the padding removed.
    EXPECT_EQ(matrix_rows(get_subband2d(ctx(), strided, num(1), num(0), num(1))),
              (Rows{{1}, {11}}));
    EXPECT_EQ(matrix_rows(put_subband2d(ctx(), strided, num(1), num(1), num(0), filled(1, 1, -1))),
              (Rows{{0, 1}, {10, 11}, {-1, 21}}));
}

TEST_F(SubbandAccessTest, GetSubbandChecksInOrder) {
    // The checks run in phases: shape and type, then realness of data, level and index, then the
    // level's own value, the index's own value, the level against the length, and last the index
    // against the level. Hence level 9 with index 0.5 reports the index, but level 3 of 4 with
    // index 9 reports the level.
    ExpectErrors({
        {"two-column data", get_subband(ctx(), mat(4, 2), num(0), num(0)), "must be vector", 1},
        {"string level", get_subband(ctx(), vec(4), text("1"), num(0)), "non-scalar value", 2},
        {"complex data",
         get_subband(ctx(), host.complex_matrix({{1}, {2}}, {{0}, {1}}), num(1, 1), num(0)),
         "must be real vector", 1},
        {"complex level", get_subband(ctx(), vec(4), num(1, 1), num(0, 1)), "must be real", 2},
        {"complex index", get_subband(ctx(), vec(4), num(1.5), num(0, 1)), "must be real", 3},
        {"level 1.5", get_subband(ctx(), vec(4), num(1.5), num(0)), "must be integer", 2},
        {"level -0.5", get_subband(ctx(), vec(4), num(-0.5), num(0)), "must be integer", 2},
        {"level -1", get_subband(ctx(), vec(4), num(-1), num(0.5)), "invalid level", 2},
        {"index 0.5", get_subband(ctx(), vec(4), num(9), num(0.5)), "must be integer", 3},
        {"index 2^32", get_subband(ctx(), vec(4), num(9), num(4294967296.0)),
         "invalid packet index", 3},
        {"index -1", get_subband(ctx(), vec(4), num(1), num(-1)), "invalid packet index", 3},
        {"level 3 of 4", get_subband(ctx(), vec(4), num(3), num(9)), "invalid level", 2},
        {"level 4 of 8", get_subband(ctx(), vec(8), num(4), num(0)), "invalid level", 2},
        {"index 1 at level 0", get_subband(ctx(), vec(4), num(0), num(1)), "invalid packet index",
         3},
        {"index 4 at level 2", get_subband(ctx(), vec(4), num(2), num(4)), "invalid packet index",
         3},
        {"NaN level", get_subband(ctx(), vec(4), num(kNaN), num(0)), "floating point error", 0},
        {"NaN index", get_subband(ctx(), vec(4), num(1), num(kNaN)), "floating point error", 0},
    });
}

TEST_F(SubbandAccessTest, GetSubband2dChecksInOrder) {
    // The phases are those of the vector form, with the row checked before the column, but the
    // messages differ. A row or column of -1 gives "must be positive integer", and 2^32 gives
    // "invalid level" at the position of that index. For 8 x 4, level 3 fails because 2^3 exceeds
    // the 4 columns, although the 8 rows would allow it.
    ExpectErrors({
        {"string data", get_subband2d(ctx(), text("x"), num(0), num(0), num(0)), "must be array",
         1},
        {"complex data",
         get_subband2d(ctx(), host.complex_matrix({{1, 2}}, {{0, 1}}), num(0), num(0), num(0)),
         "must be real array", 1},
        {"complex level", get_subband2d(ctx(), mat(4, 4), num(0, 1), num(0, 1), num(0)),
         "must be real", 2},
        {"complex row", get_subband2d(ctx(), mat(4, 4), num(0), num(0, 1), num(0, 1)),
         "must be real", 3},
        {"complex column", get_subband2d(ctx(), mat(4, 4), num(0.5), num(0), num(0, 1)),
         "must be real", 4},
        {"level -0.5", get_subband2d(ctx(), mat(4, 4), num(-0.5), num(0), num(0)),
         "must be integer", 2},
        {"level 2^32", get_subband2d(ctx(), mat(4, 4), num(4294967296.0), num(0.5), num(0)),
         "invalid level", 2},
        {"row 0.5", get_subband2d(ctx(), mat(4, 4), num(9), num(0.5), num(-1)), "must be integer",
         3},
        {"row 2^32", get_subband2d(ctx(), mat(4, 4), num(1), num(4294967296.0), num(0)),
         "invalid level", 3},
        {"row -1", get_subband2d(ctx(), mat(4, 4), num(1), num(-1), num(0)),
         "must be positive integer", 3},
        {"column 2^32", get_subband2d(ctx(), mat(4, 4), num(1), num(0), num(4294967296.0)),
         "invalid level", 4},
        {"column -1", get_subband2d(ctx(), mat(4, 4), num(9), num(0), num(-1)),
         "must be positive integer", 4},
        {"level 3 of 8 x 4", get_subband2d(ctx(), mat(8, 4), num(3), num(9), num(9)),
         "invalid level", 2},
        {"row 2 at level 1", get_subband2d(ctx(), mat(4, 4), num(1), num(2), num(9)),
         "invalid packet index", 3},
        {"column 2 at level 1", get_subband2d(ctx(), mat(4, 4), num(1), num(1), num(2)),
         "invalid packet index", 4},
        {"NaN row", get_subband2d(ctx(), mat(4, 4), num(1), num(kNaN), num(0)),
         "floating point error", 0},
    });
}

TEST_F(SubbandAccessTest, PutSubbandChecksInOrder) {
    // The subband must be real before the level is even looked at, so a complex one wins over
    // level -1. A level of -0.5 is "invalid level" here, where get_subband says "must be integer".
    // The length has to match exactly: index 1 at level 1 of 8 takes four values, not five, and
    // index 2 at level 2 of 6 takes one, not none.
    ExpectErrors({
        {"two-column subband", put_subband(ctx(), vec(4), num(0), num(0), mat(4, 2)),
         "must be vector", 4},
        {"complex data",
         put_subband(ctx(), host.complex_matrix({{1}}, {{1}}), num(0, 1), num(0), vec(4)),
         "must be real vector", 1},
        {"complex level", put_subband(ctx(), vec(4), num(0, 1), num(0, 1), vec(4)), "must be real",
         2},
        {"complex index",
         put_subband(ctx(), vec(4), num(0), num(0, 1), host.complex_matrix({{1}}, {{1}})),
         "must be real", 3},
        {"complex subband",
         put_subband(ctx(), vec(4), num(-1), num(0), host.complex_matrix({{1}}, {{1}})),
         "must be real vector", 4},
        {"level -0.5", put_subband(ctx(), vec(4), num(-0.5), num(-1), vec(4)), "invalid level", 2},
        {"level 2^32", put_subband(ctx(), vec(4), num(4294967296.0), num(0), vec(4)),
         "invalid level", 2},
        {"index 2^32", put_subband(ctx(), vec(4), num(9), num(4294967296.0), vec(4)),
         "invalid packet index", 3},
        {"index -1", put_subband(ctx(), vec(4), num(9), num(-1), vec(4)), "invalid packet index",
         3},
        {"level 4 of 8", put_subband(ctx(), vec(8), num(4), num(9), vec(1)), "invalid level", 2},
        {"index 1 at level 0", put_subband(ctx(), vec(4), num(0), num(1), vec(4)),
         "invalid packet index", 3},
        {"subband too long", put_subband(ctx(), vec(8), num(1), num(1), vec(5)),
         "invalid subband dimensions", 4},
        {"subband too short", put_subband(ctx(), vec(6), num(2), num(2), host.empty_matrix(0, 1)),
         "invalid subband dimensions", 4},
        {"NaN level", put_subband(ctx(), vec(4), num(kNaN), num(0), vec(4)), "floating point error",
         0},
        {"NaN index", put_subband(ctx(), vec(4), num(0), num(kNaN), vec(4)), "floating point error",
         0},
    });
}

TEST_F(SubbandAccessTest, PutSubband2dChecksInOrder) {
    // Unlike put_subband, this entry refuses fractions. Each index is tested for range and
    // integrality before the level is compared with the size, and only then is a negative index
    // refused, so level 9 with row -1 and column 0.5 reports the column. The block's dimensions
    // come last, which lets most cases pass a 1 x 1 block of the wrong size. Block (1, 0) of 5 x 3
    // is 2 x 2, so 2 x 3 and 3 x 2 both fail.
    ExpectErrors({
        {"complex data",
         put_subband2d(ctx(), host.complex_matrix({{1}}, {{1}}), num(0, 1), num(0), num(0),
                       mat(1, 1)),
         "must be real array", 1},
        {"complex level", put_subband2d(ctx(), mat(4, 4), num(0, 1), num(0, 1), num(0), vec(1)),
         "must be real", 2},
        {"complex row", put_subband2d(ctx(), mat(4, 4), num(0), num(0, 1), num(0, 1), vec(1)),
         "must be real", 3},
        {"complex column", put_subband2d(ctx(), mat(4, 4), num(0), num(0), num(0, 1), vec(1)),
         "must be real", 4},
        {"complex block",
         put_subband2d(ctx(), mat(4, 4), num(-1), num(0), num(0),
                       host.complex_matrix({{1}}, {{1}})),
         "must be real array", 5},
        {"level -0.5", put_subband2d(ctx(), mat(4, 4), num(-0.5), num(0), num(0), vec(1)),
         "invalid level", 2},
        {"level 0.5", put_subband2d(ctx(), mat(4, 4), num(0.5), num(0.5), num(0), vec(1)),
         "must be integer", 2},
        {"row 2^32", put_subband2d(ctx(), mat(4, 4), num(1), num(4294967296.0), num(0.5), vec(1)),
         "invalid level", 3},
        {"row 0.5", put_subband2d(ctx(), mat(4, 4), num(1), num(0.5), num(4294967296.0), vec(1)),
         "must be integer", 3},
        {"column 2^32", put_subband2d(ctx(), mat(4, 4), num(1), num(0), num(4294967296.0), vec(1)),
         "invalid level", 4},
        {"column 0.5", put_subband2d(ctx(), mat(4, 4), num(9), num(-1), num(0.5), vec(1)),
         "must be integer", 4},
        {"level 3 of 4 x 8", put_subband2d(ctx(), mat(4, 8), num(3), num(-1), num(-1), vec(1)),
         "invalid level", 2},
        {"row -1", put_subband2d(ctx(), mat(4, 4), num(1), num(-1), num(0), mat(2, 2)),
         "invalid packet index", 3},
        {"column -1", put_subband2d(ctx(), mat(4, 4), num(1), num(0), num(-1), mat(2, 2)),
         "invalid packet index", 4},
        {"row 2 at level 1", put_subband2d(ctx(), mat(4, 4), num(1), num(2), num(2), mat(2, 2)),
         "invalid packet index", 3},
        {"one column too many", put_subband2d(ctx(), mat(5, 3), num(1), num(1), num(0), mat(2, 3)),
         "invalid subband dimensions", 5},
        {"one row too many", put_subband2d(ctx(), mat(5, 3), num(1), num(1), num(0), mat(3, 2)),
         "invalid subband dimensions", 5},
        {"NaN column", put_subband2d(ctx(), mat(4, 4), num(1), num(0), num(kNaN), mat(2, 2)),
         "floating point error", 0},
    });
}

TEST_F(SubbandAccessTest, ForwardersCheckAndRemap) {
    // A forwarder has fewer arguments than the core entry, so positions are translated: the
    // subband is argument 4 or 5 of the core but 3 here. The packet index is supplied by the
    // forwarder, and an error about it, as for a detail at level 0, is reported at position 0.
    // Level errors stay at 2.
    ExpectErrors({
        // Their own checks.
        {"get_smooth complex data", get_smooth(ctx(), host.complex_matrix({{1}}, {{1}}), num(0, 1)),
         "must be real vector", 1},
        {"get_detail complex level", get_detail(ctx(), vec(4), num(0, 1)), "must be real", 2},
        {"put_smooth complex subband",
         put_smooth(ctx(), vec(4), num(-1), host.complex_matrix({{1}}, {{1}})),
         "must be real vector", 3},
        {"get_smooth2d complex data",
         get_smooth2d(ctx(), host.complex_matrix({{1}}, {{1}}), num(0)), "must be real array", 1},
        {"put_smooth2d complex block",
         put_smooth2d(ctx(), mat(4, 4), num(-1), host.complex_matrix({{1}}, {{1}})),
         "must be real array", 3},
        {"put_detail2d complex block before the direction",
         put_detail2d(ctx(), mat(4, 4), num(1), host.complex_matrix({{1}}, {{1}}), text("X")),
         "must be real array", 3},
        {"get_detail2d number as direction", get_detail2d(ctx(), mat(4, 4), num(1), num(1)),
         "must be string", 3},
        // Positions of the core's errors.
        {"get_detail index 1 at level 0", get_detail(ctx(), vec(4), num(0)), "invalid packet index",
         0},
        {"put_detail index 1 at level 0", put_detail(ctx(), vec(4), num(0), vec(4)),
         "invalid packet index", 0},
        {"get_detail2d at level 0", get_detail2d(ctx(), mat(4, 4), num(0), text("H")),
         "invalid packet index", 0},
        {"put_detail2d at level 0", put_detail2d(ctx(), mat(4, 4), num(0), vec(1), text("V")),
         "invalid packet index", 0},
        {"get_smooth level 4 of 8", get_smooth(ctx(), vec(8), num(4)), "invalid level", 2},
        {"put_detail level 4 of 8", put_detail(ctx(), vec(8), num(4), vec(1)), "invalid level", 2},
        {"get_smooth2d level 4 of 8 x 8", get_smooth2d(ctx(), mat(8, 8), num(4)), "invalid level",
         2},
        {"put_detail2d level 4 of 8 x 8", put_detail2d(ctx(), mat(8, 8), num(4), vec(1), text("D")),
         "invalid level", 2},
        {"get_smooth level 1.5", get_smooth(ctx(), vec(8), num(1.5)), "must be integer", 2},
        {"put_smooth subband too long", put_smooth(ctx(), vec(8), num(1), vec(5)),
         "invalid subband dimensions", 3},
        {"put_detail subband too long", put_detail(ctx(), vec(8), num(1), vec(5)),
         "invalid subband dimensions", 3},
        {"put_smooth2d one column too many", put_smooth2d(ctx(), mat(5, 3), num(1), mat(3, 3)),
         "invalid subband dimensions", 3},
        {"put_detail2d one column too many",
         put_detail2d(ctx(), mat(5, 3), num(1), mat(2, 2), text("D")), "invalid subband dimensions",
         3},
        {"get_smooth NaN level", get_smooth(ctx(), vec(8), num(kNaN)), "floating point error", 0},
    });
}

TEST_F(SubbandAccessTest, DirectionStrings) {
    // The string must match as a whole and in upper case: "HD" begins with a valid letter and is
    // still refused.
    for (const char* bad : {"h", "", "HD", "X"}) {
        EXPECT_ERROR(get_detail2d(ctx(), mat(4, 4), num(1), text(bad)),
                     "invalid 2d wavelet string", 3);
        // The block is a correct 2 x 2, leaving the string as the only fault. Its position is 4
        // here and 3 above, because the block precedes it.
        EXPECT_ERROR(put_detail2d(ctx(), mat(4, 4), num(1), mat(2, 2), text(bad)),
                     "invalid 2d wavelet string", 4);
    }
}

}  // namespace
