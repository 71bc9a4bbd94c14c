// Interpolating the packets of a transform and summing gives, at the sample
// points, the signal that the inverse transform rebuilds from the same
// coefficients: exactly where the dual scaling function interpolates the
// samples (the Haar filter, and the B-spline pairs whose dual is a box or a
// hat), and otherwise as the level-0 interpolation of that signal, to the
// accuracy of the sampled functions.
//
// The symmetric forms agree at level 1. Deeper, a packet's extension follows
// the parity of its parent as a packet of the signal, while the transform
// re-extends each rebuilt level afresh; at the right end of a signal whose
// intermediate packets have odd length the two differ, as they must.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "evaluation/periodic_interpolation.h"
#include "evaluation/symmetric_interpolation.h"
#include "tests/evaluation/evaluation_fixture.h"
#include "transforms/packet_transforms.h"
#include "transforms/wavelet_transforms.h"

namespace {

// Sampled on a grid of 1/32, the functions of different levels agree at the
// integers to a few percent of these signals' size (about 1).
constexpr double SAMPLED_ACCURACY = 0.1;
// In two variables the deviations of both factors add.
constexpr double SAMPLED_ACCURACY_2D = 2 * SAMPLED_ACCURACY;

struct Packet {
    int level, index;
};
struct Packet2d {
    int level, row, column;
};

class Reconstruction : public EvaluationTest {
protected:
    std::vector<double> signal(int n, double phase = 0.0) {
        std::vector<double> v(n);
        for (int i = 0; i < n; ++i)
            v[i] = std::sin(0.9 * i + phase) + 0.3 * std::cos(2.3 * i * i);
        return v;
    }
    std::vector<std::vector<double>> image(int rows, int cols) {
        std::vector<std::vector<double>> m;
        for (int i = 0; i < rows; ++i) m.push_back(signal(cols, 0.7 * i));
        return m;
    }
    aMatrix* array(Anyval* result) {
        EXPECT_EQ(result->tag, TAG_ARRAY) << (result->tag == TAG_ERROR ? error_text(result) : "");
        return static_cast<aMatrix*>(result);
    }

    using Interpolation = Anyval* (*)(KivCallContext*, const aComplex*, const aVector*,
                                      const aComplex*, const aComplex*, const aMatrix*);
    using Interpolation2d = Anyval* (*)(KivCallContext*, const aComplex*, const aComplex*,
                                        const aMatrix*, const aComplex*, const aComplex*,
                                        const aComplex*, const aMatrix*);

    // Worst difference over the samples between the sum of the packets'
    // interpolations and the rebuilt signal (or its level-0 interpolation).
    double worst_1d(Interpolation interp, const aMatrix* c, const std::vector<Packet>& packets,
                    const aMatrix* rebuilt, const aMatrix* F, bool exact) {
        double worst = 0.0;
        for (int i = 0; i < c->rows; ++i) {
            double sum = 0.0;
            for (const Packet& p : packets)
                sum += value_of(interp(ctx(), s(i), c, s(p.level), s(p.index), F));
            const double reference =
                exact ? rebuilt->re[i] : value_of(interp(ctx(), s(i), rebuilt, s(0), s(0), F));
            worst = std::fmax(worst, std::fabs(sum - reference));
        }
        return worst;
    }

    double worst_2d(Interpolation2d interp, const aMatrix* C, const std::vector<Packet2d>& packets,
                    const aMatrix* rebuilt, const aMatrix* F, bool exact) {
        double worst = 0.0;
        for (int i = 0; i < C->rows; ++i) {
            for (int j = 0; j < C->cols; ++j) {
                double sum = 0.0;
                for (const Packet2d& p : packets)
                    sum += value_of(interp(ctx(), s(i), s(j), C, s(p.level), s(p.row),
                                           s(p.column), F));
                const double reference =
                    exact ? rebuilt->re[j * rebuilt->ld + i]
                          : value_of(interp(ctx(), s(i), s(j), rebuilt, s(0), s(0), s(0), F));
                worst = std::fmax(worst, std::fabs(sum - reference));
            }
        }
        return worst;
    }
};

// The packets that a transform to level 2 leaves: [s2 | d2 | d1].
const std::vector<Packet> LEVEL_1 = {{1, 0}, {1, 1}};
const std::vector<Packet> LEVEL_2 = {{2, 0}, {2, 1}, {1, 1}};
const std::vector<Packet2d> LEVEL_1_2D = {{1, 0, 0}, {1, 0, 1}, {1, 1, 0}, {1, 1, 1}};

TEST_F(Reconstruction, PeriodicVector) {
    struct Filter {
        std::string name;
        aMatrix* F;
        bool exact;
    };
    const Filter filters[] = {{"haar", haar(), true}, {"d4", daub(4), false},
                              {"s8", symm(8), false}, {"c6", coif(6), false}};
    for (const Filter& f : filters) {
        aMatrix* x = host.vector(signal(16));
        for (int L : {1, 2}) {
            aMatrix* c = array(dwt(ctx(), x, s(L), f.F));
            aMatrix* rebuilt = array(idwt(ctx(), c, s(L), f.F));
            const double worst = worst_1d(waveterp, c, L == 1 ? LEVEL_1 : LEVEL_2, rebuilt, f.F,
                                          f.exact);
            EXPECT_LT(worst, f.exact ? 1e-12 : SAMPLED_ACCURACY) << f.name << " level " << L;
        }
    }
}

TEST_F(Reconstruction, PeriodicMatrix) {
    for (bool exact : {true, false}) {
        aMatrix* F = exact ? haar() : daub(4);
        aMatrix* C = array(dwt(ctx(), host.matrix(image(4, 6)), s(1), F));
        aMatrix* rebuilt = array(idwt(ctx(), C, s(1), F));
        EXPECT_LT(worst_2d(waveterp2d, C, LEVEL_1_2D, rebuilt, F, exact),
                  exact ? 1e-12 : SAMPLED_ACCURACY_2D)
            << (exact ? "haar" : "d4");
    }
}

TEST_F(Reconstruction, EveryPacketOfALevel) {
    aMatrix* c = host.vector(signal(16, 0.4));
    aMatrix* C = host.matrix(image(4, 8));
    for (bool exact : {true, false}) {
        aMatrix* F = exact ? haar() : daub(6);
        for (int L : {2, 3}) {
            std::vector<Packet> packets;
            std::vector<std::vector<double>> basis;
            for (int k = 0; k < (1 << L); ++k) {
                packets.push_back({L, k});
                basis.push_back({double(L), double(k)});
            }
            aMatrix* rebuilt = array(iwpt(ctx(), c, host.matrix(basis), F));
            EXPECT_LT(worst_1d(waveterp, c, packets, rebuilt, F, exact),
                      exact ? 1e-12 : SAMPLED_ACCURACY)
                << F->rows << " taps, level " << L;
        }
        std::vector<Packet2d> packets;
        std::vector<std::vector<double>> basis;
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                packets.push_back({2, i, j});
                basis.push_back({2.0, double(i), double(j)});
            }
        }
        aMatrix* rebuilt = array(iwpt(ctx(), C, host.matrix(basis), F));
        EXPECT_LT(worst_2d(waveterp2d, C, packets, rebuilt, F, exact),
                  exact ? 1e-12 : SAMPLED_ACCURACY_2D)
            << F->rows << " taps, matrix";
    }
}

TEST_F(Reconstruction, SymmetricVectorOfAnyLength) {
    struct Filter {
        aMatrix* F;
        bool exact;
    };
    for (const Filter& f : {Filter{haar(), true}, Filter{bspline(1, 3), true},
                            Filter{bspline(2, 2), true}, Filter{bspline(2, 4), true},
                            Filter{bspline(3, 3), false}, Filter{bspline(3, 5), false}}) {
        for (int n : {13, 14}) {
            aMatrix* c = array(dwts(ctx(), host.vector(signal(n)), s(1), f.F));
            aMatrix* rebuilt = array(idwts(ctx(), c, s(1), f.F));
            EXPECT_LT(worst_1d(swaveterp, c, LEVEL_1, rebuilt, f.F, f.exact),
                      f.exact ? 1e-12 : SAMPLED_ACCURACY)
                << f.F->rows << " taps, " << n << " samples";
        }
    }
}

TEST_F(Reconstruction, SymmetricMatrix) {
    for (aMatrix* F : {haar(), bspline(2, 2)}) {
        aMatrix* C = array(dwts(ctx(), host.matrix(image(5, 6)), s(1), F));
        aMatrix* rebuilt = array(idwts(ctx(), C, s(1), F));
        EXPECT_LT(worst_2d(swaveterp2d, C, LEVEL_1_2D, rebuilt, F, true), 1e-12) << F->rows;
    }
}

}  // namespace
