// Every function that checks a basis answers a deep one as it answered it
// when a tree of 2^depth bytes decided its cover, without such a tree: the
// largest block the pack asks for stays far below the trees of these depths
// (2^29 bytes and more in one dimension, 4^13 / 3 in two). The functions on
// packets and the basis tools run on small data, the packet transforms and
// the inverse cosine transforms on data without samples (whose depth tests
// admit any depth); extract_basis answers the basis check's own text for any
// basis too deep for its table. Called through their records; where
// AddressSanitizer owns malloc only the answers are checked.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/host/loaded_pack.h"
#include "tests/host/pack_allocations.h"
#include "tests/support/host_expectations.h"
#include "tests/support/wavelet_chains.h"

namespace {

using DeepBases = LoadedPackTest;

using Rows = std::vector<std::vector<double>>;

// Far below every tree of the depths tried, far above what the rows need.
constexpr unsigned long long kMostBytes = 1u << 20;

TEST_F(DeepBases, EveryBasisCheckAnswersWithoutATreeOfTheDepth) {
    auto b = [&](const Rows& rows) -> Anyval* { return host.matrix(rows); };
    Anyval* four = host.vector({1, 2, 3, 4});
    Anyval* square = host.matrix({{1, 2}, {3, 4}});
    Anyval* f = host.function([](Anyval* x) { return x; });
    Anyval* haar = host.vector({1 / std::sqrt(2.0), 1 / std::sqrt(2.0)});
    Anyval* d4 = host.vector({0.4829629131445341, 0.8365163037378077, 0.2241438680420134,
                              -0.1294095225512603});
    Anyval* bell = host.function([this](Anyval* x) {
        return host.scalar(std::sqrt((1 + static_cast<aComplex*>(x)->re) / 2));
    });
    Anyval* table = call("wpt", {four, host.scalar(1), haar});
    Anyval* table2d = call("wpt", {square, host.scalar(1), d4});
    ASSERT_EQ(table->tag, TAG_ARRAY);
    ASSERT_EQ(table2d->tag, TAG_ARRAY);
    Anyval* none = host.empty_matrix(0, 1);
    Anyval* none2d = host.empty_matrix(0, 16384);
    Anyval* level30 = host.scalar(30);
    Anyval* level14 = host.scalar(14);
    Rows gap = wavelet_chain(30, false);
    gap.erase(gap.begin() + 7);
    Rows overlap = wavelet_chain(14, true);
    overlap.push_back({14, 16383, 16383});
    const char* deep = "invalid level in packet basis";
    const char* invalid = "invalid packet basis";
    struct Case {
        const char* what;
        std::function<Anyval*()> call;
        const char* text;
        int position;
    };
    const Case cases[] = {
        {"evalbs depth 30", [&] { return call("evalbs", {four, b({{30, 0}}), f}); }, invalid, 2},
        {"evalbs depth 29", [&] { return call("evalbs", {four, b({{29, 0}}), f}); }, invalid, 2},
        {"evalbs depth 31", [&] { return call("evalbs", {four, b({{31, 0}}), f}); },
         "out of memory", 2},
        {"evalbs valid depth 30",
         [&] { return call("evalbs", {four, b(wavelet_chain(30, false)), f}); }, deep, 2},
        {"applybs depth 30", [&] { return call("applybs", {four, b({{30, 0}}), f}); }, invalid,
         2},
        {"applybs 2-D depth 14", [&] { return call("applybs", {square, b({{14, 0, 0}}), f}); },
         invalid, 2},
        {"extract_basis valid depth 29",
         [&] { return call("extract_basis", {table, b(wavelet_chain(29, false))}); }, deep, 2},
        {"extract_basis valid depth 30",
         [&] { return call("extract_basis", {table, b(wavelet_chain(30, false))}); }, deep, 2},
        {"extract_basis depth 30, a gap", [&] { return call("extract_basis", {table, b(gap)}); },
         invalid, 2},
        {"extract_basis 1-D depth 30",
         [&] { return call("extract_basis", {table2d, b({{30, 0}})}); }, invalid, 2},
        {"extract_basis depth 14", [&] { return call("extract_basis", {table2d, b({{14, 0, 0}})}); },
         invalid, 2},
        {"extract_basis valid depth 13",
         [&] { return call("extract_basis", {table2d, b(wavelet_chain(13, true))}); }, deep, 2},
        {"extract_basis valid depth 14",
         [&] { return call("extract_basis", {table2d, b(wavelet_chain(14, true))}); }, deep, 2},
        {"extract_basis depth 14, an overlap",
         [&] { return call("extract_basis", {table2d, b(overlap)}); }, invalid, 2},
        {"extract_basis depth 15",
         [&] { return call("extract_basis", {table2d, b({{15, 0, 0}})}); }, "out of memory", 2},
        {"wpt without samples", [&] { return call("wpt", {none, b({{30, 0}}), haar}); }, invalid,
         2},
        {"wpt without samples, valid",
         [&] { return call("wpt", {none, b(wavelet_chain(30, false)), haar}); }, deep, 2},
        {"wpt without samples, depth 31", [&] { return call("wpt", {none, b({{31, 0}}), haar}); },
         "out of memory", 0},
        {"iwpt without samples", [&] { return call("iwpt", {none, b({{30, 0}}), haar}); },
         invalid, 2},
        {"iwpt without samples, valid",
         [&] { return call("iwpt", {none, b(wavelet_chain(30, false)), haar}); }, deep, 2},
        {"wpt matrix without samples", [&] { return call("wpt", {none2d, b({{14, 0, 0}}), haar}); },
         invalid, 2},
        {"wpt matrix without samples, valid",
         [&] { return call("wpt", {none2d, b(wavelet_chain(14, true)), d4}); }, deep, 2},
        {"iwpt matrix without samples, valid",
         [&] { return call("iwpt", {none2d, b(wavelet_chain(14, true)), d4}); }, deep, 2},
        {"icpt without samples", [&] { return call("icpt", {none, level30, b({{30, 0}})}); },
         invalid, 2},
        {"ilct without samples",
         [&] { return call("ilct", {none, level30, b({{30, 0}}), bell}); }, invalid, 2},
        {"icpt matrix without samples",
         [&] { return call("icpt", {none2d, level14, b({{14, 0, 0}})}); }, invalid, 2},
    };
    pack_allocations::watch(pack);
    for (const Case& c : cases) {
        pack_allocations::clear_largest_request();
        EXPECT_ERROR(c.call(), c.text, c.position) << c.what;
        EXPECT_LT(pack_allocations::largest_request(), kMostBytes) << c.what;
    }
    pack_allocations::stop();
}

}  // namespace
