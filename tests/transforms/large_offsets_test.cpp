// Periodic transforms with first-tap offsets beyond 16 bits, up to the
// 32-bit limits, against a periodic convolution written out here with its
// indices reduced modulo the length in 64 bits. The lengths are those where
// the offset's residue matters: 65536 is a multiple of 8, so 8 samples would
// not tell an offset from its low 16 bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/function_rows.h"
#include "tests/support/host_expectations.h"

namespace {

using Rows = std::vector<std::vector<double>>;
using Column = std::vector<double>;

// One filter as the test holds it: taps and the 64-bit index of the first.
struct Filter {
    Column taps;
    int64_t start;
};

// The high-pass partner of a low-pass filter: reversed, alternate taps
// negated from (L/2) mod 2 on; indices a .. b become 1 - b .. 1 - a.
Filter highpass(const Filter& low) {
    const int length = static_cast<int>(low.taps.size());
    Filter high{Column(low.taps.rbegin(), low.taps.rend()), 2 - length - low.start};
    for (int t = (length / 2) % 2; t < length; t += 2)
        high.taps[t] = -high.taps[t];
    return high;
}

int64_t modulo(int64_t i, int64_t n) { return ((i % n) + n) % n; }

// One periodic analysis of x with h and g: s_k then d_k.
Column analysis(const Column& x, const Filter& h, const Filter& g) {
    const int64_t n = static_cast<int64_t>(x.size());
    auto sum = [&](const Filter& f, int64_t k) {
        long double total = 0;
        for (size_t t = 0; t < f.taps.size(); ++t)
            total += f.taps[t] * x[modulo(2 * k + f.start + static_cast<int64_t>(t), n)];
        return static_cast<double>(total);
    };
    Column out;
    for (const Filter* f : {&h, &g})
        for (int64_t k = 0; k < n / 2; ++k)
            out.push_back(sum(*f, k));
    return out;
}

// One periodic synthesis of s_k (first half of c) with H and d_k with G.
Column synthesis(const Column& c, const Filter& H, const Filter& G) {
    const int64_t n = static_cast<int64_t>(c.size());
    std::vector<long double> y(c.size(), 0);
    for (int64_t k = 0; k < n / 2; ++k)
        for (int side = 0; side < 2; ++side) {
            const Filter& f = side == 0 ? H : G;
            for (size_t t = 0; t < f.taps.size(); ++t)
                y[modulo(2 * k + f.start + static_cast<int64_t>(t), n)] +=
                    c[side * n / 2 + k] * f.taps[t];
        }
    return Column(y.begin(), y.end());
}

// A step on every column, then on every row.
Rows columns_then_rows(Rows m, const std::function<Column(const Column&)>& step) {
    if (m[0].size() == 1) {
        Column x;
        for (const auto& row : m)
            x.push_back(row[0]);
        x = step(x);
        for (size_t r = 0; r < m.size(); ++r)
            m[r][0] = x[r];
        return m;
    }
    for (size_t c = 0; c < m[0].size(); ++c) {
        Column x;
        for (const auto& row : m)
            x.push_back(row[c]);
        x = step(x);
        for (size_t r = 0; r < m.size(); ++r)
            m[r][c] = x[r];
    }
    for (auto& row : m)
        row = step(row);
    return m;
}

Rows sample(int rows, int cols) {
    Rows m(static_cast<size_t>(rows), Column(static_cast<size_t>(cols)));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            m[r][c] = std::sin(0.91 * r + 0.37 * c + 0.3) + 0.1 * r * c;
    return m;
}

const double kHaar = 0.7071067811865476;
const Column kDaublet4{0.4829629131445341, 0.8365163037378077, 0.2241438680420134,
                       -0.1294095225512603};
// Bspline(2, 2): the primal low-pass (5 taps) and the dual one (3 taps).
const Column kSpline5{-0.1767766952966369, 0.3535533905932738, 1.0606601717798214,
                      0.3535533905932738, -0.1767766952966369};
const Column kSpline3{0.3535533905932738, 0.7071067811865476, 0.3535533905932738};

struct Case {
    const char* what;
    int rows, cols;
    Column primal;       // the primal low-pass taps
    Column dual;         // the dual low-pass taps; empty for an orthonormal filter
    int64_t offset;      // of the primal low-pass
    int64_t dual_offset; // of the dual low-pass (a two-column filter)
};

const int64_t kMax = INT32_MAX;
const int64_t kMin = INT32_MIN;

const Case kCases[] = {
    {"Haar, 6 samples, 40000", 6, 1, {kHaar, kHaar}, {}, 40000, 0},
    {"Haar, 10 samples, 70000", 10, 1, {kHaar, kHaar}, {}, 70000, 0},
    {"Haar, 12 samples, 2^31 - 1", 12, 1, {kHaar, kHaar}, {}, kMax, 0},
    {"Haar, 6 samples, -2^31 + 1", 6, 1, {kHaar, kHaar}, {}, kMin + 1, 0},
    {"Haar, 12 samples, 2^28 - 3", 12, 1, {kHaar, kHaar}, {}, 268435453, 0},
    {"D4, 6 samples, -2^31", 6, 1, kDaublet4, {}, kMin, 0},
    {"D4, 10 samples, 2^31 - 2", 10, 1, kDaublet4, {}, kMax - 1, 0},
    {"D4, 2 samples, -70001", 2, 1, kDaublet4, {}, -70001, 0},
    {"Bspline(2, 2), 6 samples, 2^31 - 3 and -2^31", 6, 1, kSpline5, kSpline3, kMax - 3, kMin},
    {"Bspline(2, 2), 10 samples, 40000 and -70000", 10, 1, kSpline5, kSpline3, 40000, -70000},
    {"Bspline(2, 2), 12 samples, -2^31 and 2^31 - 1", 12, 1, kSpline5, kSpline3, kMin, kMax},
    {"Haar, 6 x 10, 40000", 6, 10, {kHaar, kHaar}, {}, 40000, 0},
    {"Haar, 4 x 4, -2^31 + 1", 4, 4, {kHaar, kHaar}, {}, kMin + 1, 0},
    {"D4, 10 x 6, 2^31 - 2", 10, 6, kDaublet4, {}, kMax - 1, 0},
    {"D4, 12 x 2, -2^31", 12, 2, kDaublet4, {}, kMin, 0},
    {"Bspline(2, 2), 6 x 12, 70000 and 2^31 - 1", 6, 12, kSpline5, kSpline3, 70000, kMax},
    {"Bspline(2, 2), 10 x 10, -2^31 and 40000", 10, 10, kSpline5, kSpline3, kMin, 40000},
};

class LargeOffsetsTest : public ::testing::Test {
protected:
    KivCallContext* ctx() { return host.context(); }

    Anyval* filter(const Case& c) {
        if (c.dual.empty())
            return host.vector(c.primal);
        Rows m(c.primal.size(), Column(2, 0.0));
        for (size_t r = 0; r < c.primal.size(); ++r)
            m[r][0] = c.primal[r];
        for (size_t r = 0; r < c.dual.size(); ++r)
            m[r][1] = c.dual[r];
        return host.matrix(m);
    }
    Anyval* offsets(const Case& c) {
        if (c.dual.empty())
            return host.scalar(static_cast<double>(c.offset));
        return host.matrix({{static_cast<double>(c.offset), static_cast<double>(c.dual_offset)}});
    }
    // The basis of level 1, whose coefficients are one step.
    Anyval* level_one_basis(const Case& c) {
        if (c.cols == 1)
            return host.matrix({{1, 0}, {1, 1}});
        return host.matrix({{1, 0, 0}, {1, 0, 1}, {1, 1, 0}, {1, 1, 1}});
    }

    TestHost host;
};

// Primal h (offset o0) and g from the dual low-pass; dual H (o1, or o0 for
// one filter) and G from the primal low-pass.
struct Sides {
    Filter h, g, H, G;
};
Sides sides_of(const Case& c) {
    const Filter h{c.primal, c.offset};
    const Filter H = c.dual.empty() ? h : Filter{c.dual, c.dual_offset};
    return {h, highpass(H), H, highpass(h)};
}

TEST_F(LargeOffsetsTest, AnalysisAndSynthesisOfOneLevel) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const Sides f = sides_of(c);
        const Rows data = sample(c.rows, c.cols);
        const Rows analysed = columns_then_rows(
            data, [&](const Column& x) { return analysis(x, f.h, f.g); });
        const Rows synthesised = columns_then_rows(
            data, [&](const Column& x) { return synthesis(x, f.H, f.G); });
        struct Call {
            const char* name;
            Anyval* result;
            const Rows& expected;
        };
        const Call calls[] = {
            {"dwt", dwt(ctx(), host.matrix(data), host.scalar(1), filter(c), offsets(c)),
             analysed},
            {"wpt basis",
             wpt(ctx(), host.matrix(data), level_one_basis(c), filter(c), offsets(c)), analysed},
            {"idwt", idwt(ctx(), host.matrix(data), host.scalar(1), filter(c), offsets(c)),
             synthesised},
            {"iwpt", iwpt(ctx(), host.matrix(data), level_one_basis(c), filter(c), offsets(c)),
             synthesised},
        };
        for (const Call& call : calls) {
            SCOPED_TRACE(call.name);
            ASSERT_ARRAY(call.result, c.rows, c.cols);
            EXPECT_NEAR_ROWS(matrix_rows(call.result), call.expected, 1e-12);
        }
    }
}

// The second level transforms the leading half, whose length is the
// period there.
TEST_F(LargeOffsetsTest, TwoLevelsOfAVector) {
    const Case c{"D4, 12 samples, 2^31 - 2", 12, 1, kDaublet4, {}, kMax - 1, 0};
    const Sides f = sides_of(c);
    const Rows data = sample(12, 1);
    Column x;
    for (const auto& row : data)
        x.push_back(row[0]);
    Column forward = analysis(x, f.h, f.g);
    const Column smooth = analysis(Column(forward.begin(), forward.begin() + 6), f.h, f.g);
    std::copy(smooth.begin(), smooth.end(), forward.begin());
    Column inverse = x;
    const Column merged = synthesis(Column(x.begin(), x.begin() + 6), f.H, f.G);
    std::copy(merged.begin(), merged.end(), inverse.begin());
    inverse = synthesis(inverse, f.H, f.G);
    Rows expected_forward, expected_inverse;
    for (int i = 0; i < 12; ++i) {
        expected_forward.push_back({forward[i]});
        expected_inverse.push_back({inverse[i]});
    }
    EXPECT_NEAR_ROWS(matrix_rows(dwt(ctx(), host.matrix(data), host.scalar(2), filter(c),
                                     offsets(c))),
                     expected_forward, 1e-12);
    EXPECT_NEAR_ROWS(matrix_rows(idwt(ctx(), host.matrix(data), host.scalar(2), filter(c),
                                      offsets(c))),
                     expected_inverse, 1e-12);
}

// An offset whose high-pass partner would start beyond the 32-bit range,
// or that is itself beyond it, is no filter.
TEST_F(LargeOffsetsTest, OffsetsWhoseFiltersLeaveTheRange) {
    Anyval* haar = host.vector({kHaar, kHaar});
    Anyval* d4 = host.vector(kDaublet4);
    Anyval* six = host.vector({1, 2, 3, 4, 5, 6});
    Anyval* one = host.scalar(1);
    ExpectErrors({
        {"Haar at -2^31", dwt(ctx(), six, one, haar, host.scalar(-2147483648.0)),
         "filter unimplemented", 3},
        {"D4 at 2^31 - 1", idwt(ctx(), six, one, d4, host.scalar(2147483647.0)),
         "filter unimplemented", 3},
        {"2^31", wpt(ctx(), six, one, d4, host.scalar(2147483648.0)), "filter unimplemented",
         3},
        {"-2^31 - 1", dwt(ctx(), six, one, d4, host.scalar(-2147483649.0)),
         "filter unimplemented", 3},
    });
}

}  // namespace
