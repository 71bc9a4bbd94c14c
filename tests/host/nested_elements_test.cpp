// Nested elements are references that the host counts: no function of the
// pack copies one into a plain array, and no function takes a plain array
// whose elements only look nested for a packet table, so nothing reads
// through an element whose value the host may have freed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "harness/loader.h"
#include "host/value_helpers.h"
#include "tests/support/host_expectations.h"

namespace {

using Args = std::vector<Anyval*>;

class NestedElementsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pack.ok()) << pack.error(); }

    Anyval* call(const char* name, const std::vector<Anyval*>& values) {
        const PackFunction* f = pack.find(name);
        return f ? pack.call(host.context(), *f, values) : nullptr;
    }
    Anyval* d4() {
        return host.vector({0.4829629131445341, 0.8365163037378077, 0.2241438680420134,
                            -0.1294095225512603});
    }
    Anyval* data() { return host.vector({1, 2, 3, 4}); }
    Anyval* num(double v) { return host.scalar(v); }
    Anyval* table() { return call("wpt", {data(), num(1), d4()}); }
    Anyval* square() {
        return host.function([this](Anyval* x) {
            const double v = static_cast<aComplex*>(x)->re;
            return host.scalar(v * v);
        });
    }
    Anyval* identity() { return host.function([](Anyval* x) { return x; }); }

    // A plain copy of a two-level table's words (flags 0, no references
    // raised), whose levels the host then frees: what a copying function
    // once answered for a table, after the host has let the table go.
    aMatrix* copy_of_freed_table() {
        aMatrix* table = host.empty_matrix(2, 1);
        std::vector<aMatrix*> levels;
        for (int l = 0; l < 2; ++l) {
            aMatrix* level = new aMatrix{};
            level->tag = TAG_ARRAY;
            level->rows = level->ld = 4;
            level->cols = 1;
            level->bytes = 32;
            level->re = static_cast<double*>(std::calloc(4, sizeof(double)));
            matrix_set_nested(table, l, 0, level);
            levels.push_back(level);
        }
        aMatrix* copy = host.matrix({{0}, {0}});
        std::memcpy(copy->re, table->re, 2 * sizeof(double));
        for (aMatrix* level : levels) {
            std::free(level->re);
            delete level;
        }
        return copy;
    }

    PackLoader pack{PACK_LIBRARY_PATH};
    TestHost host;
};

}  // namespace

// A table given where numbers are expected is refused at its position with
// that position's text for an array that is not real.
TEST_F(NestedElementsTest, ATableIsNoRealArrayOfNumbers) {
    // A fresh table for each call, so that no call sees what another did.
    const auto fresh_table = [&] {
        Anyval* t = table();
        EXPECT_TRUE(IsArray(t, 2, 1));
        return t;
    };
    ExpectErrors({
        {"get_subband(table, 0, 0)", call("get_subband", {fresh_table(), num(0), num(0)}),
         "must be real vector", 1},
        {"get_smooth(table, 0)", call("get_smooth", {fresh_table(), num(0)}), "must be real vector",
         1},
        {"get_subband2d(table, 0, 0, 0)",
         call("get_subband2d", {fresh_table(), num(0), num(0), num(0)}), "must be real array", 1},
        {"get_smooth2d(table, 0)", call("get_smooth2d", {fresh_table(), num(0)}),
         "must be real array", 1},
        {"put_subband(table, 0, 0, data)",
         call("put_subband", {fresh_table(), num(0), num(0), data()}), "must be real vector", 1},
        {"put_subband(data, 1, 0, table)",
         call("put_subband", {data(), num(1), num(0), fresh_table()}), "must be real vector", 4},
        {"put_smooth(data, 1, table)", call("put_smooth", {data(), num(1), fresh_table()}),
         "must be real vector", 3},
        {"put_subband2d(data, 0, 0, 0, table)",
         call("put_subband2d", {data(), num(0), num(0), num(0), fresh_table()}),
         "must be real array", 5},
        {"dwt(table, 0, d4)", call("dwt", {fresh_table(), num(0), d4()}), "must be real array", 1},
        {"dwt(data, 1, table)", call("dwt", {data(), num(1), fresh_table()}), "must be real array",
         3},
        {"idwts(table, 0, d4)", call("idwts", {fresh_table(), num(0), d4()}), "must be real array",
         1},
        {"wpt(table, 0, d4)", call("wpt", {fresh_table(), num(0), d4()}), "must be real array", 1},
        {"iwpt(data, table, d4)", call("iwpt", {data(), fresh_table(), d4()}), "must be real array",
         2},
        {"evalbs(table, [0, 0], f)",
         call("evalbs", {fresh_table(), host.matrix({{0, 0}}), identity()}), "must be real array",
         1},
        {"applybs(data, table, f)", call("applybs", {data(), fresh_table(), identity()}),
         "must be real array", 2},
        {"extract_basis(table, table)", call("extract_basis", {table(), fresh_table()}),
         "must be real array", 2},
        {"basis_display2d(table)", call("basis_display2d", {fresh_table()}), "must be real array",
         1},
        {"cpt(table, 0)", call("cpt", {fresh_table(), num(0)}), "must be real array", 1},
        {"icpt(table, 0, [0, 0])", call("icpt", {fresh_table(), num(0), host.matrix({{0, 0}})}),
         "must be real array", 1},
        {"wavelet(0.5, 1, 0, 0, table)",
         call("wavelet", {num(0.5), num(1), num(0), num(0), fresh_table()}), "must be real array",
         5},
        {"waveterp(0.5, table, 0, 0, d4)",
         call("waveterp", {num(0.5), fresh_table(), num(0), num(0), d4()}), "must be real vector",
         2},
    });
}

// The copies that get_subband, dwt and put_subband once made of a table:
// its words without its references. None of the table functions reads
// through them, also once the values they point to are gone (AddressSanitizer
// reports any read).
TEST_F(NestedElementsTest, APlainCopyOfATableIsNoTable) {
    struct Case {
        const char* name;
        std::function<Args(Anyval* copy)> arguments;
    };
    const Case cases[] = {
        {"best_basis", [&](Anyval* t) { return Args{t, square()}; }},
        {"evaltbl", [&](Anyval* t) { return Args{t, square()}; }},
        {"applytbl", [&](Anyval* t) { return Args{t, identity()}; }},
        {"extract_basis", [&](Anyval* t) { return Args{t, host.matrix({{1, 0}, {1, 1}})}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_ERROR(call(c.name, c.arguments(copy_of_freed_table())), "invalid packet table", 1);
    }
    // The table itself is taken as before.
    const Anyval* basis = call("best_basis", {table(), square()});
    ASSERT_ARRAY(basis, 2, 2);
    EXPECT_EQ(matrix_rows(basis), (std::vector<std::vector<double>>{{1, 0}, {1, 1}}));
    ASSERT_ARRAY(call("extract_basis", {table(), host.matrix({{1, 0}, {1, 1}})}), 4, 1);
}

// User functions answer values that the pack copies or computes with: an
// answer whose words read as nested would reach the result.
TEST_F(NestedElementsTest, UserAnswersThatReadAsNestedReachNoResult) {
    auto nested_nan = [] {
        const uint64_t bits = uint64_t{NESTED_MARK} << 32 | 0x1000u;
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    };
    Anyval* answers_nan = host.function([&](Anyval*) { return host.scalar(nested_nan()); });
    Anyval* answers_words = host.function([&](Anyval* x) -> Anyval* {
        aMatrix* copy = host.matrix({{0}, {0}});
        copy->re[1] = nested_nan();
        return x->tag == TAG_ARRAY && static_cast<aMatrix*>(x)->rows == 2 ? copy : x;
    });
    const Args basis{host.matrix({{1, 0}, {1, 1}})};
    const char* scalar_or_array = "wavelet function must return real scalar or real array";
    const char* array = "wavelet function must return real array";
    ExpectErrors({
        {"evalbs, a NaN", call("evalbs", {data(), basis[0], answers_nan}), scalar_or_array, 3},
        {"evalbs, the words", call("evalbs", {data(), basis[0], answers_words}), scalar_or_array,
         3},
        {"applybs, the words", call("applybs", {data(), basis[0], answers_words}), array, 3},
        {"applytbl, the words", call("applytbl", {table(), answers_words}), array, 2},
        // A bell of such a NaN ends the call as an invalid operation.
        {"lct, a NaN bell",
         call("lct", {host.vector({1, 2, 3, 4, 5, 6, 7, 8}), num(1), answers_nan}),
         "floating point error", 0},
    });
}
