/*
 * Computes unscaled transforms by way of plans, which hold the tables and work storage for one
 * length. A power of two goes straight through the radix-2 transform; other lengths are multiplied
 * by a chirp, convolved with a prepared kernel at a larger power of two, and multiplied by the
 * chirp again. The engine computes only the positive exponent and gets the negative one by
 * conjugating before and after. Plans sit in one unguarded static list and are written to while
 * running, so calls must not overlap between threads.
 */
#include "harness/quorf/dft_engine.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace quorf {
namespace {

constexpr double PI = 3.141592653589793;
constexpr size_t KEPT_PLANS = 8;

struct Complex {
    double re;
    double im;
};

inline Complex times(Complex a, Complex b) {
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}

inline Complex conjugate(Complex a) { return {a.re, -a.im}; }

bool is_power_of_two(size_t n) { return n != 0 && (n & (n - 1)) == 0; }

// In-place positive-exponent transform of a power-of-two length.
class Radix2 {
public:
    // Builds the bit-reversal table and the twiddles. For m = 8 there are three bits, so index 1
    // (001) maps to 4 (100) and 3 (011) to 6 (110).
    explicit Radix2(size_t m) : m_(m), reversed_(m), twiddles_(m > 1 ? m : 1) {
        int bits = 0;
        while ((size_t{1} << bits) < m) ++bits;
        for (size_t i = 0; i < m; ++i) {
            size_t r = 0;
            for (int b = 0; b < bits; ++b)
                if (i & (size_t{1} << b)) r |= size_t{1} << (bits - 1 - b);
            reversed_[i] = static_cast<uint32_t>(r);
        }
        // The stage that combines halves of length h reads entries h .. 2h-1.
        for (size_t h = 1; h < m; h <<= 1)
            for (size_t j = 0; j < h; ++j) {
                double angle = PI * static_cast<double>(j) / static_cast<double>(h);
                twiddles_[h + j] = {std::cos(angle), std::sin(angle)};
            }
    }

    void run(Complex* a) const {
        for (size_t i = 0; i < m_; ++i) {
            size_t r = reversed_[i];
            // Each pair is met twice, once from either side; swapping only when r > i keeps the
            // second visit from undoing the first.
            if (r > i) std::swap(a[i], a[r]);
        }
        // Each pass joins neighbouring blocks of length h into blocks of 2h, until one block of
        // length m remains.
        for (size_t h = 1; h < m_; h <<= 1) {
            const Complex* w = &twiddles_[h];
            for (size_t start = 0; start < m_; start += 2 * h)
                for (size_t j = 0; j < h; ++j) {
                    Complex u = a[start + j];
                    Complex v = times(a[start + j + h], w[j]);
                    a[start + j] = {u.re + v.re, u.im + v.im};
                    a[start + j + h] = {u.re - v.re, u.im - v.im};
                }
        }
    }

    // Conjugating before and after flips the sign of the exponent, so one twiddle table serves
    // both directions.
    void run_negative(Complex* a) const {
        for (size_t i = 0; i < m_; ++i) a[i].im = -a[i].im;
        run(a);
        for (size_t i = 0; i < m_; ++i) a[i].im = -a[i].im;
    }

    size_t size() const { return m_; }

private:
    size_t m_;
    std::vector<uint32_t> reversed_;
    std::vector<Complex> twiddles_;
};

// A positive-exponent transform of one length with its work storage.
class Plan {
public:
    // The members are initialized in the order of their declaration: radix_ must stay ahead of
    // work_, which takes its size from it.
    explicit Plan(size_t n) : n_(n), radix_(convolution_length(n)), work_(radix_.size()) {
        if (is_power_of_two(n)) return;
        // Bluestein: j m = (j^2 + m^2 - (m - j)^2) / 2 turns the transform into
        // a convolution with the chirp c[k] = e^(i pi k^2 / N).
        size_t m = radix_.size();
        chirp_.resize(n);
        for (size_t k = 0; k < n; ++k) {
            // The chirp repeats when the square grows by 2n, so reducing it changes nothing but
            // keeps the angle small and exact. For n = 5 and k = 4, 16 becomes 6.
            uint64_t square = static_cast<uint64_t>(k) * k % (2 * static_cast<uint64_t>(n));
            double angle = PI * static_cast<double>(square) / static_cast<double>(n);
            chirp_[k] = {std::cos(angle), std::sin(angle)};
        }
        kernel_.assign(m, Complex{0.0, 0.0});
        // Running forward and back at length m multiplies by m; putting 1/m into the kernel
        // cancels that without an extra pass.
        double scale = 1.0 / static_cast<double>(m);
        for (size_t k = 0; k < n; ++k) {
            Complex c = conjugate(chirp_[k]);
            c = {c.re * scale, c.im * scale};
            kernel_[k] = c;
            // The convolution also needs negative offsets, which wrap around to the end. For n = 5
            // and m = 16, offset -1 lands in entry 15.
            if (k > 0) kernel_[m - k] = c;
        }
        radix_.run(kernel_.data());
    }

    size_t size() const { return n_; }

    void run(double* re, double* im) {
        Complex* a = work_.data();
        // An empty chirp marks a power-of-two length, which needs no convolution.
        if (chirp_.empty()) {
            for (size_t j = 0; j < n_; ++j) a[j] = {re[j], im[j]};
            radix_.run(a);
            for (size_t j = 0; j < n_; ++j) re[j] = a[j].re, im[j] = a[j].im;
            return;
        }
        size_t m = radix_.size();
        for (size_t j = 0; j < n_; ++j) a[j] = times({re[j], im[j]}, chirp_[j]);
        // The work storage still holds the previous run, so the padding has to be cleared every
        // time.
        for (size_t j = n_; j < m; ++j) a[j] = {0.0, 0.0};
        radix_.run(a);
        for (size_t j = 0; j < m; ++j) a[j] = times(a[j], kernel_[j]);
        radix_.run_negative(a);
        for (size_t j = 0; j < n_; ++j) {
            Complex y = times(a[j], chirp_[j]);
            re[j] = y.re;
            im[j] = y.im;
        }
    }

private:
    // At least 2n - 1 entries keep the wrapped offsets apart from the others: n = 5 needs 9 and
    // gets 16.
    static size_t convolution_length(size_t n) {
        if (is_power_of_two(n)) return n;
        size_t m = 1;
        while (m < 2 * n - 1) m <<= 1;
        return m;
    }

    size_t n_;
    Radix2 radix_;
    std::vector<Complex> work_;
    std::vector<Complex> chirp_;
    std::vector<Complex> kernel_;
};

// Most recently used first.
std::vector<std::unique_ptr<Plan>>& kept_plans() {
    static std::vector<std::unique_ptr<Plan>> plans;
    return plans;
}

// The pointer stays valid until the plan is evicted or release_plans is called.
Plan* plan_for(size_t n) {
    auto& plans = kept_plans();
    for (size_t i = 0; i < plans.size(); ++i)
        if (plans[i]->size() == n) {
            std::unique_ptr<Plan> found = std::move(plans[i]);
            plans.erase(plans.begin() + static_cast<std::ptrdiff_t>(i));
            plans.insert(plans.begin(), std::move(found));
            return plans.front().get();
        }
    // The list is ordered by use, so the last plan is the one unused for longest.
    if (plans.size() >= KEPT_PLANS) plans.pop_back();
    plans.insert(plans.begin(), std::make_unique<Plan>(n));
    return plans.front().get();
}

}  // namespace

bool dft(double* re, double* im, size_t n, Direction direction) {
    if (n <= 1) return true;
    // Beyond this the convolution length would not fit a 32-bit index.
    if (n > (size_t{1} << 30)) return false;
    Plan* plan;
    try {
        // The plan gets all its storage before any value is touched, which is why a failure leaves
        // the input as it was.
        plan = plan_for(n);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (direction == Direction::negative)
        for (size_t j = 0; j < n; ++j) im[j] = -im[j];
    plan->run(re, im);
    if (direction == Direction::negative)
        for (size_t j = 0; j < n; ++j) im[j] = -im[j];
    return true;
}

void release_plans() { kept_plans().clear(); }

}  // namespace quorf
