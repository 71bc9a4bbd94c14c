// Times the wavelet transforms through their registered entries and, in the
// same run, a floor: one plain contiguous L-tap dot-product pass over the
// same number of samples. Not part of the test suite; run it with
// scripts/bench-transforms.sh.
//
// Each figure is the median of several repetitions, in nanoseconds per
// sample of the data.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "filters/filter_registries.h"
#include "harness/test_host.h"
#include "host/function_rows.h"

namespace {

// An odd count gives the sorted times one true middle: with 7 repetitions, index 7 / 2 = 3 has
// three times below it and three above.
constexpr int kRepetitions = 7;

// The callback `after` runs once per repetition outside the two clock readings, so releasing a
// call's results never counts towards its figure. The first repetition is sorted in with the rest,
// and the median keeps a single slow one from setting the result.
double median_ns_per_sample(const std::function<void()>& run, double samples,
                            const std::function<void()>& after = [] {}) {
    std::vector<double> times;
    for (int i = 0; i < kRepetitions; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        const auto stop = std::chrono::steady_clock::now();
        after();
        times.push_back(std::chrono::duration<double, std::nano>(stop - start).count() / samples);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The volatile store in dot_floor gives each pass an observable result, without which the compiler
// could drop the summing loops and leave nothing to time.
volatile double sink;

// out[i] = sum_t f[t] x[i + t] over n outputs.
double dot_floor(int taps, int n) {
    // The last output reads up to x[n - 1 + taps - 1], so n + taps samples keep each dot product
    // inside the array.
    std::vector<double> x(static_cast<size_t>(n + taps));
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = std::sin(0.001 * static_cast<double>(i));
    std::vector<double> f(static_cast<size_t>(taps), 0.25);
    std::vector<double> out(static_cast<size_t>(n));
    return median_ns_per_sample(
        [&] {
            for (int i = 0; i < n; ++i) {
                double s = 0.0;
                for (int t = 0; t < taps; ++t)
                    s += f[t] * x[i + t];
                out[i] = s;
            }
            sink = out[n / 2];
        },
        n);
}

// Lays the filter out as the transform calls take it: one column of taps for an orthonormal
// wavelet, otherwise primal taps in column 0 and dual taps in column 1. Rows follow the longer
// filter and the shorter column keeps its zeros, so lengths 20 and 4 give 20 rows with zeros from
// row 4 of the second column.
aMatrix* taps_matrix(TestHost& host, const Wavelet* w) {
    const int p = w->primal_lowpass_length();
    if (w->kind() == WAVELET_ORTHONORMAL)
        return host.vector(std::vector<double>(w->primal_lowpass(), w->primal_lowpass() + p));
    const int d = w->dual_lowpass_length();
    std::vector<std::vector<double>> rows(static_cast<size_t>(std::max(p, d)), {0.0, 0.0});
    for (int i = 0; i < p; ++i)
        rows[i][0] = w->primal_lowpass()[i];
    for (int i = 0; i < d; ++i)
        rows[i][1] = w->dual_lowpass()[i];
    return host.matrix(rows);
}

aMatrix* sample_data(TestHost& host, int rows, int cols) {
    std::vector<std::vector<double>> m(static_cast<size_t>(rows),
                                       std::vector<double>(static_cast<size_t>(cols)));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            m[r][c] = std::sin(0.013 * r + 0.7 * c) + 1e-3 * ((r * 7 + c * 3) % 11);
    return host.matrix(m);
}

struct Transform {
    const char* name;
    std::function<Anyval*(KivCallContext*, Anyval*, Anyval*, Anyval*)> call;
};

}  // namespace

int main() {
    // Arguments and results live on separate hosts, because the heap of `calls` is released after
    // each repetition while data, L and F must survive all of them.
    TestHost inputs;
    TestHost calls;
    KivCallContext* ctx = calls.context();

    struct Shape {
        const char* name;
        int rows, cols, level;
    };
    // Each level is the base-2 logarithm of the row count, 2^20 giving 20 and 1024 giving 10, and
    // both shapes hold 2^20 samples.
    const Shape shapes[] = {{"vector 2^20", 1 << 20, 1, 20}, {"matrix 1024 x 1024", 1024, 1024, 10}};
    struct FilterChoice {
        const char* name;
        const Wavelet* wavelet;
    };
    const FilterChoice orthonormal[] = {{"daublet 4", daublet_by_length(4)},
                                        {"daublet 20", daublet_by_length(20)}};
    const FilterChoice symmetric[] = {{"bspline 4 (4/4 taps)", bspline_registry[4]},
                                      {"bspline 20 (20/4 taps)", bspline_registry[20]}};
    const FilterChoice interval[] = {{"daublet 4", daublet_by_length(4)},
                                     {"symmlet 16", symmlet_by_length(16)}};

    // The lambdas bring the entries to one signature. idwt is timed on the same samples as the
    // others, not on coefficients that dwt produced.
    const Transform transforms[] = {
        {"dwt", [](KivCallContext* c, Anyval* d, Anyval* l, Anyval* f) { return dwt(c, 3, d, l, f); }},
        {"idwt", [](KivCallContext* c, Anyval* d, Anyval* l, Anyval* f) { return idwt(c, 3, d, l, f); }},
        {"dwts", [](KivCallContext* c, Anyval* d, Anyval* l, Anyval* f) { return dwts(c, d, l, f); }},
        {"dwti", [](KivCallContext* c, Anyval* d, Anyval* l, Anyval* f) { return dwti(c, d, l, f); }},
    };

    std::printf("%-6s %-20s %-22s %10s %10s %7s\n", "call", "data", "filter", "ns/sample",
                "floor", "ratio");
    for (const Shape& shape : shapes) {
        aMatrix* data = sample_data(inputs, shape.rows, shape.cols);
        const double samples = static_cast<double>(shape.rows) * shape.cols;
        for (const Transform& t : transforms) {
            const std::string name = t.name;
            const FilterChoice* filters =
                name == "dwts" ? symmetric : name == "dwti" ? interval : orthonormal;
            for (int i = 0; i < 2; ++i) {
                const Wavelet* w = filters[i].wavelet;
                aMatrix* F = taps_matrix(inputs, w);
                // The interval transform stops where the last half still holds a filter.
                int level = shape.level;
                // With 16 taps and 1024 rows the loop steps down from level 10 to 5, where 1024 >>
                // 5 = 32 equals twice the filter length.
                if (name == "dwti")
                    while (level > 0 && (shape.rows >> level) < 2 * w->primal_lowpass_length())
                        --level;
                Anyval* L = inputs.scalar(level);
                bool failed = false;
                const double ns = median_ns_per_sample(
                    [&] {
                        Anyval* result = t.call(ctx, data, L, F);
                        // A failure in one repetition marks the whole line FAILED, though its time
                        // is still printed.
                        failed = failed || result->tag != TAG_ARRAY;
                    },
                    samples, [&] { calls.heap().release_all(); });
                // The floor uses the primal length alone, so a 20/4 pair is set against 20-tap dot
                // products.
                const double floor = dot_floor(w->primal_lowpass_length(), static_cast<int>(samples));
                std::printf("%-6s %-20s %-22s %10.2f %10.2f %7.2f%s  (level %d)\n", t.name,
                            shape.name, filters[i].name, ns, floor, ns / floor,
                            failed ? "  FAILED" : "", level);
            }
        }
    }
    return 0;
}
