// A host and the filters that the evaluation tests use, by family function,
// so each test selects them as a user would.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "filters/family_functions.h"
#include "tests/support/host_expectations.h"

constexpr double sqrt2 = 1.4142135623730951;

class EvaluationTest : public ::testing::Test {
protected:
    KivCallContext* ctx() { return host.context(); }
    aComplex* s(double re, double im = 0.0) { return host.scalar(re, im); }

    // The taps that a family function answers (and makes current).
    aMatrix* family(Anyval* taps) {
        EXPECT_EQ(taps->tag, TAG_ARRAY) << (taps->tag == TAG_ERROR ? error_text(taps) : "");
        return static_cast<aMatrix*>(taps);
    }
    aMatrix* haar() { return family(daublet(ctx(), s(2))); }
    aMatrix* daub(int n) { return family(daublet(ctx(), s(n))); }
    aMatrix* symm(int n) { return family(symmlet(ctx(), s(n))); }
    aMatrix* coif(int n) { return family(coiflet(ctx(), s(n))); }
    aMatrix* bspline(int m, int n) { return family(Bspline(ctx(), s(m), s(n))); }

    TestHost host;
};

// The real part of a scalar result; fails the test on anything else.
inline double value_of(const Anyval* result) {
    if (!result) {
        ADD_FAILURE() << "null result";
        return NAN;
    }
    if (result->tag != TAG_SCALAR) {
        ADD_FAILURE() << (result->tag == TAG_ERROR
                              ? std::string("error \"") + error_text(result) + "\" at " +
                                    std::to_string(error_position(result))
                              : "tag " + std::to_string(result->tag));
        return NAN;
    }
    EXPECT_EQ(static_cast<const aComplex*>(result)->im, 0.0);
    return static_cast<const aComplex*>(result)->re;
}
