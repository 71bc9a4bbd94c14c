// The edges of every filter argument, called through the records as the host
// calls them: offsets at and just beyond the 32-bit range, fractional, not a
// number or complex; flags other than 0 and 1, of the wrong row or column
// count, or complex; filters of the wrong column count or too many taps; and
// the orders and lengths of the family functions at each bound and one past.
//
// A function that takes a filter selects it before it checks its other
// arguments, so each call below is given a complex first argument: a filter
// that is accepted shows as that argument's "must be real" error at 1, one
// that is refused as "filter unimplemented" at the filter's position.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "harness/loader.h"
#include "harness/test_host.h"
#include "tests/support/host_expectations.h"

namespace {

using Rows = std::vector<std::vector<double>>;
using Maker = std::function<Anyval*(TestHost&)>;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

class FilterArgumentEdges : public ::testing::Test {
protected:
    static void SetUpTestSuite() { pack = new PackLoader(PACK_LIBRARY_PATH); }
    static void TearDownTestSuite() {
        delete pack;
        pack = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(pack->ok()) << pack->error(); }

    Anyval* call(const char* name, const std::vector<Anyval*>& values) {
        const PackFunction* f = pack->find(name);
        return f ? pack->call(host.context(), *f, values) : nullptr;
    }
    // Keeps a case's name for as long as the test runs.
    const char* named(std::string name) { return names.emplace_back(std::move(name)).c_str(); }

    static inline PackLoader* pack = nullptr;
    TestHost host;
    std::deque<std::string> names;
};

// A function that takes a filter matrix with optional offsets and flags: the
// arguments before the filter, the first of them complex, and the error that
// this first argument answers once the filter is accepted.
struct FilterTaker {
    const char* name;
    std::function<std::vector<Anyval*>(TestHost&)> leading;
    const char* accepted;  // the text at 1 when the filter passes
    int filter;            // the filter's position
};

std::vector<FilterTaker> filter_takers() {
    auto complex_column = [](TestHost& h) -> Anyval* {
        return h.complex_matrix({{1}, {2}, {3}, {4}}, {{0}, {1}, {0}, {0}});
    };
    auto n = [](double v) { return [v](TestHost& h) -> Anyval* { return h.scalar(v); }; };
    auto i = [](TestHost& h) -> Anyval* { return h.scalar(0.5, 1); };
    auto column = [](TestHost& h) -> Anyval* { return h.vector({1, 2, 3, 4}); };
    auto square = [](TestHost& h) -> Anyval* { return h.matrix({{1, 2}, {3, 4}}); };
    auto basis = [](TestHost& h) -> Anyval* { return h.matrix({{0, 0}}); };
    auto args = [](std::vector<Maker> makers) {
        return [makers](TestHost& h) {
            std::vector<Anyval*> v;
            for (const Maker& m : makers) v.push_back(m(h));
            return v;
        };
    };
    const char* real_array = "must be real array";
    const char* real = "must be real";
    return {
        {"dwt", args({complex_column, n(1)}), real_array, 3},
        {"idwt", args({complex_column, n(1)}), real_array, 3},
        {"wpt", args({complex_column, n(1)}), real_array, 3},
        {"iwpt", args({complex_column, basis}), real_array, 3},
        {"wavelet", args({i, n(0), n(0), n(0)}), real, 5},
        {"dlwavelet", args({i, n(0), n(0), n(1)}), real, 5},
        {"waveterp", args({i, column, n(0), n(0)}), real, 5},
        {"wavelet2d", args({i, n(0.5), n(0), n(0), n(0), n(0), n(0)}), real, 8},
        {"dlwavelet2d", args({i, n(0.5), n(0), n(0), n(0), n(1), n(0)}), real, 8},
        {"waveterp2d", args({i, n(0.5), square, n(0), n(0), n(0)}), real, 7},
    };
}

// What a filter argument answers, by the filter's position p.
enum class Answer {
    accepted,         // the first argument's error at 1
    refused,          // "filter unimplemented" at p
    offsets_complex,  // "must be real array" at p + 1
    flags_complex,    // "must be real array" at p + 2
    trap,             // "floating point error" at 0: a NaN met by a comparison
};

// A filter with, optionally, offsets and flags, and its answer.
struct FilterEdge {
    const char* what;
    Maker filter;
    Maker offsets;  // null: the filter alone
    Maker flags;    // null: no flags
    Answer answer;
};

constexpr double kHaarTap = 0.7071067811865475;

std::vector<FilterEdge> filter_edges() {
    auto haar = [](TestHost& h) -> Anyval* { return h.vector({kHaarTap, kHaarTap}); };
    auto d4 = [](TestHost& h) -> Anyval* {
        return h.vector({0.4829629131445341, 0.8365163037378077, 0.2241438680420134,
                         -0.1294095225512603});
    };
    // Bspline(2, 2) as it answers it: primal taps, then the dual ones and zeros.
    auto pair = [](TestHost& h) -> Anyval* {
        return h.matrix({{-0.1767766952966369, 0.3535533905932738},
                         {0.3535533905932738, 0.7071067811865476},
                         {1.0606601717798214, 0.3535533905932738},
                         {0.3535533905932738, 0},
                         {-0.1767766952966369, 0}});
    };
    // Own filters of `rows` taps of 0.01 per column, the last `zeros` rows 0.
    auto own = [](int rows, int cols, int zeros) {
        return [rows, cols, zeros](TestHost& h) -> Anyval* {
            Rows m(static_cast<size_t>(rows),
                   std::vector<double>(static_cast<size_t>(cols), 0.01));
            for (int r = rows - zeros; r < rows; ++r) m[r].assign(static_cast<size_t>(cols), 0.0);
            return h.matrix(m);
        };
    };
    auto n = [](double v) -> Maker { return [v](TestHost& h) { return h.scalar(v); }; };
    auto i = [](double im) -> Maker { return [im](TestHost& h) { return h.scalar(0, im); }; };
    auto row = [](std::vector<double> v) -> Maker {
        return [v](TestHost& h) { return h.matrix({v}); };
    };
    auto rows = [](Rows m) -> Maker { return [m](TestHost& h) { return h.matrix(m); }; };
    auto complex_row = [](std::vector<double> im) -> Maker {
        return [im](TestHost& h) {
            return h.complex_matrix({std::vector<double>(im.size(), 0.0)}, {im});
        };
    };
    const Maker none;
    using enum Answer;
    return {
        // Offsets of a one-column filter. The high-pass filter starts at
        // 2 - offset - taps, which must be a 32-bit integer too: the lower
        // bound is met with four taps.
        {"offset 2^31 - 1", haar, n(2147483647.0), none, accepted},
        {"offset 2^31", haar, n(2147483648.0), none, refused},
        {"offset -2^31 (4 taps)", d4, n(-2147483648.0), none, accepted},
        {"offset -2^31 - 1 (4 taps)", d4, n(-2147483649.0), none, refused},
        {"offset 0.5", haar, n(0.5), none, refused},
        {"offset -1.5", d4, n(-1.5), none, refused},
        {"offset 2^31 - 0.5", haar, n(2147483646.5), none, refused},
        {"offset infinity", haar, n(kInf), none, refused},
        {"offset NaN", haar, n(kNaN), none, trap},
        {"complex offset", haar, i(1), none, offsets_complex},
        {"offsets of two columns", haar, row({0, 0}), none, refused},
        {"offsets of two rows", haar, rows({{0}, {0}}), none, refused},
        // Flags of a one-column filter.
        {"flag 1", haar, n(0), n(1), accepted},
        {"flag 2", haar, n(0), n(2), refused},
        {"flag 0.5", haar, n(0), n(0.5), refused},
        {"flag -1", haar, n(0), n(-1), refused},
        {"flag NaN", haar, n(0), n(kNaN), trap},
        {"flags of two rows", haar, n(0), rows({{0}, {0}}), refused},
        {"flags of two columns", haar, n(0), row({0, 0}), refused},
        {"complex flag", haar, n(0), i(1), flags_complex},
        // Offsets and flags of a two-column filter.
        {"pair: dual offset 2^31 - 1", pair, row({0, 2147483647.0}), none, accepted},
        {"pair: dual offset 2^31", pair, row({0, 2147483648.0}), none, refused},
        {"pair: primal offset 2^31", pair, row({2147483648.0, 0}), none, refused},
        {"pair: dual offset 0.5", pair, row({0, 0.5}), none, refused},
        {"pair: one offset", pair, n(0), none, refused},
        {"pair: offsets of two rows", pair, rows({{-2, -1}, {-2, -1}}), none, refused},
        {"pair: offsets of three columns", pair, row({-2, -1, 0}), none, refused},
        {"pair: dual flag 1", pair, row({-2, -1}), row({0, 1}), accepted},
        {"pair: dual flag 2", pair, row({-2, -1}), row({0, 2}), refused},
        {"pair: primal flag 2", pair, row({-2, -1}), row({2, 0}), refused},
        {"pair: flags of two rows", pair, row({-2, -1}), rows({{0, 0}, {0, 0}}), refused},
        {"pair: one flag", pair, row({-2, -1}), n(0), refused},
        {"pair: complex dual flag", pair, row({-2, -1}), complex_row({0, 1}), flags_complex},
        // Column counts and lengths of the filter itself. A one-column
        // filter's length counts its trailing zeros, a column of two does not.
        {"three columns", own(2, 3, 0), row({0, 0, 0}), row({0, 0, 0}), refused},
        {"100 taps", own(100, 1, 0), none, none, accepted},
        {"101 taps", own(101, 1, 0), none, none, refused},
        {"101 rows, the last 0", own(101, 1, 1), none, none, refused},
        {"pair of 101 rows, the last 0", own(101, 2, 1), none, none, accepted},
        {"pair of 101 taps", own(101, 2, 0), none, none, refused},
    };
}

TEST_F(FilterArgumentEdges, EveryFunctionThatTakesAFilterAnswersAtEachEdge) {
    std::vector<AnsweredError> cases;
    for (const FilterTaker& taker : filter_takers()) {
        for (const FilterEdge& edge : filter_edges()) {
            std::vector<Anyval*> values = taker.leading(host);
            values.push_back(edge.filter(host));
            if (edge.offsets) values.push_back(edge.offsets(host));
            if (edge.flags) values.push_back(edge.flags(host));
            const char* text = "filter unimplemented";
            int position = taker.filter;
            switch (edge.answer) {
                case Answer::accepted: text = taker.accepted, position = 1; break;
                case Answer::refused: break;
                case Answer::offsets_complex: text = "must be real array", position += 1; break;
                case Answer::flags_complex: text = "must be real array", position += 2; break;
                case Answer::trap: text = "floating point error", position = 0; break;
            }
            cases.push_back({named(std::string(taker.name) + ": " + edge.what),
                             call(taker.name, values), text, position});
        }
    }
    ExpectErrors(cases);
}

// The family functions at each bound of their orders and lengths and one
// past it, negative and fractional: the members that exist answer their taps.
TEST_F(FilterArgumentEdges, FamilyMembersAtTheirBoundsAnswerTheirTaps) {
    struct Member {
        const char* name;
        std::vector<double> arguments;
        int rows, cols;
    };
    const Member members[] = {
        {"daublet", {2}, 2, 1},   {"daublet", {20}, 20, 1}, {"symmlet", {4}, 4, 1},
        {"symmlet", {20}, 20, 1}, {"coiflet", {6}, 6, 1},   {"coiflet", {30}, 30, 1},
        {"Bspline", {1, 1}, 2, 2}, {"Bspline", {3, 9}, 20, 2}, {"Bspline", {2, 8}, 17, 2},
        {"bl", {0}, 40, 1},       {"bl", {1}, 39, 1},       {"bl", {6}, 40, 1},
    };
    for (const Member& m : members) {
        std::vector<Anyval*> values;
        for (double x : m.arguments) values.push_back(host.scalar(x));
        SCOPED_TRACE(std::string(m.name) + " " + std::to_string(m.arguments.back()));
        EXPECT_TRUE(IsArray(call(m.name, values), m.rows, m.cols));
    }
}

TEST_F(FilterArgumentEdges, FamilyFunctionsRefuseAtEachBound) {
    auto one = [this](const char* name, double x, double im = 0) {
        return call(name, {host.scalar(x, im)});
    };
    auto two = [this](double m, double n, double m_im = 0, double n_im = 0) {
        return call("Bspline", {host.scalar(m, m_im), host.scalar(n, n_im)});
    };
    const char* even = "must be even integer";
    const char* positive = "must be positive integer";
    const char* integer = "must be integer";
    const char* unimplemented = "filter unimplemented";
    ExpectErrors({
        // Integrality first, then positivity, the 32-bit range, parity, the member.
        {"daublet(22)", one("daublet", 22), unimplemented, 1},
        {"daublet(21)", one("daublet", 21), even, 1},
        {"daublet(0)", one("daublet", 0), positive, 1},
        {"daublet(-2)", one("daublet", -2), positive, 1},
        {"daublet(-2.5)", one("daublet", -2.5), even, 1},
        {"daublet(2.5)", one("daublet", 2.5), even, 1},
        {"daublet(4294967294)", one("daublet", 4294967294.0), unimplemented, 1},
        {"daublet(4294967295)", one("daublet", 4294967295.0), even, 1},
        {"daublet(4294967296)", one("daublet", 4294967296.0), unimplemented, 1},
        {"daublet(4294967296.5)", one("daublet", 4294967296.5), even, 1},
        {"daublet(2 + i)", one("daublet", 2, 1), "must be real", 1},
        {"symmlet(2)", one("symmlet", 2), unimplemented, 1},
        {"symmlet(22)", one("symmlet", 22), unimplemented, 1},
        {"symmlet(-4)", one("symmlet", -4), positive, 1},
        {"symmlet(4.5)", one("symmlet", 4.5), even, 1},
        {"symmlet(5)", one("symmlet", 5), even, 1},
        {"coiflet(4)", one("coiflet", 4), unimplemented, 1},
        {"coiflet(32)", one("coiflet", 32), unimplemented, 1},
        {"coiflet(36)", one("coiflet", 36), unimplemented, 1},
        {"coiflet(0)", one("coiflet", 0), positive, 1},
        {"coiflet(6.5)", one("coiflet", 6.5), even, 1},
        {"coiflet(6i)", one("coiflet", 6, 6), "must be real", 1},
        // Realness of both, positivity of both, integrality of both, then the
        // bounds 3 and 10, then the pair.
        {"Bspline(3, 10)", two(3, 10), unimplemented, 0},
        {"Bspline(1, 10)", two(1, 10), unimplemented, 0},
        {"Bspline(1, 11)", two(1, 11), unimplemented, 2},
        {"Bspline(3, 11)", two(3, 11), unimplemented, 2},
        {"Bspline(1, 1e10)", two(1, 1e10), unimplemented, 2},
        {"Bspline(4, 1)", two(4, 1), unimplemented, 1},
        {"Bspline(4, 11)", two(4, 11), unimplemented, 1},
        {"Bspline(2, 3)", two(2, 3), unimplemented, 0},
        {"Bspline(0, 1)", two(0, 1), positive, 1},
        {"Bspline(1, 0)", two(1, 0), positive, 2},
        {"Bspline(-2.5, 1)", two(-2.5, 1), positive, 1},
        {"Bspline(1.5, -1)", two(1.5, -1), positive, 2},
        {"Bspline(1.5, 1)", two(1.5, 1), integer, 1},
        {"Bspline(1, 1.5)", two(1, 1.5), integer, 2},
        {"Bspline(1.5, 11)", two(1.5, 11), integer, 1},
        {"Bspline(4, 1.5)", two(4, 1.5), integer, 2},
        {"Bspline(i, 1)", two(0, 1, 1), "must be real", 1},
        {"Bspline(1, 1 + i)", two(1, 1, 0, 1), "must be real", 2},
        // The integer check (integrality, then 0 .. 4294967295), then 6.
        {"bl(7)", one("bl", 7), unimplemented, 1},
        {"bl(4294967295)", one("bl", 4294967295.0), unimplemented, 1},
        {"bl(4294967296)", one("bl", 4294967296.0), "invalid level", 1},
        {"bl(-1)", one("bl", -1), "invalid level", 1},
        {"bl(-0.5)", one("bl", -0.5), integer, 1},
        {"bl(2.5)", one("bl", 2.5), integer, 1},
        {"bl(i)", one("bl", 0, 1), "must be real", 1},
    });
}

}  // namespace
