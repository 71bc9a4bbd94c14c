// The evaluator cores wavelet and dlwavelet with the current filter.
#include "evaluation/packet_evaluator.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>

#include "evaluation/named_wavelets.h"
#include "evaluation/wavelet_entries.h"
#include "filters/current_filter.h"
#include "host/function_rows.h"
#include "tests/evaluation/evaluation_fixture.h"

namespace {

// Pins down the numeric core behind the wavelet functions: values, supports, grid steps, argument
// checks, polling and behaviour at extreme inputs. Calls without a taps argument read the static
// CurrentFilter, so a test must first install a filter through haar(), daub(n) or another family
// helper. Results pass through value_of, which turns an error into a test failure, or through the
// error macros. The host counts polls and can interrupt, which makes the number of refinement
// passes observable.
class PacketEvaluator : public EvaluationTest {
protected:
    double primal(double x, double j, double k, double n) {
        return value_of(wavelet(ctx(), s(x), s(j), s(k), s(n)));
    }
    double dual(double x, double j, double k, double n) {
        return value_of(dlwavelet(ctx(), s(x), s(j), s(k), s(n)));
    }
};

// Covers the half-open support (0.999 gives 1, but 1.0 gives 0), shifts, and levels of both signs.
// For {1.5, 1, 0, 1} the inner argument is 0.75, where the wavelet is -1, and the factor 1/2 makes
// it -0.5.
TEST_F(PacketEvaluator, HaarScalingFunctionAndWavelet) {
    haar();
    struct Case {
        double x, j, k, n, value;
    };
    const Case cases[] = {
        {0.5, 0, 0, 0, 1.0},   {0.999, 0, 0, 0, 1.0}, {1.0, 0, 0, 0, 0.0},
        {-0.01, 0, 0, 0, 0.0}, {0.25, 0, 0, 1, 1.0},  {0.75, 0, 0, 1, -1.0},
        {1.0, 0, 0, 1, 0.0},   {0.5, 1, 0, 1, 0.5},   {1.5, 1, 0, 1, -0.5},
        {2.25, 0, 2, 1, 1.0},  {0.3, -1, 0, 0, 2.0},  {0.3, -1, 1, 0, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(primal(c.x, c.j, c.k, c.n), c.value, 1e-12)
            << "x " << c.x << " j " << c.j << " k " << c.k << " n " << c.n;
}

// Packet n follows the filter path n ^ (n >> 1), so packet 2 takes path 3 and packet 3 takes path
// 2. The expected signs change twice for packet 2 and three times for packet 3; an evaluator using
// n directly as the path would exchange the two rows. Points in the middle of each quarter stay
// away from the jumps.
TEST_F(PacketEvaluator, HaarPacketsInFrequencyOrder) {
    haar();
    const double quarters[] = {0.125, 0.375, 0.625, 0.875};
    const double packet2[] = {1, -1, -1, 1};
    const double packet3[] = {1, -1, 1, -1};
    for (int q = 0; q < 4; ++q) {
        EXPECT_NEAR(primal(quarters[q], 0, 0, 2), packet2[q], 1e-12) << q;
        EXPECT_NEAR(primal(quarters[q], 0, 0, 3), packet3[q], 1e-12) << q;
    }
}

// The low-pass and high-pass filters start at different indices here, so a support computed from
// one start for both would be wrong. The shifts run from 2 * -4 - 6 = -14 to 2 * 7 + 5 = 19. With
// the scaling function on [-4, 7], the support is (-14 - 4) / 4 = -4.5 to (19 + 7) / 4 = 6.5.
TEST_F(PacketEvaluator, UnequalStartsBoundThePacketSupport) {
    coif(12);
    ASSERT_EQ(CurrentFilter::primal_lowpass_start, -4);
    ASSERT_EQ(CurrentFilter::primal_highpass_start, -6);
    // Packet 3 follows the path high, low: shifts -14 .. 19 of the scaling
    // function, support [-4.5, 6.5].
    double inside_low = 0.0, inside_high = 0.0;
    // The step 1/128 is exact in binary, so x meets -4.5 and 6.5 without rounding and the
    // comparisons at the ends are reliable.
    for (double x = -6.0; x <= 8.0; x += 1.0 / 128) {
        const double v = primal(x, 0, 0, 3);
        if (x < -4.5 || x >= 6.5)
            EXPECT_EQ(v, 0.0) << x;
        else if (x < -4.0)
            inside_low = std::fmax(inside_low, std::fabs(v));
        else if (x >= 6.0)
            inside_high = std::fmax(inside_high, std::fabs(v));
    }
    // Zeros outside do not show that the support is wide enough. Using the low-pass start for both
    // filters would give [-4, 7] and lose the left strip; exchanging the order of the filters
    // would give [-5, 6] and lose the right one.
    EXPECT_GT(inside_low, 0.0);
    EXPECT_GT(inside_high, 0.0);
}

// The scaling function is read from a table with step 1/32, and each filter on the path halves the
// step, so packet 1 is constant on cells of 1/64. Negative t checks that points are rounded down
// and not towards zero.
TEST_F(PacketEvaluator, ConstantOnTheGridOfTheFinestStep) {
    daub(4);
    for (int t = -40; t < 100; t += 7) {
        const double at = primal(t / 32.0, 0, 0, 0);
        const double wavelet_at = primal(t / 64.0, 0, 0, 1);
        for (double f : {0.25, 0.5, 0.999}) {
            EXPECT_EQ(primal((t + f) / 32.0, 0, 0, 0), at) << t;
            EXPECT_EQ(primal((t + f) / 64.0, 0, 0, 1), wavelet_at) << t;
        }
    }
    // The steps are no coarser: neighbouring cells differ somewhere.
    int changes = 0;
    // If packet 1 had cells of 1/32, at most 32 of these 64 pairs could differ, so more than 50
    // rules that out.
    for (int t = 0; t < 64; ++t) changes += primal(t / 64.0, 0, 0, 1) != primal((t + 1) / 64.0, 0, 0, 1);
    EXPECT_GT(changes, 50);
}

TEST_F(PacketEvaluator, ScaleOfALevel) {
    daub(6);
    // 2^-j W_n(2^-j x - k), with the factor 2^-j, not 2^(-j/2).
    for (double x : {-1.3, 0.4, 2.7})
        for (double n : {0.0, 1.0, 5.0})
            EXPECT_NEAR(primal(x, 2, 1, n), 0.25 * primal(x / 4 - 1, 0, 0, n), 1e-12);
}

// Fixes the order of the checks by giving most rows several faults. Realness is tested first, from
// x to the packet; then the integer and range tests run backwards: packet, translate, level.
// Within one argument the integer test precedes the range test, so 1.5 is "must be integer" and -1
// is "invalid level". The packet must lie in 0 .. 2^32 - 1, the translate and level in the signed
// 32-bit range, whose lower end is included.
TEST_F(PacketEvaluator, ChecksInOrder) {
    haar();
    const auto at = [&](aComplex* x, aComplex* j, aComplex* k, aComplex* n) {
        return wavelet(ctx(), x, j, k, n);
    };
    ExpectErrors({
        {"complex x first", at(s(0, 1), s(0, 1), s(0, 1), s(0, 1)), "must be real", 1},
        {"complex level", at(s(0), s(0, 1), s(0, 1), s(0, 1)), "must be real", 2},
        {"complex translate", at(s(0), s(0), s(0, 1), s(0, 1)), "must be real", 3},
        {"complex packet", at(s(0), s(0), s(0), s(0, 1)), "must be real", 4},
        {"a negative packet before a fractional level", at(s(0), s(0.5), s(0), s(-1)),
         "invalid level", 4},
        {"a fractional packet first", at(s(0), s(0.5), s(0.5), s(1.5)), "must be integer", 4},
        {"packet 2^32", at(s(0), s(0), s(0), s(4294967296.0)), "invalid level", 4},
        {"a fractional translate before a fractional level",
         at(s(0), s(0.5), s(0.5), s(4294967295.0 - 1)), "must be integer", 3},
        {"translate 2^31", at(s(0), s(0.5), s(2147483648.0), s(1)), "invalid level", 3},
        {"translate -2^31 passes, a fractional level does not",
         at(s(0), s(0.5), s(-2147483648.0), s(1)), "must be integer", 2},
        {"level -2^31 - 1", at(s(0), s(-2147483649.0), s(0), s(1)), "invalid level", 2},
    });
}

// These points lie far beyond a 32-bit grid index: 32 * 1e12 already exceeds it, so converting
// before the range test would be undefined.
TEST_F(PacketEvaluator, FarPointsGiveZero) {
    daub(8);
    for (double x : {1e12, -1e12, 1e17})
        for (double n : {0.0, 1.0, 6.0}) EXPECT_EQ(primal(x, 0, 0, n), 0.0) << x;
    // Both ends of the translate's range move the support far away from 0.5.
    EXPECT_EQ(primal(0.5, 0, 2147483647.0, 1), 0.0);
    EXPECT_EQ(primal(0.5, 0, -2147483648.0, 1), 0.0);
}

// Through the registered functions, whose frame traps an overflow: a point
// outside the table gives 0 however far, also where forming its grid index
// would overflow. Only a level whose scale 2^-j itself overflows still does.
TEST_F(PacketEvaluator, FarPointsGiveZeroWithoutOverflow) {
    // Returns Anyval*, the argument type with which the registered functions are called here.
    auto v = [&](double x) -> Anyval* { return s(x); };
    Anyval* d2 = haar();
    Anyval* d8 = daub(8);
    Anyval* bs22 = bspline(2, 2);
    Anyval* haar_name = host.string("haar");
    Anyval* d4_name = host.string("d4");
    struct Case {
        const char* what;
        std::function<Anyval*()> call;
    };
    // The calls are deferred, so each runs in the loop beside its label, and each passes its own
    // taps, whichever filter is current. The values sit just past the limits: 32 * 5.7e306 exceeds
    // the largest double, and 3e306 overflows only with the further doubling of packet 1. For 0.5
    // at level -1020 the scaled point 2^1019 is finite, but 32 times it is 2^1024.
    const Case cases[] = {
        {"wavelet(5.7e306, 0, 0, 0, daublet(2))",
         [&] { return wavelet(ctx(), v(5.7e306), v(0), v(0), v(0), d2); }},
        {"wavelet(-DBL_MAX, 0, 0, 0, daublet(2))",
         [&] { return wavelet(ctx(), v(-DBL_MAX), v(0), v(0), v(0), d2); }},
        {"mother(1e308, \"haar\")", [&] { return mother(ctx(), 2, v(1e308), haar_name); }},
        {"father(1e308, 0, 0, \"d4\")",
         [&] { return father(ctx(), 4, v(1e308), v(0), v(0), d4_name); }},
        {"dlwavelet(3e306, 0, 0, 1, daublet(2))",
         [&] { return dlwavelet(ctx(), v(3e306), v(0), v(0), v(1), d2); }},
        {"wavelet2d(1e308, 0.4, 0, 0, 0, 1, 0, daublet(2))",
         [&] { return wavelet2d(ctx(), v(1e308), v(0.4), v(0), v(0), v(0), v(1), v(0), d2); }},
        {"wavelet(1e300, -30, 0, 0, daublet(2))",
         [&] { return wavelet(ctx(), v(1e300), v(-30), v(0), v(0), d2); }},
        {"wavelet(0.5, -1020, 0, 0, daublet(2))",
         [&] { return wavelet(ctx(), v(0.5), v(-1020), v(0), v(0), d2); }},
        // The largest finite scale, whose normalisation alone would overflow.
        {"wavelet(1e300, -1023, 0, 0, daublet(2))",
         [&] { return wavelet(ctx(), v(1e300), v(-1023), v(0), v(0), d2); }},
        {"wavelet(-1e308, 0, 2147483647, 255, daublet(8))",
         [&] { return wavelet(ctx(), v(-1e308), v(0), v(2147483647.0), v(255), d8); }},
        {"dlwavelet2d(0.4, DBL_MAX, -3, 0, -2147483648, 1, 6, Bspline(2, 2))",
         [&] {
             return dlwavelet2d(ctx(), v(0.4), v(DBL_MAX), v(-3), v(0), v(-2147483648.0), v(1),
                                v(6), bs22);
         }},
        {"wavelet(1e400, 0, 0, 0, daublet(2))",
         [&] { return wavelet(ctx(), v(INFINITY), v(0), v(0), v(0), d2); }},
    };
    for (const Case& c : cases) EXPECT_EQ(value_of(c.call()), 0.0) << c.what;

    // The scale 2^1024 is not a finite double, so this is an error even though the point is far
    // outside the support.
    EXPECT_ERROR(wavelet(ctx(), v(1e300), v(-1024), v(0), v(0), d2), "overflow", 0);
    // The decision leaves the table's points alone, at the largest shift too.
    const double at_largest_shift =
        value_of(wavelet(ctx(), v(0x1p900 * 2147483647.25), v(900), v(2147483647.0), v(1), d2));
    // Both calls have the inner argument 0.25, since 2147483647.25 is exact in a double, so they
    // must agree to the last bit. The Haar wavelet is 1 there, which leaves the factor 2^-900.
    EXPECT_EQ(at_largest_shift, value_of(wavelet(ctx(), v(0x1p900 * 0.25), v(900), v(0), v(1), d2)));
    EXPECT_NEAR(at_largest_shift, 0x1p-900, 0x1p-940);
}

// The path of a packet is as long as its index has bits, and with two taps it reaches 2^28 shifts
// for the 28 bits of 134217728. A poll count of 0 shows that the request is refused before the
// first refinement pass.
TEST_F(PacketEvaluator, OversizedWorkBufferRunsOutOfMemoryWithoutLooping) {
    haar();
    for (double n : {134217728.0, 268435455.0, 4294967295.0}) {
        host.polls = 0;
        EXPECT_ERROR(wavelet(ctx(), s(0.5), s(0), s(0), s(n)), "out of memory", 0) << n;
        EXPECT_EQ(host.polls, 0);
    }
}

TEST_F(PacketEvaluator, OnePollPerRefinementPass) {
    haar();
    struct Case {
        double n;
        int polls;
    };
    // The number of passes is the bit length of n: none for 0, three for 5 (binary 101) and eight
    // for 255.
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{5, 3}, Case{255, 8}}) {
        host.polls = 0;
        value_of(wavelet(ctx(), s(0.1), s(0), s(0), s(c.n)));
        EXPECT_EQ(host.polls, c.polls) << c.n;
    }
    host.polls = 0;
    // Packet 5 needs three passes, so an interrupt at the second must stop it with the third never
    // polled.
    host.interrupt_from_poll = 2;
    EXPECT_ERROR(dlwavelet(ctx(), s(0.1), s(0), s(0), s(5)), "interrupted", 0);
    EXPECT_EQ(host.polls, 2);
}

TEST_F(PacketEvaluator, DualSideOfABiorthogonalPair) {
    bspline(2, 2);
    // The dual scaling function is read from the dual cascade table.
    EXPECT_NE(primal(0.4, 0, 0, 0), dual(0.4, 0, 0, 0));
    // Kept to read the table independently and to check afterwards that evaluating the dual side
    // left these shared fields unchanged.
    int32_t saved_length = CurrentFilter::dual_lowpass_length;
    double* saved_cascade = CurrentFilter::dual_cascade;
    // The table read as written: grid index t = floor(32 x), entry t - 31 s
    // for t in [31 s, 31 (s + n - 1)], 0 elsewhere.
    const int32_t first = 31 * CurrentFilter::dual_lowpass_start;
    // Five passes with steps 1, 2, 4, 8 and 16 spread n taps over 31 (n - 1) + 1 entries, which is
    // why both ends are multiples of 31.
    const int32_t last = 31 * (CurrentFilter::dual_lowpass_start + saved_length - 1);
    for (double x : {-1.7, -0.2, 0.6, 1.9, -40.0, 40.0}) {
        const int32_t t = static_cast<int32_t>(std::floor(32 * x));
        // The range test must come before the read, as t - first would otherwise index outside the
        // table; x = 40 gives t = 1280. For x = -0.2 the floor of -6.4 is -7.
        const double sample = t < first || t > last ? 0.0 : saved_cascade[t - first];
        EXPECT_NEAR(dual(x, 0, 0, 0), std::pow(2.0, 2.5) * sample, 1e-15) << x;
    }
    EXPECT_EQ(CurrentFilter::dual_lowpass_length, saved_length);
    EXPECT_EQ(CurrentFilter::dual_cascade, saved_cascade);
}

TEST_F(PacketEvaluator, NoFilterInstalledIsRefused) {
    haar();
    const int32_t saved = CurrentFilter::primal_lowpass_length;
    // A primal length of 0 stands for no filter. The dual evaluator is refused on it too, even for
    // packet 0, which needs no refinement.
    CurrentFilter::primal_lowpass_length = 0;
    EXPECT_ERROR(wavelet(ctx(), s(0.5), s(0), s(0), s(1)), "filter unimplemented", 0);
    EXPECT_ERROR(dlwavelet(ctx(), s(0.5), s(0), s(0), s(0)), "filter unimplemented", 0);
    // CurrentFilter is static and outlives the fixture, so the length has to be put back for
    // whatever runs next.
    CurrentFilter::primal_lowpass_length = saved;
}

}  // namespace
