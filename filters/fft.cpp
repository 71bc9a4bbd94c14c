/*
 * Computes radix-2 Fourier transforms in place and the exponent of the next power of two. fft_real
 * treats its n reals as n/2 complex points: forward, it runs fft_complex first and then separates
 * the mixed spectrum; inverse, it mixes first and runs fft_complex last. Both take their rotation
 * factors from Twiddle, which needs two sine calls per sequence instead of a table. The transforms
 * do not check n, so a length that is not a power of two gives wrong results.
 */
#include "filters/fft.h"

#include <cmath>
#include <utility>

namespace {
constexpr double two_pi = 6.283185307179586;
constexpr double pi = 3.141592653589793;

// One step of the twiddle recurrence w <- w + w (cos theta - 1) + i w sin theta,
// with cos theta - 1 held as -2 sin^2(theta/2) for accuracy.
struct Twiddle {
    double re, im;
    double cos_minus_one, sine;

    Twiddle(double theta, double re0, double im0) : re(re0), im(im0) {
        const double half = std::sin(0.5 * theta);
        cos_minus_one = -2.0 * half * half;
        sine = std::sin(theta);
    }
    void advance() {
        // The new im needs re from before this step, so it is saved before being overwritten.
        const double old = re;
        re = re * cos_minus_one - im * sine + re;
        im = im * cos_minus_one + old * sine + im;
    }
};
}  // namespace

void fft_complex(double* data, int32_t n, int sign) {
    // Bit-reversal permutation of the n points.
    for (int32_t i = 0, j = 0; i < n; ++i) {
        // Swapping only when j > i handles a pair once; a second swap would undo the first. With n
        // = 8, i = 1 meets j = 4 and swaps, and i = 4 meets j = 1 and does not.
        if (j > i) {
            std::swap(data[2 * j], data[2 * i]);
            std::swap(data[2 * j + 1], data[2 * i + 1]);
        }
        // Adds one to j with its bits in reverse order: set bits are cleared from the top and the
        // first clear one is set. With n = 8, j = 6 loses 4 and 2, then gains 1.
        int32_t m = n >> 1;
        while (m >= 1 && j >= m) {
            j -= m;
            m >>= 1;
        }
        j += m;
    }
    // Butterflies over blocks of 2, 4, ..., n points.
    for (int32_t half = 1; half < n; half *= 2) {
        const int32_t block = 2 * half;
        // Restarting from 1 at each block size keeps rounding error of the recurrence from
        // carrying over between sizes.
        Twiddle w(sign * (two_pi / block), 1.0, 0.0);
        for (int32_t m = 0; m < half; ++m) {
            for (int32_t i = m; i < n; i += block) {
                const int32_t j = i + half;
                const double tr = w.re * data[2 * j] - w.im * data[2 * j + 1];
                const double ti = w.re * data[2 * j + 1] + w.im * data[2 * j];
                // Point j is written first because it needs the old value of point i, which the
                // next lines overwrite.
                data[2 * j] = data[2 * i] - tr;
                data[2 * j + 1] = data[2 * i + 1] - ti;
                data[2 * i] += tr;
                data[2 * i + 1] += ti;
            }
            w.advance();
        }
    }
}

void fft_real(double* data, int32_t n, int direction) {
    const int32_t half = n / 2;
    double theta = pi / half;
    double c2;
    // One loop serves both directions; only the signs of c2 and theta differ. The forward
    // transform must run before the loop, which works on its output.
    if (direction == 1) {
        c2 = -0.5;
        fft_complex(data, half, 1);
    } else {
        c2 = 0.5;
        theta = -theta;
    }
    const double c1 = 0.5;
    // The loop starts at k = 1: one step of the recurrence from w = 1.
    Twiddle w(theta, 1.0, 0.0);
    w.advance();
    // Untangles F_k and F_(n/2-k) of the n/2-point transform, 0 < k < n/4.
    for (int32_t k = 1; k < n / 4; ++k) {
        // Points k and n/2 - k are updated together from values read beforehand. With n = 8, k = 1
        // handles entries 2, 3 and 6, 7; entries 4, 5 pair with themselves and need no change.
        const int32_t i1 = 2 * k, i2 = i1 + 1, i3 = n - i1, i4 = i3 + 1;
        const double h1r = c1 * (data[i1] + data[i3]);
        const double h1i = c1 * (data[i2] - data[i4]);
        const double h2r = -c2 * (data[i2] + data[i4]);
        const double h2i = c2 * (data[i1] - data[i3]);
        data[i1] = h1r + w.re * h2r - w.im * h2i;
        data[i2] = h1i + w.re * h2i + w.im * h2r;
        data[i3] = h1r - w.re * h2r + w.im * h2i;
        data[i4] = -h1i + w.re * h2i + w.im * h2r;
        w.advance();
    }
    const double h1r = data[0];
    if (direction == 1) {
        data[0] = h1r + data[1];
        data[1] = h1r - data[1];
    } else {
        // Halving undoes the forward sum and difference: 5 and 3 become 8 and 2, and here 5 and 3
        // again.
        data[0] = c1 * (h1r + data[1]);
        data[1] = c1 * (h1r - data[1]);
        fft_complex(data, half, -1);
    }
}

// For n = 5 the powers 1, 2 and 4 are too small and 8 stops the loop, giving 3. The 64-bit shift
// lets n above 2^30 reach 2^31.
int32_t ceil_log2(int32_t n) {
    if (n == 0) return 1;
    int32_t e = 0;
    while ((int64_t{1} << e) < n) ++e;
    return e;
}
