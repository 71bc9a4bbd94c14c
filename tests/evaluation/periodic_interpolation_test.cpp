// packet_support_interval, waveterp and waveterp2d.
#include "evaluation/periodic_interpolation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "evaluation/packet_evaluator.h"
#include "evaluation/packet_support.h"
#include "filters/current_filter.h"
#include "host/function_rows.h"
#include "tests/evaluation/evaluation_fixture.h"

namespace {

// Checks how waveterp and waveterp2d weigh translates of the dual packet functions with
// coefficients that repeat with the length of the data. The base fixture's helpers build the host
// values. Making a filter also makes it current, as does passing one to a call, so the order of
// statements matters wherever a test reads filter state. The error tables put several bad
// arguments in one call, and the argument blamed shows which check ran first.
class PeriodicInterpolation : public EvaluationTest {
protected:
    double interp(double x, const aMatrix* c, double L, double k, const aMatrix* F) {
        return value_of(waveterp(ctx(), s(x), c, s(L), s(k), F));
    }
};

TEST_F(PeriodicInterpolation, SupportOfTheDualPacketFunctions) {
    daub(4);
    // packet_support_interval takes no filter argument and answers for the current one, so daub(4)
    // must come first. Four taps give a width of 3, and these packets all share one interval.
    for (uint32_t k : {0u, 1u, 2u, 3u, 7u, 100u}) {
        EXPECT_EQ(packet_support_interval(k).a, -1.0) << k;
        EXPECT_EQ(packet_support_interval(k).b, 2.0) << k;
    }
    coif(12);
    EXPECT_EQ(packet_support_interval(0).a, -4.0);
    EXPECT_EQ(packet_support_interval(0).b, 7.0);
    // Packet 3 sits half a unit to the left of packet 0: -4 becomes -4.5 and 7 becomes 6.5, while
    // the width stays 11, one less than the 12 taps.
    EXPECT_EQ(packet_support_interval(3).a, -4.5);
    EXPECT_EQ(packet_support_interval(3).b, 6.5);
    // The evaluator's sampled functions vanish outside the interval.
    for (aMatrix* F : {coif(12), bspline(2, 4), bspline(1, 3)}) {
        (void)F;
        for (double k : {0.0, 1.0, 2.0, 5.0}) {
            const SupportInterval support = packet_support_interval(static_cast<uint32_t>(k));
            for (double x = support.a - 2; x < support.b + 2; x += 1.0 / 256) {
                // Both ends count as inside, so only points strictly outside are tested, up to two
                // units away on either side. The zero must be exact.
                if (x >= support.a && x <= support.b) continue;
                EXPECT_EQ(value_of(dlwavelet(ctx(), s(x), s(0), s(0), s(k))), 0.0) << x;
            }
        }
    }
}

TEST_F(PeriodicInterpolation, HaarRepeatsTheCoefficients) {
    aMatrix* F = haar();
    aMatrix* c = host.vector({10, 20, 30, 40});
    // At level 0 the Haar function covers one unit cell, so the value is the coefficient at
    // floor(x), wrapped by 4: 2.5 reads index 2, -0.5 reads -1 which wraps to 3, and 4 wraps to 0.
    EXPECT_NEAR(interp(2.5, c, 0, 0, F), 30, 1e-12);
    EXPECT_NEAR(interp(-0.5, c, 0, 0, F), 40, 1e-12);
    EXPECT_NEAR(interp(4, c, 0, 0, F), 10, 1e-12);
    // Packet 1 of level 1 is (30, 40).
    EXPECT_NEAR(interp(1, c, 1, 1, F), -30 / sqrt2, 1e-12);
    // Level 1 halves the point and scales by 1/sqrt2. Here 0.5 becomes 0.25, in the positive first
    // half of translate 0, while x = 1 becomes 0.5, where the negative half begins. For 2.5 the
    // halved point is 1.25, which is 0.25 within translate 1 and so takes 40.
    EXPECT_NEAR(interp(0.5, c, 1, 1, F), 30 / sqrt2, 1e-12);
    EXPECT_NEAR(interp(2.5, c, 1, 1, F), 40 / sqrt2, 1e-12);
    // Periodic with the length of the data.
    aMatrix* D = daub(6);
    aMatrix* d = host.vector({0.3, -1.2, 2.2, 0.7, 1.1, -0.4, 0.9, 0.2});
    // The period in x stays 8 at each level: level L has 8 / 2^L coefficients spaced 2^L apart. L
    // also serves as the packet number, so the pairs tried are (0, 0), (1, 1) and (2, 2).
    for (double L : {0.0, 1.0, 2.0})
        for (double x : {0.25, 1.7, 5.1})
            EXPECT_NEAR(interp(x, d, L, L, D), interp(x - 8, d, L, L, D), 1e-12);
    aMatrix* C = host.matrix({{1, 2, 3}, {4, 5, 6}});
    // x picks the row and y the column, each wrapped by its own size. The point (1.5, 4.2) reads
    // row 1 and column 4 mod 3 = 1, which holds 5; (-0.5, -0.5) wraps to the last row and last
    // column, which holds 6.
    EXPECT_NEAR(value_of(waveterp2d(ctx(), s(1.5), s(4.2), C, s(0), s(0), s(0), F)), 5, 1e-12);
    EXPECT_NEAR(value_of(waveterp2d(ctx(), s(-0.5), s(-0.5), C, s(0), s(0), s(0), F)), 6, 1e-12);
}

TEST_F(PeriodicInterpolation, TranslatesOutsideTheIntervalTakeNoPart) {
    // Taps starting at index 2: the sampled function starts at 62/32, a
    // little before the interval [2, 3].
    aMatrix* F = host.matrix({{1 / sqrt2}, {1 / sqrt2}});
    aMatrix* c = host.vector({10, 20, 30, 40});
    EXPECT_NE(value_of(dlwavelet(ctx(), s(1.95), s(0), s(0), s(0), F, s(2))), 0.0);
    // Terms are chosen by the interval, not by where the sampled function is nonzero. Translate 0
    // would be read at 1.95, below 2, and is left out although the line above finds a value there.
    // Only translate -1 qualifies, read at 2.95, and it adds nothing.
    EXPECT_EQ(value_of(waveterp(ctx(), s(1.95), c, s(0), s(0), F, s(2))), 0.0);
    EXPECT_NEAR(value_of(waveterp(ctx(), s(2.5), c, s(0), s(0), F, s(2))), 10, 1e-12);
}

TEST_F(PeriodicInterpolation, VectorChecksInOrder) {
    aMatrix* F = haar();
    aMatrix* c12 = host.vector(std::vector<double>(12, 1.0));
    aMatrix* complex_c = host.complex_matrix({{1}, {2}}, {{0}, {1}});
    aMatrix* complex_F = host.complex_matrix({{0.7}, {0.7}}, {{0.0}, {0.1}});
    aComplex* z = s(0, 1);
    // The order shown is: filter, offsets and flags real; filter usable, where a bad offset still
    // blames argument 5; then x, coefficients, level and packet real; then the level's range and
    // integrality; then the packet's. Only after that are sizes compared: 12 is not a multiple of
    // 8, which blames the coefficients, and level 2 has packets 0 to 3. The packet 2^32 - 1 fits
    // 32 unsigned bits, so it is the comparison with the level that refuses it.
    ExpectErrors({
        {"complex filter first", waveterp(ctx(), z, complex_c, z, z, complex_F),
         "must be real array", 5},
        {"complex offsets", waveterp(ctx(), z, complex_c, z, z, F, complex_F), "must be real array",
         6},
        {"complex flags", waveterp(ctx(), z, complex_c, z, z, F, s(0), complex_F),
         "must be real array", 7},
        {"fractional offset", waveterp(ctx(), z, complex_c, z, z, F, s(0.5)),
         "filter unimplemented", 5},
        {"complex x", waveterp(ctx(), z, complex_c, z, z, F), "must be real", 1},
        {"complex coefficients", waveterp(ctx(), s(0), complex_c, z, z, F), "must be real vector",
         2},
        {"a row of coefficients", waveterp(ctx(), s(0), host.matrix({{1, 2}}), z, z, F),
         "must be real vector", 2},
        {"complex level", waveterp(ctx(), s(0), c12, z, z, F), "must be real", 3},
        {"complex packet", waveterp(ctx(), s(0), c12, s(1.5), z, F), "must be real", 4},
        {"the level's range before its integrality", waveterp(ctx(), s(0), c12, s(-1.5), s(-1), F),
         "invalid level", 3},
        {"a fractional level before the packet", waveterp(ctx(), s(0), c12, s(1.5), s(-1), F),
         "must be integer", 3},
        {"level 2^32", waveterp(ctx(), s(0), c12, s(4294967296.0), s(0), F), "invalid level", 3},
        {"fractional packet", waveterp(ctx(), s(0), c12, s(3), s(0.5), F), "must be integer", 4},
        {"negative packet", waveterp(ctx(), s(0), c12, s(3), s(-1), F), "invalid level", 4},
        {"12 coefficients to level 3", waveterp(ctx(), s(0), c12, s(3), s(0), F), "invalid level",
         2},
        {"packet 4 of level 2", waveterp(ctx(), s(0), c12, s(2), s(4), F), "invalid level", 4},
        {"packet 2^32 - 1 of level 2", waveterp(ctx(), s(0), c12, s(2), s(4294967295.0), F),
         "invalid level", 4},
    });

    // The filter is current before x is tested.
    daub(4);
    EXPECT_ERROR(waveterp(ctx(), z, c12, s(0), s(0), F), "must be real", 1);
    // Two is the Haar length, so the failed call has replaced the four-tap filter and did not put
    // it back.
    EXPECT_EQ(CurrentFilter::dual_lowpass_length, 2);
}

TEST_F(PeriodicInterpolation, MatrixChecksInOrder) {
    aMatrix* F = haar();
    aMatrix* C = host.matrix(std::vector<std::vector<double>>(4, std::vector<double>(6, 1.0)));
    aMatrix* column = host.vector({1, 2, 3, 4});
    aMatrix* complex_C = host.complex_matrix({{1, 2}}, {{0, 1}});
    aComplex* z = s(0, 1);
    // Unlike the vector form, a size that does not suit the level blames the level, argument 4: 6
    // columns are not a multiple of 4. The column has 4 rows, so level 3 fails on the row count
    // before its shape is looked at, while level 2 passes that and is refused as no matrix. Packet
    // numbers are compared with the level last, x before y, since level 1 has only packets 0 and
    // 1.
    ExpectErrors({
        {"complex filter first", waveterp2d(ctx(), z, z, complex_C, z, z, z, complex_C),
         "must be real array", 7},
        {"complex offsets", waveterp2d(ctx(), z, z, complex_C, z, z, z, F, complex_C),
         "must be real array", 8},
        {"complex flags", waveterp2d(ctx(), z, z, complex_C, z, z, z, F, s(0), complex_C),
         "must be real array", 9},
        {"flag 2", waveterp2d(ctx(), z, z, complex_C, z, z, z, F, s(0), s(2)),
         "filter unimplemented", 7},
        {"complex y", waveterp2d(ctx(), s(0), z, complex_C, z, z, z, F), "must be real", 2},
        {"complex coefficients", waveterp2d(ctx(), s(0), s(0), complex_C, z, z, z, F),
         "must be real array", 3},
        {"complex packet in y", waveterp2d(ctx(), s(0), s(0), C, s(0), s(0), z, F), "must be real",
         6},
        {"a fractional level before the packets",
         waveterp2d(ctx(), s(0), s(0), C, s(1.5), s(-1), s(-1), F), "must be integer", 4},
        {"the level's range before the packets",
         waveterp2d(ctx(), s(0), s(0), C, s(-1), s(0.5), s(-1), F), "invalid level", 4},
        {"fractional packet in x", waveterp2d(ctx(), s(0), s(0), C, s(1), s(0.5), s(-1), F),
         "must be integer", 5},
        {"negative packet in y", waveterp2d(ctx(), s(0), s(0), C, s(1), s(0), s(-1), F),
         "invalid level", 6},
        {"4 x 6 to level 2", waveterp2d(ctx(), s(0), s(0), C, s(2), s(9), s(9), F), "invalid level",
         4},
        {"a column to level 3", waveterp2d(ctx(), s(0), s(0), column, s(3), s(0), s(0), F),
         "invalid level", 4},
        {"a column to level 2", waveterp2d(ctx(), s(0), s(0), column, s(2), s(0), s(0), F),
         "must be matrix", 3},
        {"packet 2 in x of level 1", waveterp2d(ctx(), s(0), s(0), C, s(1), s(2), s(2), F),
         "invalid packet index", 5},
        {"packet 2 in y of level 1", waveterp2d(ctx(), s(0), s(0), C, s(1), s(1), s(2), F),
         "invalid packet index", 6},
    });
}

TEST_F(PeriodicInterpolation, KindsArityAndPolls) {
    // An Anyval* does not convert implicitly to a more specific pointer, so these variables select
    // the overloads that sort out kinds themselves. That is why a matrix of coefficients gives
    // "must be vector" here and not "must be real vector".
    Anyval* F = haar();
    Anyval* c = host.vector({1, 2, 3, 4});
    Anyval* C = host.matrix({{1, 2}, {3, 4}});
    Anyval* zero = s(0);
    const char* arity = "Wrong number of Arguments";
    ExpectErrors({
        {"waveterp of 4", waveterp(ctx(), 4, zero, c, zero, zero), arity, 0},
        {"waveterp of 8", waveterp(ctx(), 8, zero, c, zero, zero, F, zero, zero, zero), arity, 0},
        {"waveterp2d of 6", waveterp2d(ctx(), 6, zero, zero, C, zero, zero, zero), arity, 0},
        {"waveterp2d of 10",
         waveterp2d(ctx(), 10, zero, zero, C, zero, zero, zero, F, zero, zero, zero), arity, 0},
        {"a matrix of coefficients", waveterp(ctx(), 5, zero, C, zero, zero, F), "must be vector",
         2},
        {"string offsets", waveterp(ctx(), 6, zero, c, zero, zero, F, host.string("0")),
         "KivMustBeScalarOrArray", 6},
        {"scalar coefficients", waveterp2d(ctx(), 7, zero, zero, zero, zero, zero, zero, F),
         "must be array", 3},
        {"function flags",
         waveterp2d(ctx(), 9, zero, zero, C, zero, zero, zero, F, zero,
                    host.tagged(TAG_FUNCTION_ALT)),
         "illegal context", 9},
    });
    EXPECT_NEAR(value_of(waveterp(ctx(), 7, s(2.5), c, zero, zero, F, zero, zero)), 3, 1e-12);
    EXPECT_NEAR(value_of(waveterp2d(ctx(), 8, s(1.5), s(0.5), C, zero, zero, zero, F, zero)), 3,
                1e-12);

    // One poll per term, then the evaluator's own: Haar packet 1 of level 1
    // at x = 2 has the translates 0 and 1.
    aMatrix* H = haar();
    aMatrix* v = host.vector({1, 2, 3, 4});
    host.polls = 0;
    value_of(waveterp(ctx(), s(2), v, s(1), s(1), H));
    EXPECT_EQ(host.polls, 4);
    host.polls = 0;
    host.interrupt_from_poll = 3;
    // The third poll is the one made for the second term, so the sum stops there and the
    // evaluator's poll for that term never happens.
    EXPECT_ERROR(waveterp(ctx(), s(2), v, s(1), s(1), H), "interrupted", 0);
    EXPECT_EQ(host.polls, 3);
    host.polls = 0;
    host.interrupt_from_poll = 1;
    EXPECT_ERROR(waveterp2d(ctx(), s(1), s(1), host.matrix({{1, 2}, {3, 4}}), s(1), s(1), s(0), H),
                 "interrupted", 0);
    host.interrupt_from_poll = 0;
    host.polls = 0;
    // With both packets 0 nothing polls at all: the two-dimensional sum has no poll per term, and
    // the evaluator adds none for packet 0. The interrupt above was therefore noticed while packet
    // 1 in x was being evaluated.
    value_of(waveterp2d(ctx(), s(1), s(1), host.matrix({{1, 2}, {3, 4}}), s(1), s(0), s(0), H));
    EXPECT_EQ(host.polls, 0);
}

TEST_F(PeriodicInterpolation, FarPointsEndWithAFloatingPointError) {
    Anyval* F = haar();
    Anyval* c = host.vector({1, 2, 3, 4});
    EXPECT_ERROR(waveterp(ctx(), s(1e10), c, s(0), s(0), F), "floating point error", 0);
    EXPECT_ERROR(waveterp(ctx(), s(NAN), c, s(0), s(0), F), "floating point error", 0);
    // 2e9 still fits a signed 32-bit integer, whose largest value is 2147483647, whereas 1e10 does
    // not. Since 2e9 is a multiple of 4, the point falls on coefficient 0, which is 1.
    EXPECT_NEAR(value_of(waveterp(ctx(), s(2e9 + 0.5), c, s(0), s(0), F)), 1, 1e-12);
}

// A user filter whose cascade table overflows traps while it is being made:
// nothing of it is kept and the filter made before stays current.
TEST_F(PeriodicInterpolation, AUserFilterThatTrapsAsItIsMadeIsNotKept) {
    Anyval* H = haar();
    Anyval* c = host.vector({1, 2, 3, 4});
    Anyval* C = host.matrix({{1, 2}, {3, 4}});
    Anyval* one_column = host.vector({1e200, 1e200});
    Anyval* two_columns = host.matrix({{1e200, 1}, {1e200, 1}});
    // The square of 1e200 is beyond the largest double, about 1.8e308. The second column of ones
    // does not prevent the trap.
    ExpectErrors({
        {"one column", waveterp(ctx(), s(0.5), c, s(0), s(0), one_column), "overflow", 0},
        {"one column, 2-D", waveterp2d(ctx(), s(0.5), s(0.5), C, s(0), s(0), s(0), one_column),
         "overflow", 0},
        {"two columns", waveterp(ctx(), s(0.5), c, s(0), s(0), two_columns), "overflow", 0},
        {"two columns, 2-D", waveterp2d(ctx(), s(0.5), s(0.5), C, s(0), s(0), s(0), two_columns),
         "overflow", 0},
    });
    EXPECT_NEAR(value_of(waveterp(ctx(), s(0.5), c, s(0), s(0), H)), 1, 1e-12);
}

TEST_F(PeriodicInterpolation, EmptyDataInterpolateToZero) {
    aMatrix* F = haar();
    // A length of 0 leaves no period to wrap an index by, yet the result is an exact zero and no
    // error. The 4 by 1 array has a valid size for level 1 but holds no values, and it also sums
    // to zero.
    EXPECT_EQ(value_of(waveterp(ctx(), s(0.5), host.empty_matrix(0, 1), s(0), s(0), F)), 0.0);
    EXPECT_EQ(value_of(waveterp(ctx(), s(0.5), host.empty_matrix(4, 1), s(1), s(1), F)), 0.0);
    EXPECT_EQ(value_of(waveterp2d(ctx(), s(0.5), s(0.5), host.empty_matrix(0, 2), s(0), s(0), s(0),
                                  F)),
              0.0);
}

}  // namespace
