// Times cpt of a 2^16-sample vector to level 6 and of a 256 x 256 matrix to
// level 3, and icpt of that matrix from a basis of one level and from a basis
// that mixes levels 1 to 3, through the value-level entries on the stand-in
// host.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "cosine/local_cosine.h"
#include "harness/test_host.h"
#include "host/function_rows.h"

namespace {

using Rows = std::vector<std::vector<double>>;

enum class Basis { none, one_level, mixed };

struct Case {
    const char* name;
    int rows, cols, level;
    Basis basis;
};

// Rectangle (l, i, j) and the rectangles below it down to `level`: every
// rectangle of level `level`, or a mixture in which a rectangle above it is
// split when its indices and level have an odd sum, and always at level 0.
void add_rectangles(Rows& basis, int l, int i, int j, int level, Basis kind) {
    const bool split = l < level && (kind == Basis::one_level || l == 0 || (i + j + l) % 2 == 1);
    if (!split) {
        basis.push_back({double(l), double(i), double(j)});
        return;
    }
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b) add_rectangles(basis, l + 1, 2 * i + a, 2 * j + b, level, kind);
}

double run_once(const Case& c) {
    TestHost host;
    Rows data(c.rows, std::vector<double>(c.cols));
    for (int i = 0; i < c.rows; ++i)
        for (int j = 0; j < c.cols; ++j) data[i][j] = std::sin(0.001 * i * (j + 1) + 0.3 * j);
    Anyval* x = host.matrix(data);
    Anyval* level = host.scalar(c.level);
    Rows rectangles;
    if (c.basis != Basis::none) add_rectangles(rectangles, 0, 0, 0, c.level, c.basis);
    Anyval* basis = c.basis == Basis::none ? nullptr : host.matrix(rectangles);
    // Any coefficients cost the same: the data serve as coefficients.
    auto start = std::chrono::steady_clock::now();
    Anyval* answer = basis ? icpt(host.context(), x, level, basis) : cpt(host.context(), x, level);
    auto stop = std::chrono::steady_clock::now();
    if (answer->tag != TAG_ARRAY) {
        std::printf("%s: failed: %s\n", c.name, error_text(answer));
        return -1;
    }
    return std::chrono::duration<double, std::milli>(stop - start).count();
}

}  // namespace

int main() {
    const Case cases[] = {
        {"cpt vector 65536, level 6", 65536, 1, 6, Basis::none},
        {"cpt matrix 256 x 256, level 3", 256, 256, 3, Basis::none},
        {"icpt matrix 256 x 256, level 3", 256, 256, 3, Basis::one_level},
        {"icpt matrix 256 x 256, levels 1-3", 256, 256, 3, Basis::mixed},
    };
    const int rounds = 5;
    for (const Case& c : cases) {
        std::vector<double> times;
        for (int i = 0; i < rounds; ++i) times.push_back(run_once(c));
        std::sort(times.begin(), times.end());
        std::printf("%-36s best %8.1f ms  median %8.1f ms  (%d rounds)\n", c.name, times[0],
                    times[rounds / 2], rounds);
    }
    return 0;
}
