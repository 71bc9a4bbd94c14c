#include "transforms/packet_transforms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "builtin_filters.h"
#include "step_references.h"
#include "filters/current_filter.h"
#include "host/function_rows.h"
#include "host/value_helpers.h"
#include "tests/support/host_expectations.h"
#include "transforms/packet_table.h"

namespace {

using Rows = std::vector<std::vector<double>>;

const double kRoot2 = std::sqrt(2.0);

// The row and column terms differ, so exchanging rows with columns changes the values. With one
// column the c term vanishes and row r holds sin(0.53 r + 0.4) + 0.02 r, which makes
// sample_rows(n, 1) the vector input.
Rows sample_rows(int rows, int cols) {
    Rows m(static_cast<size_t>(rows), std::vector<double>(static_cast<size_t>(cols)));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            m[r][c] = std::sin(0.53 * r - 0.7 * c + 0.4) + 0.02 * r;
    return m;
}

// Gives each value a row of its own, the shape matrix_rows returns for an n x 1 array, so vector
// results can be compared with a flat list.
Rows column(const std::vector<double>& v) {
    Rows m;
    for (double x : v)
        m.push_back({x});
    return m;
}

// GoogleTest builds a new fixture for each test, so poll counts, interrupt settings and heap
// switches start afresh. CurrentFilter::wavelet is static state and survives from one test to the
// next, so a test that reads it must first make a call that sets it.
class PacketTransformTest : public ::testing::Test {
protected:
    KivCallContext* ctx() { return host.context(); }
    // A nonzero imaginary part is how the error cases build a complex level, which is refused with
    // "must be real".
    aComplex* num(double x, double im = 0.0) { return host.scalar(x, im); }
    // Holds the low-pass taps alone; the transforms supply the matching high-pass, which on this
    // filter takes (a - b) / sqrt(2) from a pair (a, b).
    aMatrix* haar() { return host.vector({1 / kRoot2, 1 / kRoot2}); }
    aMatrix* F(const Wavelet* w) { return filter_matrix(host, w); }
    // This filter and bspline53 complement each other in the error cases: d4 works with wpti but
    // is refused by wpts as not symmetric, while bspline53 works with wpts but has no interval
    // filters for wpti. Swapping in another registry entry can change which check fires.
    const Wavelet* d4() { return daublet_registry[2]; }
    const Wavelet* bspline53() { return bspline_registry[5]; }
    aMatrix* data(int rows, int cols) { return host.matrix(sample_rows(rows, cols)); }
    // A row is (level, index) for a vector and (level, row index, column index) for a matrix. A
    // complete basis covers the data exactly once: {1, 0}, {2, 2}, {2, 3} takes one half and two
    // quarters.
    aMatrix* basis(const Rows& rows) { return host.matrix(rows); }

    // Level l of a packet table answered by a forward transform.
    Rows level(Anyval* table, uint32_t l) {
        // This check lets callers skip their own tag test, as the offsets and flags test does. A
        // level that comes back null turns into empty Rows, so the comparison that follows sees
        // missing rows instead of a null pointer.
        EXPECT_EQ(table->tag, TAG_ARRAY);
        aMatrix* array = packet_table_level(static_cast<aMatrix*>(table), l);
        return array ? matrix_rows(array) : Rows{};
    }

    TestHost host;
};

TEST_F(PacketTransformTest, HaarTableOfOneToFour) {
    // Level 1 pairs neighbours: (1 + 2) / sqrt(2) and (3 + 4) / sqrt(2) form packet 0, the
    // differences form packet 1. Packet 0 then splits into (3 + 7) / 2 = 5 and (3 - 7) / 2 = -2.
    Anyval* table = wpt(ctx(), host.vector({1, 2, 3, 4}), num(2), haar());
    ASSERT_ARRAY(table, 3, 1);
    EXPECT_NEAR_ROWS(level(table, 0), column({1, 2, 3, 4}), 0.0);
    EXPECT_NEAR_ROWS(level(table, 1), column({3 / kRoot2, 7 / kRoot2, -1 / kRoot2, -1 / kRoot2}),
                     1e-15);
    // Packet 1 is split with flag 1: its high-pass coefficient 0 comes first.
    EXPECT_NEAR_ROWS(level(table, 2), column({5, -2, 0, -1}), 1e-14);

    // Level 0 splits nothing, yet the answer is still a table: one row whose single level is the
    // input itself.
    Anyval* one = wpt(ctx(), host.vector({1, 2, 3, 4}), num(0), haar());
    ASSERT_ARRAY(one, 1, 1);
    EXPECT_NEAR_ROWS(level(one, 0), column({1, 2, 3, 4}), 0.0);
}

TEST_F(PacketTransformTest, HaarBasisForwardAndBack) {
    // Packet 0 of level 1 stays whole, and packet 1 is replaced by its two children at level 2.
    // The coefficients are therefore the first two values of level 1 followed by the last two of
    // level 2.
    const Rows chosen{{1, 0}, {2, 2}, {2, 3}};
    Anyval* coefficients = wpt(ctx(), host.vector({1, 2, 3, 4}), basis(chosen), haar());
    ASSERT_ARRAY(coefficients, 4, 1);
    const Rows expected = column({3 / kRoot2, 7 / kRoot2, 0, -1});
    EXPECT_NEAR_ROWS(matrix_rows(coefficients), expected, 1e-14);

    // The inverse starts from the hand-computed values rather than from the forward answer, so an
    // error shared by both directions cannot cancel out here.
    Anyval* back = iwpt(ctx(), host.matrix(expected), basis(chosen), haar());
    ASSERT_ARRAY(back, 4, 1);
    EXPECT_NEAR_ROWS(matrix_rows(back), column({1, 2, 3, 4}), 1e-14);

    // The basis {0, 0} names the undivided signal. No filtering step runs in either direction,
    // which is why the tolerance can be exactly zero.
    EXPECT_NEAR_ROWS(matrix_rows(wpt(ctx(), host.vector({1, 2, 3, 4}), basis({{0, 0}}), haar())),
                     column({1, 2, 3, 4}), 0.0);
    EXPECT_NEAR_ROWS(matrix_rows(iwpt(ctx(), host.vector({1, 2, 3, 4}), basis({{0, 0}}), haar())),
                     column({1, 2, 3, 4}), 0.0);
}

TEST_F(PacketTransformTest, SymmetricLayoutOfOddLengths) {
    // Length 7: level 1 holds packets of 4 and 3, level 2 of 2, 2, 1, 2.
    const Rows x = sample_rows(7, 1);
    Anyval* table = wpts(ctx(), host.matrix(x), num(2), F(bspline53()));
    ASSERT_ARRAY(table, 3, 1);
    std::vector<double> v;
    for (const auto& row : x)
        v.push_back(row[0]);
    // The last argument is the flag of the packet being split. Flag 0 stores the low-pass part
    // first, so v becomes four low-pass values followed by three high-pass ones.
    v = symmetric_analysis_of(bspline53(), v, 0);
    EXPECT_NEAR_ROWS(level(table, 1), column(v), 0.0);
    const std::vector<double> first =
        symmetric_analysis_of(bspline53(), {v[0], v[1], v[2], v[3]}, 0);
    // Packet 1 is split with flag 1, which puts the high-pass part first: its three samples give
    // one high-pass value and then two low-pass values, hence the lengths 1 and 2 at the end of
    // level 2.
    const std::vector<double> second = symmetric_analysis_of(bspline53(), {v[4], v[5], v[6]}, 1);
    std::copy(first.begin(), first.end(), v.begin());
    std::copy(second.begin(), second.end(), v.begin() + 4);
    EXPECT_NEAR_ROWS(level(table, 2), column(v), 0.0);
    // Level 2 already contains a packet of one sample, which a third level would have to split.
    EXPECT_ERROR(wpts(ctx(), host.matrix(x), num(3), F(bspline53())), "invalid level", 2);
}

TEST_F(PacketTransformTest, ForwardChecksInTheirOrder) {
    aMatrix* complex_filter = host.complex_matrix({{1 / kRoot2}, {1 / kRoot2}}, {{0}, {1}});
    aMatrix* complex_data = host.complex_matrix({{1}, {2}}, {{0}, {1}});
    aMatrix* v7 = data(7, 1);
    aMatrix* v8 = data(8, 1);
    aMatrix* v12 = data(12, 1);
    aMatrix* v32 = data(32, 1);
    aMatrix* m8 = data(8, 8);
    aMatrix* pair = basis({{1, 0}, {1, 1}});
    ExpectErrors({
        {"complex filter first", wpt(ctx(), complex_data, num(1, 1), complex_filter),
         "must be real array", 3},
        {"complex offsets", wpt(ctx(), v12, num(1), haar(), host.complex_matrix({{0}}, {{1}})),
         "must be real array", 4},
        {"complex flags",
         wpt(ctx(), v12, num(1), haar(), host.matrix({{0}}), host.complex_matrix({{0}}, {{1}})),
         "must be real array", 5},
        {"three-column filter", wpt(ctx(), v12, num(1), host.matrix({{1, 1, 1}})),
         "filter unimplemented", 3},
        {"complex data, level form", wpt(ctx(), complex_data, num(1), haar()), "must be real array",
         1},
        {"complex data, basis form", wpts(ctx(), complex_data, pair, F(d4())), "must be real array",
         1},
        {"complex level", wpt(ctx(), v12, num(1, 1), haar()), "must be real", 2},
        {"level 2 of 12 passes, 3 does not", wpt(ctx(), v12, num(3), haar()), "invalid level", 2},
        {"level 2.5", wpt(ctx(), v12, num(2.5), haar()), "must be integer", 2},
        {"level -1", wpt(ctx(), v12, num(-1), haar()), "invalid level", 2},
        {"range before integrality", wpt(ctx(), v12, num(5e9 + 0.5), haar()), "invalid level", 2},
        {"a single row", wpt(ctx(), data(1, 8), num(1), haar()), "invalid level", 2},
        {"16 x 8 to level 4", wpt(ctx(), data(16, 8), num(4), haar()), "invalid level", 2},
        {"wpts of 7 to level 3", wpts(ctx(), v7, num(3), F(bspline53())), "invalid level", 2},
        {"wpts, the level before the symmetry", wpts(ctx(), v7, num(3), F(d4())), "invalid level",
         2},
        {"wpts, not symmetric", wpts(ctx(), v7, num(2), F(d4())), "not a symmetric wavelet", 3},
        {"wpts matrix, not symmetric", wpts(ctx(), data(6, 5), num(2), F(d4())),
         "not a symmetric wavelet", 3},
        {"wpti, no interval filters", wpti(ctx(), v32, num(1), F(bspline53())),
         "interval wavelets unimplemented", 3},
        {"wpti, the capability before the fit", wpti(ctx(), v32, num(9), F(bspline53())),
         "interval wavelets unimplemented", 3},
        {"wpti, the range before the capability", wpti(ctx(), v32, num(-1), F(bspline53())),
         "invalid level", 2},
        {"wpti, level 4 of 32 fails in the last split", wpti(ctx(), v32, num(4), F(d4())),
         "invalid level", 2},
        {"wpti, level 6 of 32 fails the check", wpti(ctx(), v32, num(6), F(d4())), "invalid level",
         2},
        {"wpti matrix, level 4 of 32 x 32 fails in the last split",
         wpti(ctx(), data(32, 32), num(4), F(d4())), "invalid level", 2},
        // Basis form.
        {"complex basis", wpt(ctx(), v8, host.complex_matrix({{0, 0}}, {{0, 1}}), haar()),
         "must be real array", 2},
        {"the depth before the entries", wpt(ctx(), v8, basis({{4, 0}, {0.5, 0}}), haar()),
         "invalid level in packet basis", 2},
        {"a fractional level", wpt(ctx(), v8, basis({{2.5, 0}}), haar()), "must be integer", 2},
        {"matrix: the entries before the depth",
         wpt(ctx(), m8, basis({{4, 0, 0}, {0.5, 0, 0}}), haar()), "must be integer", 2},
        {"matrix: too deep", wpt(ctx(), m8, basis({{4, 0, 0}}), haar()),
         "invalid level in packet basis", 2},
        {"wpt: three columns on a vector", wpt(ctx(), v8, basis({{1, 0, 0}, {1, 1, 0}}), haar()),
         "must be 1 dimensional packet basis", 2},
        {"wpt: two columns on a matrix", wpt(ctx(), m8, pair, haar()),
         "must be 2 dimensional packet basis", 2},
        {"wpti: two columns on a matrix", wpti(ctx(), data(16, 16), pair, F(d4())),
         "must be 2 dimensional packet basis", 2},
        {"wpts: two columns on a matrix", wpts(ctx(), m8, pair, F(bspline53())),
         "must be 2 dimensional packet basis", 2},
        {"incomplete", wpt(ctx(), v8, basis({{1, 0}}), haar()), "invalid packet basis", 2},
        {"overlapping", wpt(ctx(), v8, basis({{1, 0}, {1, 1}, {2, 0}}), haar()),
         "invalid packet basis", 2},
        {"wpti: four columns", wpti(ctx(), v32, basis({{0, 0, 0, 0}}), F(d4())),
         "invalid packet basis", 2},
        {"wpts basis: the symmetry before the columns", wpts(ctx(), m8, basis({{9, 0.5}}), F(d4())),
         "not a symmetric wavelet", 3},
        {"wpts basis: realness before the symmetry",
         wpts(ctx(), v8, host.complex_matrix({{0, 0}}, {{0, 1}}), F(d4())), "must be real array",
         2},
        {"wpts: too deep for 7", wpts(ctx(), v7, basis({{3, 0}}), F(bspline53())),
         "invalid level in packet basis", 2},
        {"wpti: the capability before the entries",
         wpti(ctx(), v32, basis({{2.5, 0}}), F(bspline53())), "interval wavelets unimplemented", 3},
        {"wpti matrix: the columns before the capability",
         wpti(ctx(), data(16, 16), pair, F(bspline53())), "must be 2 dimensional packet basis", 2},
        {"wpti: depth 4 of 32 fails in the last split",
         wpti(ctx(), v32, basis({{4, 0}, {4, 1}, {3, 1}, {2, 1}, {1, 1}}), F(d4())),
         "invalid level in packet basis", 2},
        {"wpti: depth 6 of 32", wpti(ctx(), v32, basis({{6, 0}}), F(d4())),
         "invalid level in packet basis", 2},
        // Typed forms see the selector's tag themselves.
        {"function selector", wpt(ctx(), v8, host.function([](Anyval* a) { return a; }), haar()),
         "illegal context", 2},
        {"refused selector", wpti(ctx(), v8, host.tagged(TAG_ILLEGAL), F(d4())), "illegal context",
         2},
        {"string selector", wpts(ctx(), v8, host.string("x"), F(bspline53())),
         "KivMustBeScalarOrArray", 2},
    });
}

TEST_F(PacketTransformTest, InverseChecksInTheirOrder) {
    aMatrix* v8 = data(8, 1);
    aMatrix* v32 = data(32, 1);
    aMatrix* m8 = data(8, 8);
    aMatrix* pair = basis({{1, 0}, {1, 1}});
    ExpectErrors({
        {"complex filter", iwpt(ctx(), v8, pair, host.complex_matrix({{1}}, {{1}})),
         "must be real array", 3},
        {"complex offsets", iwpt(ctx(), v8, pair, haar(), host.complex_matrix({{0}}, {{1}})),
         "must be real array", 4},
        {"complex coefficients", iwpti(ctx(), host.complex_matrix({{1}}, {{1}}), pair, F(d4())),
         "must be real array", 1},
        {"complex basis", iwpts(ctx(), v8, host.complex_matrix({{0, 0}}, {{0, 1}}), F(d4())),
         "must be real array", 2},
        {"incomplete", iwpt(ctx(), v8, basis({{1, 0}}), haar()), "invalid packet basis", 2},
        {"overlapping", iwpts(ctx(), v8, basis({{1, 0}, {1, 1}, {2, 0}}), F(bspline53())),
         "invalid packet basis", 2},
        {"iwpt: the depth before the entries", iwpt(ctx(), v8, basis({{4, 0}, {0.5, 0}}), haar()),
         "invalid level in packet basis", 2},
        {"iwpt: a fractional level", iwpt(ctx(), v8, basis({{2.5, 0}}), haar()), "must be integer",
         2},
        {"iwpti: a fractional level", iwpti(ctx(), v32, basis({{2.5, 0}}), F(d4())),
         "must be integer", 2},
        {"iwpts: a fractional level", iwpts(ctx(), v8, basis({{2.5, 0}}), F(bspline53())),
         "must be integer", 2},
        {"iwpts: the entries before the depth",
         iwpts(ctx(), v8, basis({{4, 0}, {0.5, 0}}), F(bspline53())), "must be integer", 2},
        {"iwpt: three columns on a vector", iwpt(ctx(), v8, basis({{0, 0, 0}}), haar()),
         "must be 1 dimensional packet basis", 2},
        {"iwpt: two columns on a matrix", iwpt(ctx(), m8, pair, haar()),
         "must be 2 dimensional packet basis", 2},
        {"iwpts: two columns on a matrix", iwpts(ctx(), m8, pair, F(bspline53())),
         "must be 2 dimensional packet basis", 2},
        {"iwpti: two columns on a matrix", iwpti(ctx(), data(16, 16), pair, F(d4())),
         "must be 2 dimensional packet basis", 2},
        {"iwpti: the capability before the entries",
         iwpti(ctx(), v32, basis({{2.5, 0}}), F(bspline53())), "interval wavelets unimplemented",
         3},
        {"iwpts: the symmetry before anything but realness",
         iwpts(ctx(), m8, basis({{2.5, 0}}), F(d4())), "not a symmetric wavelet", 3},
        {"iwpti: depth 4 of 32 fails in the first merge",
         iwpti(ctx(), v32, basis({{4, 0}, {4, 1}, {3, 1}, {2, 1}, {1, 1}}), F(d4())),
         "invalid level in packet basis", 2},
        {"iwpt matrix too deep", iwpt(ctx(), data(4, 8), basis({{3, 0, 0}}), haar()),
         "invalid level in packet basis", 2},
    });
}

TEST_F(PacketTransformTest, ThreeColumnBasesOnVectors) {
    // wpti, wpts and their inverses read (level, row index) as a 1-D basis.
    const Rows x = sample_rows(32, 1);
    // Dropping the third column leaves exactly the rows of two, which is why both forms must
    // agree. The values 3 and 1 are in range at level 2, where an index runs from 0 to 3.
    const Rows three{{1, 0, 0}, {2, 2, 3}, {2, 3, 1}};
    const Rows two{{1, 0}, {2, 2}, {2, 3}};
    struct Pair {
        const char* what;
        // The functions are overloaded, and the member's type picks the overload with typed data
        // and filter. The selector stays an Anyval* in the forward form because it may be a scalar
        // or an array; an inverse accepts just a matrix.
        Anyval* (*forward)(KivCallContext*, const aMatrix*, Anyval*, const aMatrix*);
        Anyval* (*inverse)(KivCallContext*, const aMatrix*, const aMatrix*, const aMatrix*);
        const Wavelet* filter;
    };
    for (const Pair& p : {Pair{"interval", wpti, iwpti, d4()},
                          Pair{"symmetric", wpts, iwpts, bspline53()}}) {
        Anyval* by_three = p.forward(ctx(), host.matrix(x), basis(three), F(p.filter));
        Anyval* by_two = p.forward(ctx(), host.matrix(x), basis(two), F(p.filter));
        ASSERT_ARRAY(by_three, 32, 1);
        ASSERT_ARRAY(by_two, 32, 1);
        // Zero tolerance holds because both calls must do the same arithmetic on the same packets,
        // not merely reach close results.
        EXPECT_NEAR_ROWS(matrix_rows(by_three), matrix_rows(by_two), 0.0) << p.what;
        Anyval* back =
            p.inverse(ctx(), static_cast<aMatrix*>(by_three), basis(three), F(p.filter));
        ASSERT_ARRAY(back, 32, 1);
        EXPECT_NEAR_ROWS(matrix_rows(back), x, 1e-7) << p.what;
        // The third column is still validated as an index.
        EXPECT_ERROR(p.forward(ctx(), host.matrix(x), basis({{1, 0, 2}, {1, 1, 0}}), F(p.filter)),
                     "invalid packet basis", 2);
        EXPECT_ERROR(p.inverse(ctx(), host.matrix(x), basis({{1, 0, 0.5}, {1, 1, 0}}),
                               F(p.filter)),
                     "must be integer", 2);
    }
}

// The filter is installed before the data, basis or level are examined, and a later failure does
// not restore the previous one. The second call shows this for the level check: 12 samples do not
// reach level 3, yet d4 has replaced bspline53.
TEST_F(PacketTransformTest, TheFilterStaysCurrentAfterALaterFailure) {
    EXPECT_ERROR(iwpts(ctx(), host.complex_matrix({{1}}, {{1}}), basis({{0, 0}}),
                       F(bspline53())),
                 "must be real array", 1);
    EXPECT_EQ(CurrentFilter::wavelet, bspline53());
    EXPECT_ERROR(wpt(ctx(), data(12, 1), num(3), F(d4())), "invalid level", 2);
    EXPECT_EQ(CurrentFilter::wavelet, d4());
}

// Offsets come before flags in the argument list, so selecting flags means passing offsets too;
// {{0}} equals the default for this filter.
TEST_F(PacketTransformTest, OffsetsAndFlagsReachTheFilter) {
    const Rows x = sample_rows(16, 1);
    Anyval* plain = wpt(ctx(), host.matrix(x), num(2), haar());
    Anyval* zero = wpt(ctx(), host.matrix(x), num(2), haar(), host.matrix({{0}}));
    Anyval* flagged =
        wpt(ctx(), host.matrix(x), num(2), haar(), host.matrix({{0}}), host.matrix({{1}}));
    EXPECT_NEAR_ROWS(level(zero, 2), level(plain, 2), 0.0);
    // Negating the high-pass filter negates the first level's high-pass half.
    const Rows a = level(plain, 1);
    const Rows b = level(flagged, 1);
    // Of the 16 values at level 1, rows 0 to 7 are low-pass and keep their sign, and rows 8 to 15
    // are high-pass and change it. Deeper levels would mix the signs, because the negated packet
    // is itself split by the negated filter.
    for (int r = 0; r < 16; ++r)
        EXPECT_DOUBLE_EQ(b[r][0], r < 8 ? a[r][0] : -a[r][0]) << r;

    const Rows chosen{{1, 0}, {2, 2}, {2, 3}};
    // The inverse has to receive the same offsets and flags as the forward call. With the default
    // flags it would merge high-pass coefficients of the wrong sign.
    Anyval* coefficients =
        wpt(ctx(), host.matrix(x), basis(chosen), haar(), host.matrix({{0}}), host.matrix({{1}}));
    Anyval* back = iwpt(ctx(), coefficients, basis(chosen), haar(), host.matrix({{0}}),
                        host.matrix({{1}}));
    ASSERT_ARRAY(back, 16, 1);
    EXPECT_NEAR_ROWS(matrix_rows(back), x, 1e-13);
}

// Counts how often each transform asks the host about an interrupt, then interrupts at each of
// those polls in turn. Apart from the wpt matrix table, which polls once, the expected count is
// the depth plus one: depth 3 gives 4, depth 2 gives 3 and depth 0 gives 1.
TEST_F(PacketTransformTest, InterruptPolls) {
    aMatrix* v16 = data(16, 1);
    aMatrix* m16 = data(16, 16);
    // Complete at depth 3, since 1/8 + 1/8 + 1/4 + 1/2 = 1.
    const Rows deep{{3, 0}, {3, 1}, {2, 1}, {1, 1}};
    // Three of the four packets of level 1 stay whole and (1, 0, 0) is replaced by its four
    // children, so the shares are 3/4 + 4/16 = 1 at depth 2.
    const Rows deep2d{{1, 0, 1}, {1, 1, 0}, {1, 1, 1}, {2, 0, 0}, {2, 0, 1}, {2, 1, 0}, {2, 1, 1}};
    struct Case {
        const char* what;
        // Stores the call and not its answer, because the loop repeats it under different
        // interrupt settings.
        std::function<Anyval*()> call;
        int polls;
    };
    const Case cases[] = {
        {"wpt vector table", [&] { return wpt(ctx(), v16, num(3), haar()); }, 4},
        {"wpt matrix table: once before it starts",
         [&] { return wpt(ctx(), m16, num(3), haar()); }, 1},
        {"wpti matrix table", [&] { return wpti(ctx(), m16, num(2), F(d4())); }, 3},
        {"wpts matrix table", [&] { return wpts(ctx(), m16, num(3), F(bspline53())); }, 4},
        {"wpt vector basis", [&] { return wpt(ctx(), v16, basis(deep), haar()); }, 4},
        {"wpt matrix basis", [&] { return wpt(ctx(), m16, basis(deep2d), haar()); }, 3},
        {"wpts matrix basis",
         [&] { return wpts(ctx(), m16, basis(deep2d), F(bspline53())); }, 3},
        {"iwpt vector", [&] { return iwpt(ctx(), v16, basis(deep), haar()); }, 4},
        {"iwpti matrix", [&] { return iwpti(ctx(), m16, basis(deep2d), F(d4())); }, 3},
        {"iwpts depth 0", [&] { return iwpts(ctx(), v16, basis({{0, 0}}), F(bspline53())); }, 1},
    };
    for (const Case& c : cases) {
        // Zero lets the call run to its end, which gives the full poll count. Both host fields
        // must be set again before each call, since the counter would otherwise carry over from
        // the previous one.
        host.interrupt_from_poll = 0;
        host.polls = 0;
        EXPECT_EQ(c.call()->tag, TAG_ARRAY) << c.what;
        EXPECT_EQ(host.polls, c.polls) << c.what;
        for (int k = 1; k <= c.polls; ++k) {
            host.interrupt_from_poll = k;
            host.polls = 0;
            EXPECT_ERROR(c.call(), "interrupted", 0) << c.what << ", poll " << k;
            // Equality shows that the call stopped at the poll that reported the interrupt and did
            // not poll again while ending.
            EXPECT_EQ(host.polls, k) << c.what;
        }
    }
}

TEST_F(PacketTransformTest, ValueLevelEntries) {
    Anyval* v8 = data(8, 1);
    Anyval* h = haar();
    Anyval* two = num(2);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    ExpectErrors({
        {"string data", wpt(ctx(), host.string("x"), two, h), "must be array", 1},
        {"string level", wpt(ctx(), v8, static_cast<Anyval*>(host.string("x")), h),
         "KivMustBeScalarOrArray", 2},
        {"function level",
         wpts(ctx(), v8, static_cast<Anyval*>(host.function([](Anyval* a) { return a; })), h),
         "illegal context", 2},
        {"scalar basis", iwpt(ctx(), v8, two, h), "must be array", 2},
        {"NaN level", wpt(ctx(), v8, static_cast<Anyval*>(num(nan)), h), "floating point error", 0},
        {"NaN in the basis",
         iwpts(ctx(), v8, static_cast<Anyval*>(basis({{1, 0}, {1, nan}})),
               static_cast<Anyval*>(F(bspline53()))),
         "floating point error", 0},
    });
    // A scalar offset becomes a 1 x 1 array; the level is passed on as a scalar.
    Anyval* table = wpt(ctx(), v8, two, h, static_cast<Anyval*>(num(0)));
    ASSERT_ARRAY(table, 3, 1);
    Anyval* back = iwpt(ctx(), v8, static_cast<Anyval*>(basis({{0, 0}})), h,
                        static_cast<Anyval*>(num(0)), static_cast<Anyval*>(num(0)));
    ASSERT_ARRAY(back, 8, 1);
    // The arity dispatchers.
    EXPECT_ERROR(wpt(ctx(), 2, v8, two), "Wrong number of Arguments", 0);
    EXPECT_TRUE(IsArray(wpt(ctx(), 3, v8, two, h), 3, 1));
    EXPECT_TRUE(IsArray(iwpt(ctx(), 4, v8, static_cast<Anyval*>(basis({{0, 0}})), h,
                             static_cast<Anyval*>(num(0))),
                        8, 1));
}

// Data ending in four samples +inf trap inside a step, and so do those
// ending in 1.5e308 in a forward step, whose sums overflow: the entry frame
// answers the trap, and every work array of the driver
// (basis tree, packet tree, row buffer, column pointers) goes with the
// unwinding, as the sanitized build's leak check shows.
TEST_F(PacketTransformTest, ATrapInsideAStepEndsTheCall) {
    struct Ending {
        double value;
        const char* text;
    };
    const Rows basis1{{1, 0}, {2, 2}, {2, 3}};
    const Rows basis2{{1, 0, 0}, {1, 0, 1}, {1, 1, 0}, {2, 2, 2}, {2, 2, 3}, {2, 3, 2}, {2, 3, 3}};
    for (const Ending end :
         {Ending{INFINITY, "floating point error"}, Ending{1.5e308, "overflow"}}) {
        Rows v = sample_rows(16, 1);
        Rows m = sample_rows(16, 16);
        for (int r = 12; r < 16; ++r) v[r][0] = m[r][15] = end.value;
        Anyval* vec = host.matrix(v);
        Anyval* mat = host.matrix(m);
        Anyval* b1 = basis(basis1);
        Anyval* b2 = basis(basis2);
        Anyval* two = num(2);
        Anyval* d4f = F(d4());
        Anyval* pair = F(bspline53());
        SCOPED_TRACE(end.value);
        std::vector<AnsweredError> ends = {
            {"wpt vector table", wpt(ctx(), vec, two, d4f), end.text, 0},
            {"wpt matrix table", wpt(ctx(), mat, two, d4f), end.text, 0},
            {"wpt vector basis", wpt(ctx(), vec, b1, d4f), end.text, 0},
            {"wpt matrix basis", wpt(ctx(), mat, b2, d4f), end.text, 0},
            {"wpts vector table", wpts(ctx(), vec, two, pair), end.text, 0},
            {"wpts matrix table", wpts(ctx(), mat, two, pair), end.text, 0},
            {"wpts matrix basis", wpts(ctx(), mat, b2, pair), end.text, 0},
            {"wpti vector table", wpti(ctx(), vec, two, d4f), end.text, 0},
            {"wpti matrix table", wpti(ctx(), mat, two, d4f), end.text, 0},
            {"wpti matrix basis", wpti(ctx(), mat, b2, d4f), end.text, 0},
        };
        if (!std::isfinite(end.value)) {
            ends.insert(ends.end(), {
                                        {"iwpt vector", iwpt(ctx(), vec, b1, d4f), end.text, 0},
                                        {"iwpt matrix", iwpt(ctx(), mat, b2, d4f), end.text, 0},
                                        {"iwpts vector", iwpts(ctx(), vec, b1, pair), end.text, 0},
                                        {"iwpts matrix", iwpts(ctx(), mat, b2, pair), end.text, 0},
                                        {"iwpti vector", iwpti(ctx(), vec, b1, d4f), end.text, 0},
                                        {"iwpti matrix", iwpti(ctx(), mat, b2, d4f), end.text, 0},
                                    });
        }
        ExpectErrors(ends);
    }
}

// Covers the smallest answers, where a 1 x 1 request may come back from the host as a scalar
// instead of an array. Code that allocates a result therefore has to look at the tag before using
// it as a matrix.
TEST_F(PacketTransformTest, OneSampleAndScalarAnswers) {
    Anyval* table = wpts(ctx(), host.vector({5}), num(0), F(bspline53()));
    ASSERT_ARRAY(table, 1, 1);
    EXPECT_NEAR_ROWS(level(table, 0), (Rows{{5}}), 0.0);

    // A host that answers 1 x 1 requests with scalars: the table builder
    // takes the scalar as the only level; the basis forms cannot use one as
    // their result array.
    host.heap().scalar_for_1x1 = true;
    Anyval* scalar_table = wpt(ctx(), host.vector({5}), num(0), haar());
    ASSERT_EQ(scalar_table->tag, TAG_SCALAR);
    EXPECT_EQ(static_cast<aComplex*>(scalar_table)->re, 5.0);
    for (Anyval* result : {wpt(ctx(), host.vector({5}), basis({{0, 0}}), haar()),
                           iwpts(ctx(), host.vector({5}), basis({{0, 0}}), F(bspline53()))})
        EXPECT_ERROR(result, "out of memory", 0);
    // A one-level table of a longer signal has its level as a nested array.
    Anyval* wide = wpt(ctx(), host.vector({1, 2}), num(1), haar());
    ASSERT_ARRAY(wide, 2, 1);
    EXPECT_NEAR_ROWS(level(wide, 0), column({1, 2}), 0.0);
}

TEST_F(PacketTransformTest, MissingPlanesReadAsZeros) {
    Anyval* table = wpt(ctx(), host.empty_matrix(8, 1), num(2), haar());
    ASSERT_ARRAY(table, 3, 1);
    EXPECT_NEAR_ROWS(level(table, 2), column(std::vector<double>(8, 0.0)), 0.0);
    // The basis has no data plane either. It reads as the row {0, 0, 0}, the undivided matrix, so
    // it is valid and the inverse returns the 4 x 4 zeros unchanged.
    Anyval* back = iwpt(ctx(), host.empty_matrix(4, 4), host.empty_matrix(1, 3), haar());
    ASSERT_ARRAY(back, 4, 4);
    EXPECT_NEAR_ROWS(matrix_rows(back), Rows(4, std::vector<double>(4, 0.0)), 0.0);
    // An array without columns has no samples to split.
    EXPECT_ERROR(wpt(ctx(), host.empty_matrix(8, 0), basis({{1, 0}, {1, 1}}), haar()),
                 "invalid level in packet basis", 2);
}

}  // namespace
