// Every registered function, called through its record as the host calls it,
// from a valid call with one to three of its arguments made awkward: each
// call answers a value or an error value, leaves no block of the pack's and
// no root cell of the host's behind (also when a trap or an interrupt ends it
// inside the computation), and answers no element that reads as nested
// unless it was stored as one.
//
// The awkward values mostly keep the argument's kind, so that most calls get
// past the argument checks and reach the computations, where the faults that
// the checks cannot see live. Seeded: a failure names the call's seed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "harness/loader.h"
#include "harness/test_host.h"
#include "host/value_helpers.h"
#include "tests/host/pack_allocations.h"
#include "tests/support/host_expectations.h"
#include "tests/support/valid_calls.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using Rows = std::vector<std::vector<double>>;

// What the generators work with: the host of the call, the pack (for tables
// of its own making) and the call's random numbers.
struct Draw {
    TestHost& host;
    const PackLoader& pack;
    std::mt19937& random;

    size_t below(size_t n) { return n ? random() % n : 0; }
    template <typename T>
    T pick(const std::vector<T>& v) { return v[below(v.size())]; }
};

// The argument kinds that a generator replaces.
enum Role : unsigned {
    ARRAY = 1,
    SCALAR = 2,
    STRING = 4,
    FUNCTION = 8,
    TABLE = 16,
    FILTER = 32,
    BASIS = 64,
    ANY = 127,
    ARRAYS = ARRAY | FILTER | BASIS,
};

// Where the filter and the packet basis go, by function (1-based; 0: none):
// their awkward values are mostly other filters and other bases.
struct Places {
    const char* name;
    size_t filter;
    size_t basis;
};
constexpr Places kPlaces[] = {
    {"dwt", 3, 0},     {"idwt", 3, 0},       {"dwts", 3, 0},        {"idwts", 3, 0},
    {"dwti", 3, 0},    {"idwti", 3, 0},      {"wpt", 3, 2},         {"iwpt", 3, 2},
    {"wpts", 3, 2},    {"iwpts", 3, 2},      {"wpti", 3, 2},        {"iwpti", 3, 2},
    {"wavelet", 5, 0}, {"dlwavelet", 5, 0},  {"waveterp", 5, 0},    {"swaveterp", 5, 0},
    {"wavelet2d", 8, 0}, {"dlwavelet2d", 8, 0}, {"waveterp2d", 7, 0}, {"swaveterp2d", 7, 0},
    {"evalbs", 0, 2},  {"applybs", 0, 2},    {"extract_basis", 0, 2}, {"icpt", 0, 3},
    {"ilct", 0, 3},    {"basis_display2d", 0, 1},
};

Role role_of(const char* function, size_t position, const Anyval* v) {
    switch (v->tag) {
        case TAG_ARRAY:
            if (static_cast<const aMatrix*>(v)->flags & MATRIX_HOLDS_NESTED) return TABLE;
            for (const Places& p : kPlaces)
                if (std::strcmp(p.name, function) == 0)
                    return p.filter == position + 1 ? FILTER : p.basis == position + 1 ? BASIS : ARRAY;
            return ARRAY;
        case TAG_SCALAR: return SCALAR;
        case TAG_STRING: return STRING;
        default: return FUNCTION;
    }
}

struct Generator {
    const char* name;
    Role role;
    std::function<Anyval*(Draw&, Anyval* valid)> make;
    // How often it is drawn: values that the checks admit and the
    // computations meet weigh more than those that the checks refuse.
    int weight = 1;
};

// The real plane of an array as a flat column-major list, and back.
std::vector<double> elements(const aMatrix* m) {
    std::vector<double> v;
    for (int c = 0; c < m->cols; ++c)
        for (int r = 0; r < m->rows; ++r) v.push_back(matrix_real(m, r, c));
    return v;
}
aMatrix* array_of(Draw& d, const std::vector<double>& v, int rows, int cols) {
    Rows m(static_cast<size_t>(rows), std::vector<double>(static_cast<size_t>(cols)));
    for (int c = 0; c < cols; ++c)
        for (int r = 0; r < rows; ++r) m[r][c] = v[static_cast<size_t>(c * rows + r)];
    aMatrix* made = d.host.matrix(m);
    made->cols = cols;  // also for rows == 0
    return made;
}

// A copy of the valid array with `change` applied to its elements.
template <typename Change>
Anyval* changed(Draw& d, Anyval* valid, Change change) {
    const aMatrix* m = static_cast<const aMatrix*>(valid);
    std::vector<double> v = elements(m);
    if (v.empty()) return valid;
    change(v);
    return array_of(d, v, m->rows, m->cols);
}

const PackFunction& function(Draw& d, const char* name) { return *d.pack.find(name); }
Anyval* daubechies4(TestHost& h) {
    return h.vector({0.4829629131445341, 0.8365163037378077, 0.2241438680420134, -0.1294095225512603});
}

// A table of the pack's making: a packet transform of a 16-sample signal to
// the given depth.
Anyval* packet_table(Draw& d, double depth = 2) {
    return d.pack.call(d.host.context(), function(d, "wpt"),
                       {d.host.vector(test_signal(16)), d.host.scalar(depth), daubechies4(d.host)});
}

// Level l of a table, where the pack made one.
aMatrix* level_of(Anyval* table, int l) {
    if (table->tag != TAG_ARRAY || static_cast<aMatrix*>(table)->rows <= l) return nullptr;
    Anyval* inner = nested_value(static_cast<aMatrix*>(table)->re, l);
    return inner->tag == TAG_ARRAY ? static_cast<aMatrix*>(inner) : nullptr;
}

// A user function that ends the pack's call with a trap of its own.
Anyval* trapping(Draw& d, double numerator, double denominator) {
    return d.host.function([&host = d.host, numerator, denominator](Anyval*) {
        volatile double n = numerator, q = denominator;
        return host.scalar(n / q);
    });
}

std::vector<Generator> generators() {
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    auto scalar = [](double re, double im = 0.0) {
        return [re, im](Draw& d, Anyval*) -> Anyval* { return d.host.scalar(re, im); };
    };
    auto shifted = [](double by) {
        return [by](Draw& d, Anyval* v) -> Anyval* { return d.host.scalar(static_cast<aComplex*>(v)->re + by); };
    };
    // The valid array with its last two entries set to v: a sum that meets
    // them traps (invalid against taps of both signs, or overflow).
    auto ending = [](double v) {
        return [v](Draw& d, Anyval* valid) {
            return changed(d, valid, [v](std::vector<double>& e) { e = ending_in(e, v); });
        };
    };
    auto text = [](const char* t) { return [t](Draw& d, Anyval*) -> Anyval* { return d.host.string(t); }; };
    auto answering = [](std::function<Anyval*(TestHost&, Anyval*)> body) {
        return [body](Draw& d, Anyval*) -> Anyval* {
            return d.host.function([&host = d.host, body](Anyval* x) { return body(host, x); });
        };
    };
    return {
        // Arrays: entries that the computations meet, and shapes and kinds
        // that the checks meet.
        {"a NaN inside", ARRAYS, [nan](Draw& d, Anyval* v) {
             return changed(d, v, [&](std::vector<double>& e) { e[d.below(e.size())] = nan; });
         }, 4},
        {"ending in +inf; +inf", Role(ARRAY | FILTER), ending(inf), 2},
        {"ending in 1.5e308; 1.5e308", Role(ARRAY | FILTER), ending(1.5e308), 2},
        {"scaled by 1e300", Role(ARRAY | FILTER), [](Draw& d, Anyval* v) {
             return changed(d, v, [&](std::vector<double>& e) {
                 for (double& x : e) x *= 1e300;
             });
         }, 2},
        {"an entry at a limit", ARRAYS, [](Draw& d, Anyval* v) {
             return changed(d, v, [&](std::vector<double>& e) {
                 e[d.below(e.size())] =
                     d.pick<double>({1e308, -1e308, 4294967296.0, -1, 2.5, 31, 1e9, -2147483648.0});
             });
         }, 2},
        {"negated", Role(ARRAY | FILTER), [](Draw& d, Anyval* v) {
             return changed(d, v, [&](std::vector<double>& e) {
                 for (double& x : e) x = -x;
             });
         }, 6},
        {"with a column stride beyond its rows", ARRAYS, [](Draw& d, Anyval* v) -> Anyval* {
             // The padding holds words that read as nested: nothing may read
             // or copy them.
             const aMatrix* m = static_cast<const aMatrix*>(v);
             const int ld = m->rows + 1;
             aMatrix* copy = d.host.matrix(Rows(static_cast<size_t>(ld),
                                                std::vector<double>(static_cast<size_t>(m->cols), 0.0)));
             const uint32_t words[2] = {0x1000u, NESTED_MARK};
             for (int c = 0; c < m->cols; ++c) {
                 for (int r = 0; r < m->rows; ++r) copy->re[c * ld + r] = matrix_real(m, r, c);
                 std::memcpy(&copy->re[c * ld + m->rows], words, sizeof words);
             }
             copy->rows = m->rows;
             copy->cols = m->cols;
             return copy;
         }, 10},
        {"scaled into the denormals", ARRAY, [](Draw& d, Anyval* v) {
             return changed(d, v, [&](std::vector<double>& e) {
                 for (double& x : e) x *= 1e-310;
             });
         }, 4},
        {"with a zero imaginary plane", ARRAYS, [](Draw& d, Anyval* v) -> Anyval* {
             const aMatrix* m = static_cast<const aMatrix*>(v);
             aMatrix* copy = array_of(d, elements(m), m->rows, m->cols);
             copy->im = static_cast<double*>(std::calloc(copy->bytes / 8 + 1, sizeof(double)));
             return copy;
         }, 6},
        // Not for filters: a filter without a real plane matches no filter
        // object, so each call makes and keeps one more: no leak, but growth
        // that the repeated call would count.
        {"without a real plane", Role(ARRAY | BASIS), [](Draw& d, Anyval* v) -> Anyval* {
             const aMatrix* m = static_cast<const aMatrix*>(v);
             return d.host.empty_matrix(m->rows, m->cols);
         }, 6},
        {"as one row", ARRAYS, [](Draw& d, Anyval* v) -> Anyval* {
             const aMatrix* m = static_cast<const aMatrix*>(v);
             return array_of(d, elements(m), 1, m->rows * m->cols);
         }},
        {"one row short", ARRAY, [](Draw& d, Anyval* v) -> Anyval* {
             const aMatrix* m = static_cast<const aMatrix*>(v);
             std::vector<double> e;
             for (int c = 0; c < m->cols; ++c)
                 for (int r = 0; r + 1 < m->rows; ++r) e.push_back(matrix_real(m, r, c));
             return array_of(d, e, m->rows > 0 ? m->rows - 1 : 0, m->cols);
         }},
        {"empty", ARRAYS, [](Draw& d, Anyval*) -> Anyval* { return d.host.empty_matrix(0, d.below(2)); }},
        {"complex", ARRAYS, [](Draw& d, Anyval* v) -> Anyval* {
             const aMatrix* m = static_cast<const aMatrix*>(v);
             aMatrix* copy = array_of(d, elements(m), m->rows, m->cols);
             copy->im = static_cast<double*>(std::calloc(copy->bytes / 8 + 1, sizeof(double)));
             copy->im[0] = 1.0;
             return copy;
         }},
        {"a packet table", ARRAYS, [](Draw& d, Anyval*) { return packet_table(d); }},
        // Filters, where a filter is expected: the pack's own.
        {"another filter", FILTER, [](Draw& d, Anyval*) -> Anyval* {
             struct Family {
                 const char* name;
                 std::vector<double> orders;
             };
             const Family f = d.pick<Family>({{"daublet", {2}}, {"daublet", {6}}, {"daublet", {20}},
                                              {"symmlet", {8}}, {"coiflet", {6}}, {"Bspline", {2, 2}},
                                              {"Bspline", {1, 3}}, {"Bspline", {3, 1}}});
             std::vector<Anyval*> orders;
             for (double n : f.orders) orders.push_back(d.host.scalar(n));
             return d.pack.call(d.host.context(), function(d, f.name), orders);
         }, 12},
        {"a filter too long", FILTER, [](Draw& d, Anyval*) -> Anyval* {
             return d.host.vector(std::vector<double>(101, 0.1));
         }},
        {"one tap", FILTER, [](Draw& d, Anyval*) -> Anyval* { return d.host.vector({1.0}); }},
        // Bases, where a basis is expected: the pack's own, reordered, deep.
        {"another basis", BASIS, [](Draw& d, Anyval* v) -> Anyval* {
             const double dimension = static_cast<aMatrix*>(v)->cols == 3 ? 2 : 1;
             return d.pack.call(d.host.context(), function(d, d.below(2) ? "wavebs" : "create_level"),
                                {d.host.scalar(static_cast<double>(d.below(4))), d.host.scalar(dimension)});
         }, 10},
        {"rows reversed", BASIS, [](Draw& d, Anyval* v) -> Anyval* {
             const aMatrix* m = static_cast<const aMatrix*>(v);
             Rows rows = matrix_rows(m);
             return d.host.matrix(Rows(rows.rbegin(), rows.rend()));
         }, 3},
        {"a row repeated", BASIS, [](Draw& d, Anyval* v) -> Anyval* {
             Rows rows = matrix_rows(v);
             rows.push_back(rows[d.below(rows.size())]);
             return d.host.matrix(rows);
         }, 3},
        {"deep", BASIS, [](Draw& d, Anyval* v) -> Anyval* {
             const double depth = d.pick<double>({14, 29, 30, 31, 4294967295.0});
             return static_cast<aMatrix*>(v)->cols == 3 ? d.host.matrix({{depth, 0, 0}})
                                                         : d.host.matrix({{depth, 0}});
         }},
        // Tables, where a table is expected.
        {"a table of another depth", TABLE, [](Draw& d, Anyval*) {
             return packet_table(d, static_cast<double>(d.below(5)));
         }, 6},
        {"a table of a matrix", TABLE, [](Draw& d, Anyval*) {
             return d.pack.call(d.host.context(), function(d, "wpt"),
                                {d.host.matrix(test_image(8, 8)), d.host.scalar(1 + d.below(2)),
                                 daubechies4(d.host)});
         }, 4},
        {"a cosine packet table", TABLE, [](Draw& d, Anyval*) {
             return d.pack.call(d.host.context(), function(d, "cpt"),
                                {d.host.vector(test_signal(16)), d.host.scalar(d.below(3))});
         }, 4},
        {"a table whose deepest level ends in 1.5e308; 1.5e308", TABLE, [](Draw& d, Anyval*) {
             Anyval* table = packet_table(d);
             if (aMatrix* level = level_of(table, 2); level && level->re)
                 level->re[level->rows - 1] = level->re[level->rows - 2] = 1.5e308;
             return table;
         }, 2},
        {"a table with a NaN in level 0", TABLE, [](Draw& d, Anyval*) {
             Anyval* table = packet_table(d);
             if (aMatrix* level = level_of(table, 0); level && level->re)
                 level->re[d.below(static_cast<size_t>(level->rows))] = std::nan("");
             return table;
         }, 2},
        {"a plain copy of a packet table", Role(ARRAYS | TABLE), [](Draw& d, Anyval*) -> Anyval* {
             Anyval* table = packet_table(d);
             if (table->tag != TAG_ARRAY) return table;
             const aMatrix* t = static_cast<const aMatrix*>(table);
             aMatrix* copy = d.host.matrix(Rows(static_cast<size_t>(t->rows), {0.0}));
             std::memcpy(copy->re, t->re, static_cast<size_t>(t->rows) * sizeof(double));
             return copy;
         }},
        {"a plain array", TABLE, [](Draw& d, Anyval*) { return d.host.vector(test_signal(4)); }},
        // Scalars: levels, indices, points, orders.
        {"a value at a limit", SCALAR, [nan, inf](Draw& d, Anyval*) -> Anyval* {
             return d.host.scalar(d.pick<double>({nan, inf, -inf, 1e308, -1, 2.5, -0.5, 4294967296.0,
                                                   4294967295.0, 2147483648.0, -2147483648.0, 30}));
         }, 3},
        {"negative zero", SCALAR, scalar(-0.0), 2},
        {"a small whole number", SCALAR, [](Draw& d, Anyval*) -> Anyval* {
             return d.host.scalar(static_cast<double>(d.below(4)));
         }, 10},
        {"one more", SCALAR, shifted(1), 4},
        {"one less", SCALAR, shifted(-1), 4},
        {"two more", SCALAR, shifted(2), 4},
        {"two less", SCALAR, shifted(-2), 4},
        {"complex", SCALAR, scalar(1, 1)},
        {"with a NaN imaginary part", SCALAR, scalar(1, nan)},
        // Strings: wavelet strings and directions.
        {"another string of its kind", STRING, [](Draw& d, Anyval* v) -> Anyval* {
             const char* t = static_cast<aString*>(v)->text;
             const bool direction = t[0] != '\0' && t[1] == '\0';
             return d.host.string(direction ? d.pick<const char*>({"H", "V", "D", "HD", "h", ""})
                                            : d.pick<const char*>({"d4", "haar", "c6", "s8", "d2", "d20",
                                                                   "s10", "d400", "bl3", "d3", ""}));
         }, 6},
        // User functions.
        {"dividing by zero", FUNCTION, [](Draw& d, Anyval*) { return trapping(d, 1.0, 0.0); }, 2},
        {"overflowing", FUNCTION, [](Draw& d, Anyval*) { return trapping(d, 1e308, 1e-308); }, 2},
        {"0/0", FUNCTION, [](Draw& d, Anyval*) { return trapping(d, 0.0, 0.0); }, 2},
        {"answering NaN", FUNCTION, answering([nan](TestHost& h, Anyval*) { return h.scalar(nan); }), 3},
        {"answering a string", FUNCTION, answering([](TestHost& h, Anyval*) { return h.string("x"); })},
        {"answering an error value", FUNCTION, answering([](TestHost& h, Anyval*) -> Anyval* {
             return mkError(h.context(), "user function failed", 0, 0);
         })},
        {"answering a NaN that reads as nested", FUNCTION, answering([](TestHost& h, Anyval*) {
             const uint64_t bits = uint64_t{NESTED_MARK} << 32 | 0x1000u;
             double v;
             std::memcpy(&v, &bits, sizeof v);
             return h.scalar(v);
         })},
        {"answering 2 + 3i", FUNCTION, answering([](TestHost& h, Anyval*) { return h.scalar(2, 3); })},
        {"answering its argument", FUNCTION, answering([](TestHost&, Anyval* x) { return x; }), 6},
        {"answering its argument's words", FUNCTION, answering([](TestHost& h, Anyval* x) -> Anyval* {
             // A copy whose elements read as nested: the packet functions
             // must not hand such words on.
             if (x->tag != TAG_ARRAY) return x;
             const aMatrix* m = static_cast<const aMatrix*>(x);
             aMatrix* copy = h.matrix(Rows(static_cast<size_t>(m->rows),
                                           std::vector<double>(static_cast<size_t>(m->cols), 0.0)));
             const uint32_t words[2] = {0x1000u, NESTED_MARK};
             if (copy->re) std::memcpy(copy->re, words, sizeof words);
             return copy;
         }), 2},
        {"interrupted", FUNCTION, [](Draw& d, Anyval*) -> Anyval* {
             d.host.interrupt_from_call = 1 + static_cast<int>(d.below(3));
             return d.host.function([&host = d.host](Anyval* x) { return x->tag == TAG_SCALAR ? host.scalar(1) : x; });
         }, 2},
        // Any argument: the wrong kind altogether.
        {"a string", ANY, text("d4")},
        {"a scalar", ANY, scalar(1)},
        {"a function", ANY, answering([](TestHost&, Anyval* x) { return x; })},
        {"a value of the illegal tag", ANY, [](Draw& d, Anyval*) { return d.host.tagged(TAG_ILLEGAL); }},
    };
}

// Every text an answer of the pack may carry: the error-text table, the
// entry frame's and the argument checks' own texts, and the three traps the
// frame turns into errors. Any other structured exception is a fault.
const std::set<std::string>& pack_error_texts() {
    static const std::set<std::string> texts = {
        "interrupted", "must be integer", "must be even integer", "must be positive integer",
        "filter unimplemented", "out of memory", "invalid level", "invalid subband dimensions",
        "filter too long", "too many columns", "filter not user defined", "invalid packet index",
        "not a symmetric wavelet", "interval wavelets unimplemented", "invalid packet basis",
        "invalid level in packet basis", "must be 1 dimensional packet basis",
        "must be 2 dimensional packet basis", "invalid packet table", "invalid dimension",
        "internal fft error", "must be matrix", "unknown error",
        "illegal context", "must be array", "must be vector", "non-scalar value", "must be string",
        "must be function", "KivMustBeScalarOrArray", "Wrong number of Arguments",
        "must be real", "must be real vector", "must be real array",
        "invalid filter wavelet string", "invalid 2d wavelet string",
        "wavelet function must return real scalar or real array",
        "wavelet function must return real array",
        "wavelet function input and output array size mismatch",
        "too many levels to be displayed",
        "singularity", "overflow", "floating point error",
    };
    return texts;
}

// The answer is a host value of a kind the pack answers: an error value with
// one of the pack's texts at a position of the call (0 for none), a real
// scalar, or a real array.
::testing::AssertionResult IsAnswer(const Anyval* v, size_t arguments) {
    if (!v) return ::testing::AssertionFailure() << "null answer";
    switch (v->tag) {
        case TAG_ERROR: {
            const std::string text = error_text(v);
            const int position = error_position(v);
            if (!pack_error_texts().count(text))
                return ::testing::AssertionFailure() << "unknown text \"" << text << "\"";
            if (position < 0 || static_cast<size_t>(position) > arguments)
                return ::testing::AssertionFailure()
                       << "\"" << text << "\" at " << position << " of " << arguments
                       << " arguments";
            return ::testing::AssertionSuccess();
        }
        case TAG_SCALAR:
            if (static_cast<const aComplex*>(v)->im != 0.0)
                return ::testing::AssertionFailure() << "complex scalar";
            return ::testing::AssertionSuccess();
        case TAG_ARRAY: {
            const aMatrix* m = static_cast<const aMatrix*>(v);
            if (m->rows < 0 || m->cols < 0 || (m->cols > 1 && m->ld < m->rows))
                return ::testing::AssertionFailure()
                       << m->rows << " x " << m->cols << " array, stride " << m->ld;
            if (m->im)
                for (int c = 0; c < m->cols; ++c)
                    for (int r = 0; r < m->rows; ++r)
                        if (m->im[c * m->ld + r] != 0.0)
                            return ::testing::AssertionFailure() << "complex array";
            return ::testing::AssertionSuccess();
        }
    }
    return ::testing::AssertionFailure() << "tag " << v->tag;
}

// Every element of the array that reads as nested was stored as one: the
// container says it holds nested values, and an inner array is marked as
// stored and counted. Inner arrays are looked into as well.
::testing::AssertionResult NestedElementsAreStored(const Anyval* v, int depth = 0) {
    if (!v || v->tag != TAG_ARRAY || depth > 3) return ::testing::AssertionSuccess();
    const aMatrix* m = static_cast<const aMatrix*>(v);
    if (!m->re) return ::testing::AssertionSuccess();
    for (int c = 0; c < m->cols; ++c)
        for (int r = 0; r < m->rows; ++r) {
            const int index = c * m->ld + r;
            if (!is_nested_element(m->re, index)) continue;
            if (!(m->flags & MATRIX_HOLDS_NESTED))
                return ::testing::AssertionFailure()
                       << "element (" << r << ", " << c << ") reads as nested in an array without flag 2";
            const Anyval* inner = nested_value(m->re, index);
            if (inner->tag == TAG_ARRAY) {
                const aMatrix* a = static_cast<const aMatrix*>(inner);
                if (!(a->flags & MATRIX_IS_NESTED) || a->refcount < 1)
                    return ::testing::AssertionFailure()
                           << "element (" << r << ", " << c << ") holds an array not marked as stored";
                if (auto inside = NestedElementsAreStored(a, depth + 1); !inside) return inside;
            }
        }
    return ::testing::AssertionSuccess();
}

// What the calls answered.
struct Tally {
    long calls = 0, values = 0, traps = 0, interrupts = 0, unplaced = 0, placed = 0;

    void count(const Anyval* result) {
        ++calls;
        if (result->tag != TAG_ERROR) {
            ++values;
            return;
        }
        const std::string text = error_text(result);
        if (error_position(result) != 0)
            ++placed;
        else if (text == "floating point error" || text == "singularity" || text == "overflow")
            ++traps;
        else if (text == "interrupted")
            ++interrupts;
        else
            ++unplaced;
    }
    double percent(long n) const { return 100.0 * static_cast<double>(n) / static_cast<double>(calls); }
};

constexpr int kTrialsPerCall = 100;
constexpr uint32_t kSeed = 20261219;

}  // namespace

TEST(BadInput, MutatedValidCallsAnswerAndLeaveNothingBehind) {
    PackLoader pack(PACK_LIBRARY_PATH);
    ASSERT_TRUE(pack.ok()) << pack.error();
    const std::vector<PackCall> calls = valid_calls(pack);
    const std::vector<Generator> pool = generators();
    pack_allocations::watch(pack);
    Tally tally;

    // One trial: the valid call `c`, mutated as the seed says. Answers what
    // was mutated.
    auto trial = [&](const PackCall& c, uint32_t seed, bool count) -> std::string {
        std::mt19937 random(seed);
        TestHost host;
        Draw d{host, pack, random};
        std::vector<Anyval*> values = c.arguments(host);
        // One argument in most calls, two or three in some.
        const size_t draw = d.below(20);
        const size_t mutations = std::min<size_t>(values.size(), draw < 17 ? 1 : draw < 19 ? 2 : 3);
        std::string what;
        for (size_t m = 0; m < mutations; ++m) {
            const size_t position = d.below(values.size());
            const Role role = role_of(c.name, position, values[position]);
            std::vector<const Generator*> fitting;
            const bool any_kind = d.below(20) == 0;
            for (const Generator& g : pool)
                if (any_kind ? g.role == ANY : (g.role & role) && g.role != ANY)
                    fitting.insert(fitting.end(), static_cast<size_t>(g.weight), &g);
            const Generator* g = d.pick(fitting);
            values[position] = g->make(d, values[position]);
            what.append(" ").append(std::to_string(position + 1)).append(": ").append(g->name).append(";");
        }
        if (d.below(12) == 0) host.interrupt_from_poll = 1 + static_cast<int>(d.below(4));
        what = std::string(c.name) + " seed " + std::to_string(seed) + what;
        SCOPED_TRACE(what);

        const Anyval* result = pack.call(host.context(), *pack.find(c.name), values);
        const ::testing::AssertionResult answered = IsAnswer(result, values.size());
        EXPECT_TRUE(answered);
        if (!answered) return what;
        EXPECT_TRUE(NestedElementsAreStored(result));
        EXPECT_EQ(host.cells_taken, host.cells_freed) << "root cells left behind";
        if (count) tally.count(result);
        return what;
    };

    for (int t = 0; t < kTrialsPerCall; ++t)
        for (size_t i = 0; i < calls.size(); ++i) {
            const uint32_t seed = kSeed + static_cast<uint32_t>(t * calls.size() + i);
            // The first run may make a filter object that the pack keeps for
            // reuse; the same call again must keep nothing more.
            trial(calls[i], seed, true);
            const long held = pack_allocations::held();
            const std::string what = trial(calls[i], seed, false);
            EXPECT_EQ(pack_allocations::held(), held) << what << ": blocks of the pack left behind";
        }
    pack_allocations::stop();

#if defined(__SANITIZE_ADDRESS__)
    // Blocks that nothing reaches any more, left by these calls (or by a
    // test that ran before).
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "LeakSanitizer found blocks left behind";
#endif

    std::printf("bad input: %ld calls: %.1f%% answered a value; errors: %.1f%% traps, %.1f%% "
                "interrupts, %.1f%% others without a position, %.1f%% at an argument\n",
                tally.calls, tally.percent(tally.values), tally.percent(tally.traps),
                tally.percent(tally.interrupts), tally.percent(tally.unplaced), tally.percent(tally.placed));
    EXPECT_GT(2 * tally.values, tally.calls) << "most calls must get past the argument checks";
    EXPECT_GT(tally.traps, 0);
    EXPECT_GT(tally.interrupts, 0);
}

namespace {
// A pool of awkward arguments of every tag and kind, made afresh for each
// call, for calls with any number of arguments.
std::vector<Anyval*> awkward_values(TestHost& host) {
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    return {
        host.tagged(TAG_ILLEGAL),
        host.string("d4"),
        host.string(""),
        host.function([&](Anyval* a) { return a; }),
        host.function([&](Anyval*) { return host.scalar(nan); }),
        host.scalar(0),
        host.scalar(1),
        host.scalar(2),
        host.scalar(-1),
        host.scalar(2.5),
        host.scalar(nan),
        host.scalar(inf),
        host.scalar(1e300),
        host.scalar(4294967296.0),
        host.scalar(2147483647.0),
        host.scalar(-2147483648.0),
        host.scalar(268435453.0),
        host.scalar(1, 1),
        host.empty_matrix(0, 0),
        host.empty_matrix(4, 1),
        host.matrix({{nan}}),
        host.vector({1, 2, 3, 4, 5, 6, 7, 8}),
        host.vector({1, 2, 3}),
        host.matrix({{1, 2}, {3, 4}}),
        host.matrix({{0, 1, 0}, {1, 0, 0}, {1, 1, 0}}),
        host.matrix({{inf, 1}, {1, -inf}}),
        host.complex_matrix({{1, 2}}, {{0, 1}}),
        host.matrix({{0.5, 0.5}, {0.5, -0.5}}),
    };
}

}  // namespace

// Any values, any count: every call answers a well-formed value or error, and
// a dispatcher refuses a call without arguments.
TEST(BadInput, EveryFunctionAnswersAValue) {
    PackLoader pack(PACK_LIBRARY_PATH);
    ASSERT_TRUE(pack.ok()) << pack.error();
    std::mt19937 random(20261219);
    for (const PackFunction& f : pack.functions()) {
        SCOPED_TRACE(f.name);
        std::vector<int> counts;
        if (f.arity >= 0)
            counts = {f.arity};
        else
            counts = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        for (int count : counts) {
            for (int trial = 0; trial < 200; ++trial) {
                TestHost host;
                host.interrupt_from_poll = trial % 7 == 6 ? 1 + trial % 5 : 0;
                std::vector<Anyval*> pool = awkward_values(host);
                std::vector<Anyval*> values;
                for (int i = 0; i < count; ++i) values.push_back(pool[random() % pool.size()]);
                Anyval* result = pack.call(host.context(), f, values);
                ASSERT_TRUE(IsAnswer(result, values.size()))
                    << count << " arguments, trial " << trial;
                if (f.arity < 0 && count == 0) {
                    ASSERT_TRUE(IsError(result, "Wrong number of Arguments", 0))
                        << "trial " << trial;
                }
            }
        }
    }
}
