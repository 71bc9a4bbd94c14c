// Packet tables and packet bases as a host may build them, each differing
// from a valid one in a single dimension: a level with another column or row
// count, a level missing or one more than the size admits, a basis with a
// column or a row too many or too few. No worksheet expression makes most of
// these tables; the stand-in host does.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "harness/test_host.h"
#include "host/function_rows.h"
#include "host/value_helpers.h"
#include "tests/support/host_expectations.h"

namespace {

using Rows = std::vector<std::vector<double>>;

class HostBuiltTables : public ::testing::Test {
protected:
    KivCallContext* ctx() { return host.context(); }

    // rows x cols of `value`.
    aMatrix* filled(int rows, int cols, double value = 1.0) {
        return host.matrix(Rows(static_cast<size_t>(rows),
                                std::vector<double>(static_cast<size_t>(cols), value)));
    }
    // A column whose elements are the given values, arrays nested; a null
    // element stays the plain number 0.
    aMatrix* table(const std::vector<Anyval*>& levels) {
        aMatrix* t = filled(static_cast<int>(levels.size()), 1, 0.0);
        for (size_t l = 0; l < levels.size(); ++l)
            if (levels[l]) matrix_set_nested(t, static_cast<int>(l), 0, levels[l]);
        return t;
    }
    // L + 1 levels of rows x cols.
    aMatrix* levels_of(int rows, int cols, int levels) {
        std::vector<Anyval*> arrays;
        for (int l = 0; l <= levels; ++l) arrays.push_back(filled(rows, cols));
        return table(arrays);
    }
    aMatrix* basis(const Rows& rows) { return host.matrix(rows); }
    // Every packet of `level`: (level, k) or, with `columns` 3, (level, i, j).
    aMatrix* whole_level(int level, int columns) {
        Rows rows;
        const int count = 1 << level;
        for (int i = 0; i < count; ++i) {
            if (columns == 2) {
                rows.push_back({double(level), double(i)});
                continue;
            }
            for (int j = 0; j < count; ++j)
                rows.push_back({double(level), double(i), double(j)});
        }
        return host.matrix(rows);
    }

    aLambda* absolute() {
        return host.function(
            [this](Anyval* x) { return host.scalar(std::fabs(static_cast<aComplex*>(x)->re)); });
    }
    aLambda* total() {
        return host.function([this](Anyval* x) {
            double sum = 0;
            for (const auto& row : matrix_rows(x))
                for (double v : row) sum += v;
            return host.scalar(sum);
        });
    }
    aLambda* identity() {
        return host.function([](Anyval* x) { return x; });
    }

    aMatrix* haar() { return host.vector({0.7071067811865475, 0.7071067811865475}); }
    aMatrix* d4() {
        return host.vector({0.4829629131445341, 0.8365163037378077, 0.2241438680420134,
                            -0.1294095225512603});
    }

    TestHost host;
};

// The tables the variants below differ from are answered: a one-level table
// of 4 x 1 levels, whose level 1 (2, 0, 0, 0) costs less than level 0.
TEST_F(HostBuiltTables, TheValidTablesAreAnswered) {
    auto valid = [this] { return table({filled(4, 1), host.vector({2, 0, 0, 0})}); };
    Anyval* best = best_basis(ctx(), valid(), absolute());
    ASSERT_ARRAY(best, 2, 2);
    EXPECT_EQ(matrix_rows(best), (Rows{{1, 0}, {1, 1}}));
    Anyval* extracted = extract_basis(ctx(), valid(), basis({{1, 0}, {1, 1}}));
    ASSERT_ARRAY(extracted, 4, 1);
    EXPECT_EQ(matrix_rows(extracted), (Rows{{2}, {0}, {0}, {0}}));
    Anyval* sums = evaltbl(ctx(), valid(), total());
    ASSERT_ARRAY(sums, 3, 3);
    EXPECT_EQ(matrix_rows(sums), (Rows{{0, 0, 4}, {1, 0, 2}, {1, 1, 0}}));
    EXPECT_TRUE(IsArray(applytbl(ctx(), valid(), identity()), 2, 1));
    // Two dimensions: 4 x 4 levels, two levels below the data.
    EXPECT_TRUE(IsArray(best_basis(ctx(), levels_of(4, 4, 2), absolute()), 16, 3));
    EXPECT_TRUE(IsArray(evaltbl(ctx(), levels_of(4, 4, 1), total()), 5, 4));
}

TEST_F(HostBuiltTables, ATableThatDiffersInOneDimensionIsRefusedAtOne) {
    struct Variant {
        const char* what;
        std::function<aMatrix*()> make;
        const char* message;
    };
    const char* invalid = "invalid packet table";
    const Variant variants[] = {
        {"level 1 of 2 columns", [this] { return table({filled(4, 1), filled(4, 2)}); }, invalid},
        {"level 1 of 2 rows", [this] { return table({filled(4, 1), filled(2, 1)}); }, invalid},
        {"level 1 of 8 rows", [this] { return table({filled(4, 1), filled(8, 1)}); }, invalid},
        {"level 2 of 2 columns",
         [this] { return table({filled(4, 1), filled(4, 1), filled(4, 2)}); }, invalid},
        {"level 0 of 2 columns", [this] { return table({filled(4, 2), filled(4, 1)}); }, invalid},
        {"a level more than 4 rows admit", [this] { return levels_of(4, 1, 3); }, invalid},
        {"level 1 a plain number", [this] { return table({filled(4, 1), nullptr}); }, invalid},
        {"level 1 a string", [this] { return table({filled(4, 1), host.string("x")}); },
         "must be array"},
        {"a container of 2 columns",
         [this] {
             aMatrix* t = filled(2, 2, 0.0);
             matrix_set_nested(t, 0, 0, filled(4, 1));
             matrix_set_nested(t, 1, 0, filled(4, 1));
             return t;
         },
         "must be vector"},
        // Two dimensions.
        {"4 x 4, level 1 of 2 columns", [this] { return table({filled(4, 4), filled(4, 2)}); },
         invalid},
        {"4 x 4, level 1 of 2 rows", [this] { return table({filled(4, 4), filled(2, 4)}); },
         invalid},
        {"4 x 4, level 0 of 2 columns", [this] { return table({filled(4, 2), filled(4, 4)}); },
         invalid},
        {"4 x 8, a level more than 4 rows admit", [this] { return levels_of(4, 8, 3); }, invalid},
        {"8 x 4, a level more than 4 columns admit", [this] { return levels_of(8, 4, 3); },
         invalid},
    };
    // Each variant is checked as soon as it is answered: a table that got
    // through its check may be read out of bounds by the next call.
    for (const Variant& v : variants) {
        const std::string what = v.what;
        const std::string names[] = {"best_basis: " + what, "evaltbl: " + what,
                                     "applytbl: " + what, "extract_basis: " + what};
        ExpectErrors({
            {names[0].c_str(), best_basis(ctx(), v.make(), absolute()), v.message, 1},
            {names[1].c_str(), evaltbl(ctx(), v.make(), total()), v.message, 1},
            {names[2].c_str(), applytbl(ctx(), v.make(), identity()), v.message, 1},
            // The basis, which is checked first, is valid for every table.
            {names[3].c_str(), extract_basis(ctx(), v.make(), basis({{0, 0}})), v.message, 1},
        });
    }
}

TEST_F(HostBuiltTables, ATableOneLevelShortOfItsBasisIsRefusedAtTheBasis) {
    ExpectErrors({
        {"one level of two", extract_basis(ctx(), levels_of(4, 1, 0), basis({{1, 0}, {1, 1}})),
         "invalid level in packet basis", 2},
        {"two levels of three", extract_basis(ctx(), levels_of(8, 1, 1), whole_level(2, 2)),
         "invalid level in packet basis", 2},
        {"4 x 4, one level of two",
         extract_basis(ctx(), levels_of(4, 4, 0), whole_level(1, 3)),
         "invalid level in packet basis", 2},
    });
}

// Bases of the vector forms (8 samples, valid basis (1, 0), (1, 1)) and of
// the matrix forms (8 x 8, valid basis the four packets of level 1), each with
// one column or one row more or fewer, or one level deeper than the data.
TEST_F(HostBuiltTables, ABasisThatDiffersInOneDimensionIsRefusedAtTwo) {
    auto v8 = [this] { return host.vector({1, 2, 3, 4, 5, 6, 7, 8}); };
    auto m8 = [this] { return filled(8, 8); };
    const char* invalid = "invalid packet basis";
    const char* one_d = "must be 1 dimensional packet basis";
    const char* two_d = "must be 2 dimensional packet basis";
    const char* deep = "invalid level in packet basis";
    const Rows three_columns = {{1, 0, 0}, {1, 1, 0}};
    const Rows one_column = {{1}, {1}};
    const Rows row_short = {{1, 0}};
    const Rows row_over = {{1, 0}, {1, 1}, {2, 0}};
    const Rows four_columns = {{1, 0, 0, 0}, {1, 0, 1, 0}, {1, 1, 0, 0}, {1, 1, 1, 0}};
    const Rows quad_short = {{1, 0, 0}, {1, 0, 1}, {1, 1, 0}};
    auto B = [this](const Rows& r) { return basis(r); };
    ExpectErrors({
        // A column more: the periodic forms and the functions on packets want
        // two; the interval and symmetric forms read a third column as unused.
        {"iwpt: 3 columns", iwpt(ctx(), v8(), B(three_columns), d4()), one_d, 2},
        {"wpt: 3 columns", wpt(ctx(), v8(), B(three_columns), d4()), one_d, 2},
        {"evalbs: 3 columns", evalbs(ctx(), v8(), B(three_columns), total()), one_d, 2},
        {"applybs: 3 columns", applybs(ctx(), v8(), B(three_columns), identity()), one_d, 2},
        // Three columns make extract_basis two-dimensional: (1, 0, 0),
        // (1, 1, 0) cover only half of level 1.
        {"extract_basis: 3 columns", extract_basis(ctx(), levels_of(8, 1, 1), B(three_columns)),
         invalid, 2},
        // A column fewer.
        {"iwpt: 1 column", iwpt(ctx(), v8(), B(one_column), d4()), one_d, 2},
        {"wpt: 1 column", wpt(ctx(), v8(), B(one_column), d4()), one_d, 2},
        {"iwpti: 1 column", iwpti(ctx(), v8(), B(one_column), d4()), invalid, 2},
        {"wpti: 1 column", wpti(ctx(), v8(), B(one_column), d4()), invalid, 2},
        {"iwpts: 1 column", iwpts(ctx(), v8(), B(one_column), haar()), invalid, 2},
        {"evalbs: 1 column", evalbs(ctx(), v8(), B(one_column), total()), one_d, 2},
        {"extract_basis: 1 column", extract_basis(ctx(), levels_of(8, 1, 1), B(one_column)),
         invalid, 2},
        // A row fewer leaves a gap; a row more overlaps.
        {"iwpt: a row short", iwpt(ctx(), v8(), B(row_short), d4()), invalid, 2},
        {"iwpti: a row short", iwpti(ctx(), v8(), B(row_short), d4()), invalid, 2},
        {"iwpts: a row short", iwpts(ctx(), v8(), B(row_short), haar()), invalid, 2},
        {"applybs: a row short", applybs(ctx(), v8(), B(row_short), identity()), invalid, 2},
        {"iwpt: a row over", iwpt(ctx(), v8(), B(row_over), d4()), invalid, 2},
        {"iwpti: a row over", iwpti(ctx(), v8(), B(row_over), d4()), invalid, 2},
        {"evalbs: a row over", evalbs(ctx(), v8(), B(row_over), total()), invalid, 2},
        {"extract_basis: a row over", extract_basis(ctx(), levels_of(8, 1, 2), B(row_over)),
         invalid, 2},
        // A level deeper than 8 samples admit.
        {"iwpt: level 4", iwpt(ctx(), v8(), whole_level(4, 2), d4()), deep, 2},
        {"iwpts: level 4", iwpts(ctx(), v8(), whole_level(4, 2), haar()), deep, 2},
        {"evalbs: level 4", evalbs(ctx(), v8(), whole_level(4, 2), total()), deep, 2},
        // Matrices: two columns or four, a block short.
        {"iwpt 8 x 8: 2 columns", iwpt(ctx(), m8(), whole_level(1, 2), d4()), two_d, 2},
        {"iwpti 8 x 8: 2 columns", iwpti(ctx(), m8(), whole_level(1, 2), d4()), two_d, 2},
        {"iwpts 8 x 8: 2 columns", iwpts(ctx(), m8(), whole_level(1, 2), haar()), two_d, 2},
        {"wpt 8 x 8: 2 columns", wpt(ctx(), m8(), whole_level(1, 2), d4()), two_d, 2},
        {"applybs 8 x 8: 2 columns", applybs(ctx(), m8(), whole_level(1, 2), identity()), two_d,
         2},
        {"iwpt 8 x 8: 4 columns", iwpt(ctx(), m8(), B(four_columns), d4()), two_d, 2},
        {"iwpts 8 x 8: 4 columns", iwpts(ctx(), m8(), B(four_columns), haar()), two_d, 2},
        {"evalbs 8 x 8: 4 columns", evalbs(ctx(), m8(), B(four_columns), total()), two_d, 2},
        {"iwpt 8 x 8: a block short", iwpt(ctx(), m8(), B(quad_short), d4()), invalid, 2},
        {"iwpti 8 x 8: a block short", iwpti(ctx(), m8(), B(quad_short), d4()), invalid, 2},
        {"evalbs 8 x 8: a block short", evalbs(ctx(), m8(), B(quad_short), total()), invalid, 2},
        {"iwpt 8 x 8: level 4", iwpt(ctx(), m8(), whole_level(4, 3), d4()), deep, 2},
    });
}

// The valid bases these differ from are answered.
TEST_F(HostBuiltTables, TheValidBasesAreAnswered) {
    auto v8 = [this] { return host.vector({1, 2, 3, 4, 5, 6, 7, 8}); };
    auto m8 = [this] { return filled(8, 8); };
    EXPECT_TRUE(IsArray(iwpt(ctx(), v8(), whole_level(1, 2), d4()), 8, 1));
    EXPECT_TRUE(IsArray(iwpti(ctx(), v8(), whole_level(1, 2), d4()), 8, 1));
    EXPECT_TRUE(IsArray(iwpts(ctx(), v8(), whole_level(1, 2), haar()), 8, 1));
    EXPECT_TRUE(IsArray(evalbs(ctx(), v8(), whole_level(3, 2), total()), 8, 3));
    EXPECT_TRUE(IsArray(iwpt(ctx(), m8(), whole_level(1, 3), d4()), 8, 8));
    EXPECT_TRUE(IsArray(iwpti(ctx(), m8(), whole_level(1, 3), d4()), 8, 8));
    EXPECT_TRUE(IsArray(evalbs(ctx(), m8(), whole_level(3, 3), total()), 64, 4));
}

}  // namespace
