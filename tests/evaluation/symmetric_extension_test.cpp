// The six extension kinds, the choice of kind and period for a packet, and
// the one- and two-dimensional builders.
#include "evaluation/symmetric_extension.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/host_expectations.h"

namespace {

using Kind = bool (*)(const double*, uint32_t, double*, uint32_t);

// The buffer is one entry longer than the period, and that last entry holds 99.0, a value that no
// expected extension contains. If it changes, the kind wrote out of range. The checks do not
// abort, so a failing kind still returns its buffer and the caller's comparison shows the contents
// too.
std::vector<double> extended(Kind kind, const std::vector<double>& x, uint32_t period) {
    std::vector<double> out(period + 1, 99.0);
    EXPECT_TRUE(kind(x.data(), static_cast<uint32_t>(x.size()), out.data(), period));
    EXPECT_EQ(out[period], 99.0) << "written past the period";
    out.pop_back();
    return out;
}

// With n = 3 samples the periods are 2n - 2 = 4 (ws_ws), 2n - 1 = 5 (hs_ws and ws_hs), 2n = 6
// (hs_hs and antisymmetric_even) and 2n + 1 = 7 (antisymmetric_odd). A kind that repeats an end
// sample adds one entry for it, and antisymmetric_odd adds a zero at each turn instead.
TEST(SymmetricExtension, SixKinds) {
    const std::vector<double> x = {1, 2, 3};
    EXPECT_EQ(extended(extend_ws_ws, x, 4), (std::vector<double>{1, 2, 3, 2}));
    EXPECT_EQ(extended(extend_hs_ws, x, 5), (std::vector<double>{1, 2, 3, 2, 1}));
    EXPECT_EQ(extended(extend_ws_hs, x, 5), (std::vector<double>{1, 2, 3, 3, 2}));
    EXPECT_EQ(extended(extend_hs_hs, x, 6), (std::vector<double>{1, 2, 3, 3, 2, 1}));
    EXPECT_EQ(extended(extend_antisymmetric_odd, x, 7),
              (std::vector<double>{1, 2, 3, 0, -3, -2, -1}));
    EXPECT_EQ(extended(extend_antisymmetric_even, x, 6),
              (std::vector<double>{1, 2, 3, -3, -2, -1}));
    // Two samples give 2 * 2 - 2 = 2, so the samples already fill the period and nothing is
    // mirrored.
    EXPECT_EQ(extended(extend_ws_ws, {5, 7}, 2), (std::vector<double>{5, 7}));
}

// Three samples need a period of 4, 5, 6 or 7 depending on the kind, so 3 is too short and 8 too
// long for all six. The buffer has 8 entries, so even a kind that wrongly accepted 8 would stay
// inside it and show up in the values.
TEST(SymmetricExtension, WrongPeriodWritesNothing) {
    const double x[] = {1, 2, 3};
    double out[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    const Kind kinds[] = {extend_ws_ws, extend_hs_ws, extend_ws_hs,
                          extend_hs_hs, extend_antisymmetric_odd, extend_antisymmetric_even};
    for (Kind kind : kinds) {
        EXPECT_FALSE(kind(x, 3, out, 3));
        EXPECT_FALSE(kind(x, 3, out, 8));
    }
    for (double v : out) EXPECT_EQ(v, 9.0);
}

// For one sample the ws_ws formula 2n - 2 would give 0, yet the accepted period is 1. The other
// kinds keep their formulas: 1, 2 and 3 entries.
TEST(SymmetricExtension, OneSampleIsConstantAndNoSampleIsZero) {
    EXPECT_EQ(extended(extend_ws_ws, {4}, 1), (std::vector<double>{4}));
    EXPECT_EQ(extended(extend_hs_ws, {4}, 1), (std::vector<double>{4}));
    EXPECT_EQ(extended(extend_hs_hs, {4}, 2), (std::vector<double>{4, 4}));
    EXPECT_EQ(extended(extend_antisymmetric_odd, {4}, 3), (std::vector<double>{4, 0, -4}));
    double out[2] = {9, 9};
    // With no samples the input pointer may be null. The two calls write to separate entries, so
    // each must store its own zero over a 9.
    EXPECT_TRUE(extend_ws_ws(nullptr, 0, out, 1));
    EXPECT_TRUE(extend_antisymmetric_even(nullptr, 0, out + 1, 1));
    EXPECT_EQ(out[0], 0.0);
    EXPECT_EQ(out[1], 0.0);
}

TEST(SymmetricExtension, PeriodsByChildFilterAndParent) {
    struct Case {
        uint32_t M;
        int32_t filter;
        uint32_t k, L, period;
    };
    // The fields are M, filter, k, L and period. For M = 7 at level 1 the children hold 4 and 3
    // samples: an odd filter gives 2 * 4 - 2 = 6 and 2 * 3 = 6, an even one 2 * 4 - 1 = 7 and 2 *
    // 3 + 1 = 7. Both children of a signal therefore share one period.
    const Case cases[] = {
        {7, 3, 0, 1, 6},  {7, 3, 1, 1, 6},   // ws_ws (4), hs_hs (3)
        {7, 4, 0, 1, 7},  {7, 4, 1, 1, 7},   // hs_ws (4), antisymmetric_odd (3)
        {8, 4, 0, 1, 8},  {8, 4, 1, 1, 8},   // hs_hs, antisymmetric_even
        {8, 3, 0, 1, 7},  {8, 3, 1, 1, 7},   // ws_hs, hs_ws
        {3, 2, 0, 0, 5},  {3, 3, 0, 0, 4},   // level 0: the signal's own length
        {4, 2, 0, 0, 8},  {4, 3, 0, 0, 7},
        {7, 4, 2, 2, 3},  {7, 4, 3, 2, 3},   // 1 sample, high child of 3; 2, low child
        {1, 3, 0, 0, 1},  {1, 2, 0, 0, 1},   // one sample
        {0, 3, 0, 0, 1},                     // no sample
    };
    for (const Case& c : cases) {
        uint32_t period = 0;
        EXPECT_EQ(extension_period(c.M, c.filter, c.k, c.L, &period), nullptr);
        EXPECT_EQ(period, c.period) << c.M << " " << c.filter << " " << c.k << " " << c.L;
    }
    // Level 0 has packet 0 alone, so k = 1 is refused. The 42 shows that a refusal leaves the
    // output period as it was.
    uint32_t untouched = 42;
    const char* text = extension_period(8, 2, 1, 0, &untouched);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "unknown error");
    EXPECT_EQ(untouched, 42u);
}

TEST(SymmetricExtension, VectorPacket) {
    TestHost host;
    // Packet 1 of level 1 of 7 samples: the high child (3 samples at 4).
    aMatrix* c = host.vector({1, 2, 3, 4, 5, 6, 7});
    WorkBuffer<double> out;
    uint32_t period = 0;
    // The level comes before the packet index here, the reverse of extension_period. Samples 5, 6,
    // 7 take the antisymmetric_odd kind, hence 2 * 3 + 1 = 7 entries.
    ASSERT_EQ(extend_subband_1d(c, 4, 1, 1, &out, &period), nullptr);
    EXPECT_EQ(std::vector<double>(out.get(), out.get() + period),
              (std::vector<double>{5, 6, 7, 0, -7, -6, -5}));
    // A missing real plane reads as zeros; one sample is its own period.
    ASSERT_EQ(extend_subband_1d(host.empty_matrix(3, 1), 3, 0, 0, &out, &period), nullptr);
    EXPECT_EQ(std::vector<double>(out.get(), out.get() + period),
              (std::vector<double>{0, 0, 0, 0}));
    ASSERT_EQ(extend_subband_1d(host.vector({8}), 3, 0, 0, &out, &period), nullptr);
    EXPECT_EQ(std::vector<double>(out.get(), out.get() + period), (std::vector<double>{8}));
    // Read as level 0, packet 1, this is the same refusal as in extension_period.
    EXPECT_STREQ(extend_subband_1d(c, 4, 0, 1, &out, &period), "unknown error");
}

// The extension is stored by columns, each P1 entries long, so the indices are swapped here to
// compare it with matrices written row by row.
std::vector<std::vector<double>> rows_of(const ExtendedSubband& E) {
    std::vector<std::vector<double>> rows(E.P1, std::vector<double>(E.P2));
    for (uint32_t i = 0; i < E.P1; ++i)
        for (uint32_t j = 0; j < E.P2; ++j) rows[i][j] = E.columns[j][i];
    return rows;
}

TEST(SymmetricExtension, MatrixPacketIsSeparable) {
    TestHost host;
    aMatrix* C = host.matrix({{1, 2, 3}, {4, 5, 6}});
    ExtendedSubband E;
    // Each axis picks its kind from its own length. Two rows under an odd filter give 2 * 2 - 1 =
    // 3 with the last row repeated, while three columns give 2 * 3 - 2 = 4 with neither end
    // repeated.
    ASSERT_EQ(extend_subband_2d(C, 3, 0, 0, 0, &E), nullptr);
    EXPECT_EQ(E.P1, 3u);
    EXPECT_EQ(E.P2, 4u);
    EXPECT_EQ(rows_of(E),
              (std::vector<std::vector<double>>{{1, 2, 3, 2}, {4, 5, 6, 5}, {4, 5, 6, 5}}));

    // Packet (1, 0) of level 1 of a 5 x 4 matrix, even filter: rows 3 .. 4
    // (high child of 5: antisymmetric, period 5), columns 0 .. 1 (low child of
    // 4: hs_hs, period 4).
    aMatrix* D = host.matrix({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16},
                              {17, 18, 19, 20}});
    // The arguments after the filter length are the level, the row packet and the column packet.
    // The zero row is the turning point of the antisymmetry, and the two rows after it are the
    // negated rows in reverse order.
    ASSERT_EQ(extend_subband_2d(D, 2, 1, 1, 0, &E), nullptr);
    EXPECT_EQ(rows_of(E), (std::vector<std::vector<double>>{{13, 14, 14, 13},
                                                            {17, 18, 18, 17},
                                                            {0, 0, 0, 0},
                                                            {-17, -18, -18, -17},
                                                            {-13, -14, -14, -13}}));

    // One row at level 0 with an odd filter: constant along the rows.
    ASSERT_EQ(extend_subband_2d(host.matrix({{1, 2}}), 3, 0, 0, 0, &E), nullptr);
    EXPECT_EQ(rows_of(E), (std::vector<std::vector<double>>{{1, 2, 2}}));
    // Column packet 1 does not exist at level 0, so a bad index on the second axis is refused as
    // well.
    EXPECT_STREQ(extend_subband_2d(C, 3, 0, 0, 1, &E), "unknown error");
}

}  // namespace
