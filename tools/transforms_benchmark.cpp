// Times the wavelet transforms through their registered entries and, in the
// same run, a floor: one plain contiguous L-tap dot-product pass over the
// same number of samples. Not part of the test suite; run it with
// scripts/bench.sh transforms.
//
// Each figure is the median of several repetitions, in nanoseconds per
// sample of the data; the ratio is the median of the per-repetition ratios
// of transform to floor (the floor uses the filter's low-pass length).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <string>
#include <vector>

#include "filters/filter_registries.h"
#include "harness/test_host.h"
#include "host/function_rows.h"

namespace {

constexpr int kRepetitions = 7;

double elapsed_ns(const std::function<void()>& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    const auto stop = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(stop - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

volatile double sink;

// The floor: out[i] = sum_t f[t] x[i + t] over n outputs.
class DotFloor {
public:
    DotFloor(int taps, int n)
        : taps_(taps), n_(n), x_(static_cast<size_t>(n + taps)), f_(static_cast<size_t>(taps), 0.25),
          out_(static_cast<size_t>(n)) {
        for (size_t i = 0; i < x_.size(); ++i)
            x_[i] = std::sin(0.001 * static_cast<double>(i));
    }
    void run() {
        for (int i = 0; i < n_; ++i) {
            double s = 0.0;
            for (int t = 0; t < taps_; ++t)
                s += f_[t] * x_[i + t];
            out_[i] = s;
        }
        sink = out_[n_ / 2];
    }

private:
    int taps_, n_;
    std::vector<double> x_, f_, out_;
};

struct Figures {
    double ns_per_sample;
    double floor_ns_per_sample;
    double ratio;
};

// Transform and floor alternate, so that both see the same load; the
// figures are medians over the repetitions.
Figures measure(const std::function<void()>& transform, const std::function<void()>& cleanup,
                DotFloor& floor, double samples) {
    std::vector<double> ns, floors, ratios;
    for (int i = 0; i < kRepetitions; ++i) {
        const double t = elapsed_ns(transform);
        cleanup();
        const double f = elapsed_ns([&] { floor.run(); });
        ns.push_back(t / samples);
        floors.push_back(f / samples);
        ratios.push_back(t / f);
    }
    return {median(ns), median(floors), median(ratios)};
}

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

// The wavelet basis of a vector to the given depth: the smooth packet of the
// deepest level and the detail packet of every level.
aMatrix* wavelet_basis(TestHost& host, int depth) {
    std::vector<std::vector<double>> rows{{double(depth), 0.0}};
    for (int level = depth; level >= 1; --level)
        rows.push_back({double(level), 1.0});
    return host.matrix(rows);
}

struct Transform {
    const char* name;
    std::function<Anyval*(KivCallContext*, Anyval*, Anyval*, Anyval*)> call;
};

}  // namespace

int main() {
    // A host's heap keeps freed blocks for the next call. The 32-bit glibc
    // hands every block above 512 KB back to the kernel instead, and each call
    // would then pay for fresh zeroed pages: keep them, as the host would.
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    TestHost inputs;
    TestHost calls;
    KivCallContext* ctx = calls.context();

    struct Shape {
        const char* name;
        int rows, cols, level;
    };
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
                // The interval transform stops where each half of its last step still
                // holds a filter.
                int level = shape.level;
                if (name == "dwti")
                    while (level > 0 && (shape.rows >> level) < w->primal_lowpass_length())
                        --level;
                Anyval* L = inputs.scalar(level);
                bool failed = false;
                DotFloor floor(w->primal_lowpass_length(), static_cast<int>(samples));
                const Figures figures = measure(
                    [&] {
                        Anyval* result = t.call(ctx, data, L, F);
                        failed = failed || result->tag != TAG_ARRAY;
                    },
                    [&] { calls.heap().release_all(); }, floor, samples);
                std::printf("%-6s %-20s %-22s %10.2f %10.2f %7.2f%s  (level %d)\n", t.name,
                            shape.name, filters[i].name, figures.ns_per_sample,
                            figures.floor_ns_per_sample, figures.ratio, failed ? "  FAILED" : "",
                            level);
            }
        }
    }

    // The packet transforms of the vector: its packet table to level 10 and
    // its coefficients in the wavelet basis of full depth.
    const Shape& vector = shapes[0];
    aMatrix* data = sample_data(inputs, vector.rows, vector.cols);
    struct PacketForm {
        const char* name;
        Anyval* selector;
        int level;
    };
    const PacketForm forms[] = {{"table", inputs.scalar(10), 10},
                                {"basis", wavelet_basis(inputs, vector.level), vector.level}};
    for (const PacketForm& form : forms)
        for (const FilterChoice& filter : orthonormal) {
            aMatrix* F = taps_matrix(inputs, filter.wavelet);
            bool failed = false;
            DotFloor floor(filter.wavelet->primal_lowpass_length(), vector.rows);
            const Figures figures = measure(
                [&] { failed = failed || wpt(ctx, 3, data, form.selector, F)->tag != TAG_ARRAY; },
                [&] { calls.heap().release_all(); }, floor, vector.rows);
            std::printf("%-6s %-20s %-22s %10.2f %10.2f %7.2f%s  (%s, level %d)\n", "wpt",
                        vector.name, filter.name, figures.ns_per_sample,
                        figures.floor_ns_per_sample, figures.ratio, failed ? "  FAILED" : "",
                        form.name, form.level);
        }
    return 0;
}
