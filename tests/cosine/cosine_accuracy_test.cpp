// Accuracy of the DCT-IV and the cosine packet tables on blocks longer than
// 32 samples, against the direct sum and the fold written out in x87 long
// double (64-bit mantissa), whose own error is far below one ulp of a double.
// Errors are counted in ulps of the largest coefficient, since the FFT's
// rounding follows the size of the data; the bounds sit a little above what
// the library makes today, low enough that a rotation which loses 16 ulps on
// the coefficients past the 32nd shows.
#include "cosine/dct4.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "tests/cosine/cosine_fixture.h"
#include "tests/cosine/cosine_reference.h"

namespace {

using Real = long double;
using Exact = std::vector<Real>;
using ExactRows = std::vector<Exact>;

const Real PI = 3.14159265358979323846264338327950288L;
// One ulp of a double in [1, 2).
constexpr double ULP = 0x1p-52;

// X[k] = sqrt(2/n) sum_j x[j] cos(pi (2j+1)(2k+1) / (4n)), the integer
// argument reduced modulo 8n so that every cosine is taken within one period.
Exact exact_dct4(const Exact& x) {
    const long n = static_cast<long>(x.size());
    Exact cosine(static_cast<size_t>(8 * n));
    for (long m = 0; m < 8 * n; ++m)
        cosine[m] = cosl(PI * static_cast<Real>(m) / static_cast<Real>(4 * n));
    Exact X(x.size());
    for (long k = 0; k < n; ++k) {
        Real sum = 0;
        for (long j = 0; j < n; ++j) sum += x[j] * cosine[(2 * j + 1) * (2 * k + 1) % (8 * n)];
        X[k] = sqrtl(2.0L / static_cast<Real>(n)) * sum;
    }
    return X;
}

// The built-in bell of half-length b and its complement, computed in
// doubles as the transforms compute them: the complement sqrt(1 - r^2) loses
// digits near r = 1 by its definition, which is no error of the transforms.
struct ExactBell {
    Exact r, q;
};
ExactBell exact_bell(int b) {
    const reference::Bell bell = reference::bell(b);
    return {Exact(bell.r.begin(), bell.r.end()), Exact(bell.q.begin(), bell.q.end())};
}

// The block of len samples at start of a periodic signal, folded: even
// reflection about its left edge, odd about its right.
Exact exact_fold(const Exact& x, int start, int len, const ExactBell& bell) {
    const int n = static_cast<int>(x.size());
    auto at = [&](int i) { return x[static_cast<size_t>(((i % n) + n) % n)]; };
    Exact out(x.begin() + start, x.begin() + start + len);
    for (size_t t = 0; t < bell.r.size(); ++t) {
        const int u = static_cast<int>(t);
        out[t] = at(start + u) * bell.r[t] + at(start - 1 - u) * bell.q[t];
        out[len - 1 - t] = at(start + len - 1 - u) * bell.r[t] - at(start + len + u) * bell.q[t];
    }
    return out;
}

// Level l of the cosine packet table of a vector, to level L.
Exact exact_cpt_level(const Exact& x, int l, int L) {
    const int n = static_cast<int>(x.size());
    const int len = n >> l;
    const ExactBell bell = exact_bell(n >> (L + 1));
    Exact out;
    for (int s = 0; s < n; s += len) {
        const Exact block = exact_dct4(exact_fold(x, s, len, bell));
        out.insert(out.end(), block.begin(), block.end());
    }
    return out;
}

// Level l of the table of a matrix: the columns of every tile folded, then
// its rows, then the separable DCT-IV of every tile. The bell comes from the
// row count.
ExactRows exact_cpt_level2d(const ExactRows& x, int l, int L) {
    const int M = static_cast<int>(x.size()), N = static_cast<int>(x[0].size());
    const int h = M >> l, w = N >> l;
    const ExactBell bell = exact_bell(M >> (L + 1));
    auto column = [](const ExactRows& m, int c) {
        Exact v;
        for (const Exact& row : m) v.push_back(row[c]);
        return v;
    };
    ExactRows folded = x;
    for (int c = 0; c < N; ++c)
        for (int s = 0; s < M; s += h) {
            const Exact f = exact_fold(column(x, c), s, h, bell);
            for (int i = 0; i < h; ++i) folded[s + i][c] = f[i];
        }
    ExactRows out = folded;
    for (int i = 0; i < M; ++i)
        for (int s = 0; s < N; s += w) {
            const Exact f = exact_dct4(exact_fold(folded[i], s, w, bell));
            std::copy(f.begin(), f.end(), out[i].begin() + s);
        }
    for (int c = 0; c < N; ++c)
        for (int s = 0; s < M; s += h) {
            const Exact whole = column(out, c);
            const Exact f = exact_dct4(Exact(whole.begin() + s, whole.begin() + s + h));
            for (int i = 0; i < h; ++i) out[s + i][c] = f[i];
        }
    return out;
}

Exact exact(const std::vector<double>& v) { return Exact(v.begin(), v.end()); }
ExactRows exact(const std::vector<std::vector<double>>& m) {
    ExactRows out;
    for (const auto& row : m) out.push_back(exact(row));
    return out;
}

// The largest deviation, in ulps of the largest coefficient: the FFT's
// rounding scales with the size of the data, not of each coefficient.
double ulps(const std::vector<double>& got, const Exact& want) {
    EXPECT_EQ(got.size(), want.size());
    Real worst = 0, largest = 0;
    for (size_t i = 0; i < std::min(got.size(), want.size()); ++i) {
        worst = std::max(worst, fabsl(static_cast<Real>(got[i]) - want[i]));
        largest = std::max(largest, fabsl(want[i]));
    }
    return static_cast<double>(worst / largest) / ULP;
}
double ulps(const std::vector<std::vector<double>>& got, const ExactRows& want) {
    std::vector<double> flat_got;
    Exact flat_want;
    for (const auto& row : got) flat_got.insert(flat_got.end(), row.begin(), row.end());
    for (const Exact& row : want) flat_want.insert(flat_want.end(), row.begin(), row.end());
    return ulps(flat_got, flat_want);
}
std::vector<double> column_of(const std::vector<std::vector<double>>& rows) {
    std::vector<double> v;
    for (const auto& row : rows) v.push_back(row.at(0));
    return v;
}

// Uniform in [-1, 1), from a fixed seed: a flat spectrum puts large
// coefficients past the 32nd too, where a rotation that drifts shows.
std::vector<double> random_signal(int n, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    std::vector<double> x(static_cast<size_t>(n));
    for (double& v : x) v = uniform(random);
    return x;
}

class CosineAccuracy : public CosineTest {
protected:
    // The measured error goes to the test report, to set bounds from.
    static void record(std::string what, int size, double error) {
        what.append(" ").append(std::to_string(size));
        RecordProperty(what, std::to_string(error));
    }
};

TEST_F(CosineAccuracy, Dct4OfLongBlocksIsWithinAFewUlpsOfTheDirectSum) {
    // Today at most 5.5 ulps; 7.3 to 10.9 when the rotation drifts over
    // 64 steps.
    for (int n : {64, 128, 256}) {
        std::vector<double> x = random_signal(n, 64 + n);
        const Exact want = exact_dct4(exact(x));
        ASSERT_EQ(dct4(ctx, x.data(), n), nullptr);
        const double error = ulps(x, want);
        record("dct4", n, error);
        EXPECT_LE(error, 6.0) << n << " samples";
    }
}

TEST_F(CosineAccuracy, VectorTablesOfLongBlocksAreWithinAFewUlps) {
    // Every level of 256 samples to level 2: blocks of 256, 128 and 64.
    // Today at most 6.5 ulps; 8.9 to 12.0 when the rotation drifts.
    struct Case {
        const char* name;
        bool user_bell;
    };
    const int n = 256, L = 2;
    const std::vector<double> x = random_signal(n, 2561);
    const Exact ex = exact(x);
    for (const Case& c : {Case{"cpt", false}, Case{"lct", true}}) {
        Anyval* table = c.user_bell ? call_lct(host.vector(x), L, bell_function())
                                    : call_cpt(host.vector(x), L);
        ASSERT_ARRAY(table, L + 1, 1);
        for (int l = 0; l <= L; ++l) {
            const double error = ulps(column_of(level_rows(table, l)), exact_cpt_level(ex, l, L));
            record(std::string(c.name) + " level", l, error);
            EXPECT_LE(error, 8.0) << c.name << " level " << l;
        }
    }
}

TEST_F(CosineAccuracy, MatrixTablesOfLongBlocksAreWithinAFewUlps) {
    // 128 x 128 to level 1: tiles of 128 x 128 and 64 x 64. Today at most
    // 13 ulps; 22.9 and more when the rotation drifts.
    const int M = 128, L = 1;
    std::vector<std::vector<double>> x;
    for (int i = 0; i < M; ++i) x.push_back(random_signal(M, 1280 + i));
    Anyval* table = call_cpt(host.matrix(x), L);
    ASSERT_ARRAY(table, L + 1, 1);
    for (int l = 0; l <= L; ++l) {
        const double error = ulps(level_rows(table, l), exact_cpt_level2d(exact(x), l, L));
        record("cpt2d level", l, error);
        EXPECT_LE(error, 16.0) << "level " << l;
    }
}

}  // namespace
