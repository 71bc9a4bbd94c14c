// What the sampled functions of every built-in orthonormal filter must be:
// a scaling function of integral 1, orthonormal to its integer shifts, a
// wavelet with the family's vanishing moments, and one function on both
// sides.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "evaluation/wavelet_entries.h"
#include "filters/current_filter.h"
#include "tests/evaluation/evaluation_fixture.h"

namespace {

struct Orthonormal {
    std::string name;
    std::function<Anyval*(KivCallContext*, TestHost&)> taps;
    int vanishing_moments;
    // Limited by the tabulated digits, and for the Battle-Lemarie filters by
    // their truncation to 40 taps, whose moments then vanish only roughly.
    double orthogonality_tolerance;
    double moment_tolerance;  // relative to the moment of |psi|
    bool exact_count;          // the next moment does not vanish
};

std::vector<Orthonormal> every_orthonormal_filter() {
    std::vector<Orthonormal> all;
    auto add = [&](std::string name, Anyval* (*family)(KivCallContext*, const aComplex*), int n,
                   int moments, double orthogonality, double moment, bool exact) {
        all.push_back({name + std::to_string(n),
                       [family, n](KivCallContext* c, TestHost& h) { return family(c, h.scalar(n)); },
                       moments, orthogonality, moment, exact});
    };
    for (int n = 2; n <= 20; n += 2) add("daublet", daublet, n, n / 2, 1e-11, 1e-9, true);
    for (int n = 4; n <= 20; n += 2) add("symmlet", symmlet, n, n / 2, 1e-9, 1e-9, true);
    for (int n = 6; n <= 30; n += 6) add("coiflet", coiflet, n, n / 3, 1e-8, 2e-6, true);
    for (int m = 0; m <= 6; ++m) add("bl", bl, m, m + 1, 2e-2, 0.1, false);
    return all;
}

class OrthonormalFilters : public EvaluationTest {
protected:
    // Samples of packet n at the points lo + i/grid, i = 0 .. count - 1.
    std::vector<double> sampled(const aMatrix* F, double n, double lo, int grid, int count,
                                bool dual = false) {
        std::vector<double> v(count);
        for (int i = 0; i < count; ++i) {
            aComplex* x = s(lo + static_cast<double>(i) / grid);
            v[i] = value_of(dual ? dlwavelet(ctx(), x, s(0), s(0), s(n), F)
                                 : wavelet(ctx(), x, s(0), s(0), s(n), F));
        }
        return v;
    }
};

TEST_F(OrthonormalFilters, FatherIntegratesToOneAndIsOrthogonalToItsShifts) {
    for (const Orthonormal& filter : every_orthonormal_filter()) {
        SCOPED_TRACE(filter.name);
        const aMatrix* F = family(filter.taps(ctx(), host));
        const int taps = F->rows;
        const double lo = CurrentFilter::primal_lowpass_start;
        const std::vector<double> phi = sampled(F, 0, lo, 32, 32 * (taps - 1) + 1);
        double integral = 0.0;
        for (double v : phi) integral += v / 32;
        EXPECT_NEAR(integral, 1.0, filter.orthogonality_tolerance);
        for (int m = 0; m < taps; ++m) {
            double inner = 0.0;
            for (size_t i = 32 * m; i < phi.size(); ++i) inner += phi[i] * phi[i - 32 * m] / 32;
            EXPECT_NEAR(inner, m == 0 ? 1.0 : 0.0, filter.orthogonality_tolerance) << "shift " << m;
        }
        host.heap().release_all();
    }
}

TEST_F(OrthonormalFilters, MotherHasTheFamilysVanishingMoments) {
    for (const Orthonormal& filter : every_orthonormal_filter()) {
        SCOPED_TRACE(filter.name);
        const aMatrix* F = family(filter.taps(ctx(), host));
        const int taps = F->rows;
        // The wavelet's support starts at the mean of the two first-tap
        // indices and spans taps - 1; sample a little beyond.
        const double lo = std::floor((CurrentFilter::primal_lowpass_start +
                                      CurrentFilter::primal_highpass_start) / 2.0) - 1;
        const int count = 64 * (taps + 2);
        const std::vector<double> psi = sampled(F, 1, lo, 64, count);
        const double centre = lo + count / 128.0;
        for (int p = 0; p <= filter.vanishing_moments; ++p) {
            // The cells' exact moments about the centre.
            double moment = 0.0, scale = 0.0;
            for (int i = 0; i < count; ++i) {
                const double a = lo + i / 64.0 - centre, b = a + 1 / 64.0;
                const double cell = (std::pow(b, p + 1) - std::pow(a, p + 1)) / (p + 1);
                moment += psi[i] * cell;
                scale += std::fabs(psi[i] * cell);
            }
            if (p < filter.vanishing_moments) {
                EXPECT_LT(std::fabs(moment), filter.moment_tolerance * scale) << "moment " << p;
            } else if (filter.exact_count) {
                EXPECT_GT(std::fabs(moment), 1e-5 * scale) << "moment " << p;
            }
        }
        host.heap().release_all();
    }
}

TEST_F(OrthonormalFilters, BothSidesAreOneFunction) {
    for (const Orthonormal& filter : every_orthonormal_filter()) {
        SCOPED_TRACE(filter.name);
        const aMatrix* F = family(filter.taps(ctx(), host));
        for (double n : {0.0, 1.0, 6.0}) {
            const double lo = CurrentFilter::primal_lowpass_start;
            EXPECT_EQ(sampled(F, n, lo, 5, 5 * F->rows), sampled(F, n, lo, 5, 5 * F->rows, true))
                << "packet " << n;
        }
        host.heap().release_all();
    }
}

}  // namespace
