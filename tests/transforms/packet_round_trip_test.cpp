// Round trips through random packet bases of every admissible depth, the
// agreement of the basis form with the level form's table, and, for an
// orthonormal filter, the energy the coefficients keep.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "builtin_filters.h"
#include "tests/support/host_expectations.h"
#include "tests/transforms/packet_layout.h"
#include "transforms/packet_table.h"
#include "transforms/packet_transforms.h"

namespace {

using Rows = std::vector<std::vector<double>>;
using Forward = Anyval* (*)(KivCallContext*, const aMatrix*, Anyval*, const aMatrix*);
using Inverse = Anyval* (*)(KivCallContext*, const aMatrix*, const aMatrix*, const aMatrix*);

Rows sample_rows(int rows, int cols) {
    Rows m(static_cast<size_t>(rows), std::vector<double>(static_cast<size_t>(cols)));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            m[r][c] = std::cos(0.29 * r * r - 1.1 * c + 0.5) + 0.04 * c;
    return m;
}

// A random basis of exactly `depth` levels: the packets on the path to a
// random packet of the deepest level are split, any other packet above
// that level with probability 1/2. Rows come out shuffled.
Rows random_basis(std::mt19937& rng, uint32_t depth, bool matrix) {
    const uint32_t width = 1u << depth;
    const uint32_t ti = rng() % width;
    const uint32_t tj = matrix ? rng() % width : 0;
    Rows rows;
    std::function<void(uint32_t, uint32_t, uint32_t)> visit = [&](uint32_t l, uint32_t i,
                                                                  uint32_t j) {
        // The ancestor of packet ti at level l is ti >> (depth - l): with depth 2 and ti = 2 the
        // path is packet 0, then 1, then 2. For a vector tj and j stay 0, so the column test
        // holds.
        const bool on_path = (ti >> (depth - l)) == i && (tj >> (depth - l)) == j;
        // Splitting the path down to depth guarantees a row of that level. A random number is
        // drawn only off the path.
        if (l < depth && (on_path || rng() % 2)) {
            // A packet gives way to its two children, or four in a matrix, so the chosen rows
            // cover the data once without overlap.
            for (uint32_t a = 0; a < 2; ++a)
                for (uint32_t b = 0; b < (matrix ? 2u : 1u); ++b)
                    visit(l + 1, 2 * i + a, matrix ? 2 * j + b : 0);
            return;
        }
        if (matrix)
            rows.push_back({double(l), double(i), double(j)});
        else
            rows.push_back({double(l), double(i)});
    };
    visit(0, 0, 0);
    std::shuffle(rows.begin(), rows.end(), rng);
    return rows;
}

struct Treatment {
    std::string name;
    Forward forward;
    Inverse inverse;
    const Wavelet* filter;
    double tolerance;
    bool orthonormal;
};

double energy(const Rows& m) {
    double sum = 0.0;
    for (const auto& row : m)
        for (double v : row) sum += v * v;
    return sum;
}

// One column selects the vector form, with basis rows {level, i}; more columns select the matrix
// form, with {level, i, j}. Depths from 0 to deepest are run.
struct Shape {
    int rows;
    int cols;
    uint32_t deepest;
};

class PacketRoundTripTest : public ::testing::Test {
protected:
    KivCallContext* ctx() { return host.context(); }

    // Each chosen packet of the basis form equals that packet in the level
    // form's table: the basis form is defined as those packets at their
    // places, so the table is its oracle. An orthonormal basis keeps the
    // data's energy; the inverse restores the data.
    void check(const Treatment& t, const Shape& s, const Rows& basis) {
        const bool matrix = s.cols > 1;
        const Rows x = sample_rows(s.rows, s.cols);
        aMatrix* F = filter_matrix(host, t.filter);
        uint32_t depth = 0;
        for (const auto& row : basis)
            depth = std::max(depth, static_cast<uint32_t>(row[0]));
        const std::string what = t.name + " " + std::to_string(s.rows) + " x " +
                                 std::to_string(s.cols) + " " +
                                 ::testing::PrintToString(basis);

        Anyval* coefficients = t.forward(ctx(), host.matrix(x), host.matrix(basis), F);
        ASSERT_TRUE(IsArray(coefficients, s.rows, s.cols)) << what;
        Anyval* table = t.forward(ctx(), host.matrix(x), host.scalar(depth), F);
        ASSERT_TRUE(IsArray(table, static_cast<int>(depth) + 1, 1)) << what;
        const Rows got = matrix_rows(coefficients);
        for (const auto& row : basis) {
            const uint32_t l = static_cast<uint32_t>(row[0]);
            const uint32_t i = static_cast<uint32_t>(row[1]);
            const uint32_t j = matrix ? static_cast<uint32_t>(row[2]) : 0;
            const Rows expected = matrix_rows(packet_table_level(static_cast<aMatrix*>(table), l));
            const uint32_t r0 = packet_span(s.rows, l, i).offset;
            const uint32_t c0 = matrix ? packet_span(s.cols, l, j).offset : 0;
            const uint32_t rn = packet_span(s.rows, l, i).length;
            const uint32_t cn = matrix ? packet_span(s.cols, l, j).length : 1;
            for (uint32_t r = r0; r < r0 + rn; ++r)
                for (uint32_t c = c0; c < c0 + cn; ++c)
                    ASSERT_DOUBLE_EQ(got[r][c], expected[r][c])
                        << what << " packet " << ::testing::PrintToString(row) << " at " << r
                        << ", " << c;
        }

        if (t.orthonormal) {
            ASSERT_NEAR(energy(got), energy(x), t.tolerance * energy(x)) << what;
        }

        Anyval* back = t.inverse(ctx(), static_cast<aMatrix*>(coefficients), host.matrix(basis), F);
        ASSERT_TRUE(IsArray(back, s.rows, s.cols)) << what;
        ASSERT_TRUE(IsNear(matrix_rows(back), x, t.tolerance)) << what;
    }

    void every_depth(const Treatment& t, const std::vector<Shape>& shapes) {
        // The generator starts anew on each call, so the bases do not depend on which tests ran
        // before.
        std::mt19937 rng(20240611);
        // Depth 0 has a single basis, the unsplit data, so one trial is enough there.
        for (const Shape& s : shapes)
            for (uint32_t depth = 0; depth <= s.deepest; ++depth)
                for (int trial = 0; trial < (depth == 0 ? 1 : 3); ++trial) {
                    check(t, s, random_basis(rng, depth, s.cols > 1));
                    // A failed ASSERT leaves only check(), so the failure is looked up here to
                    // stop the remaining trials.
                    if (HasFatalFailure())
                        return;
                }
    }

    TestHost host;
};

const Wavelet* d4() { return daublet_registry[2]; }
const Wavelet* bspline53() { return bspline_registry[5]; }

TEST_F(PacketRoundTripTest, Periodic) {
    every_depth({"wpt d4", wpt, iwpt, d4(), reconstruction_tolerance(d4(), 5), true},
                {{32, 1, 5}, {16, 8, 3}, {2, 4, 1}});
    every_depth({"wpt bspline 5/3", wpt, iwpt, bspline53(),
                 reconstruction_tolerance(bspline53(), 4), false},
                {{16, 1, 4}, {8, 8, 3}});
}

TEST_F(PacketRoundTripTest, SymmetricOddLengthsIncluded) {
    every_depth({"wpts bspline 5/3", wpts, iwpts, bspline53(),
                 reconstruction_tolerance(bspline53(), 5), false},
                {{37, 1, 5}, {7, 1, 2}, {11, 9, 3}, {6, 5, 2}});
}

TEST_F(PacketRoundTripTest, Interval) {
    // The last split at depth L halves parts of 64 / 2^(L-1) samples, and
    // each half must hold the four taps.
    every_depth({"wpti d4", wpti, iwpti, d4(), 1e-7, true}, {{64, 1, 4}, {32, 16, 2}});
}

}  // namespace
