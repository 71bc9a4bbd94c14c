// Times cpt of a 2^16-sample vector to level 6 and of a 256 x 256 matrix to
// level 3, through the value-level entry on the stand-in host.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "cosine/local_cosine.h"
#include "harness/test_host.h"
#include "host/function_rows.h"

namespace {

struct Case {
    const char* name;
    int rows, cols, level;
};

// Each call builds its own host and input, so no round reuses values held by an earlier one. The
// clock runs only around cpt, which leaves out building the samples and the matrix.
double run_once(const Case& c) {
    TestHost host;
    std::vector<std::vector<double>> data(c.rows, std::vector<double>(c.cols));
    // Column j advances by 0.001 * (j + 1) radians per row: the one-column case is sin(0.001 * i),
    // while column 255 of the matrix steps by 0.256.
    for (int i = 0; i < c.rows; ++i)
        for (int j = 0; j < c.cols; ++j) data[i][j] = std::sin(0.001 * i * (j + 1) + 0.3 * j);
    Anyval* x = host.matrix(data);
    Anyval* level = host.scalar(c.level);
    auto start = std::chrono::steady_clock::now();
    Anyval* table = cpt(host.context(), x, level);
    auto stop = std::chrono::steady_clock::now();
    if (table->tag != TAG_ARRAY) {
        std::printf("%s: failed: %s\n", c.name, error_text(table));
        return -1;
    }
    // The double representation keeps fractions of a millisecond.
    return std::chrono::duration<double, std::milli>(stop - start).count();
}

}  // namespace

int main() {
    const Case cases[] = {{"vector 65536, level 6", 65536, 1, 6},
                          {"matrix 256 x 256, level 3", 256, 256, 3}};
    const int rounds = 5;
    for (const Case& c : cases) {
        std::vector<double> times;
        for (int i = 0; i < rounds; ++i) times.push_back(run_once(c));
        // Ascending order puts the fastest round at times[0] and, with 5 rounds, the median at
        // times[5 / 2] = times[2]; an even count would pick the upper of the two middle values.
        std::sort(times.begin(), times.end());
        std::printf("cpt %-28s best %8.1f ms  median %8.1f ms  (%d rounds)\n", c.name, times[0],
                    times[rounds / 2], rounds);
    }
    return 0;
}
