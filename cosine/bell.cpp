/*
 * Samples the bell's rising half at b evenly spaced midpoints and derives the complement from it,
 * so that r[t]^2 + q[t]^2 = 1, the identity that lets unfolding undo folding.
 */
#include "cosine/bell.h"

#include <cmath>

#include "host/error_texts.h"

namespace {
constexpr double PI = 3.141592653589793;
}

WorkBuffer<double> make_bell(int b, double_to_double_func* bell_function) {
    WorkBuffer<double> r = zeroed_work_buffer<double>(b > 0 ? static_cast<uint64_t>(b) : 0);
    if (!r || b < 1) return r;
    // For b = 2 the step is 0.25 and x starts at 0.375, so the loop samples 0.625 and 0.875.
    const double step = 0.25 / (0.5 * b);
    double x = 0.5 - step / 2;
    for (int k = 0; k < b; ++k) {
        x += step;
        r[k] = bell_function ? bell_function->eval(&x)
                             : std::sin((1 - std::cos(PI * x)) * PI * 0.25);
    }
    return r;
}

const char* make_bell_pair(Bell& bell, int b, double_to_double_func* bell_function) {
    bell.b = b;
    bell.r = make_bell(b, bell_function);
    if (!bell.r) return error_message(ERR_OUT_OF_MEMORY);
    bell.q = zeroed_work_buffer<double>(b > 0 ? static_cast<uint64_t>(b) : 0);
    if (!bell.q) {
        bell.r.reset();
        return error_message(ERR_OUT_OF_MEMORY);
    }
    for (int t = 0; t < b; ++t) bell.q[t] = std::sqrt(1 - bell.r[t] * bell.r[t]);
    return nullptr;
}
