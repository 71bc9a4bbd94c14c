// Interpolating the packets of a transform and summing gives, at the sample
// points, the signal that the inverse transform rebuilds from the same
// coefficients, exactly where the dual scaling function interpolates the
// samples (the Haar filter, and the B-spline pairs whose dual is a box or a
// hat): for those filters the inverse transform is the oracle. For the
// others the sampled functions of different levels differ by a few percent,
// so the oracle is the expansion in the dual packet functions written out
// here from the filter's taps.
//
// The symmetric forms agree at level 1. Deeper, a packet's extension follows
// the parity of its parent as a packet of the signal, while the transform
// re-extends each rebuilt level afresh; at the right end of a signal whose
// intermediate packets have odd length the two differ, as they must.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "evaluation/periodic_interpolation.h"
#include "evaluation/symmetric_interpolation.h"
#include "filters/current_filter.h"
#include "tests/evaluation/evaluation_fixture.h"
#include "tests/support/filter_taps.h"
#include "transforms/packet_transforms.h"
#include "transforms/wavelet_transforms.h"

namespace {

// The dual packet functions of a filter, from its taps: the scaling function
// sampled on 1/32 by five cascade passes (the coefficients of H(z) H(z^2) ...
// H(z^16) for the dual low-pass H, times 2^(5/2)), and
//   W_p(X) = sqrt 2 sum_t f[t] W_(p >> 1)(2X - s - t)
// along the filter path p (the Gray code of the frequency index), f the dual
// high-pass taps where bit 0 of p is set and the low-pass taps elsewhere, s
// the index of f's first tap.
class DualPackets {
public:
    explicit DualPackets(const Wavelet* w)
        : low_(dual_lowpass_of(w)), high_(highpass_of(primal_lowpass_of(w))), cascade_{1.0} {
        if (w->dual_highpass_negated())
            for (double& t : high_.taps) t = -t;
        const size_t n = low_.taps.size();
        for (size_t step = 1; step <= 16; step *= 2) {
            std::vector<double> next(cascade_.size() + step * (n - 1), 0.0);
            for (size_t i = 0; i < cascade_.size(); ++i)
                for (size_t t = 0; t < n; ++t) next[i + step * t] += cascade_[i] * low_.taps[t];
            cascade_ = next;
        }
    }

    double operator()(uint32_t k, double X) const { return along(k ^ (k >> 1), X); }

    // Every dual packet function used here vanishes outside [-R, R].
    static constexpr int R = 16;

private:
    double along(uint32_t path, double X) const {
        if (path == 0) {
            const double t = std::floor(32 * X) - 31.0 * low_.start;
            return t < 0 || t >= double(cascade_.size()) ? 0.0
                                                         : 5.656854249492381 * cascade_[size_t(t)];
        }
        const Taps& f = path & 1 ? high_ : low_;
        double sum = 0.0;
        for (size_t t = 0; t < f.taps.size(); ++t)
            sum += f.taps[t] * along(path >> 1, 2 * X - f.start - double(t));
        return sqrt2 * sum;
    }

    Taps low_, high_;
    std::vector<double> cascade_;
};

// sum over n of p[n mod P] W_k(t - n): the expansion of one period p.
double expand(const DualPackets& W, const std::vector<double>& p, uint32_t k, double t) {
    const int P = static_cast<int>(p.size());
    double sum = 0.0;
    for (int n = int(std::floor(t)) - DualPackets::R; n <= int(std::floor(t)) + DualPackets::R; ++n)
        sum += p[size_t(((n % P) + P) % P)] * W(k, t - n);
    return sum;
}

// One period of the symmetric extension of a packet of level 1, by the
// parities of the filter length and of the signal, and by the child it is.
std::vector<double> symmetric_period(const std::vector<double>& x, bool high, bool odd_filter,
                                     bool odd_signal) {
    const int n = static_cast<int>(x.size());
    std::vector<double> p = x;
    auto mirror = [&](int from, int to, double sign) {
        for (int i = from; i >= to; --i) p.push_back(sign * x[size_t(i)]);
    };
    if (!high) {
        // Whole-sample left end for an odd filter, whole-sample right end for
        // an odd signal.
        const int right = odd_signal ? n - 2 : n - 1;
        mirror(right, odd_filter ? 1 : 0, 1.0);
    } else if (odd_filter) {
        // Half-sample left end; half-sample right end for an odd signal.
        mirror(odd_signal ? n - 1 : n - 2, 0, 1.0);
    } else {
        // Antisymmetric about both ends, about an inserted zero on the right
        // for an odd signal.
        if (odd_signal) p.push_back(0.0);
        mirror(n - 1, 0, -1.0);
    }
    return p;
}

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
    // interpolations and the expected values.
    double worst_1d(Interpolation interp, const aMatrix* c, const std::vector<Packet>& packets,
                    const aMatrix* F, const std::vector<double>& expected) {
        double worst = 0.0;
        for (int i = 0; i < c->rows; ++i) {
            double sum = 0.0;
            for (const Packet& p : packets)
                sum += value_of(interp(ctx(), s(i), c, s(p.level), s(p.index), F));
            worst = std::fmax(worst, std::fabs(sum - expected[size_t(i)]));
        }
        return worst;
    }

    double worst_2d(Interpolation2d interp, const aMatrix* C, const std::vector<Packet2d>& packets,
                    const aMatrix* F, const std::vector<std::vector<double>>& expected) {
        double worst = 0.0;
        for (int i = 0; i < C->rows; ++i) {
            for (int j = 0; j < C->cols; ++j) {
                double sum = 0.0;
                for (const Packet2d& p : packets)
                    sum += value_of(interp(ctx(), s(i), s(j), C, s(p.level), s(p.row),
                                           s(p.column), F));
                worst = std::fmax(worst, std::fabs(sum - expected[size_t(i)][size_t(j)]));
            }
        }
        return worst;
    }

    // The periodic packets of c written out: at each sample i, the sum over
    // the packets of 2^(-L/2) times the expansion of the packet at i 2^-L.
    std::vector<double> periodic_expansion(const aMatrix* c, const std::vector<Packet>& packets) {
        const DualPackets W(CurrentFilter::wavelet);
        std::vector<double> out(size_t(c->rows), 0.0);
        for (const Packet& p : packets) {
            const int len = c->rows >> p.level;
            const std::vector<double> packet(c->re + p.index * len, c->re + (p.index + 1) * len);
            for (int i = 0; i < c->rows; ++i)
                out[size_t(i)] += expand(W, packet, p.index, std::ldexp(i, -p.level)) *
                                  std::pow(sqrt2, -p.level);
        }
        return out;
    }

    std::vector<std::vector<double>> periodic_expansion_2d(const aMatrix* C,
                                                           const std::vector<Packet2d>& packets) {
        const DualPackets W(CurrentFilter::wavelet);
        std::vector<std::vector<double>> out(size_t(C->rows), std::vector<double>(size_t(C->cols)));
        for (const Packet2d& p : packets) {
            const int rows = C->rows >> p.level, cols = C->cols >> p.level;
            for (int i = 0; i < C->rows; ++i) {
                for (int j = 0; j < C->cols; ++j) {
                    const double tx = std::ldexp(i, -p.level), ty = std::ldexp(j, -p.level);
                    double sum = 0.0;
                    for (int m2 = int(std::floor(ty)) - DualPackets::R;
                         m2 <= int(std::floor(ty)) + DualPackets::R; ++m2) {
                        const double wy = W(p.column, ty - m2);
                        if (wy == 0.0) continue;
                        const int c = p.column * cols + ((m2 % cols) + cols) % cols;
                        for (int m1 = int(std::floor(tx)) - DualPackets::R;
                             m1 <= int(std::floor(tx)) + DualPackets::R; ++m1) {
                            const int r = p.row * rows + ((m1 % rows) + rows) % rows;
                            sum += C->re[c * C->ld + r] * W(p.row, tx - m1) * wy;
                        }
                    }
                    out[size_t(i)][size_t(j)] += std::ldexp(sum, -p.level);
                }
            }
        }
        return out;
    }

    // The two packets of a symmetric transform to level 1, written out.
    std::vector<double> symmetric_expansion(const aMatrix* c) {
        const DualPackets W(CurrentFilter::wavelet);
        const bool odd_filter = CurrentFilter::dual_lowpass_length % 2 == 1;
        const bool odd_signal = c->rows % 2 == 1;
        const int low = (c->rows + 1) / 2;
        const std::vector<double> packets[] = {
            symmetric_period(std::vector<double>(c->re, c->re + low), false, odd_filter,
                             odd_signal),
            symmetric_period(std::vector<double>(c->re + low, c->re + c->rows), true, odd_filter,
                             odd_signal)};
        std::vector<double> out(size_t(c->rows), 0.0);
        for (uint32_t k = 0; k < 2; ++k)
            for (int i = 0; i < c->rows; ++i)
                out[size_t(i)] += expand(W, packets[k], k, 0.5 * i) / sqrt2;
        return out;
    }
};

std::vector<double> column(const aMatrix* m) { return std::vector<double>(m->re, m->re + m->rows); }
std::vector<std::vector<double>> rows_of(const aMatrix* m) {
    std::vector<std::vector<double>> out(size_t(m->rows), std::vector<double>(size_t(m->cols)));
    for (int i = 0; i < m->rows; ++i)
        for (int j = 0; j < m->cols; ++j) out[size_t(i)][size_t(j)] = m->re[j * m->ld + i];
    return out;
}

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
            const std::vector<Packet>& packets = L == 1 ? LEVEL_1 : LEVEL_2;
            aMatrix* c = array(dwt(ctx(), x, s(L), f.F));
            const std::vector<double> expected =
                f.exact ? column(array(idwt(ctx(), c, s(L), f.F))) : periodic_expansion(c, packets);
            EXPECT_LT(worst_1d(waveterp, c, packets, f.F, expected), 1e-12)
                << f.name << " level " << L;
        }
    }
}

TEST_F(Reconstruction, PeriodicMatrix) {
    for (bool exact : {true, false}) {
        aMatrix* F = exact ? haar() : daub(4);
        aMatrix* C = array(dwt(ctx(), host.matrix(image(4, 6)), s(1), F));
        const std::vector<std::vector<double>> expected =
            exact ? rows_of(array(idwt(ctx(), C, s(1), F))) : periodic_expansion_2d(C, LEVEL_1_2D);
        EXPECT_LT(worst_2d(waveterp2d, C, LEVEL_1_2D, F, expected), 1e-12)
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
            const std::vector<double> expected =
                exact ? column(array(iwpt(ctx(), c, host.matrix(basis), F)))
                      : periodic_expansion(c, packets);
            EXPECT_LT(worst_1d(waveterp, c, packets, F, expected), 1e-12)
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
        const std::vector<std::vector<double>> expected =
            exact ? rows_of(array(iwpt(ctx(), C, host.matrix(basis), F)))
                  : periodic_expansion_2d(C, packets);
        EXPECT_LT(worst_2d(waveterp2d, C, packets, F, expected), 1e-12)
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
            const std::vector<double> expected =
                f.exact ? column(array(idwts(ctx(), c, s(1), f.F))) : symmetric_expansion(c);
            EXPECT_LT(worst_1d(swaveterp, c, LEVEL_1, f.F, expected), 1e-12)
                << f.F->rows << " taps, " << n << " samples";
        }
    }
}

TEST_F(Reconstruction, SymmetricMatrix) {
    for (aMatrix* F : {haar(), bspline(2, 2)}) {
        aMatrix* C = array(dwts(ctx(), host.matrix(image(5, 6)), s(1), F));
        EXPECT_LT(worst_2d(swaveterp2d, C, LEVEL_1_2D, F, rows_of(array(idwts(ctx(), C, s(1), F)))),
                  1e-12)
            << F->rows;
    }
}

}  // namespace
