// icpt and ilct: reconstruction from every level and from mixed bases, the
// check orders of the vector and matrix forms, interrupts and FFT failures.
#include <cmath>

#include "tests/cosine/cosine_fixture.h"
#include "tests/cosine/cosine_reference.h"

namespace {

using Rows = std::vector<std::vector<double>>;

// Each test gets its coefficients by running the forward transform or by writing them out, then
// inverts them over a basis whose rows name blocks: level and k for a vector, level, i and j for a
// matrix. The helpers here build the table and the one-level bases that most tests share.
class Icpt : public CosineTest {
protected:
    // The table has levels + 1 elements, level 0 included, so two levels give a 3 x 1 array. The
    // check is an EXPECT because a fatal ASSERT cannot be used in a function that returns a value;
    // a wrong shape is recorded and the table is still returned.
    Anyval* table_of(aMatrix* x, int levels) {
        Anyval* table = call_cpt(x, levels);
        EXPECT_TRUE(IsArray(table, levels + 1, 1));
        return table;
    }
    // The cast is unchecked: the argument must be a nested array such as table_of returns, and l
    // must lie between 0 and its levels.
    static Anyval* element(Anyval* table, int l) {
        return nested_value(static_cast<const aMatrix*>(table)->re, l);
    }
    // Every block (level, k) of one level.
    aMatrix* full_basis(int level) {
        // Level 2 gives {2,0}, {2,1}, {2,2}, {2,3}; level 0 gives the single row {0,0}, the whole
        // vector as one block.
        Rows rows;
        for (int k = 0; k < (1 << level); ++k) rows.push_back({double(level), double(k)});
        return host.matrix(rows);
    }
    // A level splits both sides, so there are 4^level rows: one at level 0, the four quarters at
    // level 1, sixteen blocks at level 2.
    aMatrix* full_basis2d(int level) {
        Rows rows;
        for (int i = 0; i < (1 << level); ++i)
            for (int j = 0; j < (1 << level); ++j)
                rows.push_back({double(level), double(i), double(j)});
        return host.matrix(rows);
    }
};

TEST_F(Icpt, EveryLevelOfAVectorTableRestoresTheVector) {
    // Each length is a multiple of 2^(levels + 1), so the bell has a half-length of at least 1.
    // The 24 samples cover a length that is no power of two: at level 2 they split into four
    // blocks of 6.
    struct Case {
        int n, levels;
    } cases[] = {{8, 1}, {16, 2}, {24, 2}, {64, 3}};
    for (const Case& c : cases) {
        const std::vector<double> x = test_signal(c.n);
        Anyval* table = table_of(host.vector(x), c.levels);
        for (int l = 0; l <= c.levels; ++l) {
            SCOPED_TRACE(testing::Message() << c.n << " samples, level " << l << " of " << c.levels);
            // The level argument stays the one the table was made with, even when l is smaller;
            // only the coefficients and the basis change with l.
            Anyval* back = call_icpt(element(table, l), c.levels, full_basis(l));
            ASSERT_ARRAY(back, c.n, 1);
            EXPECT_NEAR_ROWS(matrix_rows(back), column_rows(x), 1e-12);
        }
    }
}

TEST_F(Icpt, MixedLevelBasesWithinTheLevelRestoreTheVector) {
    const std::vector<double> x = test_signal(16);
    Anyval* table = table_of(host.vector(x), 2);
    // Each block's coefficients from its own level's element.
    auto coefficients = [&](const std::vector<std::pair<int, int>>& blocks) {
        // A block of a level starts at k * len. For {2,2}, len is 16 >> 2 = 4 and samples 8 to 11
        // are copied from level 2; for {1,0}, len is 8 and samples 0 to 7 come from level 1.
        // Together the blocks of a basis fill all 16 places.
        std::vector<double> c(16);
        for (auto [level, k] : blocks) {
            const int len = 16 >> level;
            Rows source = level_rows(table, level);
            for (int t = k * len; t < (k + 1) * len; ++t) c[t] = source[t][0];
        }
        return c;
    };
    // Every basis covers the 16 samples exactly once. The last one lists its blocks out of order,
    // samples 12 to 15 first, then 0 to 7, then 8 to 11, and must still restore x, so the order of
    // the rows has no meaning.
    const std::vector<std::vector<std::pair<int, int>>> bases = {
        {{1, 0}, {2, 2}, {2, 3}}, {{2, 0}, {2, 1}, {1, 1}}, {{2, 3}, {0 + 1, 0}, {2, 2}}};
    for (const auto& blocks : bases) {
        Rows rows;
        for (auto [level, k] : blocks) rows.push_back({double(level), double(k)});
        Anyval* back = call_icpt(host.vector(coefficients(blocks)), 2, host.matrix(rows));
        ASSERT_ARRAY(back, 16, 1);
        EXPECT_NEAR_ROWS(matrix_rows(back), column_rows(x), 1e-12);
    }
}

// Only an identical row is tolerated. Two different blocks over the same samples, such as {0,0}
// with {1,0}, are refused as an invalid packet basis in VectorFaultsInCheckOrder.
TEST_F(Icpt, ARepeatedBasisRowCountsOnce) {
    const std::vector<double> x = test_signal(8);
    Anyval* table = table_of(host.vector(x), 1);
    Anyval* back = call_icpt(element(table, 1), 1, host.matrix({{1, 0}, {1, 1}, {1, 1}}));
    EXPECT_NEAR_ROWS(matrix_rows(back), column_rows(x), 1e-12);

    const Rows m = test_matrix(4, 4);
    table = table_of(host.matrix(m), 1);
    // Here the second {1,0,1} does not follow the first one directly, so dropping only adjacent
    // duplicates would not be enough.
    back = call_icpt(element(table, 1), 1,
                     host.matrix({{1, 0, 0}, {1, 0, 1}, {1, 1, 0}, {1, 0, 1}, {1, 1, 1}}));
    EXPECT_NEAR_ROWS(matrix_rows(back), m, 1e-12);
}

TEST_F(Icpt, IlctWithTheBuiltInFormulaEqualsIcpt) {
    for (aMatrix* x : {host.vector(test_signal(16)), host.matrix(test_matrix(8, 8))}) {
        // One column decides between the two basis shapes: a vector needs rows of two numbers, a
        // matrix rows of three.
        const bool vector = x->cols == 1;
        Anyval* table = table_of(x, 2);
        aMatrix* basis = vector ? full_basis(2) : full_basis2d(2);
        Anyval* builtin = call_icpt(element(table, 2), 2, basis);
        // The two results are compared with each other rather than with x, which allows a tighter
        // tolerance than the reconstruction tests use.
        Anyval* user = ilct(ctx, element(table, 2), host.scalar(2), basis,
                            bell_function());
        ASSERT_ARRAY(user, x->rows, x->cols);
        EXPECT_NEAR_ROWS(matrix_rows(user), matrix_rows(builtin), 1e-14);
    }
}

TEST_F(Icpt, EveryLevelOfAMatrixTableRestoresTheMatrix) {
    // Both sides of each matrix are multiples of 2^(levels + 1), for example 16 and 8 with 2
    // levels. The sizes include non-square ones both ways round and a side of 6, which is no power
    // of two.
    struct Case {
        int rows, cols, levels;
    } cases[] = {{4, 4, 1}, {2, 2, 0}, {4, 6, 0}, {8, 8, 2}, {8, 16, 1},
                 // More rows than columns.
                 {16, 4, 1}, {16, 8, 2}};
    for (const Case& c : cases) {
        const Rows m = test_matrix(c.rows, c.cols);
        Anyval* table = table_of(host.matrix(m), c.levels);
        for (int l = 0; l <= c.levels; ++l) {
            SCOPED_TRACE(testing::Message() << c.rows << " x " << c.cols << ", level " << l);
            Anyval* back = call_icpt(element(table, l), c.levels, full_basis2d(l));
            ASSERT_ARRAY(back, c.rows, c.cols);
            EXPECT_NEAR_ROWS(matrix_rows(back), m, 1e-12);
        }
    }
}

TEST_F(Icpt, AMixedMatrixBasisGivesAMatrixOfTheSameSize) {
    Anyval* table = table_of(host.matrix(test_matrix(8, 8)), 2);
    // The first three rows are quarters at level 1. The last four are the level 2 blocks with i
    // and j in 2 to 3, which make up the remaining quarter {1,1,1}, so the basis covers the matrix
    // exactly once. All coefficients come from level 1, though, so those four blocks do not hold
    // level 2 coefficients and only the size of the result is checked.
    aMatrix* basis = host.matrix({{1, 0, 0}, {1, 0, 1}, {1, 1, 0}, {2, 2, 2}, {2, 2, 3},
                                  {2, 3, 2}, {2, 3, 3}});
    ASSERT_ARRAY(call_icpt(element(table, 1), 2, basis), 8, 8);
}

TEST_F(Icpt, VectorFaultsInCheckOrder) {
    aMatrix* eight = host.vector(test_signal(8));
    aMatrix* twelve = host.vector(test_signal(12));
    aMatrix* halves = host.matrix({{1, 0}, {1, 1}});
    // The level is passed as a value instead of an int, so that complex, fractional and negative
    // levels can reach the function.
    const auto icpt_of = [&](Anyval* c, Anyval* level, Anyval* basis) {
        return icpt(ctx, c, level, basis);
    };
    // Some cases hold two faults, and the error expected shows which check comes first. A complex
    // level beside complex coefficients is told as position 1. With level -1 and 1.5 in the basis,
    // the fraction wins, and it is told at position 2 although it sits in the third argument.
    // Level 3 fails on 12 samples because 12 is no multiple of 8. With 16 samples a level 2 block
    // would fit, so there it is the level argument of 1 that rules it out. A basis that leaves
    // samples out or covers them twice is told at position 2, not 3.
    ExpectErrors({
        {"complex coefficients",
         icpt_of(host.complex_matrix({{1}, {2}}, {{0}, {1}}), host.scalar(1, 1), halves),
         "must be real array", 1},
        {"complex level", icpt_of(eight, host.scalar(1, 1), halves), "must be real", 2},
        {"complex basis", icpt_of(eight, host.scalar(1), host.complex_matrix({{1, 0}}, {{0, 1}})),
         "must be real array", 3},
        {"fraction in basis before level", icpt_of(eight, host.scalar(-1), host.matrix({{1.5, 0}})),
         "must be integer", 2},
        {"fractional level", icpt_of(eight, host.scalar(1.5), halves), "must be integer", 2},
        {"negative level", icpt_of(eight, host.scalar(-1), halves), "invalid level", 2},
        {"12 not divisible by 8", icpt_of(twelve, host.scalar(3), halves), "invalid level", 2},
        {"basis deeper than 12 admits",
         icpt_of(twelve, host.scalar(1), host.matrix({{3, 0}, {1, 1}})), "invalid level", 3},
        {"basis deeper than the level",
         icpt_of(host.vector(test_signal(16)), host.scalar(1),
                 host.matrix({{2, 0}, {2, 1}, {1, 1}})),
         "invalid level", 3},
        {"gap", icpt_of(eight, host.scalar(1), host.matrix({{1, 0}})), "invalid packet basis", 2},
        {"overlap", icpt_of(eight, host.scalar(1), host.matrix({{0, 0}, {1, 0}})),
         "invalid packet basis", 2},
        {"index out of range", icpt_of(eight, host.scalar(1), host.matrix({{1, 2}})),
         "invalid packet basis", 2},
        {"no rows", icpt_of(eight, host.scalar(1), host.empty_matrix(0, 2)), "invalid packet basis",
         2},
        {"four columns", icpt_of(eight, host.scalar(1), host.matrix({{0, 0, 0, 0}})),
         "invalid packet basis", 2},
        {"rectangles for a vector", icpt_of(eight, host.scalar(1), host.matrix({{0, 0, 0}})),
         "must be 1 dimensional packet basis", 3},
        {"scalar basis", icpt_of(eight, host.scalar(1), host.scalar(0)), "must be array", 3},
    });
    // The first three arguments are valid here, so the error can only come from the bell.
    EXPECT_ERROR(ilct(ctx, static_cast<Anyval*>(eight), host.scalar(1), halves, host.scalar(1)),
                 "must be function", 4);
}

TEST_F(Icpt, MatrixFaultsInCheckOrder) {
    aMatrix* four = host.matrix(test_matrix(4, 4));
    aMatrix* eight = host.matrix(test_matrix(8, 8));
    // The four blocks of level 1 tile a matrix of either size used here, so cases that pass them
    // fail for another reason than coverage.
    aMatrix* quarters = host.matrix({{1, 0, 0}, {1, 0, 1}, {1, 1, 0}, {1, 1, 1}});
    const auto icpt_of = [&](Anyval* c, Anyval* level, Anyval* basis) {
        return icpt(ctx, c, level, basis);
    };
    // A level too deep in the basis has its own text here, "invalid level in packet basis", where
    // the vector form says just "invalid level". Level 4 fails on the 8 x 8 matrix because 8 is no
    // multiple of 16. The gap case gives only the two diagonal quarters and leaves the other two
    // uncovered.
    ExpectErrors({
        {"complex basis",
         icpt_of(four, host.scalar(1), host.complex_matrix({{1, 0, 0}}, {{0, 0, 1}})),
         "must be real array", 3},
        {"two-column basis", icpt_of(four, host.scalar(1), host.matrix({{1, 0}, {1, 1}})),
         "must be 2 dimensional packet basis", 3},
        {"fraction in basis before level",
         icpt_of(four, host.scalar(0.5), host.matrix({{1, 0, 1.5}})), "must be integer", 2},
        {"fractional level", icpt_of(four, host.scalar(0.5), quarters), "must be integer", 2},
        {"8 not divisible by 16", icpt_of(eight, host.scalar(4), quarters), "invalid level", 2},
        {"basis deeper than 4 admits", icpt_of(four, host.scalar(1), host.matrix({{3, 0, 0}})),
         "invalid level in packet basis", 3},
        {"basis deeper than the level", icpt_of(eight, host.scalar(0), quarters),
         "invalid level in packet basis", 3},
        {"gap", icpt_of(four, host.scalar(1), host.matrix({{1, 0, 0}, {1, 1, 1}})),
         "invalid packet basis", 2},
        {"no rows", icpt_of(four, host.scalar(1), host.empty_matrix(0, 3)), "invalid packet basis",
         2},
    });
}

// Only arrays of more than one column take the matrix path: one without
// columns is a vector of its rows whose coefficients read as 0.
TEST_F(Icpt, ArraysWithoutColumnsAreVectors) {
    aMatrix* none = host.empty_matrix(0, 0);
    aMatrix* whole = host.matrix({{0, 0}});
    // The rows member is the expected length: an 8 x 0 array comes back as 8 x 1, a 0 x 0 array as
    // 0 x 1.
    struct Case {
        const char* name;
        Anyval* result;
        int rows;
    } shapes[] = {
        {"no rows", call_icpt(none, 0, whole), 0},
        {"no rows, a deeper basis", call_icpt(none, 1, host.matrix({{1, 0}, {1, 1}})), 0},
        {"a user bell", call_ilct(none, 0, whole, host.function([](Anyval* x) { return x; })), 0},
        {"rows", call_icpt(host.empty_matrix(8, 0), 1, full_basis(1)), 8},
    };
    for (const Case& c : shapes) {
        SCOPED_TRACE(c.name);
        ASSERT_ARRAY(c.result, c.rows, 1);
        // The tolerance is 0 because the expected values are exact zeros, not results of rounding.
        EXPECT_NEAR_ROWS(matrix_rows(c.result), column_rows(std::vector<double>(c.rows)), 0.0);
    }
    // The message is the vector one, which shows that a 0 x 0 array is not sent down the matrix
    // path even when its basis has three columns.
    EXPECT_ERROR(call_icpt(none, 0, host.matrix({{0, 0, 0}})), "must be 1 dimensional packet basis",
                 3);
}

// Data shorter than 2^(L+1) samples have a bell of half-length 0: every
// block comes back as its DCT-IV, unfolded into nothing, and no bell value
// is asked.
TEST_F(Icpt, ABellOfHalfLengthZeroLeavesTheBlocksAsTheirTransformsLeftThem) {
    // One sample is fewer than 2^(0+1) = 2. The orthonormal DCT-IV of a single value is that
    // value, since sqrt(2) * cos(pi/4) = 1, so 5 comes back as 5.
    Anyval* back = call_icpt(host.vector({5}), 0, host.matrix({{0, 0}}));
    ASSERT_ARRAY(back, 1, 1);
    EXPECT_NEAR_ROWS(matrix_rows(back), column_rows({5}), 1e-15);
    // Four samples at level 2: a block of two, then two single samples.
    const std::vector<double> x = {1, 2, 3, 4};
    // Four samples are fewer than 2^(2+1) = 8. The row {1,0} takes samples 0 and 1, {2,2} sample 2
    // and {2,3} sample 3.
    back = call_ilct(host.vector(x), 2, host.matrix({{1, 0}, {2, 2}, {2, 3}}),
                     bell_function());
    ASSERT_ARRAY(back, 4, 1);
    EXPECT_EQ(host.function_calls, 0);
    std::vector<double> expected = reference::dct4({1, 2});
    // The two blocks of one sample are their own transforms, so 3 and 4 are expected unchanged
    // after the transform of {1, 2}.
    expected.insert(expected.end(), {3, 4});
    EXPECT_NEAR_ROWS(matrix_rows(back), column_rows(expected), 1e-13);
}

TEST_F(Icpt, VectorsPollBeforeEveryBlockAndMatricesOnce) {
    Anyval* table = table_of(host.vector(test_signal(16)), 2);
    // The count is cleared after the table is built, so that only polls of the inverse are
    // counted.
    host.polls = 0;
    ASSERT_ARRAY(call_icpt(element(table, 2), 2, full_basis(2)), 16, 1);
    EXPECT_EQ(host.polls, 4);
    // The call would poll four times, once for each block. The interrupt arrives at the third
    // poll, when the work is already under way.
    host.interrupt_from_poll = host.polls + 3;
    EXPECT_ERROR(call_icpt(element(table, 2), 2, full_basis(2)), "interrupted", 0);

    // The interrupt has to be switched off before the next table is built, or it could end the
    // forward transform instead of the call under test.
    host.interrupt_from_poll = 0;
    table = table_of(host.matrix(test_matrix(8, 8)), 1);
    host.polls = 0;
    ASSERT_ARRAY(call_icpt(element(table, 1), 1, full_basis2d(1)), 8, 8);
    // The basis has four blocks, yet there is one poll, so the interrupt below has to be set for
    // the very next one.
    EXPECT_EQ(host.polls, 1);
    host.interrupt_from_poll = host.polls + 1;
    EXPECT_ERROR(call_icpt(element(table, 1), 1, full_basis2d(1)), "interrupted", 0);
}

TEST_F(Icpt, TrapsInsideTheInverseReleaseItsWorkMemory) {
    auto with_infinities = test_matrix(4, 4);
    // Row 0, column 3 lies in the quarter {1,0,1}. The infinity is put straight into the
    // coefficients, without a forward transform that would meet it first.
    with_infinities[0][3] = INFINITY;
    ExpectErrors({
        {"an infinity in the host FFT",
         call_icpt(host.vector({1, 2, INFINITY, 4, 5, 6, 7, 8}), 1, full_basis(1)),
         "floating point error", 0},
        {"an infinity in a matrix's FFT",
         call_icpt(host.matrix(with_infinities), 1, full_basis2d(1)), "floating point error", 0},
        {"a bell that overflows as it is sampled",
         call_ilct(host.vector(test_signal(8)), 1, full_basis(1), overflowing_bell()), "overflow",
         0},
        {"the same for a matrix",
         call_ilct(host.matrix(test_matrix(4, 4)), 1, full_basis2d(1), overflowing_bell()),
         "overflow", 0},
    });
}

TEST_F(Icpt, AnFftFailureEndsTheCallAtPositionZero) {
    // Both tables are made before any failure is set up, because the forward transform could
    // otherwise use it up.
    Anyval* vector_table = table_of(host.vector(test_signal(16)), 1);
    Anyval* matrix_table = table_of(host.matrix(test_matrix(4, 4)), 1);
    // With 0 the first FFT of the call fails, with 1 the second one, after one has succeeded. Both
    // inverses therefore need at least two FFTs with these bases.
    for (int good : {0, 1}) {
        SCOPED_TRACE(good);
        quorf_fail_after(good, QuorfFailure::error_value);
        EXPECT_ERROR(call_icpt(element(vector_table, 1), 1, full_basis(1)), "internal fft error", 0);
        // The failure is set again for the matrix call, since the vector call has already run into
        // the first one.
        quorf_fail_after(good, QuorfFailure::error_value);
        EXPECT_ERROR(call_icpt(element(matrix_table, 1), 1, full_basis2d(1)), "internal fft error",
                     0);
    }
}

}  // namespace
