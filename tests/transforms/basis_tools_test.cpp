/*
 * Tests the makers of standard packet bases, the extraction of a basis from a packet table, and
 * the drawing of a basis as a picture. Expected arrays are either written out or built by
 * extracted_1d and extracted_2d, which predict what a table labelled by level, row and column must
 * give. The bases that create_level and wavebs answer are pinned by hand and also serve as input
 * to extraction and drawing. Error tables pass arguments with two faults at once to fix the order
 * of the checks, and poll counts show where a call can be interrupted.
 */
#include "transforms/basis_tools.h"

#include <limits>

#include "builtin_filters.h"
#include "host/function_rows.h"
#include "packet_calls_fixture.h"
#include "tests/transforms/packet_layout.h"
#include "transforms/packet_transforms.h"
#include "transforms/wavelet_transforms.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

class BasisToolsTest : public PacketCallsTest {
protected:
    // Anyval* selects the value-level entries.
    Anyval* num(double x, double im = 0.0) { return host.scalar(x, im); }
    Anyval* rows(const Rows& r) { return host.matrix(r); }

    // What extract_basis must answer for a labelled table: every position
    // of each basis packet holds the table's value there at that level.
    static Rows extracted_1d(int n, const Rows& basis) {
        // Positions that no basis packet reaches keep -1.0, so a basis with a gap would show in
        // the comparison. A packet listed twice writes the same labels twice and changes nothing.
        Rows expected(static_cast<size_t>(n), std::vector<double>{-1.0});
        for (const auto& b : basis) {
            const uint32_t l = static_cast<uint32_t>(b[0]);
            const uint32_t k = static_cast<uint32_t>(b[1]);
            const Span span = packet_span(n, l, k);
            // The span is half open, so a packet of length 0 writes nothing. The label carries the
            // level and the absolute position in the array, not the offset within the packet.
            for (uint32_t e = span.offset; e < span.offset + span.length; ++e)
                expected[e][0] = label(static_cast<int>(l), static_cast<int>(e), 0);
        }
        return expected;
    }
    static Rows extracted_2d(int rows, int cols, const Rows& basis) {
        Rows expected(static_cast<size_t>(rows), std::vector<double>(cols, -1.0));
        for (const auto& b : basis) {
            const uint32_t l = static_cast<uint32_t>(b[0]);
            const uint32_t i = static_cast<uint32_t>(b[1]);
            const uint32_t j = static_cast<uint32_t>(b[2]);
            // A two-dimensional packet is the product of two one-dimensional spans at the same
            // level: i picks the rows and j the columns.
            const Span r_span = packet_span(rows, l, i);
            const Span c_span = packet_span(cols, l, j);
            for (uint32_t r = r_span.offset; r < r_span.offset + r_span.length; ++r)
                for (uint32_t c = c_span.offset; c < c_span.offset + c_span.length; ++c)
                    expected[r][c] = label(static_cast<int>(l), static_cast<int>(r),
                                           static_cast<int>(c));
        }
        return expected;
    }
};

// Level L has 2^L rows in one dimension and 4^L in two, with the last index running fastest: level
// 2 gives 4 rows and level 1 in two dimensions also gives 4. Level 0 is the undivided root alone.
TEST_F(BasisToolsTest, CreateLevelRows) {
    EXPECT_EQ(matrix_rows(create_level(ctx(), num(2), num(1))),
              (Rows{{2, 0}, {2, 1}, {2, 2}, {2, 3}}));
    EXPECT_EQ(matrix_rows(create_level(ctx(), num(1), num(2))),
              (Rows{{1, 0, 0}, {1, 0, 1}, {1, 1, 0}, {1, 1, 1}}));
    EXPECT_EQ(matrix_rows(create_level(ctx(), num(0), num(1))), (Rows{{0, 0}}));
    EXPECT_EQ(matrix_rows(create_level(ctx(), num(0), num(2))), (Rows{{0, 0, 0}}));
    EXPECT_EQ(matrix_rows(create_level2d(ctx(), host.scalar(1))),
              (Rows{{1, 0, 0}, {1, 0, 1}, {1, 1, 0}, {1, 1, 1}}));
    // Row i·2^L + j of level 2 is (2, i, j).
    const Rows level2 = matrix_rows(create_level(ctx(), num(2), num(2)));
    // The size is asserted first because the next lines index into the rows. With 2^L = 4, row 6
    // is 1·4 + 2, so (2, 1, 2), and row 11 is 2·4 + 3, so (2, 2, 3).
    ASSERT_EQ(level2.size(), 16u);
    EXPECT_EQ(level2[6], (std::vector<double>{2, 1, 2}));
    EXPECT_EQ(level2[11], (std::vector<double>{2, 2, 3}));
}

TEST_F(BasisToolsTest, CreateLevelLimits) {
    // The deepest accepted levels give the same row count in both dimensions: 2^20 for level 20,
    // and 4^10 = 2^20 for level 10. One level more is refused below.
    Anyval* deepest = create_level(ctx(), num(20), num(1));
    ASSERT_ARRAY(deepest, 1 << 20, 2);
    const aMatrix* m = static_cast<const aMatrix*>(deepest);
    EXPECT_EQ(m->re[(1 << 20) - 1], 20.0);
    // Storage is by columns with stride ld, so column c starts at c·ld. The stride may exceed the
    // row count, which is why it is read from the array and not assumed.
    EXPECT_EQ(m->re[m->ld + (1 << 20) - 1], (1 << 20) - 1.0);

    Anyval* deepest2d = create_level(ctx(), num(10), num(2));
    ASSERT_ARRAY(deepest2d, 1 << 20, 3);
    m = static_cast<const aMatrix*>(deepest2d);
    // The third column of the last row holds the largest j at level 10, which is 2^10 - 1 = 1023.
    EXPECT_EQ(m->re[2 * m->ld + (1 << 20) - 1], 1023.0);

    // The count is taken before the refused calls run and compared after them: a level that is too
    // deep must be refused before any polling work begins.
    const int polls = host.polls;
    ExpectErrors({
        {"create_level(21, 1)", create_level(ctx(), num(21), num(1)), "out of memory", 0},
        {"create_level(11, 2)", create_level(ctx(), num(11), num(2)), "out of memory", 0},
        {"create_level2d(11)", create_level2d(ctx(), host.scalar(11)), "out of memory", 0},
    });
    EXPECT_EQ(host.polls, polls);
}

TEST_F(BasisToolsTest, CreateLevelChecksInOrder) {
    // The rows with two faults fix the order. Both arguments are checked for being real first
    // (level 2.5 with a complex dimension answers at 2), then the dimension is checked, then
    // whether the level is an integer, then its range. 2^32 is one more than a 32-bit unsigned
    // level can hold. A NaN is answered as a floating point error at 0, not blamed on its
    // argument.
    ExpectErrors({
        {"array level", create_level(ctx(), rows({{1}}), num(1)), "non-scalar value", 1},
        {"complex level", create_level(ctx(), num(1, 1), num(1, 1)), "must be real", 1},
        {"complex dimension", create_level(ctx(), num(2.5), num(1, 1)), "must be real", 2},
        {"dimension 3", create_level(ctx(), num(2), num(3)), "invalid dimension", 2},
        {"dimension 1.5", create_level(ctx(), num(2), num(1.5)), "invalid dimension", 2},
        {"level 2.5", create_level(ctx(), num(2.5), num(1)), "must be integer", 1},
        {"level 2.5 in dimension 3", create_level(ctx(), num(2.5), num(3)), "invalid dimension", 2},
        {"level -1", create_level(ctx(), num(-1), num(1)), "invalid level", 1},
        {"level 2.5 in dimension 2", create_level(ctx(), num(2.5), num(2)), "must be integer", 1},
        {"level -1 in dimension 2", create_level(ctx(), num(-1), num(2)), "invalid level", 1},
        {"level 2^32", create_level(ctx(), num(4294967296.0), num(1)), "invalid level", 1},
        {"NaN level", create_level(ctx(), num(kNaN), num(1)), "floating point error", 0},
        {"NaN dimension", create_level(ctx(), num(1), num(kNaN)), "floating point error", 0},
    });
    EXPECT_ERROR(create_level2d(ctx(), host.scalar(1, 1)), "must be real", 1);
}

// Depth L gives the deepest smooth packet followed by the details from the deepest level up: L + 1
// rows in one dimension, 3L + 1 in two. So depth 3 has 4 rows and depth 2 in two dimensions has 7.
// Depth 0 leaves only the root.
TEST_F(BasisToolsTest, WavebsRows) {
    EXPECT_EQ(matrix_rows(wavebs(ctx(), num(3), num(1))), (Rows{{3, 0}, {3, 1}, {2, 1}, {1, 1}}));
    EXPECT_EQ(matrix_rows(wavebs(ctx(), num(0), num(1))), (Rows{{0, 0}}));
    EXPECT_EQ(matrix_rows(wavebs(ctx(), num(0), num(2))), (Rows{{0, 0, 0}}));
    EXPECT_EQ(matrix_rows(wavebs(ctx(), num(2), num(2))),
              (Rows{{2, 0, 0}, {2, 0, 1}, {2, 1, 0}, {2, 1, 1}, {1, 0, 1}, {1, 1, 0}, {1, 1, 1}}));
}

TEST_F(BasisToolsTest, WavebsChecksInOrder) {
    // The sizes follow from the row counts. Depth 2^27 - 1 needs 2^27 rows of 2 doubles, exactly
    // 2^31 bytes. Depth 29826162 in two dimensions needs 89478487 rows of 3 doubles, which is
    // 2147483688 bytes. Depth 2^32 - 1 needs 2^32 rows, a count that would wrap to 0 in 32 bits,
    // so it must be refused too.
    ExpectErrors({
        {"complex depth", wavebs(ctx(), num(1, 1), num(1, 1)), "must be real", 1},
        {"complex dimension", wavebs(ctx(), num(1.5), num(1, 1)), "must be real", 2},
        {"dimension 3 before the depth", wavebs(ctx(), num(1.5), num(3)), "invalid dimension", 2},
        {"dimension 0", wavebs(ctx(), num(1), num(0)), "invalid dimension", 2},
        {"depth 1.5", wavebs(ctx(), num(1.5), num(2)), "must be integer", 1},
        {"depth -1", wavebs(ctx(), num(-1), num(1)), "invalid level", 1},
        // Results of 2^31 bytes or more, whose elements 32-bit signed
        // offsets cannot reach, are refused before anything is allocated.
        {"depth 2^27 - 1: 2^31 bytes", wavebs(ctx(), num(134217727.0), num(1)), "out of memory", 0},
        {"depth 2^27", wavebs(ctx(), num(134217728.0), num(1)), "out of memory", 0},
        {"depth 29826162 in two dimensions: 2^31 + 40 bytes",
         wavebs(ctx(), num(29826162.0), num(2)), "out of memory", 0},
        {"depth 2^28", wavebs(ctx(), num(268435456.0), num(1)), "out of memory", 0},
        {"depth 2^32 - 1", wavebs(ctx(), num(4294967295.0), num(1)), "out of memory", 0},
        {"depth 2^32 - 1 in two dimensions", wavebs(ctx(), num(4294967295.0), num(2)),
         "out of memory", 0},
        {"NaN depth", wavebs(ctx(), num(kNaN), num(2)), "floating point error", 0},
    });
}

TEST_F(BasisToolsTest, PollsAndInterrupts) {
    struct Case {
        const char* what;
        std::function<Anyval*()> call;
        int polls;
    };
    // The expected counts follow the work done: one poll per row for create_level, one per level
    // for wavebs (2 polls for the 7 rows of depth 2), and one per basis packet for extraction and
    // drawing. The calls are lambdas because each one runs twice, after the host's counters have
    // been set.
    const Case cases[] = {
        {"create_level(2, 1)", [&] { return create_level(ctx(), num(2), num(1)); }, 4},
        {"create_level(1, 2)", [&] { return create_level(ctx(), num(1), num(2)); }, 4},
        {"wavebs(3, 1)", [&] { return wavebs(ctx(), num(3), num(1)); }, 3},
        {"wavebs(2, 2)", [&] { return wavebs(ctx(), num(2), num(2)); }, 2},
        {"extract_basis", [&] {
             return extract_basis(ctx(), labelled_table(8, 1, 2), rows({{1, 1}, {2, 0}, {2, 1}}));
         }, 3},
        {"basis_display2d", [&] {
             return basis_display2d(ctx(), rows({{1, 0, 0}, {1, 0, 1}, {1, 1, 0}, {1, 1, 1}}));
         }, 4},
    };
    for (const Case& c : cases) {
        host.polls = 0;
        // This must be reset for each case, since the previous case left its own interrupt setting
        // behind. With 0 the call runs to its end.
        host.interrupt_from_poll = 0;
        EXPECT_EQ(c.call()->tag, TAG_ARRAY) << c.what;
        EXPECT_EQ(host.polls, c.polls) << c.what;
        host.polls = 0;
        // Interrupting from the last expected poll is the tightest case: the call has done nearly
        // all its work and must still answer the error instead of a finished array.
        host.interrupt_from_poll = c.polls;
        EXPECT_ERROR(c.call(), "interrupted", 0) << c.what;
    }
}

TEST_F(BasisToolsTest, ExtractOneDimensionalBases) {
    // Besides the root, a full level and the wavelet basis, the list has covers in shuffled order,
    // since values go to their packet's position whatever the order of the rows. The last basis
    // names (1, 1) twice, and a repeated packet is accepted.
    const Rows bases[] = {
        {{0, 0}},
        {{3, 0}, {3, 1}, {3, 2}, {3, 3}, {3, 4}, {3, 5}, {3, 6}, {3, 7}},
        {{3, 0}, {3, 1}, {2, 1}, {1, 1}},
        {{1, 1}, {3, 1}, {2, 1}, {3, 0}},
        {{2, 3}, {1, 0}, {3, 4}, {3, 5}},
        {{1, 0}, {1, 1}, {1, 1}},
    };
    // Length 8 halves evenly down to level 3. Length 13 does not, so its packets cannot all have
    // equal lengths within a level.
    for (int n : {8, 13}) {
        for (const Rows& basis : bases) {
            Anyval* result = extract_basis(ctx(), labelled_table(n, 1, 3), rows(basis));
            ASSERT_ARRAY(result, n, 1);
            // Equality is exact because extraction copies table values and computes nothing.
            EXPECT_EQ(matrix_rows(result), extracted_1d(n, basis)) << n;
        }
    }
    // The standard bases made here.
    for (int L = 0; L <= 3; ++L) {
        // Both sides get their rows from the same maker, so this shows that extraction accepts
        // these bases. The rows themselves are pinned in CreateLevelRows and WavebsRows.
        EXPECT_EQ(matrix_rows(extract_basis(ctx(), labelled_table(8, 1, 3),
                                            create_level(ctx(), num(L), num(1)))),
                  extracted_1d(8, matrix_rows(create_level(ctx(), num(L), num(1)))));
        EXPECT_EQ(matrix_rows(extract_basis(ctx(), labelled_table(8, 1, 3),
                                            wavebs(ctx(), num(L), num(1)))),
                  extracted_1d(8, matrix_rows(wavebs(ctx(), num(L), num(1)))));
    }
}

TEST_F(BasisToolsTest, ExtractTwoDimensionalBases) {
    // The last basis is the wavelet basis of depth 2 in shuffled order: three level-1 details, and
    // the four level-2 packets that replace (1, 0, 0).
    const Rows bases[] = {
        {{0, 0, 0}},
        matrix_rows(create_level(ctx(), num(2), num(2))),
        matrix_rows(wavebs(ctx(), num(2), num(2))),
        {{1, 1, 1}, {2, 0, 0}, {2, 1, 1}, {1, 0, 1}, {2, 0, 1}, {2, 1, 0}, {1, 1, 0}},
    };
    // An 8 x 4 table halves evenly twice in both directions, while 7 x 5 is odd in both, so row
    // and column spans of unequal length are covered too.
    for (auto [r, c] : {std::pair{8, 4}, std::pair{7, 5}}) {
        for (const Rows& basis : bases) {
            Anyval* result = extract_basis(ctx(), labelled_table(r, c, 2), rows(basis));
            ASSERT_ARRAY(result, r, c);
            EXPECT_EQ(matrix_rows(result), extracted_2d(r, c, basis)) << r << " x " << c;
        }
    }
}

// The basis's column count, not the table's shape, picks the dimension.
TEST_F(BasisToolsTest, ExtractFollowsTheBasisShape) {
    // A two-column basis on an 8 x 4 table answers 8 x 1. The expected labels have column 0, so
    // the values come from the table's first column.
    Anyval* columnwise = extract_basis(ctx(), labelled_table(8, 4, 2), rows({{1, 0}, {1, 1}}));
    ASSERT_ARRAY(columnwise, 8, 1);
    EXPECT_EQ(matrix_rows(columnwise), extracted_1d(8, {{1, 0}, {1, 1}}));

    const Rows quad = {{1, 0, 0}, {1, 0, 1}, {1, 1, 0}, {1, 1, 1}};
    // A single column cannot be split, so (1, i, 0) and (1, i, 1) together hold just what (1, i)
    // holds in one dimension. The expected value is therefore the one-dimensional one.
    Anyval* of_vector = extract_basis(ctx(), labelled_table(8, 1, 1), rows(quad));
    ASSERT_ARRAY(of_vector, 8, 1);
    EXPECT_EQ(matrix_rows(of_vector), extracted_1d(8, {{1, 0}, {1, 1}}));
}

TEST_F(BasisToolsTest, ExtractChecksInOrder) {
    aMatrix* complex_table = labelled_table(8, 1, 1);
    complex_table->im = static_cast<double*>(std::calloc(2, sizeof(double)));
    // Only the second imaginary part is nonzero, so a check that looked at the first element alone
    // would miss it.
    complex_table->im[1] = 1.0;
    // This has the shape of a table of depth 1, two rows in one column, but holds plain numbers
    // where a table holds nested arrays.
    aMatrix* plain_numbers = host.matrix({{1}, {2}});
    const Rows good = {{1, 0}, {1, 1}};
    // Pairs of faults show the order: a complex table is reported before a complex basis, and a
    // bad basis before a table of plain numbers. The basis is compared with the table's depth
    // last, so (2, 0), (2, 1), (1, 1), a proper cover, fails only because the table stops at level
    // 1.
    ExpectErrors({
        {"two-column table", extract_basis(ctx(), rows({{1, 2}}), rows(good)), "must be vector", 1},
        {"string basis", extract_basis(ctx(), labelled_table(8, 1, 1), host.string("b")),
         "must be array", 2},
        {"complex table", extract_basis(ctx(), complex_table, host.complex_matrix({{1}}, {{1}})),
         "must be real vector", 1},
        {"complex basis",
         extract_basis(ctx(), labelled_table(8, 1, 1), host.complex_matrix({{1, 0}}, {{0, 1}})),
         "must be real array", 2},
        {"four columns", extract_basis(ctx(), plain_numbers, rows({{0, 0, 0, 0}})),
         "invalid packet basis", 2},
        {"one column", extract_basis(ctx(), plain_numbers, rows({{0}})), "invalid packet basis", 2},
        {"uncovered leaf", extract_basis(ctx(), labelled_table(8, 1, 1), rows({{1, 0}})),
         "invalid packet basis", 2},
        {"invalid basis and invalid table", extract_basis(ctx(), plain_numbers, rows({{1, 0}})),
         "invalid packet basis", 2},
        {"fractional index", extract_basis(ctx(), plain_numbers, rows({{1, 0.5}})),
         "must be integer", 2},
        {"plain numbers as the table", extract_basis(ctx(), plain_numbers, rows(good)),
         "invalid packet table", 1},
        {"table without rows", extract_basis(ctx(), host.empty_matrix(0, 1), rows(good)),
         "invalid packet table", 1},
        {"basis deeper than the table",
         extract_basis(ctx(), labelled_table(8, 1, 1), rows({{2, 0}, {2, 1}, {1, 1}})),
         "invalid level in packet basis", 2},
        {"2d basis deeper than the table",
         extract_basis(ctx(), labelled_table(8, 8, 1), create_level(ctx(), num(2), num(2))),
         "invalid level in packet basis", 2},
        {"NaN in the basis", extract_basis(ctx(), labelled_table(8, 1, 1), rows({{kNaN, 0}})),
         "floating point error", 0},
        // The basis check's storage failure is its text, answered at 2.
        {"basis deeper than any tree",
         extract_basis(ctx(), labelled_table(8, 1, 1), rows({{31, 0}})), "out of memory", 2},
        {"2d basis deeper than any tree",
         extract_basis(ctx(), labelled_table(8, 8, 1), rows({{15, 0, 0}})), "out of memory", 2},
        {"basis without rows",
         extract_basis(ctx(), labelled_table(8, 1, 1), host.empty_matrix(0, 2)),
         "invalid packet basis", 2},
    });
}

// The values are fixed, so every run sees the same data, and r and c enter with different factors,
// so swapped rows and columns would show.
Rows sample_rows(int rows, int cols) {
    Rows m(static_cast<size_t>(rows), std::vector<double>(static_cast<size_t>(cols)));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            m[r][c] = std::sin(0.37 * r + 1.3 * c + 0.2) + 0.05 * r - 0.02 * c;
    return m;
}

// On a packet table made by wpt: the level basis answers that level, the
// wavelet basis answers dwt, and any basis answers wpt to that basis.
TEST_F(BasisToolsTest, ExtractFromPacketTransforms) {
    const Wavelet* filters[] = {daublet_registry[1], daublet_registry[2], symmlet_registry[4]};
    for (const Wavelet* w : filters) {
        // The registry entry is checked before filter_matrix receives it.
        ASSERT_NE(w, nullptr);
        // With L = 3 the 8 columns halve down to 1, the most that this size allows. A single
        // column is treated as one-dimensional data.
        for (auto [r, c] : {std::pair{16, 1}, std::pair{16, 8}}) {
            const int L = 3;
            const int dimension = c == 1 ? 1 : 2;
            aMatrix* data = host.matrix(sample_rows(r, c));
            Anyval* table = wpt(ctx(), data, num(L), filter_matrix(host, w));
            ASSERT_ARRAY(table, L + 1, 1);

            Anyval* level = extract_basis(ctx(), table, create_level(ctx(), num(L), num(dimension)));
            // Each table element stands for a nested array, starting with level 0, so level L is
            // element L. The table has L + 1 rows for that reason.
            const aMatrix* table_level = static_cast<const aMatrix*>(
                nested_value(static_cast<const aMatrix*>(table)->re, L));
            // The level basis only copies what the table already holds, so this comparison is
            // exact. The two below allow 1e-12 because dwt and wpt to a basis are separate
            // computations whose rounding may differ.
            EXPECT_EQ(matrix_rows(level), matrix_rows(table_level));

            Anyval* wavelet_layout =
                extract_basis(ctx(), table, wavebs(ctx(), num(L), num(dimension)));
            EXPECT_NEAR_ROWS(matrix_rows(wavelet_layout),
                             matrix_rows(dwt(ctx(), data, num(L), filter_matrix(host, w))),
                             1e-12);

            // In two dimensions this basis stops at level 2 while the table goes to level 3, so
            // extraction must also work when the deepest level is not used.
            Anyval* mixed = dimension == 1 ? rows({{1, 1}, {3, 0}, {3, 1}, {2, 1}})
                                           : rows({{1, 1, 1}, {2, 0, 0}, {2, 1, 1}, {1, 0, 1},
                                                   {2, 0, 1}, {2, 1, 0}, {1, 1, 0}});
            EXPECT_NEAR_ROWS(matrix_rows(extract_basis(ctx(), table, mixed)),
                             matrix_rows(wpt(ctx(), data, mixed, filter_matrix(host, w))),
                             1e-12);
        }
    }
}

// 0.0 exactly where `line(r, c)` holds, 255.0 elsewhere.
::testing::AssertionResult IsPicture(const Anyval* picture,
                                     const std::function<bool(int, int)>& line) {
    // The shape is settled first, because the loops below index 128 x 128 cells without further
    // checks.
    if (::testing::AssertionResult shape = IsArray(picture, 128, 128); !shape)
        return shape;
    const Rows cells = matrix_rows(picture);
    for (int r = 0; r < 128; ++r)
        for (int c = 0; c < 128; ++c)
            if (cells[r][c] != (line(r, c) ? 0.0 : 255.0))
                return ::testing::AssertionFailure()
                       << "cell (" << r << ", " << c << ") is " << cells[r][c];
    return ::testing::AssertionSuccess();
}

TEST_F(BasisToolsTest, DisplayPictures) {
    // The root fills the whole picture, so only the outer frame is drawn.
    EXPECT_TRUE(IsPicture(basis_display2d(ctx(), rows({{0, 0, 0}})), [](int r, int c) {
        return r == 0 || r == 127 || c == 0 || c == 127;
    }));
    // Level-1 packets are 64 cells wide. A packet draws its bottom and left edges, so the split
    // shows on row 63, the last row of the upper packets, and on column 64, the first of the
    // right-hand ones. Each dividing line is thus one cell thick.
    EXPECT_TRUE(IsPicture(basis_display2d(ctx(), create_level(ctx(), num(1), num(2))),
                          [](int r, int c) {
                              return r == 0 || r == 63 || r == 127 || c == 0 || c == 64 ||
                                     c == 127;
                          }));
    // The wavelet basis of depth 2: the level-1 detail squares and four
    // level-2 squares in the top-left quarter.
    EXPECT_TRUE(IsPicture(basis_display2d(ctx(), wavebs(ctx(), num(2), num(2))),
                          [](int r, int c) {
                              const bool edge = r == 0 || r == 127 || c == 0 || c == 127;
                              const bool level1 = r == 63 || c == 64;
                              // Level-2 packets are 32 cells wide, which puts their lines on row
                              // 31 and column 32, and only within the first 64 cells of the other
                              // direction.
                              const bool level2 = (r == 31 && c < 64) || (c == 32 && r < 64);
                              return edge || level1 || level2;
                          }));
    // Depth 7: each level-7 packet is a single cell.
    Anyval* deep = basis_display2d(ctx(), wavebs(ctx(), num(7), num(2)));
    ASSERT_ARRAY(deep, 128, 128);
    const Rows cells = matrix_rows(deep);
    // This cell is the packet (7, 1, 1). With 128 / 2^7 = 1 cell to a packet, it consists of
    // nothing but its own edge. Level-6 packets are 2 x 2, so they keep one light cell, as the
    // next checks show.
    EXPECT_EQ(cells[1][1], 0.0);
    EXPECT_EQ(cells[1][2], 0.0);   // left edge of (6, 0, 1), rows 0-1, column 2
    EXPECT_EQ(cells[2][3], 255.0);  // inside (6, 1, 1)
    EXPECT_EQ(cells[3][3], 0.0);   // bottom edge of (6, 1, 1)
}

TEST_F(BasisToolsTest, DisplayChecksInOrder) {
    // The column count is checked before the levels (a level of 9 in two columns is reported as
    // the wrong dimension), and all levels before the other entries (the 0.5 in the first row
    // yields to the 8 in the second). Level 7 is the deepest that 128 cells can show. 5e9 does not
    // fit in 32 bits, yet must get the same answer as level 8.
    ExpectErrors({
        {"string", basis_display2d(ctx(), host.string("b")), "must be array", 1},
        {"complex", basis_display2d(ctx(), host.complex_matrix({{0, 0}}, {{0, 1}})),
         "must be real array", 1},
        {"two columns", basis_display2d(ctx(), rows({{9, 0}})),
         "must be 2 dimensional packet basis", 1},
        {"level 8", basis_display2d(ctx(), rows({{8, 0, 0}})), "too many levels to be displayed",
         1},
        {"level 8 in a basis of bad entries",
         basis_display2d(ctx(), rows({{1, 0.5, 0}, {8, 0, 0}})), "too many levels to be displayed",
         1},
        {"level 5e9", basis_display2d(ctx(), rows({{5e9, 0, 0}})),
         "too many levels to be displayed", 1},
        {"fractional index", basis_display2d(ctx(), rows({{1, 0, 1.5}})), "must be integer", 1},
        {"index out of range", basis_display2d(ctx(), rows({{1, 0, 2}})), "invalid packet basis",
         1},
        {"not a cover", basis_display2d(ctx(), rows({{1, 0, 0}, {1, 1, 1}})),
         "invalid packet basis", 1},
        {"no rows", basis_display2d(ctx(), host.empty_matrix(0, 3)), "invalid packet basis", 1},
    });
}

}  // namespace
