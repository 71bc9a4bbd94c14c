// Packet tables, packet bases and user functions for the tests of the best
// basis search and the functions on packets.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "harness/test_host.h"
#include "host/value_helpers.h"
#include "tests/support/host_expectations.h"

using Rows = std::vector<std::vector<double>>;

// The entropy cost x^2 log(x^2), 0 at 0.
inline double entropy(double x) { return x == 0.0 ? 0.0 : x * x * std::log(x * x); }

class PacketCallsTest : public ::testing::Test {
protected:
    KivCallContext* ctx() { return host.context(); }

    // A user table whose levels are the given arrays.
    aMatrix* table(const std::vector<Anyval*>& levels) {
        aMatrix* t = host.matrix(Rows(levels.size(), std::vector<double>{0.0}));
        for (size_t l = 0; l < levels.size(); ++l)
            matrix_set_nested(t, static_cast<int>(l), 0, levels[l]);
        return t;
    }

    // L + 1 levels of rows x cols uniform random numbers in [-1, 1].
    aMatrix* random_table(int rows, int cols, int levels, unsigned seed) {
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> uniform(-1.0, 1.0);
        std::vector<Anyval*> arrays;
        for (int l = 0; l <= levels; ++l) {
            Rows values(rows, std::vector<double>(cols));
            for (auto& row : values)
                for (double& x : row) x = uniform(random);
            arrays.push_back(host.matrix(values));
        }
        return table(arrays);
    }

    // L + 1 levels whose element (r, c) of level l is 10000 l + 100 r + c,
    // so that each value names its place.
    aMatrix* labelled_table(int rows, int cols, int levels) {
        std::vector<Anyval*> arrays;
        for (int l = 0; l <= levels; ++l) {
            Rows values(rows, std::vector<double>(cols));
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < cols; ++c) values[r][c] = label(l, r, c);
            arrays.push_back(host.matrix(values));
        }
        return table(arrays);
    }
    static double label(int level, int row, int col) { return 10000.0 * level + 100.0 * row + col; }

    // A real cost function; each argument it sees is appended to `seen`.
    aLambda* cost(std::function<double(double)> f) {
        return host.function([this, f](Anyval* x) -> Anyval* {
            const double value = static_cast<aComplex*>(x)->re;
            seen.push_back(value);
            return host.scalar(f(value));
        });
    }

    TestHost host;
    std::vector<double> seen;
};
