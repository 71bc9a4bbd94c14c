// The built-in filters as filter matrices, for the transform tests.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "filters/filter_registries.h"
#include "harness/test_host.h"

struct NamedFilter {
    std::string name;
    const Wavelet* wavelet;
};

// Every built-in orthonormal filter and every B-spline pair.
inline std::vector<NamedFilter> builtin_filters() {
    std::vector<NamedFilter> all;
    for (int k = 0; k < 11; ++k)
        if (daublet_registry[k])
            all.push_back({"daublet " + std::to_string(2 * k), daublet_registry[k]});
    for (int k = 0; k < 11; ++k)
        if (symmlet_registry[k])
            all.push_back({"symmlet " + std::to_string(2 * k), symmlet_registry[k]});
    for (int k = 0; k < 16; ++k)
        if (coiflet_registry[k])
            all.push_back({"coiflet " + std::to_string(2 * k), coiflet_registry[k]});
    for (int k = 0; k < 21; ++k)
        if (bspline_registry[k])
            all.push_back({"bspline " + std::to_string(k), bspline_registry[k]});
    return all;
}

// The filter matrix that selects w: its low-pass taps (one column), or the
// primal and dual low-pass taps side by side, zero-padded (two columns).
inline aMatrix* filter_matrix(TestHost& host, const Wavelet* w) {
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

// How far the bank is from perfect reconstruction: the largest deviation of
// sum_i h[i] H[i + 2m] from delta_m over all shifts (h the primal, H the dual
// low-pass, each at its first index). Tables with few decimals show it.
inline double bank_defect(const Wavelet* w) {
    const int La = w->primal_lowpass_length();
    const int Ld = w->dual_lowpass_length();
    const int sa = w->primal_lowpass_start();
    const int sd = w->dual_lowpass_start();
    double worst = 0.0;
    for (int m = -(La + Ld); m <= La + Ld; ++m) {
        double sum = 0.0;
        for (int i = sa; i < sa + La; ++i) {
            const int j = i + 2 * m - sd;
            if (j >= 0 && j < Ld)
                sum += w->primal_lowpass()[i - sa] * w->dual_lowpass()[j];
        }
        worst = std::max(worst, std::abs(sum - (m == 0 ? 1.0 : 0.0)));
    }
    return worst;
}

// The tolerance of a reconstruction through `levels` levels of data of
// magnitude about 1 (the errors seen are up to about 20 defects).
inline double reconstruction_tolerance(const Wavelet* w, int levels) {
    return 1e-12 + 10.0 * levels * bank_defect(w);
}
