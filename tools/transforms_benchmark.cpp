// Times the wavelet transforms through their registered entries and, in the
// same run, a floor: one plain contiguous L-tap dot-product pass over the
// same number of samples. Not part of the test suite; run it with
// scripts/bench.sh transforms.
//
// The transforms that take one filter are timed as a group, in turn within
// every repetition, so that all see the same load: dwt, idwt and the
// symmetric or interval pair where the filter has one. Each figure is the
// median of the repetitions, in nanoseconds per sample of the data; a ratio
// is the median of the per-repetition ratios: to the floor (the floor uses
// the filter's low-pass length), of an inverse to its forward transform, and
// to dwt with the same filter.
//
// An argument, when given, is the number of repetitions (11 by default): a
// run of 1 suits counting instructions under callgrind.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <malloc.h>
#include <string>
#include <vector>

#include "filters/current_filter.h"
#include "filters/family_functions.h"
#include "filters/filter_registries.h"
#include "harness/test_host.h"
#include "host/function_rows.h"

namespace {

int kRepetitions = 11;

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

// The figures of one transform of a group.
struct GroupFigures {
    double ns_per_sample;
    double floor_ns_per_sample;
    double to_floor;
    double to_forward;  // an inverse to its forward transform; 0 for a forward one
    double to_dwt;
};

// Every run of the group in turn, then the floor, in each repetition.
// forward[i] is the index of run i's forward transform, or -1; run 0 is dwt.
std::vector<GroupFigures> measure_group(const std::vector<std::function<void()>>& runs,
                                        const std::vector<int>& forward,
                                        const std::function<void()>& cleanup, DotFloor& floor,
                                        double samples) {
    const size_t n = runs.size();
    std::vector<std::vector<double>> ns(n), to_floor(n), to_forward(n), to_dwt(n);
    std::vector<double> t(n), floors;
    for (int rep = 0; rep < kRepetitions; ++rep) {
        for (size_t i = 0; i < n; ++i) {
            t[i] = elapsed_ns(runs[i]);
            cleanup();
        }
        const double f = elapsed_ns([&] { floor.run(); });
        floors.push_back(f / samples);
        for (size_t i = 0; i < n; ++i) {
            ns[i].push_back(t[i] / samples);
            to_floor[i].push_back(t[i] / f);
            to_forward[i].push_back(forward[i] < 0 ? 0.0 : t[i] / t[forward[i]]);
            to_dwt[i].push_back(t[i] / t[0]);
        }
    }
    std::vector<GroupFigures> figures;
    for (size_t i = 0; i < n; ++i)
        figures.push_back({median(ns[i]), median(floors), median(to_floor[i]),
                           median(to_forward[i]), median(to_dwt[i])});
    return figures;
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

using Entry = Anyval* (*)(KivCallContext*, Anyval*, Anyval*, Anyval*);

struct Transform {
    const char* name;
    Entry call;
    int forward;  // index of its forward transform in kTransforms, -1 for a forward one
    bool interval;
};

const Transform kTransforms[] = {
    {"dwt", [](KivCallContext* c, Anyval* d, Anyval* l, Anyval* f) { return dwt(c, 3, d, l, f); },
     -1, false},
    {"idwt", [](KivCallContext* c, Anyval* d, Anyval* l, Anyval* f) { return idwt(c, 3, d, l, f); },
     0, false},
    {"dwts", [](KivCallContext* c, Anyval* d, Anyval* l, Anyval* f) { return dwts(c, d, l, f); },
     -1, false},
    {"idwts", [](KivCallContext* c, Anyval* d, Anyval* l, Anyval* f) { return idwts(c, d, l, f); },
     2, false},
    {"dwti", [](KivCallContext* c, Anyval* d, Anyval* l, Anyval* f) { return dwti(c, d, l, f); },
     -1, true},
    {"idwti", [](KivCallContext* c, Anyval* d, Anyval* l, Anyval* f) { return idwti(c, d, l, f); },
     4, true},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1)
        kRepetitions = std::max(1, std::atoi(argv[1]));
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
        std::vector<int> transforms;  // indices into kTransforms, dwt first
    };
    // Filters whose tap counts the kernels do not unroll: Battle-Lemarie of
    // order 3 (39 taps) and a user's 7-tap filter, made current once here.
    bl(ctx, inputs.scalar(3));
    const Wavelet* bl3 = CurrentFilter::wavelet;
    aMatrix* user7 = inputs.vector({0.05, 0.2, 0.45, 0.5, 0.2, -0.02, 0.034213562373095});
    dwt(ctx, 3, inputs.vector({1, 2}), inputs.scalar(0), user7);
    const Wavelet* user = CurrentFilter::wavelet;
    const FilterChoice filters[] = {
        {"daublet 4", daublet_by_length(4), {0, 1, 4, 5}},
        {"daublet 20", daublet_by_length(20), {0, 1}},
        {"symmlet 16", symmlet_by_length(16), {0, 1, 4, 5}},
        {"bspline 4 (4/4 taps)", bspline_registry[4], {0, 1, 2, 3}},
        {"bspline 20 (20/4 taps)", bspline_registry[20], {0, 1, 2, 3}},
        {"bl 3 (39 taps)", bl3, {0, 1, 2, 3}},
        {"user 7 taps", user, {0, 1}},
    };

    std::printf("%-6s %-20s %-22s %10s %10s %7s %7s %7s\n", "call", "data", "filter", "ns/sample",
                "floor", "ratio", "/fwd", "/dwt");
    for (const Shape& shape : shapes) {
        aMatrix* data = sample_data(inputs, shape.rows, shape.cols);
        const double samples = static_cast<double>(shape.rows) * shape.cols;
        for (const FilterChoice& filter : filters) {
            const Wavelet* w = filter.wavelet;
            aMatrix* F = taps_matrix(inputs, w);
            std::vector<std::function<void()>> runs;
            std::vector<int> forward;
            std::vector<int> levels;
            bool failed[6] = {};
            for (size_t i = 0; i < filter.transforms.size(); ++i) {
                const Transform& t = kTransforms[filter.transforms[i]];
                // The interval transforms stop where each half of their last
                // step still holds a filter.
                int level = shape.level;
                if (t.interval)
                    while (level > 0 && (shape.rows >> level) < w->primal_lowpass_length())
                        --level;
                levels.push_back(level);
                Anyval* L = inputs.scalar(level);
                bool* fault = &failed[i];
                runs.push_back([&t, ctx, data, L, F, fault] {
                    *fault = *fault || t.call(ctx, data, L, F)->tag != TAG_ARRAY;
                });
                int f = -1;
                for (size_t j = 0; j < filter.transforms.size(); ++j)
                    if (filter.transforms[j] == t.forward)
                        f = static_cast<int>(j);
                forward.push_back(f);
            }
            DotFloor floor(w->primal_lowpass_length(), static_cast<int>(samples));
            const std::vector<GroupFigures> figures = measure_group(
                runs, forward, [&] { calls.heap().release_all(); }, floor, samples);
            for (size_t i = 0; i < figures.size(); ++i) {
                const GroupFigures& g = figures[i];
                char to_forward[16] = "";
                if (forward[i] >= 0)
                    std::snprintf(to_forward, sizeof to_forward, "%.2f", g.to_forward);
                std::printf("%-6s %-20s %-22s %10.2f %10.2f %7.2f %7s %7.2f%s  (level %d)\n",
                            kTransforms[filter.transforms[i]].name, shape.name, filter.name,
                            g.ns_per_sample, g.floor_ns_per_sample, g.to_floor,
                            to_forward, g.to_dwt, failed[i] ? "  FAILED" : "", levels[i]);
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
        for (const FilterChoice& filter : {filters[0], filters[1]}) {  // daublets 4 and 20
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
