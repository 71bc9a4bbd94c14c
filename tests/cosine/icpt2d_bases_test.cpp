// icpt and ilct of matrices from bases of any levels: against the explicit
// sum of every coefficient times its two-dimensional local cosine function,
// and round trips through the pack's own best bases.
#include <cmath>
#include <random>
#include <set>

#include "tests/cosine/cosine_fixture.h"
#include "transforms/basis_tools.h"
#include "transforms/best_basis.h"

namespace {

using Rows = std::vector<std::vector<double>>;
using Rising = double (*)(double);

using reference::PI;

struct Rectangle {
    int level, i, j;
};
using Basis = std::vector<Rectangle>;

// A bell of the user's: a quarter sine instead of the built-in's.
double user_rising(double x) { return std::sin(PI / 2 * x); }

using reference::Bell;

// The bell of a matrix transform to level L: half-length min(M, N)/2^(L+1).
Bell matrix_bell(int M, int N, int L, Rising rising) {
    return reference::bell(std::min(M, N) >> (L + 1), rising);
}

// Samples 0..n-1 of the local cosine function of frequency k on the h
// samples from `start` of a periodic line of n samples: the DCT-IV cosine
// sqrt(2/h) cos(pi (t + 1/2)(k + 1/2)/h) inside the block, continued by an
// even reflection before it and an odd one after it; inside each edge the
// bell rises (r), outside it falls (q).
std::vector<double> local_cosine(int n, int start, int h, int k, const Bell& bell) {
    const int b = static_cast<int>(bell.r.size());
    auto cosine = [&](int t) {
        return std::sqrt(2.0 / h) * std::cos(PI * (t + 0.5) * (k + 0.5) / h);
    };
    std::vector<double> f(n, 0.0);
    auto at = [&](int i) -> double& { return f[((i % n) + n) % n]; };
    for (int t = 0; t < h; ++t) {
        double window = 1;
        if (t < b) window = bell.r[t];
        if (h - 1 - t < b) window = bell.r[h - 1 - t];
        at(start + t) += window * cosine(t);
    }
    for (int t = 0; t < b; ++t) {
        at(start - 1 - t) += bell.q[t] * cosine(t);
        at(start + h + t) -= bell.q[t] * cosine(h - 1 - t);
    }
    return f;
}

// The sum of every coefficient of every rectangle times the product of its
// row function and its column function.
Rows local_cosine_sum(const Rows& coefficients, const Basis& basis, const Bell& bell) {
    const int M = static_cast<int>(coefficients.size());
    const int N = static_cast<int>(coefficients[0].size());
    Rows sum(M, std::vector<double>(N, 0.0));
    for (const Rectangle& rect : basis) {
        const int h = M >> rect.level, w = N >> rect.level;
        const int R0 = rect.i * h, C0 = rect.j * w;
        std::vector<std::vector<double>> across;
        for (int v = 0; v < w; ++v) across.push_back(local_cosine(N, C0, w, v, bell));
        for (int u = 0; u < h; ++u) {
            const std::vector<double> down = local_cosine(M, R0, h, u, bell);
            for (int v = 0; v < w; ++v) {
                const double c = coefficients[R0 + u][C0 + v];
                for (int x = 0; x < M; ++x)
                    for (int y = 0; y < N; ++y) sum[x][y] += c * down[x] * across[v][y];
            }
        }
    }
    return sum;
}

Rows random_matrix(std::mt19937& random, int M, int N) {
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    Rows m(M, std::vector<double>(N));
    for (auto& row : m)
        for (double& x : row) x = unit(random);
    return m;
}

// Splits the root and then each rectangle above `level` at random.
void random_basis(std::mt19937& random, int level, Rectangle node, Basis& out) {
    if (node.level == level || (node.level > 0 && random() % 2 == 0)) {
        out.push_back(node);
        return;
    }
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b)
            random_basis(random, level, {node.level + 1, 2 * node.i + a, 2 * node.j + b}, out);
}

Basis random_basis(uint32_t seed, int level) {
    std::mt19937 random(seed);
    Basis basis;
    random_basis(random, level, {0, 0, 0}, basis);
    return basis;
}

Basis one_level(int level) {
    Basis basis;
    for (int i = 0; i < (1 << level); ++i)
        for (int j = 0; j < (1 << level); ++j) basis.push_back({level, i, j});
    return basis;
}

Basis basis_of(const Anyval* answer) {
    Basis basis;
    for (const auto& row : matrix_rows(answer))
        basis.push_back({int(row[0]), int(row[1]), int(row[2])});
    return basis;
}

int levels_in(const Basis& basis) {
    std::set<int> levels;
    for (const Rectangle& rect : basis) levels.insert(rect.level);
    return static_cast<int>(levels.size());
}

double largest_difference(const Rows& a, const Rows& b) {
    double most = 0;
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t j = 0; j < a[i].size(); ++j) most = std::max(most, std::fabs(a[i][j] - b[i][j]));
    return most;
}

class Icpt2dBases : public CosineTest {
protected:
    aMatrix* basis_matrix(const Basis& basis) {
        Rows rows;
        for (const Rectangle& rect : basis)
            rows.push_back({double(rect.level), double(rect.i), double(rect.j)});
        return host.matrix(rows);
    }
    // An entropy-like cost, -x^2 log x^2.
    aLambda* entropy() {
        return host.function([this](Anyval* x) -> Anyval* {
            const double square = std::pow(static_cast<aComplex*>(x)->re, 2);
            return host.scalar(square > 0 ? -square * std::log(square) : 0.0);
        });
    }
    // The best basis of `table` and, with it, the table's coefficients
    // rebuilt by icpt (no bell given) or by ilct (a bell given).
    Anyval* best_basis_inverse(Anyval* table, int L, aLambda* bell, Basis* chosen) {
        Anyval* basis = best_basis(ctx, static_cast<aVector*>(table), entropy());
        EXPECT_EQ(static_cast<aMatrix*>(basis)->cols, 3);
        *chosen = basis_of(basis);
        Anyval* coefficients = extract_basis(ctx, static_cast<aMatrix*>(table),
                                             static_cast<aMatrix*>(basis));
        return bell ? call_ilct(coefficients, L, basis, bell) : call_icpt(coefficients, L, basis);
    }
};

// Rectangles of a basis meet across the matrix edges as well as inside it:
// the hand-made bases put small rectangles in the corners, beside large ones
// around the wrap.
TEST_F(Icpt2dBases, EveryBasisRebuildsTheSumOfItsLocalCosines) {
    struct Case {
        const char* name;
        int M, N, L;
        Basis basis;
    } cases[] = {
        {"7 rectangles of levels 1 and 2", 8, 8, 2,
         {{1, 0, 0}, {1, 0, 1}, {1, 1, 0}, {2, 2, 2}, {2, 2, 3}, {2, 3, 2}, {2, 3, 3}}},
        {"a split top-left quadrant, wrapping to level 1 above and to the left", 8, 8, 2,
         {{2, 0, 0}, {2, 0, 1}, {2, 1, 0}, {2, 1, 1}, {1, 0, 1}, {1, 1, 0}, {1, 1, 1}}},
        {"level-3 corners beside level-1 rectangles across both edges", 16, 16, 3,
         {{3, 0, 0}, {3, 0, 1}, {3, 1, 0}, {3, 1, 1}, {2, 0, 1}, {2, 1, 0}, {2, 1, 1},
          {1, 0, 1}, {1, 1, 0}, {2, 2, 2}, {2, 2, 3}, {2, 3, 2}, {3, 6, 6}, {3, 6, 7},
          {3, 7, 6}, {3, 7, 7}}},
        {"a mixed basis given deepest first", 8, 8, 2,
         {{2, 3, 3}, {2, 3, 2}, {2, 2, 3}, {2, 2, 2}, {1, 1, 0}, {1, 0, 1}, {1, 0, 0}}},
        {"more columns than rows", 8, 16, 2, random_basis(3, 2)},
        {"more rows than columns", 16, 8, 2, random_basis(4, 2)},
        {"a random mixture of three levels", 32, 32, 3, random_basis(5, 3)},
        {"another", 16, 16, 3, random_basis(6, 3)},
        {"one level", 8, 8, 2, one_level(1)},
        {"the deepest level", 16, 16, 2, one_level(2)},
        {"level 0 with the bell of level 1", 4, 4, 1, {{0, 0, 0}}},
    };
    std::mt19937 random(26);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Rows coefficients = random_matrix(random, c.M, c.N);
        const Rows expected =
            local_cosine_sum(coefficients, c.basis, matrix_bell(c.M, c.N, c.L, reference::builtin_bell));
        Anyval* back = call_icpt(host.matrix(coefficients), c.L, basis_matrix(c.basis));
        ASSERT_ARRAY(back, c.M, c.N);
        EXPECT_NEAR_ROWS(matrix_rows(back), expected, 1e-12);
    }
}

TEST_F(Icpt2dBases, IlctRebuildsTheSumOfItsLocalCosinesUnderTheUsersBell) {
    std::mt19937 random(27);
    const Basis basis = {{1, 0, 0}, {2, 0, 2}, {2, 0, 3}, {2, 1, 2}, {2, 1, 3}, {1, 1, 0},
                         {2, 2, 2}, {2, 2, 3}, {2, 3, 2}, {2, 3, 3}};
    const Rows coefficients = random_matrix(random, 16, 16);
    const Rows expected =
        local_cosine_sum(coefficients, basis, matrix_bell(16, 16, 2, user_rising));
    Anyval* back = call_ilct(host.matrix(coefficients), 2, basis_matrix(basis),
                             bell_function(user_rising));
    ASSERT_ARRAY(back, 16, 16);
    EXPECT_NEAR_ROWS(matrix_rows(back), expected, 1e-12);
}

// The pack's best bases of random matrices, of 4 x 4 to 64 x 64 and levels
// 1 to 4, through icpt with the built-in bell and through lct and ilct with
// a bell of the user's.
TEST_F(Icpt2dBases, BestBasesOfRandomMatricesComeBack) {
    struct Case {
        int M, N, L;
    } cases[] = {{4, 4, 1},   {8, 8, 2},   {16, 16, 1}, {16, 16, 3}, {16, 32, 3},
                 {32, 16, 2}, {32, 32, 4}, {64, 64, 2}, {64, 64, 4}};
    std::mt19937 random(28);
    int mixed = 0;
    for (const Case& c : cases) {
        const Rows x = random_matrix(random, c.M, c.N);
        for (bool users_bell : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.M << " x " << c.N << ", level " << c.L
                                            << (users_bell ? ", the user's bell" : ""));
            aLambda* bell = users_bell ? bell_function(user_rising) : nullptr;
            Anyval* table = users_bell ? call_lct(host.matrix(x), c.L, bell)
                                       : call_cpt(host.matrix(x), c.L);
            ASSERT_ARRAY(table, c.L + 1, 1);
            Basis chosen;
            Anyval* back = best_basis_inverse(table, c.L, bell, &chosen);
            ASSERT_ARRAY(back, c.M, c.N);
            EXPECT_LT(largest_difference(matrix_rows(back), x), 1e-12);
            if (levels_in(chosen) > 1) ++mixed;
        }
    }
    // The search must have met bases of several levels, or this proves little.
    EXPECT_GE(mixed, 10);
}

}  // namespace
