// Plain restatements of the local cosine formulas, written with modular
// indexing, to check the library's pointer arithmetic against.
#pragma once

#include <cmath>
#include <vector>

namespace reference {

using Vector = std::vector<double>;
using Rows = std::vector<std::vector<double>>;

constexpr double PI = 3.141592653589793;

inline Vector dct4(const Vector& x) {
    const size_t n = x.size();
    Vector X(n);
    for (size_t k = 0; k < n; ++k) {
        double sum = 0;
        for (size_t j = 0; j < n; ++j) sum += x[j] * std::cos(PI * (j + 0.5) * (k + 0.5) / n);
        X[k] = std::sqrt(2.0 / n) * sum;
    }
    return X;
}

inline double builtin_bell(double x) { return std::sin(PI / 4 * (1 - std::cos(PI * x))); }

struct Bell {
    Vector r, q;
};

// The bell of half-length b: rising samples at 0.5 + (k + 1/2)/(2b), k counted
// from a block edge inward, and their complements.
inline Bell bell(int b, double (*rising)(double) = builtin_bell) {
    Bell out;
    for (int k = 0; k < b; ++k) {
        double r = rising(0.5 + (k + 0.5) / (2.0 * b));
        out.r.push_back(r);
        out.q.push_back(std::sqrt(1 - r * r));
    }
    return out;
}

// Folds the block of `len` samples at `start` of a periodic signal.
inline Vector fold_periodic(const Vector& x, int start, int len, const Bell& bell) {
    const int n = static_cast<int>(x.size());
    const int b = static_cast<int>(bell.r.size());
    auto at = [&](int i) { return x[((i % n) + n) % n]; };
    Vector out(x.begin() + start, x.begin() + start + len);
    for (int t = 0; t < b; ++t) {
        out[t] = at(start + t) * bell.r[t] + at(start - 1 - t) * bell.q[t];
        out[len - 1 - t] = at(start + len - 1 - t) * bell.r[t] - at(start + len + t) * bell.q[t];
    }
    return out;
}

// Level l of the cosine packet table of a vector.
inline Vector cpt_level(const Vector& x, int level, int b) {
    const int n = static_cast<int>(x.size());
    const int len = n >> level;
    Bell w = bell(b);
    Vector out;
    for (int s = 0; s < n; s += len) {
        Vector block = dct4(fold_periodic(x, s, len, w));
        out.insert(out.end(), block.begin(), block.end());
    }
    return out;
}

// Level l of the cosine packet table of a matrix: columns folded, then rows,
// then the separable DCT-IV of every tile.
inline Rows cpt_level2d(const Rows& x, int level, int b) {
    const int M = static_cast<int>(x.size()), N = static_cast<int>(x[0].size());
    const int h = M >> level, w = N >> level;
    Bell bw = bell(b);
    Rows folded = x;
    for (int c = 0; c < N; ++c) {
        Vector column(M);
        for (int i = 0; i < M; ++i) column[i] = x[i][c];
        for (int s = 0; s < M; s += h) {
            Vector f = fold_periodic(column, s, h, bw);
            for (int i = 0; i < h; ++i) folded[s + i][c] = f[i];
        }
    }
    Rows out = folded;
    for (int i = 0; i < M; ++i)
        for (int s = 0; s < N; s += w) {
            Vector f = fold_periodic(folded[i], s, w, bw);
            for (int j = 0; j < w; ++j) out[i][s + j] = f[j];
        }
    for (int r0 = 0; r0 < M; r0 += h)
        for (int c0 = 0; c0 < N; c0 += w) {
            for (int c = c0; c < c0 + w; ++c) {
                Vector column(h);
                for (int i = 0; i < h; ++i) column[i] = out[r0 + i][c];
                column = dct4(column);
                for (int i = 0; i < h; ++i) out[r0 + i][c] = column[i];
            }
            for (int i = r0; i < r0 + h; ++i) {
                Vector row(out[i].begin() + c0, out[i].begin() + c0 + w);
                row = dct4(row);
                for (int j = 0; j < w; ++j) out[i][c0 + j] = row[j];
            }
        }
    return out;
}

}  // namespace reference
