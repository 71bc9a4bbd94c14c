// The periodic transforms cost what their data cost, whatever the first-tap
// offsets: a call on a few samples asks for a few kB at most, where an
// extension over the offset's indices would take 8 bytes an index (320 kB
// at an offset of 40000, more than 32 bits hold at 2^31 - 1). Called
// through their records; where AddressSanitizer owns malloc only the answers
// are checked.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "tests/host/loaded_pack.h"
#include "tests/host/pack_allocations.h"

namespace {

using LargeOffsetAllocations = LoadedPackTest;

// Far below an extension of 40000 indices; above what 6 x 10 samples need
// (16 extended rows of the block step, 7 kB at the most).
constexpr unsigned long long kMostBytes = 16384;

TEST_F(LargeOffsetAllocations, TheLargestRequestDoesNotGrowWithTheOffset) {
    Anyval* six = host.vector({1, 2, 3, 4, 5, 6});
    std::vector<std::vector<double>> rows(6, std::vector<double>(10));
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 10; ++c)
            rows[r][c] = std::cos(0.3 * r - 0.7 * c);
    Anyval* block = host.matrix(rows);
    Anyval* d4 = host.vector({0.4829629131445341, 0.8365163037378077, 0.2241438680420134,
                              -0.1294095225512603});
    Anyval* spline = host.matrix({{-0.1767766952966369, 0.3535533905932738},
                                  {0.3535533905932738, 0.7071067811865476},
                                  {1.0606601717798214, 0.3535533905932738},
                                  {0.3535533905932738, 0},
                                  {-0.1767766952966369, 0}});
    Anyval* one = host.scalar(1);
    Anyval* vector_basis = host.matrix({{1, 0}, {1, 1}});
    Anyval* block_basis = host.matrix({{1, 0, 0}, {1, 0, 1}, {1, 1, 0}, {1, 1, 1}});
    const double offsets[] = {0, 40000, 70000, -70001, 67108864, 2147483644, -2147483648.0};
    for (double o : offsets) {
        Anyval* offset = host.scalar(o);
        Anyval* pair = host.matrix({{o, -o - 1}});
        struct Case {
            const char* what;
            std::function<Anyval*()> call;
        };
        const Case cases[] = {
            {"dwt of 6", [&] { return call("dwt", {six, one, d4, offset}); }},
            {"idwt of 6", [&] { return call("idwt", {six, one, d4, offset}); }},
            {"wpt of 6", [&] { return call("wpt", {six, one, spline, pair}); }},
            {"iwpt of 6", [&] { return call("iwpt", {six, vector_basis, spline, pair}); }},
            {"dwt of 6 x 10", [&] { return call("dwt", {block, one, d4, offset}); }},
            {"idwt of 6 x 10", [&] { return call("idwt", {block, one, spline, pair}); }},
            {"wpt of 6 x 10", [&] { return call("wpt", {block, block_basis, d4, offset}); }},
            {"iwpt of 6 x 10", [&] { return call("iwpt", {block, block_basis, d4, offset}); }},
        };
        pack_allocations::watch(pack);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(o);
            pack_allocations::clear_largest_request();
            const Anyval* answer = c.call();
            ASSERT_NE(answer, nullptr);
            EXPECT_EQ(answer->tag, TAG_ARRAY);
            EXPECT_LT(pack_allocations::largest_request(), kMostBytes);
        }
        pack_allocations::stop();
    }
}

}  // namespace
