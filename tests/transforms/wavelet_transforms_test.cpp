// The registered wavelet transforms when a floating-point trap fires inside
// their steps: the call answers the trap's error value, and every work block
// of the steps and the drivers goes with the unwinding (LeakSanitizer checks
// the sanitized build at exit; the heap's growth checks the release build).
#include <gtest/gtest.h>

#include <malloc.h>

#include <cmath>
#include <limits>
#include <vector>

#include "builtin_filters.h"
#include "host/function_rows.h"
#include "tests/support/host_expectations.h"
#include "transforms/wavelet_transforms.h"

namespace {

using Rows = std::vector<std::vector<double>>;
using Entry = Anyval* (*)(KivCallContext*, Anyval*, Anyval*, Anyval*);

// The registered entries: dwt and idwt through their arity dispatchers.
Anyval* dwt3(KivCallContext* c, Anyval* d, Anyval* l, Anyval* f) { return dwt(c, 3, d, l, f); }
Anyval* idwt3(KivCallContext* c, Anyval* d, Anyval* l, Anyval* f) { return idwt(c, 3, d, l, f); }
Anyval* dwts3(KivCallContext* c, Anyval* d, Anyval* l, Anyval* f) { return dwts(c, d, l, f); }
Anyval* idwts3(KivCallContext* c, Anyval* d, Anyval* l, Anyval* f) { return idwts(c, d, l, f); }
Anyval* dwti3(KivCallContext* c, Anyval* d, Anyval* l, Anyval* f) { return dwti(c, d, l, f); }
Anyval* idwti3(KivCallContext* c, Anyval* d, Anyval* l, Anyval* f) { return idwti(c, d, l, f); }

const double kInf = std::numeric_limits<double>::infinity();

Rows filled(int rows, int cols, double v) {
    return Rows(static_cast<size_t>(rows), std::vector<double>(static_cast<size_t>(cols), v));
}

// A small signal whose last two samples are v.
Rows ending_in(int n, double v) {
    Rows x = filled(n, 1, 0.0);
    for (int i = 0; i < n; ++i)
        x[i][0] = std::sin(0.5 * i);
    x[n - 2][0] = x[n - 1][0] = v;
    return x;
}

const Wavelet* haar() { return daublet_registry[1]; }
const Wavelet* d4() { return daublet_registry[2]; }
const Wavelet* bspline53() { return bspline_registry[5]; }  // primal 5, dual 3 taps

TEST(WaveletTransformTraps, AnswerTheTrapAndLeaveNoWorkBlock) {
    // Infinities meet taps of both signs (an invalid operation); 1e308 and
    // more outgrow the range in a sum. The constant matrices of 1e308 pass
    // their columns and overflow in their rows.
    struct Case {
        const char* what;
        Entry entry;
        Rows data;
        int level;
        const Wavelet* filter;
        const char* text;
    };
    const Case cases[] = {
        {"dwt [+inf; +inf]", dwt3, filled(2, 1, kInf), 1, haar(), "floating point error"},
        {"dwt [1.5e308; 1.5e308]", dwt3, filled(2, 1, 1.5e308), 1, haar(), "overflow"},
        {"dwt of 16 ending in +inf", dwt3, ending_in(16, kInf), 2, d4(), "floating point error"},
        {"idwt of infinities", idwt3, filled(8, 1, kInf), 2, d4(), "floating point error"},
        {"idwt [1.5e308; 1.5e308]", idwt3, filled(2, 1, 1.5e308), 1, haar(), "overflow"},
        {"dwts of infinities", dwts3, filled(5, 1, kInf), 2, bspline53(), "floating point error"},
        {"dwts of 1e308", dwts3, filled(5, 1, 1e308), 2, bspline53(), "overflow"},
        {"idwts of infinities", idwts3, filled(5, 1, kInf), 2, bspline53(),
         "floating point error"},
        {"idwts of 1.5e308", idwts3, filled(6, 1, 1.5e308), 1, bspline53(), "overflow"},
        {"dwti of 16 ending in +inf", dwti3, ending_in(16, kInf), 2, d4(),
         "floating point error"},
        {"dwti of 1e308", dwti3, filled(16, 1, 1e308), 2, d4(), "overflow"},
        {"idwti of infinities", idwti3, filled(16, 1, kInf), 2, d4(), "floating point error"},
        {"matrix dwt, columns", dwt3, filled(4, 4, kInf), 1, d4(), "floating point error"},
        {"matrix dwt, rows", dwt3, filled(4, 4, 1e308), 1, haar(), "overflow"},
        {"matrix idwt, columns", idwt3, filled(4, 4, kInf), 1, d4(), "floating point error"},
        {"matrix idwt, rows", idwt3, filled(4, 4, 1e308), 1, haar(), "overflow"},
        {"matrix dwts, columns", dwts3, filled(5, 5, kInf), 1, bspline53(),
         "floating point error"},
        {"matrix dwts, rows", dwts3, filled(5, 5, 1e308), 1, bspline53(), "overflow"},
        {"matrix idwts, columns", idwts3, filled(5, 5, kInf), 1, bspline53(),
         "floating point error"},
        {"matrix idwts, rows", idwts3, filled(6, 6, 1e308), 1, bspline53(), "overflow"},
        {"matrix dwti, columns", dwti3, filled(8, 8, kInf), 1, d4(), "floating point error"},
        {"matrix dwti, rows", dwti3, filled(8, 8, 1e308), 1, d4(), "overflow"},
        {"matrix idwti, columns", idwti3, filled(8, 8, kInf), 1, d4(), "floating point error"},
        {"matrix idwti, rows", idwti3, filled(8, 8, 1e308), 1, d4(), "overflow"},
    };
    TestHost host;
    for (const Case& c : cases) {
        Anyval* answer = c.entry(host.context(), host.matrix(c.data), host.scalar(c.level),
                                 filter_matrix(host, c.filter));
        EXPECT_ERROR(answer, c.text, 0) << c.what;
    }
}

#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer's heap is not glibc's
size_t bytes_in_use() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// A trapping call used to keep its work buffer: 2000 calls on 4096 samples
// kept 64 MB.
TEST(WaveletTransformTraps, RepeatedTrapsDoNotGrowTheHeap) {
    TestHost host;
    const Rows data = ending_in(4096, kInf);
    auto call = [&] {
        Anyval* answer = dwt3(host.context(), host.matrix(data),
                              host.scalar(1), filter_matrix(host, haar()));
        EXPECT_ERROR(answer, "floating point error", 0);
        host.heap().release_all();
    };
    call();
    const size_t before = bytes_in_use();
    for (int i = 0; i < 2000; ++i)
        call();
    EXPECT_LT(bytes_in_use(), before + (1u << 20));
}
#endif

}  // namespace
