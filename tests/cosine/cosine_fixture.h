// A host for the local cosine tests, with the FFT stand-in put right after
// every test.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "cosine/local_cosine.h"
#include "harness/quorf/quorf_test_switch.h"
#include "host/function_rows.h"
#include "host/value_helpers.h"
#include "tests/cosine/cosine_reference.h"
#include "tests/support/host_expectations.h"

class CosineTest : public ::testing::Test {
protected:
    void TearDown() override { quorf_fail_after(0, QuorfFailure::none); }

    Anyval* call_cpt(Anyval* x, double level) {
        return cpt(ctx, x, static_cast<Anyval*>(host.scalar(level)));
    }
    Anyval* call_lct(Anyval* x, double level, Anyval* bell) {
        return lct(ctx, x, static_cast<Anyval*>(host.scalar(level)), bell);
    }
    Anyval* call_icpt(Anyval* c, double level, Anyval* basis) {
        return icpt(ctx, c, static_cast<Anyval*>(host.scalar(level)), basis);
    }

    Anyval* call_ilct(Anyval* c, double level, Anyval* basis, Anyval* bell) {
        return ilct(ctx, c, static_cast<Anyval*>(host.scalar(level)), basis, bell);
    }

    // A bell of the user's that answers rising(x), the built-in formula unless
    // another is given.
    aLambda* bell_function(double (*rising)(double) = reference::builtin_bell) {
        return host.function([this, rising](Anyval* x) -> Anyval* {
            return host.scalar(rising(static_cast<aComplex*>(x)->re));
        });
    }

    // A user bell whose every value overflows, so that the call traps while
    // the bell is being sampled.
    aLambda* overflowing_bell() {
        return host.function([this](Anyval* x) -> Anyval* {
            volatile double big = 1e308;
            return host.scalar(big * (10 + static_cast<aComplex*>(x)->re));
        });
    }

    // Element l of a packet table, row by row.
    static std::vector<std::vector<double>> level_rows(const Anyval* table, int l) {
        return matrix_rows(nested_value(static_cast<const aMatrix*>(table)->re, l));
    }

    TestHost host;
    KivCallContext* ctx = host.context();
};

// A vector as the rows of a column.
inline std::vector<std::vector<double>> column_rows(const std::vector<double>& v) {
    std::vector<std::vector<double>> rows;
    for (double x : v) rows.push_back({x});
    return rows;
}

// Deterministic test signals.
inline std::vector<double> test_signal(int n, double phase = 0.0) {
    std::vector<double> x(n);
    for (int i = 0; i < n; ++i) x[i] = std::sin(0.7 * i + phase) + 0.1 * (i % 5) - 0.3;
    return x;
}

inline std::vector<std::vector<double>> test_matrix(int rows, int cols) {
    std::vector<std::vector<double>> m(rows, std::vector<double>(cols));
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) m[i][j] = std::cos(0.3 * i * j + i) + 0.05 * j - 0.2 * (i % 3);
    return m;
}
