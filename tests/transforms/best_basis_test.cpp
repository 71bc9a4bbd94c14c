/*
 * Runs best_basis on small packet tables whose costs can be worked out by hand, then checks it
 * against an exhaustive search on random tables. The search sums the cost function over the
 * coefficients of each packet, from the deepest level up, and at each parent keeps either that
 * packet or the best choice below it. The answer has one row per chosen packet. Tests follow the
 * inside of a call through the arguments collected in seen and the host's counters. These add up
 * across calls, so a second measured call needs them reset or a fresh TestHost.
 */
#include "transforms/best_basis.h"

#include <algorithm>
#include <limits>
#include <string>

#include "host/function_rows.h"
#include "tests/transforms/packet_calls_fixture.h"
#include "tests/transforms/packet_layout.h"
#include "transforms/packet_table.h"

namespace {

// Offers the call in two forms: search hands back the raw value, for tests that expect an error,
// while basis_of expects an array and turns it into rows that can be compared with ==.
class BestBasisTest : public PacketCallsTest {
protected:
    // Through the value-level entry, whose frame answers floating-point faults.
    Anyval* search(aMatrix* t, aLambda* f) {
        return best_basis(ctx(), static_cast<Anyval*>(t), static_cast<Anyval*>(f));
    }

    // The answer of the search, row by row.
    Rows basis_of(aMatrix* t, aLambda* f) {
        Anyval* answer = search(t, f);
        EXPECT_TRUE(answer && answer->tag == TAG_ARRAY) << error_text(answer);
        return matrix_rows(answer);
    }

    // Every level-L packet in node order: (L, k) in one dimension, (L, i, j)
    // by quad node number in two.
    static Rows complete_level(uint32_t levels, bool two_dimensional) {
        Rows rows;
        // The number of packets along one dimension is 2^levels, so level 3 has 8 packets in one
        // dimension and 8 x 8 = 64 in two.
        const uint32_t side = 1u << levels;
        if (!two_dimensional) {
            for (uint32_t k = 0; k < side; ++k) rows.push_back({double(levels), double(k)});
            return rows;
        }
        // Quad node order runs block by block, not row by row: at level 2, m = 4 is packet (0, 2),
        // where row order would give (1, 0).
        for (uint32_t m = 0; m < side * side; ++m) {
            const QuadPlace at = quad_place(m, levels);
            rows.push_back({double(levels), double(at.i), double(at.j)});
        }
        return rows;
    }
};

TEST_F(BestBasisTest, OneLevelTableAnswersTheRootAfterEvaluatingAllData) {
    // With no children to compare against, the cost cannot change the answer, so only seen shows
    // that the data were evaluated.
    Rows answer = basis_of(table({host.vector({1, 2, 3, 4, 5})}), cost(entropy));
    EXPECT_EQ(answer, (Rows{{0, 0}}));
    EXPECT_EQ(seen, (std::vector<double>{1, 2, 3, 4, 5}));

    seen.clear();
    answer = basis_of(table({host.matrix({{1, 2, 3}, {4, 5, 6}})}), cost(entropy));
    EXPECT_EQ(answer, (Rows{{0, 0, 0}}));
    EXPECT_EQ(seen, (std::vector<double>{1, 2, 3, 4, 5, 6}));  // row by row
}

TEST_F(BestBasisTest, TiesGoToTheChildrenSoConstantCostsGiveTheDeepestLevel) {
    // Under a constant 1 a packet costs its number of coefficients, so a parent of 16 ties with
    // children of 8 + 8. Under 0 every sum is 0. Both must descend to the last level.
    for (double constant : {0.0, 1.0}) {
        auto f = [constant](double) { return constant; };
        EXPECT_EQ(basis_of(random_table(16, 1, 3, 1), cost(f)), complete_level(3, false))
            << constant;
        EXPECT_EQ(basis_of(random_table(8, 8, 2, 2), cost(f)), complete_level(2, true))
            << constant;
    }
    // The quad node order of level 2, as a user reads it.
    const Rows level2 = complete_level(2, true);
    ASSERT_EQ(level2.size(), 16u);
    EXPECT_EQ(Rows(level2.begin(), level2.begin() + 9),
              (Rows{{2, 0, 0}, {2, 0, 1}, {2, 1, 0}, {2, 1, 1}, {2, 0, 2}, {2, 0, 3}, {2, 1, 2},
                    {2, 1, 3}, {2, 2, 0}}));
    EXPECT_EQ(level2.back(), (std::vector<double>{2, 3, 3}));
}

TEST_F(BestBasisTest, RowsAreSortedByLevelThenIndex) {
    // (1, 1) is cheaper than its children; (1, 0) is dearer than its own.
    aMatrix* t = table({host.vector({10, 10, 10, 10}), host.vector({5, 5, 1, 1}),
                        host.vector({1, 1, 3, 3})});
    // Squares give (1, 0) a cost of 50 against 1 + 1 for its children, and (1, 1) a cost of 2
    // against 9 + 9. The root's 400 loses to 2 + 2. Reading the tree from left to right would put
    // (1, 1) last; sorting by level puts it first.
    EXPECT_EQ(basis_of(t, cost([](double x) { return x * x; })),
              (Rows{{1, 1}, {2, 0}, {2, 1}}));
}

TEST_F(BestBasisTest, EvaluatesEveryCoefficientOnceFromTheDeepestLevelUp) {
    const int n = 7;
    const int levels = 2;
    basis_of(labelled_table(n, 1, levels), cost(entropy));
    std::vector<double> expected;
    for (int l = levels; l >= 0; --l)
        for (int r = 0; r < n; ++r) expected.push_back(label(l, r, 0));
    EXPECT_EQ(seen, expected);
    // Three levels of 7 coefficients make 21 calls. The 7 polls below are the nodes 1 + 2 + 4,
    // which only happens to equal n.
    EXPECT_EQ(host.function_calls, (levels + 1) * n);
    EXPECT_EQ(host.polls, 7);  // one per node

    // Two dimensions: packet by packet in (i, j) order, each row by row.
    seen.clear();
    host.polls = 0;
    // Both must stay const: the braces of size_t{2 * rows * cols} reject a conversion from int
    // unless the value is a compile-time constant.
    const int rows = 6, cols = 5;
    basis_of(labelled_table(rows, cols, 1), cost(entropy));
    expected.clear();
    for (int l = 1; l >= 0; --l) {
        const uint32_t side = 1u << l;
        for (uint32_t i = 0; i < side; ++i)
            for (uint32_t j = 0; j < side; ++j) {
                // Five columns do not halve evenly, so offsets and lengths come from packet_span
                // instead of a fixed block size.
                const Span r_span = packet_span(rows, l, i), c_span = packet_span(cols, l, j);
                for (uint32_t r = 0; r < r_span.length; ++r)
                    for (uint32_t c = 0; c < c_span.length; ++c)
                        expected.push_back(label(l, r_span.offset + r, c_span.offset + c));
            }
    }
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(seen.size(), size_t{2 * rows * cols});
    EXPECT_EQ(host.polls, 2 + 1);  // per row index of the leaves, then once per level
}

TEST_F(BestBasisTest, NanCostEndsTheCallWhenItIsCompared) {
    auto nan_at_two = [](double x) {
        return x == 2.0 ? std::numeric_limits<double>::quiet_NaN() : x * x;
    };
    // The 2.0 sits in level 0, so the root's sum is NaN while the children's is 9 + 16 = 25. The
    // fault appears when the two are compared, not when the cost returns NaN.
    EXPECT_ERROR(search(table({host.vector({1, 2}), host.vector({3, 4})}), cost(nan_at_two)),
                 "floating point error", 0);
    EXPECT_ERROR(search(table({host.matrix({{1, 2}, {3, 4}}), host.matrix({{1, 1}, {1, 1}})}),
                         cost(nan_at_two)),
                 "floating point error", 0);
    // Nothing is compared in a one-level table.
    EXPECT_EQ(basis_of(table({host.vector({1, 2})}), cost(nan_at_two)), (Rows{{0, 0}}));
}

// A cost function that traps part way unwinds through the search, which
// lets go of its packet tree, node array and column pointers (the sanitized
// build's leak check).
TEST_F(BestBasisTest, ATrapInTheCostEndsTheSearch) {
    for (const int cols : {1, 4}) {
        // With one column each level takes 16 calls, so the traps fall in level 2, level 1 and
        // level 0 in turn. With four columns a level takes 64, and all three fall in the deepest
        // level.
        for (const int trap_at : {1, 20, 40}) {
            int calls = 0;
            aLambda* f = host.function([&](Anyval* x) -> Anyval* {
                const double v = static_cast<aComplex*>(x)->re;
                // volatile keeps the compiler from folding the product, so the overflow happens at
                // run time, inside the callback.
                volatile double huge = 1e308;
                return host.scalar(++calls == trap_at ? huge * huge : v * v);
            });
            EXPECT_ERROR(search(random_table(16, cols, 2, 7), f), "overflow", 0)
                << cols << " columns, trap at " << trap_at;
            // The count stops at the trap, which shows that no further coefficient was evaluated.
            EXPECT_EQ(calls, trap_at);
        }
    }
}

TEST_F(BestBasisTest, ArgumentFaultsAndTheirPositions) {
    aLambda* f = cost(entropy);
    aMatrix* level = host.vector({1, 2, 3, 4});
    aMatrix* plain = host.matrix({{1}, {2}});
    // Both levels hold four elements, 4 x 1 and 2 x 2, so the refusal has to come from the shape
    // and not from the element count.
    aMatrix* mixed = table({level, host.matrix({{1, 2}, {3, 4}})});
    aMatrix* text_level = table({level, host.string("x")});
    aMatrix* complex_table = table({level});
    complex_table->im = static_cast<double*>(std::calloc(1, sizeof(double)));
    complex_table->im[0] = 1.0;
    // Four levels mean a deepest level 3 with 8 packets, more than 4 samples can fill.
    aMatrix* too_deep = table({level, level, level, level});
    // Takes plain Anyval pointers, unlike search, so that values of the wrong type can be passed
    // in either position.
    const auto best_basis_of = [&](Anyval* t, Anyval* g) { return best_basis(ctx(), t, g); };
    ExpectErrors({
        {"two columns", best_basis_of(host.matrix({{1, 2}}), f), "must be vector", 1},
        {"scalar table", best_basis_of(host.scalar(1), f), "must be vector", 1},
        {"function as table", best_basis_of(f, f), "illegal context", 1},
        {"scalar as function", best_basis_of(table({level}), host.scalar(1)), "must be function",
         2},
        {"tag 16 as function", best_basis_of(table({level}), host.tagged(TAG_ILLEGAL)),
         "illegal context", 2},
        {"complex table", best_basis_of(complex_table, f), "must be real vector", 1},
        {"plain numbers", best_basis_of(plain, f), "invalid packet table", 1},
        {"levels of two sizes", best_basis_of(mixed, f), "invalid packet table", 1},
        {"a string level", best_basis_of(text_level, f), "must be array", 1},
        {"more levels than the size admits", best_basis_of(too_deep, f), "invalid packet table", 1},
        {"no rows", best_basis_of(host.empty_matrix(0, 1), f), "invalid packet table", 1},
    });
    // Whatever cells the refused calls took must have been given back, at whichever check they
    // stopped.
    EXPECT_EQ(host.cells_taken, host.cells_freed);
}

TEST_F(BestBasisTest, AnswersThatAreNotRealScalarsCountAsTheirRealPartOrZero) {
    // The parent's two coefficients answer something else; the children cost
    // 4.5 or 1.5 as x^2.
    auto odd_answers = [&](Anyval* answer) {
        return host.function([this, answer](Anyval* x) -> Anyval* {
            const double v = static_cast<aComplex*>(x)->re;
            // Child values are at most 1.5, so 100 singles out the parent's coefficients.
            return v >= 100 ? answer : host.scalar(v * v);
        });
    };
    // Each child packet holds one coefficient, so the pair costs 2 * 1.5^2 = 4.5 with a, and 2 *
    // 0.75 = 1.5 with b.
    const double a = std::sqrt(4.5 / 2), b = std::sqrt(1.5 / 2);
    struct Case {
        Anyval* answer;
        double child;
        Rows basis;
    };
    const Case cases[] = {
        {host.string("x"), b, {{0, 0}}},           // 0 < 1.5
        {host.matrix({{7, 7}}), b, {{0, 0}}},      // 0 < 1.5
        {host.scalar(1, 3), a, {{0, 0}}},          // 1 + 1 < 4.5; |1 + 3i| twice would not be
        {host.scalar(1, 3), b, {{1, 0}, {1, 1}}},  // 1 + 1 > 1.5; zeros would not be
    };
    for (const Case& c : cases) {
        aMatrix* t = table({host.vector({100, 100}), host.vector({c.child, c.child})});
        EXPECT_EQ(basis_of(t, odd_answers(c.answer)), c.basis);
    }
}

TEST_F(BestBasisTest, InterruptAtAPollAnswersInterruptedAndReleasesTheFunction) {
    // Each node is polled before its coefficients are evaluated, so the third poll comes after two
    // leaves are done.
    host.interrupt_from_poll = 3;
    EXPECT_ERROR(search(random_table(8, 1, 2, 3), cost(entropy)), "interrupted", 0);
    EXPECT_EQ(host.polls, 3);
    EXPECT_EQ(host.function_calls, 4);  // two leaves of two coefficients
    EXPECT_EQ(host.cells_taken, 1);
    EXPECT_EQ(host.cells_freed, 1);
    EXPECT_EQ(host.interfaces_released, 1);

    // A fresh host starts its counters at zero; the table still comes from the fixture's host.
    TestHost other;
    other.interrupt_from_poll = 2;
    aMatrix* t = random_table(8, 8, 1, 4);
    EXPECT_ERROR(best_basis(other.context(), t, other.function([&](Anyval*) -> Anyval* {
                     return other.scalar(1);
                 })),
                 "interrupted", 0);
    // Level 1 has four 4 x 4 blocks and is polled once per block row, so two blocks, 2 * 16 calls,
    // precede the second poll.
    EXPECT_EQ(other.function_calls, 32);  // the first row of level-1 blocks
}

TEST_F(BestBasisTest, InterruptInsideTheCostIsLatchedUntilTheNextPoll) {
    // The fourth evaluation sees the interrupt: it and every later one are
    // 0.0 without a host call, and the search goes on to its next poll.
    host.interrupt_from_call = 4;
    host.interrupt_from_poll = 3;
    EXPECT_ERROR(search(random_table(8, 1, 2, 5), cost(entropy)), "interrupted", 0);
    EXPECT_EQ(host.function_calls, 4);

    // With no interrupt at a poll the search finishes on zero costs.
    TestHost quiet;
    quiet.interrupt_from_call = 1;
    aMatrix* t = random_table(8, 1, 2, 6);
    Anyval* answer = best_basis(quiet.context(), t, quiet.function([&](Anyval*) -> Anyval* {
        return quiet.scalar(5);
    }));
    // All 24 costs are 0.0, so every comparison ties and goes to the children. A constant 5 would
    // tie as well; the single host call counted below is what shows the latch.
    EXPECT_EQ(matrix_rows(answer), complete_level(2, false));
    EXPECT_EQ(quiet.function_calls, 1);
}

// All bases below packet (l, k) of a one-dimensional tree down to `levels`.
std::vector<Rows> all_bases_1d(uint32_t l, uint32_t k, uint32_t levels) {
    // The first entry keeps the packet whole; the rest combine each basis of the left child with
    // each of the right. The count is 1 plus the square of the count one level shallower: 2, 5, 26
    // and 677 for one to four levels.
    std::vector<Rows> bases{{{double(l), double(k)}}};
    if (l == levels) return bases;
    for (const Rows& a : all_bases_1d(l + 1, 2 * k, levels))
        for (const Rows& b : all_bases_1d(l + 1, 2 * k + 1, levels)) {
            Rows both = a;
            both.insert(both.end(), b.begin(), b.end());
            bases.push_back(both);
        }
    return bases;
}

std::vector<Rows> all_bases_2d(uint32_t l, uint32_t i, uint32_t j, uint32_t levels) {
    std::vector<Rows> bases{{{double(l), double(i), double(j)}}};
    if (l == levels) return bases;
    // Starts with one empty basis, not an empty list: each child multiplies the number of partial
    // bases, and a product that starts from none would stay empty.
    std::vector<Rows> partial{{}};
    for (uint32_t a = 0; a < 2; ++a)
        for (uint32_t b = 0; b < 2; ++b) {
            std::vector<Rows> grown;
            for (const Rows& before : partial)
                for (const Rows& child : all_bases_2d(l + 1, 2 * i + a, 2 * j + b, levels)) {
                    Rows both = before;
                    both.insert(both.end(), child.begin(), child.end());
                    grown.push_back(both);
                }
            partial = grown;
        }
    // Four children give 1 plus the fourth power of the count one level shallower: 2 bases for one
    // level, 17 for two and 83522 for three, which is why the two-dimensional shapes stop at two
    // levels.
    bases.insert(bases.end(), partial.begin(), partial.end());
    return bases;
}

// Entropy of a basis over the table's levels.
double basis_entropy(const aMatrix* t, const Rows& basis) {
    const aMatrix* level0 = packet_table_level(t, 0);
    const uint32_t rows = level0->rows, cols = level0->cols;
    double total = 0.0;
    for (const auto& row : basis) {
        const uint32_t l = row[0];
        const aMatrix* level = packet_table_level(t, l);
        const bool two = row.size() == 3;
        const uint32_t i = row[1], j = two ? row[2] : 0;
        const uint32_t r0 = packet_span(rows, l, i).offset, nr = packet_span(rows, l, i).length;
        const uint32_t c0 = two ? packet_span(cols, l, j).offset : 0;
        const uint32_t nc = two ? packet_span(cols, l, j).length : 1;
        for (uint32_t r = r0; r < r0 + nr; ++r)
            for (uint32_t c = c0; c < c0 + nc; ++c)
                total += entropy(matrix_real(level, r, c));
    }
    return total;
}

// Sorted by level, then by node number.
bool in_node_order(const Rows& basis) {
    auto node = [](const std::vector<double>& row) {
        const uint32_t l = row[0];
        // The levels above l hold 2^l - 1 nodes, so packet (2, 1) is node 3 + 1 = 4.
        return row.size() == 2 ? (1u << l) - 1 + uint32_t(row[1])
                               : quad_node(uint32_t(row[1]), uint32_t(row[2]), l);
    };
    // The comparison is strict, so a repeated packet fails too. A basis of one row passes without
    // any comparison.
    for (size_t r = 1; r < basis.size(); ++r)
        if (!(basis[r - 1][0] < basis[r][0] ||
              (basis[r - 1][0] == basis[r][0] && node(basis[r - 1]) < node(basis[r]))))
            return false;
    return true;
}

TEST_F(BestBasisTest, AgreesWithAnExhaustiveSearchForTheEntropyCost) {
    struct Shape {
        int rows, cols, levels;
    };
    const Shape shapes[] = {{16, 1, 1}, {16, 1, 2}, {16, 1, 3}, {16, 1, 4}, {13, 1, 3},
                            {8, 8, 1},  {8, 8, 2},  {6, 10, 2}, {4, 5, 2}};
    for (const Shape& s : shapes)
        for (unsigned seed = 0; seed < 6; ++seed) {
            aMatrix* t = random_table(s.rows, s.cols, s.levels, 100 * seed + s.rows + s.cols);
            const std::vector<Rows> bases = s.cols == 1 ? all_bases_1d(0, 0, s.levels)
                                                        : all_bases_2d(0, 0, 0, s.levels);
            std::vector<std::pair<double, Rows>> ranked;
            for (const Rows& b : bases) ranked.push_back({basis_entropy(t, b), b});
            // Orders by entropy first. Every shape has at least one level, hence at least two
            // bases, so ranked[1] exists.
            std::sort(ranked.begin(), ranked.end());

            const std::string where = std::to_string(s.rows) + "x" + std::to_string(s.cols) +
                                      " L" + std::to_string(s.levels) + " seed " +
                                      std::to_string(seed);
            Rows found = basis_of(t, cost(entropy));
            EXPECT_TRUE(in_node_order(found)) << where;
            // The entropy must always match the minimum; the small tolerance covers rounding from
            // adding the same terms in another order.
            EXPECT_NEAR(basis_entropy(t, found), ranked[0].first, 1e-12) << where;
            // The packets themselves are compared only when the winner is clear, since near ties
            // may be settled either way by rounding.
            if (ranked[1].first - ranked[0].first > 1e-9) {
                Rows best = ranked[0].second;
                // The enumeration lists packets depth first and the search by node, so both are
                // sorted before comparing. The order of found has to be checked before this point.
                std::sort(best.begin(), best.end());
                std::sort(found.begin(), found.end());
                EXPECT_EQ(found, best) << where;
            }
        }
}

}  // namespace
