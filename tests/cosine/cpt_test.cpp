// cpt and lct on vectors and matrices: tables against the formulas, the
// check order, interrupts and FFT failures.
#include <cmath>

#include "tests/cosine/cosine_fixture.h"
#include "tests/cosine/cosine_reference.h"

namespace {

using Cpt = CosineTest;

// Every level of one table shares one bell, whose half-length is half the shortest block: 12
// samples to level 1 give blocks of 12 and 6, and 12 >> 2 = 3 for both.
TEST_F(Cpt, VectorLevelsAreTheFoldedBlocksTransformed) {
    struct Case {
        int n, levels;
    } cases[] = {{2, 0}, {4, 1}, {12, 1}, {16, 2}, {24, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " samples, level " << c.levels);
        std::vector<double> x = test_signal(c.n);
        Anyval* table = call_cpt(host.vector(x), c.levels);
        ASSERT_ARRAY(table, c.levels + 1, 1);
        for (int l = 0; l <= c.levels; ++l)
            EXPECT_NEAR_ROWS(level_rows(table, l),
                             column_rows(reference::cpt_level(x, l, c.n >> (c.levels + 1))), 1e-13);
    }
}

TEST_F(Cpt, MatrixLevelsAreTheFoldedTilesTransformed) {
    // half is the bell's half-length written out by hand, min(rows, cols) >> (levels + 1): 8 x 16
    // to level 1 gives 8 >> 2 = 2, and 16 x 4 gives 4 >> 2 = 1.
    struct Case {
        int rows, cols, levels, half;
    } cases[] = {{2, 2, 0, 1}, {4, 4, 1, 1}, {4, 6, 0, 2}, {8, 8, 2, 1}, {8, 16, 1, 2},
                 // More rows than columns: the bell comes from the columns.
                 {16, 4, 1, 1}, {8, 2, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " x " << c.cols << ", level " << c.levels);
        auto x = test_matrix(c.rows, c.cols);
        Anyval* table = call_cpt(host.matrix(x), c.levels);
        ASSERT_ARRAY(table, c.levels + 1, 1);
        for (int l = 0; l <= c.levels; ++l)
            EXPECT_NEAR_ROWS(level_rows(table, l), reference::cpt_level2d(x, l, c.half), 1e-13);
    }
}

// bell_function() without an argument samples the reference's copy of the built-in formula, so
// both tables must agree more tightly (1e-14) than either is held to the reference sums (1e-13).
TEST_F(Cpt, LctWithTheBuiltInFormulaGivesCptsTable) {
    for (aMatrix* x : {host.vector(test_signal(16)), host.matrix(test_matrix(8, 8))}) {
        Anyval* builtin = call_cpt(x, 2);
        Anyval* user = call_lct(x, 2, bell_function());
        ASSERT_ARRAY(user, 3, 1);
        for (int l = 0; l <= 2; ++l)
            EXPECT_NEAR_ROWS(level_rows(user, l), level_rows(builtin, l), 1e-14);
    }
}

TEST_F(Cpt, ArgumentFaultsInCheckOrder) {
    aMatrix* complex_x = host.complex_matrix({{1}, {2}}, {{0}, {1}});
    aMatrix* twelve = host.vector(test_signal(12));
    aMatrix* row = host.matrix({test_signal(8)});
    const auto cpt_of = [&](Anyval* x, Anyval* level) { return cpt(ctx, x, level); };
    // Several calls carry two faults at once, and the expected text tells which check comes first:
    // complex data wins over the level 1.5, and -1.5 fails on its range before its fraction.
    // 4294967296 is 2^32, which cut to 32 bits would become 0, a valid level for 12 samples. Level
    // 2 needs a length divisible by 2^3 = 8, and level 1 needs both sides divisible by 4, which 6
    // columns are not.
    ExpectErrors({
        {"complex data first", cpt_of(complex_x, host.scalar(1.5)), "must be real array", 1},
        {"complex level", cpt_of(twelve, host.scalar(1, 1)), "must be real", 2},
        {"fraction", cpt_of(twelve, host.scalar(1.5)), "must be integer", 2},
        {"negative", cpt_of(twelve, host.scalar(-1)), "invalid level", 2},
        {"range before integrality", cpt_of(twelve, host.scalar(-1.5)), "invalid level", 2},
        {"past 32 bits", cpt_of(twelve, host.scalar(4294967296.0)), "invalid level", 2},
        {"12 not divisible by 8", cpt_of(twelve, host.scalar(2)), "invalid level", 2},
        {"4 x 6 at level 1", cpt_of(host.matrix(test_matrix(4, 6)), host.scalar(1)),
         "invalid level", 2},
        {"string data", cpt_of(host.string("x"), host.scalar(1)), "must be array", 1},
        {"array level", cpt_of(twelve, host.vector({1})), "non-scalar value", 2},
        {"function data", cpt_of(host.function([](Anyval* a) { return a; }), host.scalar(1)),
         "illegal context", 1},
    });
    // A 1 x 8 array counts as a matrix, so its single row rules out even level 0, which 8 samples
    // in a column would allow. The large levels probe the arithmetic on level + 1: 31 asks for a
    // shift by 32, and 4294967295 + 1 wraps to 0 in 32 bits.
    for (double level : {0.0, 3.0, 30.0, 31.0, 4294967295.0}) {
        SCOPED_TRACE(level);
        EXPECT_ERROR(call_cpt(row, level), "invalid level", 2);
    }
    // 12 samples are valid at level 1, so the bell is the only fault here.
    EXPECT_ERROR(call_lct(twelve, 1, host.scalar(1)), "must be function", 3);
    // Two samples are also too few for level 1, yet the complex data is reported first.
    EXPECT_ERROR(call_lct(complex_x, 1, bell_function()), "must be real array", 1);
}

TEST_F(Cpt, VectorsPollOnceAndMatricesOnceALevel) {
    ASSERT_ARRAY(call_cpt(host.vector(test_signal(16)), 2), 3, 1);
    EXPECT_EQ(host.polls, 1);
    host.polls = 0;
    ASSERT_ARRAY(call_cpt(host.matrix(test_matrix(8, 8)), 2), 3, 1);
    EXPECT_EQ(host.polls, 3);

    // The threshold is already behind the count of 3 polls, so the very next poll interrupts.
    host.interrupt_from_poll = 1;
    EXPECT_ERROR(call_cpt(host.vector(test_signal(16)), 2), "interrupted", 0);
    // Counted from the polls made so far, the third poll of this call is the one for level 2, so
    // the interrupt arrives when two levels have been through.
    host.interrupt_from_poll = host.polls + 3;
    EXPECT_ERROR(call_cpt(host.matrix(test_matrix(8, 8)), 2), "interrupted", 0);
}

TEST_F(Cpt, AnFftFailureAnywhereEndsTheCallAtPositionZero) {
    // 0 makes the first FFT fail, 4 a later one, when part of the table has already been computed.
    // The switch is set again before each call, and TearDown clears it even if an expectation
    // fails.
    for (int good : {0, 4}) {
        SCOPED_TRACE(good);
        quorf_fail_after(good, QuorfFailure::error_value);
        EXPECT_ERROR(call_cpt(host.vector(test_signal(16)), 2), "internal fft error", 0);
        quorf_fail_after(good, QuorfFailure::two_columns);
        EXPECT_ERROR(call_cpt(host.matrix(test_matrix(4, 4)), 1), "internal fft error", 0);
    }
}

TEST_F(Cpt, ABellAboveOneEndsTheCallWithAFloatingPointError) {
    // The complement of 1.5 is sqrt(1 - 2.25), the root of a negative number, which traps as an
    // invalid operation.
    aLambda* too_high = host.function([this](Anyval*) -> Anyval* { return host.scalar(1.5); });
    EXPECT_ERROR(call_lct(host.vector(test_signal(8)), 1, too_high), "floating point error", 0);
}

// A trap ends the call wherever it fires; the bell, the work planes and the
// FFT's columns are released all the same (LeakSanitizer sees to it).
TEST_F(Cpt, TrapsInsideTheTransformReleaseItsWorkMemory) {
    // An infinity passes through sums with finite numbers without a trap; the invalid operation
    // comes when infinities of opposite sign meet or one is multiplied by zero.
    auto with_infinities = test_matrix(4, 4);
    with_infinities[1][2] = with_infinities[3][0] = INFINITY;
    ExpectErrors({
        {"infinities in the host FFT",
         call_cpt(host.vector({INFINITY, INFINITY, 1, 1, 1, 1, 1, 1}), 1), "floating point error",
         0},
        {"infinities in a matrix's FFT", call_cpt(host.matrix(with_infinities), 1),
         "floating point error", 0},
        {"a bell that overflows as it is sampled",
         call_lct(host.vector(test_signal(8)), 1, overflowing_bell()), "overflow", 0},
        {"the same for a matrix", call_lct(host.matrix(test_matrix(4, 4)), 1, overflowing_bell()),
         "overflow", 0},
    });
}

// The tolerance is 0 because sums of products with zero are exact, so anything left over from
// uninitialised memory would show.
TEST_F(Cpt, DataWithoutARealPlaneReadsAsZeros) {
    Anyval* table = call_cpt(host.empty_matrix(8, 1), 1);
    ASSERT_ARRAY(table, 2, 1);
    EXPECT_NEAR_ROWS(level_rows(table, 1), column_rows(std::vector<double>(8)), 0.0);
    table = call_cpt(host.empty_matrix(4, 4), 1);
    ASSERT_ARRAY(table, 2, 1);
    EXPECT_NEAR_ROWS(level_rows(table, 1), std::vector<std::vector<double>>(4, std::vector<double>(4)),
                     0.0);
}

}  // namespace

namespace {

TEST_F(Cpt, AHostThatAnswersOneByOneWithScalarsGetsTheOnlyLevelItself) {
    // A level 0 table has a 1 x 1 container, which such a host turns into its single element. The
    // answer is then the level's own 8 x 1 or 4 x 4 array, so it is read by matrix_rows and not
    // through level_rows.
    host.heap().scalar_for_1x1 = true;
    const std::vector<double> x = test_signal(8);
    Anyval* level = call_cpt(host.vector(x), 0);
    ASSERT_ARRAY(level, 8, 1);
    EXPECT_NEAR_ROWS(matrix_rows(level), column_rows(reference::cpt_level(x, 0, 4)), 1e-13);
    const auto m = test_matrix(4, 4);
    level = call_cpt(host.matrix(m), 0);
    ASSERT_ARRAY(level, 4, 4);
    EXPECT_NEAR_ROWS(matrix_rows(level), reference::cpt_level2d(m, 0, 2), 1e-13);
    // Deeper tables have a real container.
    ASSERT_ARRAY(call_cpt(host.vector(x), 1), 2, 1);
}

}  // namespace

namespace {

TEST_F(Cpt, AnInterruptInTheUserBellStopsAskingAndTheNextPollEndsTheCall) {
    // 0.9 lies below 1, so its complement is real and no trap can end the call before the
    // interrupt does.
    aLambda* bell = host.function([this](Anyval*) -> Anyval* { return host.scalar(0.9); });
    // 16 samples at level 1 need a bell of 16 >> 2 = 4 samples. The interrupt comes in the second
    // call, so a count of 2 below shows that the other samples were not asked for.
    host.interrupt_from_call = 2;
    host.interrupt_from_poll = 1;
    EXPECT_ERROR(call_lct(host.vector(test_signal(16)), 1, bell), "interrupted", 0);
    EXPECT_EQ(host.function_calls, 2);
    EXPECT_EQ(host.polls, 1);
}

}  // namespace
