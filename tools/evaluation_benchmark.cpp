// Times one point evaluation of packets 0, 1 and 255 with a short and a long
// filter, through the value-level wavelet entry on the stand-in host: the
// cost follows the packet index, not the point.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "evaluation/wavelet_entries.h"
#include "filters/family_functions.h"
#include "harness/test_host.h"
#include "host/function_rows.h"

namespace {

// Microseconds per evaluation over a sweep of points.
double per_call(TestHost& host, Anyval* F, double n) {
    const int points = 200;
    std::vector<Anyval*> x(points);
    for (int i = 0; i < points; ++i) x[i] = host.scalar(-4.0 + 0.05 * i);
    Anyval* zero = host.scalar(0);
    Anyval* packet = host.scalar(n);
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < points; ++i) {
        Anyval* r = wavelet(host.context(), x[i], zero, zero, packet, F);
        if (r->tag != TAG_SCALAR) std::printf("failed: %s\n", error_text(r));
    }
    auto stop = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::micro>(stop - start).count() / points;
}

}  // namespace

int main() {
    TestHost host;
    struct Filter {
        const char* name;
        Anyval* taps;
    };
    const Filter filters[] = {{"daublet 4", daublet(host.context(), host.scalar(4))},
                              {"daublet 20", daublet(host.context(), host.scalar(20))}};
    const int rounds = 5;
    for (const Filter& f : filters) {
        for (double n : {0.0, 1.0, 255.0}) {
            std::vector<double> times;
            for (int i = 0; i < rounds; ++i) times.push_back(per_call(host, f.taps, n));
            std::sort(times.begin(), times.end());
            std::printf("wavelet %-10s packet %3.0f  best %9.2f us  median %9.2f us per point\n",
                        f.name, n, times[0], times[rounds / 2]);
        }
    }
    return 0;
}
