// The registered wavelet, dlwavelet, wavelet2d and dlwavelet2d: filter
// arguments, kinds, arities, the two-dimensional checks and the product.
#include "evaluation/wavelet_entries.h"

#include <gtest/gtest.h>

#include "filters/current_filter.h"
#include "host/function_rows.h"
#include "tests/evaluation/evaluation_fixture.h"

namespace {

// Checks the entry points that evaluate one packet function at a point, wavelet and dlwavelet, and
// the two-dimensional pair that multiplies an x factor by a y factor. Arguments pass through
// stages: their count, their tags and kinds, the filter, and last the numbers. The filter becomes
// current before the numbers are tested, so a call that fails on a number still changes the filter
// state that several tests read.
class WaveletEntries : public EvaluationTest {};

TEST_F(WaveletEntries, ArityDispatchers) {
    aMatrix* F = haar();
    aComplex* a = s(0.25);
    // The number after the context is the argument count. One dimension takes 5 to 7 and two take
    // 8 to 10, with offsets and flags optional at the end. At 0.25 the Haar packet 1 is in its
    // positive half, so it gives 1, and so do the products below.
    EXPECT_NEAR(value_of(wavelet(ctx(), 5, a, s(0), s(0), s(1), F)), 1.0, 1e-12);
    EXPECT_NEAR(value_of(dlwavelet(ctx(), 6, a, s(0), s(0), s(1), F, s(0))), 1.0, 1e-12);
    EXPECT_NEAR(value_of(wavelet(ctx(), 7, a, s(0), s(0), s(1), F, s(0), s(0))), 1.0, 1e-12);
    EXPECT_ERROR(wavelet(ctx(), 4, a, s(0), s(0), s(1)), "Wrong number of Arguments", 0);
    EXPECT_ERROR(wavelet(ctx(), 8, a, s(0), s(0), s(1), F, s(0), s(0), s(0)),
                 "Wrong number of Arguments", 0);
    EXPECT_NEAR(value_of(wavelet2d(ctx(), 8, a, a, s(0), s(0), s(0), s(1), s(1), F)), 1.0, 1e-12);
    EXPECT_NEAR(value_of(dlwavelet2d(ctx(), 10, a, a, s(0), s(0), s(0), s(1), s(0), F, s(0), s(0))),
                1.0, 1e-12);
    EXPECT_ERROR(wavelet2d(ctx(), 7, a, a, s(0), s(0), s(0), s(1), s(1)),
                 "Wrong number of Arguments", 0);
    EXPECT_ERROR(dlwavelet2d(ctx(), 11, a, a, s(0), s(0), s(0), s(1), s(1), F, s(0), s(0), s(0)),
                 "Wrong number of Arguments", 0);
}

TEST_F(WaveletEntries, KindsInPositionOrder) {
    aMatrix* F = haar();
    Anyval* text = host.string("d4");
    Anyval* illegal = host.tagged(TAG_ILLEGAL);
    Anyval* function = host.function([](Anyval* v) { return v; });
    // The first row has a second wrong kind, a matrix as the translate in position 3, and the
    // lower position is the one blamed. Kinds are settled before any numeric check, and a fault
    // names the argument's own position.
    ExpectErrors({
        {"string x", wavelet(ctx(), text, s(0), F, s(0), s(0)), "non-scalar value", 1},
        {"scalar filter", wavelet(ctx(), s(0), s(0), s(0), s(0), s(1)), "must be array", 5},
        {"string offsets", wavelet(ctx(), s(0), s(0), s(0), s(0), F, text),
         "KivMustBeScalarOrArray", 6},
        {"string flags", dlwavelet(ctx(), s(0), s(0), s(0), s(0), F, s(0), text),
         "KivMustBeScalarOrArray", 7},
        // Tags before kinds: a later illegal tag wins over an earlier wrong kind.
        {"function packet after string x", wavelet(ctx(), text, s(0), s(0), function, F),
         "illegal context", 4},
        {"illegal flags",
         wavelet2d(ctx(), s(0), s(0), s(0), s(0), s(0), s(0), s(0), F, s(0), illegal),
         "illegal context", 10},
        {"matrix y", wavelet2d(ctx(), s(0), F, s(0), s(0), s(0), s(0), s(0), F), "non-scalar value",
         2},
        {"scalar filter in 2-D", dlwavelet2d(ctx(), s(0), s(0), s(0), s(0), s(0), s(0), s(0), s(1)),
         "must be array", 8},
    });
}

TEST_F(WaveletEntries, ScalarOffsetsBecomeOneByOneArrays) {
    aMatrix* F = daub(4);
    ASSERT_EQ(CurrentFilter::primal_lowpass_start, -1);
    const double shifted = value_of(wavelet(ctx(), s(0.8), s(0), s(0), s(0), F));
    // Offset 0 moves the sampled scaling function 31 grid steps to the
    // right (its table spans 31 steps per tap); the flags are [0].
    EXPECT_EQ(value_of(wavelet(ctx(), s(0.8 + 31 / 32.0), s(0), s(0), s(0), F, s(0))), shifted);
    EXPECT_EQ(CurrentFilter::primal_lowpass_start, 0);
    EXPECT_EQ(CurrentFilter::primal_highpass_negated, 0);
    // A negation flag turns the wavelet over.
    const double psi = value_of(wavelet(ctx(), s(0.3), s(0), s(0), s(1), F, s(0), s(0)));
    EXPECT_EQ(value_of(wavelet(ctx(), s(0.3), s(0), s(0), s(1), F, s(0), s(1))), -psi);
    // Guards the comparison above: if psi were zero, it would equal its own negation and the flag
    // could be ignored unnoticed.
    EXPECT_NE(psi, 0.0);
}

TEST_F(WaveletEntries, FilterChecksComeFirstAndTheFilterStaysCurrent) {
    aMatrix* F = daub(6);
    aMatrix* complex_F = host.complex_matrix({{0.7}, {0.7}}, {{0.0}, {0.1}});
    aMatrix* complex_O = host.complex_matrix({{0}}, {{1}});
    aComplex* z = s(0, 1);
    // Each numeric argument is complex and so invalid, which proves that the filter group is
    // tested ahead of them all. A fractional offset or flag is blamed on the filter's position,
    // not on its own: 5 in one dimension and 8 in two.
    ExpectErrors({
        {"complex filter", wavelet(ctx(), z, z, z, z, complex_F), "must be real array", 5},
        {"complex offsets", wavelet(ctx(), z, z, z, z, F, complex_O), "must be real array", 6},
        {"complex flags", wavelet(ctx(), z, z, z, z, F, s(0), complex_O), "must be real array", 7},
        {"a fractional offset", wavelet(ctx(), z, z, z, z, F, s(2.5)), "filter unimplemented", 5},
        {"a fractional flag", wavelet(ctx(), z, z, z, z, F, s(0), s(0.5)), "filter unimplemented",
         5},
        {"three-column filter", wavelet(ctx(), z, z, z, z, host.matrix({{1, 2, 3}})),
         "filter unimplemented", 5},
        {"2-D, complex filter", wavelet2d(ctx(), z, z, z, z, z, z, z, complex_F),
         "must be real array", 8},
        {"2-D, complex offsets", wavelet2d(ctx(), z, z, z, z, z, z, z, F, complex_O),
         "must be real array", 9},
        {"2-D, complex flags", dlwavelet2d(ctx(), z, z, z, z, z, z, z, F, s(0), complex_O),
         "must be real array", 10},
        {"2-D, a fractional offset", dlwavelet2d(ctx(), z, z, z, z, z, z, z, F, s(1.5)),
         "filter unimplemented", 8},
    });

    aMatrix* H = haar();
    EXPECT_EQ(CurrentFilter::primal_lowpass_length, 2);
    // The two failing calls switch the filter in opposite directions, from length 2 to 6 and back
    // to 2. Neither check could pass on a filter left over from before.
    EXPECT_ERROR(wavelet(ctx(), z, s(0), s(0), s(0), F), "must be real", 1);
    EXPECT_EQ(CurrentFilter::primal_lowpass_length, 6);
    EXPECT_ERROR(dlwavelet(ctx(), s(0), s(1.5), s(0), s(0), H), "must be integer", 2);
    EXPECT_EQ(CurrentFilter::primal_lowpass_length, 2);
}

TEST_F(WaveletEntries, TwoDimensionalChecksInOrder) {
    aMatrix* F = haar();
    // x's imaginary part, then j, kx, ky, nx, ny
    const auto at = [&](double x_im, double j, double kx, double ky, double nx, double ny) {
        return wavelet2d(ctx(), s(0.3, x_im), s(0.3), s(j), s(kx), s(ky), s(nx), s(ny), F);
    };
    // After the tests for real arguments come the packets' sign and integrality, nx then ny, and
    // then the level. The x factor follows, its packet's range before kx, and after it the y
    // factor in the same order. 3e9 exceeds a signed 32-bit integer, which spoils a level or a
    // translate, and 1e10 exceeds even an unsigned one, which spoils a packet.
    ExpectErrors({
        {"complex x first", at(1, 0, 0, 0, -1, 0), "must be real", 1},
        {"a negative nx before the level", at(0, 0.5, 0, 0, -1, 0), "must be positive integer", 6},
        {"a fractional nx before the level", at(0, 0.5, 0, 0, 2.5, 0), "must be positive integer",
         6},
        {"a negative ny before the level", at(0, 0.5, 0, 0, 0, -1), "must be positive integer", 7},
        {"a fractional level", at(0, 0.5, 0, 0, 0, 0), "must be integer", 3},
        {"level 3e9", at(0, 3e9, 0, 0, 0, 0), "must be integer", 3},
        {"packet 1e10 in x before the translates", at(0, 0, 0.5, 0.5, 1e10, 1e10), "invalid level",
         6},
        {"a fractional kx", at(0, 0, 0.5, 0, 1, 0), "must be integer", 4},
        {"kx 3e9", at(0, 0, 3e9, 0, 1, 0), "invalid level", 4},
        {"packet 1e10 in y before ky", at(0, 0, 0, 0.5, 1, 1e10), "invalid level", 7},
        {"ky 3e9", at(0, 0, 0, 3e9, 1, 0), "invalid level", 5},
        {"complex ny", wavelet2d(ctx(), s(0.3), s(0.3), s(0), s(0), s(0), s(0), s(0, 1), F),
         "must be real", 7},
    });
    // nx = 0 passes; the x factor runs in full, polls included, before ky.
    host.polls = 0;
    EXPECT_ERROR(dlwavelet2d(ctx(), s(0.3), s(0.3), s(0), s(0), s(0.5), s(3), s(0), F),
                 "must be integer", 5);
    // Both polls belong to packet 3 in x, so the bad ky was not noticed until that factor was
    // complete.
    EXPECT_EQ(host.polls, 2);
    host.interrupt_from_poll = 1;
    // Here nx is 0, which does not poll, so the interrupt is picked up by packet 1 in the y
    // factor.
    EXPECT_ERROR(wavelet2d(ctx(), s(0.3), s(0.3), s(0), s(0), s(0), s(0), s(1), F),
                 "interrupted", 0);
}

TEST_F(WaveletEntries, TwoDimensionalValueIsTheProduct) {
    for (aMatrix* F : {haar(), daub(8), coif(12), bspline(2, 4)}) {
        const double points[][2] = {{0.3, -0.7}, {1.1, 2.6}, {-3.2, 0.05}};
        for (const auto& p : points) {
            for (double j : {0.0, 1.0, -1.0}) {
                // The packets and translates differ between x and y, so swapping any pair would
                // change the factors. The level is shared by both.
                const double nx = 1, ny = 2, kx = 1, ky = -1;
                const double a = value_of(wavelet(ctx(), s(p[0]), s(j), s(kx), s(nx), F));
                const double b = value_of(wavelet(ctx(), s(p[1]), s(j), s(ky), s(ny), F));
                // The comparison is exact: the product must be that of the two one-dimensional
                // values, with no other rounding. Each call names its filter, so it does not
                // matter which one the list above made last.
                EXPECT_EQ(value_of(wavelet2d(ctx(), s(p[0]), s(p[1]), s(j), s(kx), s(ky), s(nx),
                                             s(ny), F)),
                          a * b);
                const double da = value_of(dlwavelet(ctx(), s(p[0]), s(j), s(kx), s(nx), F));
                const double db = value_of(dlwavelet(ctx(), s(p[1]), s(j), s(ky), s(ny), F));
                EXPECT_EQ(value_of(dlwavelet2d(ctx(), s(p[0]), s(p[1]), s(j), s(kx), s(ky),
                                               s(nx), s(ny), F)),
                          da * db);
            }
        }
    }
}

TEST_F(WaveletEntries, FloatingPointFaultsEndTheCall) {
    Anyval* F = haar();
    // The declared return type turns each scalar into a plain Anyval*, which selects the overloads
    // for values of any kind.
    auto v = [&](double x) -> Anyval* { return s(x); };
    // 2^-j, or the final scale at a point of the table, overflows.
    ExpectErrors({
        {"2^2000", wavelet(ctx(), v(0.5), v(-2000), v(0), v(0), F), "overflow", 0},
        {"2^1022 at 2^-1023", wavelet(ctx(), v(0x1p-1023), v(-1022), v(0), v(0), F), "overflow", 0},
        {"a NaN packet", wavelet(ctx(), v(0.5), v(0), v(0), v(NAN), F), "floating point error", 0},
        {"a NaN point", dlwavelet(ctx(), v(NAN), v(0), v(0), v(0), F), "floating point error", 0},
    });
}

}  // namespace
