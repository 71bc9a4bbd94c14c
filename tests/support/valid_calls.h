// Calls of the registered functions as argument makers (each call of a
// maker builds the arguments afresh on the given host): one valid call of
// every function, and calls of every transform that trap inside the
// computation. Shared by the tests that call every function through its
// record (storage refused, awkward arguments).
#pragma once

#include <cmath>
#include <functional>
#include <vector>

#include "harness/loader.h"
#include "harness/test_host.h"

using ArgumentMaker = std::function<Anyval*(TestHost&)>;

struct PackCall {
    const char* name;
    std::function<std::vector<Anyval*>(TestHost&)> arguments;
    // For a call whose first success makes a filter object that the pack
    // keeps: its answer. Storage is refused before it ever succeeded.
    const char* first_answer = nullptr;
    // How a refusal of storage begins.
    const char* refusal = "out of memory at ";
    // Another answer a refusal may give, where the call reports a failed
    // check whatever made it fail.
    const char* check_refusal = nullptr;
    // The answer with storage, where it is an error ("floating point error
    // at 0"); null: the call answers a value.
    const char* answer = nullptr;
};

inline std::vector<double> test_signal(int n) {
    std::vector<double> x(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) x[i] = std::sin(0.7 * i) + 0.1 * i;
    return x;
}

inline std::vector<std::vector<double>> test_image(int rows, int cols) {
    std::vector<std::vector<double>> m(static_cast<size_t>(rows), std::vector<double>(cols));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) m[r][c] = std::cos(0.3 * r + 0.5 * c);
    return m;
}

// The arguments made by these makers, in order.
inline std::function<std::vector<Anyval*>(TestHost&)> arguments_of(std::vector<ArgumentMaker> makers) {
    return [makers](TestHost& h) {
        std::vector<Anyval*> v;
        for (const ArgumentMaker& m : makers) v.push_back(m(h));
        return v;
    };
}

inline std::vector<PackCall> valid_calls(const PackLoader& pack) {
    auto d4 = [](TestHost& h) {
        return h.vector({0.4829629131445341, 0.8365163037378077, 0.2241438680420134,
                         -0.1294095225512603});
    };
    auto pair = [](TestHost& h) {
        const double s = std::sqrt(2.0);
        return h.matrix({{-s / 8, s / 4}, {s / 4, s / 2}, {3 * s / 4, s / 4}, {s / 4, 0}, {-s / 8, 0}});
    };
    auto square = [](TestHost& h) {
        return h.function([&h](Anyval* x) {
            const double v = static_cast<aComplex*>(x)->re;
            return h.scalar(v * v);
        });
    };
    auto identity = [](TestHost& h) { return h.function([](Anyval* x) { return x; }); };
    auto total = [](TestHost& h) {
        return h.function([&h](Anyval* x) {
            double sum = 0;
            for (const auto& row : matrix_rows(x)) sum += row[0];
            return h.scalar(sum);
        });
    };
    auto vec = [](TestHost& h) { return h.vector(test_signal(16)); };
    auto mat = [](TestHost& h) { return h.matrix(test_image(8, 8)); };
    auto basis = [](TestHost& h) { return h.matrix({{1, 0}, {2, 2}, {2, 3}}); };
    auto basis2d = [](TestHost& h) { return h.matrix({{1, 0, 0}, {1, 0, 1}, {1, 1, 0}, {1, 1, 1}}); };
    auto n = [](double v) { return [v](TestHost& h) -> Anyval* { return h.scalar(v); }; };
    auto args = arguments_of;
    // A packet table made by the pack before storage is refused.
    auto table = [&pack, d4](TestHost& h) {
        return pack.call(h.context(), *pack.find("wpt"), {h.vector(test_signal(16)), h.scalar(2), d4(h)});
    };
    auto bell = [](TestHost& h) {
        return h.function([&h](Anyval* x) {
            return h.scalar(std::sqrt((1 + static_cast<aComplex*>(x)->re) / 2));
        });
    };
    auto text = [](const char* t) { return [t](TestHost& h) -> Anyval* { return h.string(t); }; };
    auto block = [](TestHost& h) { return h.matrix(test_image(4, 4)); };
    auto quarter = [](TestHost& h) { return h.vector(test_signal(4)); };
    auto halves = [](TestHost& h) { return h.matrix({{1, 0}, {1, 1}}); };
    return {
        // A new Battle-Lemarie order and a new user filter.
        {"bl", args({n(5)}), "array 39 x 1"},
        // A filter selection without storage fails, and the caller blames the filter.
        {"dwt", args({vec, n(1), [](TestHost& h) { return h.vector({0.6, 0.8}); }}), "array 16 x 1",
         "filter unimplemented at 3"},
        {"daublet", args({n(8)})},
        {"Bspline", args({n(2), n(2)})},
        {"dwt", args({vec, n(3), d4})},
        {"idwt", args({mat, n(2), d4})},
        {"dwts", args({mat, n(2), pair})},
        {"idwts", args({vec, n(2), pair})},
        {"dwti", args({vec, n(1), d4})},
        {"idwti", args({mat, n(1), d4})},
        {"wpt", args({vec, n(2), d4})},
        {"wpt", args({mat, basis2d, d4})},
        {"iwpt", args({vec, basis, d4})},
        {"wpts", args({vec, n(2), pair})},
        {"iwpti", args({vec, basis, d4})},
        {"get_subband", args({vec, n(2), n(1)})},
        {"put_detail2d", args({mat, n(1), block, text("D")})},
        {"wavebs", args({n(3), n(2)})},
        {"basis_display2d", args({basis2d})},
        {"wavelet", args({n(0.3), n(1), n(0), n(0), d4})},
        {"father", args({n(0.3), text("d4")})},
        {"waveterp", args({n(1.5), vec, n(1), n(1), d4})},
        {"swaveterp", args({n(1.5), [](TestHost& h) { return h.vector(test_signal(8)); }, n(1), n(1),
                            pair})},
        {"cpt", args({vec, n(2)})},
        {"cpt", args({mat, n(1)})},
        {"icpt", args({vec, n(1), halves})},
        {"best_basis", args({table, square})},
        {"evaltbl", args({table, total})},
        {"applytbl", args({table, identity})},
        {"evalbs", args({vec, basis, total})},
        {"applybs", args({mat, basis2d, identity})},
        {"symmlet", args({n(8)})},
        {"coiflet", args({n(12)})},
        {"iwpts", args({vec, basis, pair})},
        {"wpti", args({vec, basis, d4})},
        {"dlwavelet", args({n(0.3), n(1), n(0), n(0), d4})},
        {"wavelet2d", args({n(0.3), n(0.6), n(1), n(2), n(0), n(0), n(0), d4})},
        {"dlwavelet2d", args({n(0.3), n(0.6), n(1), n(2), n(0), n(0), n(0), d4})},
        {"waveterp2d", args({n(1.5), n(2.5), mat, n(1), n(1), n(0), d4})},
        {"swaveterp2d", args({n(1.5), n(2.5), mat, n(1), n(1), n(0), pair})},
        {"get_subband2d", args({mat, n(1), n(0), n(1)})},
        {"put_subband", args({vec, n(2), n(1), quarter})},
        {"put_subband2d", args({mat, n(1), n(0), n(1), block})},
        {"get_smooth", args({vec, n(2)})},
        {"get_detail", args({vec, n(2)})},
        {"put_smooth", args({vec, n(2), quarter})},
        {"put_detail", args({vec, n(2), quarter})},
        {"get_smooth2d", args({mat, n(1)})},
        {"get_detail2d", args({mat, n(1), text("H")})},
        {"put_smooth2d", args({mat, n(1), block})},
        {"lct", args({vec, n(2), bell})},
        {"ilct", args({vec, n(1), halves, bell})},
        // The matrix form answers any failure of the basis check as an
        // invalid basis.
        {"icpt", args({mat, n(1), basis2d}), nullptr, "out of memory at ", "invalid packet basis at 2"},
        {"extract_basis", args({table, basis})},
        {"create_level", args({n(2), n(1)})},
        {"mother", args({n(0.3), text("d4")})},
        {"dlfather", args({n(0.3), text("d4")})},
        {"dlmother", args({n(0.3), text("d4")})},
        {"father2d", args({n(0.3), n(0.6), text("d4")})},
        {"mother2d", args({n(0.3), n(0.6), text("d4"), text("D")})},
        {"dlfather2d", args({n(0.3), n(0.6), text("d4")})},
        {"dlmother2d", args({n(0.3), n(0.6), text("d4"), text("H")})},
    };
}


// The data of a valid call with its last two entries (column-major) set to v.
inline std::vector<double> ending_in(std::vector<double> x, double v) {
    for (size_t i = x.size() > 2 ? x.size() - 2 : 0; i < x.size(); ++i) x[i] = v;
    return x;
}
inline std::vector<std::vector<double>> ending_in(std::vector<std::vector<double>> m, double v) {
    m.back().back() = v;
    if (m.size() > 1) m[m.size() - 2].back() = v;  // column-major: the last column's last two rows
    return m;
}

// Every transform, vector and matrix forms, level and basis forms, trapping
// in its computation: two infinities meet taps of both signs (invalid), or
// two values near the largest double add up (overflow). And the 1 x 1 array
// made of a scalar offset whose imaginary part is a NaN.
inline std::vector<PackCall> trapping_calls() {
    const char* invalid = "floating point error at 0";
    const char* overflow = "overflow at 0";
    const double inf = HUGE_VAL;
    auto d4 = [](TestHost& h) -> Anyval* {
        return h.vector({0.4829629131445341, 0.8365163037378077, 0.2241438680420134,
                         -0.1294095225512603});
    };
    auto pair = [](TestHost& h) -> Anyval* {
        const double s = std::sqrt(2.0);
        return h.matrix({{-s / 8, s / 4}, {s / 4, s / 2}, {3 * s / 4, s / 4}, {s / 4, 0}, {-s / 8, 0}});
    };
    auto vec = [](double v) {
        return [v](TestHost& h) -> Anyval* { return h.vector(ending_in(test_signal(16), v)); };
    };
    auto mat = [](double v) {
        return [v](TestHost& h) -> Anyval* { return h.matrix(ending_in(test_image(4, 4), v)); };
    };
    auto n = [](double v) { return [v](TestHost& h) -> Anyval* { return h.scalar(v); }; };
    auto basis = [](TestHost& h) -> Anyval* { return h.matrix({{1, 0}, {2, 2}, {2, 3}}); };
    auto args = arguments_of;
    return {
        {"dwt", args({vec(inf), n(3), d4}), nullptr, "out of memory at ", nullptr, invalid},
        {"idwt", args({mat(inf), n(1), d4}), nullptr, "out of memory at ", nullptr, invalid},
        {"dwts", args({vec(1.5e308), n(2), pair}), nullptr, "out of memory at ", nullptr, overflow},
        {"idwts", args({mat(inf), n(1), pair}), nullptr, "out of memory at ", nullptr, invalid},
        {"dwti", args({vec(inf), n(1), d4}), nullptr, "out of memory at ", nullptr, invalid},
        {"idwti", args({vec(1.5e308), n(1), d4}), nullptr, "out of memory at ", nullptr, overflow},
        {"wpt", args({vec(inf), n(2), d4}), nullptr, "out of memory at ", nullptr, invalid},
        {"iwpt", args({vec(inf), basis, d4}), nullptr, "out of memory at ", nullptr, invalid},
        {"wpts", args({mat(inf), n(1), pair}), nullptr, "out of memory at ", nullptr, invalid},
        {"iwpts", args({vec(inf), basis, pair}), nullptr, "out of memory at ", nullptr, invalid},
        {"wpti", args({vec(1.5e308), n(2), d4}), nullptr, "out of memory at ", nullptr, overflow},
        {"iwpti", args({vec(inf), basis, d4}), nullptr, "out of memory at ", nullptr, invalid},
        {"dwt", args({[](TestHost& h) -> Anyval* { return h.vector(test_signal(4)); }, n(1), d4,
                      [](TestHost& h) -> Anyval* { return h.scalar(1, std::nan("")); }}),
         nullptr, "out of memory at ", nullptr, invalid},
    };
}
