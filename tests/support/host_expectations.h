// Assertions on host values shared by every test folder.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "harness/test_host.h"

// The value is an error value with this message and position.
inline ::testing::AssertionResult IsError(const Anyval* value, const std::string& message,
                                          int position) {
    // Null is tested before the tag is read, so a call that answers nothing fails its assertion
    // instead of ending the whole test program.
    if (!value) return ::testing::AssertionFailure() << "null result";
    if (value->tag != TAG_ERROR)
        return ::testing::AssertionFailure() << "not an error value (tag " << value->tag << ")";
    std::string text = error_text(value);
    int at = error_position(value);
    // Text and position must both match, and the failure prints both pairs, so a right message at
    // the wrong argument shows as such.
    if (text != message || at != position)
        return ::testing::AssertionFailure()
               << "error \"" << text << "\" at " << at << ", expected \"" << message << "\" at "
               << position;
    return ::testing::AssertionSuccess();
}
#define EXPECT_ERROR(value, message, position) EXPECT_TRUE(IsError((value), (message), (position)))

// A table of answers, each beside the error it should be. The name may be
// composed, so the row owns it.
struct AnsweredError {
    std::string name;
    // The row only points at the answer. The calls written in a table all run, in order, while the
    // list is built, before the first row is checked.
    const Anyval* result;
    const char* message;
    int position;
};
inline void ExpectErrors(const std::vector<AnsweredError>& cases) {
    for (const AnsweredError& c : cases) {
        // A failure below is reported at the same place for every row, so the traced name is what
        // tells the rows apart. An expectation is used so that later rows are still checked.
        SCOPED_TRACE(c.name);
        EXPECT_ERROR(c.result, c.message, c.position);
    }
}

// The value is an array; answers its elements row by row.
inline ::testing::AssertionResult IsArray(const Anyval* value, int rows, int cols) {
    if (!value) return ::testing::AssertionFailure() << "null result";
    if (value->tag == TAG_ERROR)
        return ::testing::AssertionFailure()
               << "error \"" << error_text(value) << "\" at " << error_position(value);
    if (value->tag != TAG_ARRAY)
        return ::testing::AssertionFailure() << "not an array (tag " << value->tag << ")";
    auto* m = static_cast<const aMatrix*>(value);
    if (m->rows != rows || m->cols != cols)
        return ::testing::AssertionFailure()
               << m->rows << " x " << m->cols << ", expected " << rows << " x " << cols;
    return ::testing::AssertionSuccess();
}
// On failure this returns from the calling function, so the code after it may cast and index the
// array. It can stand only in a function that returns void.
#define ASSERT_ARRAY(value, rows, cols) ASSERT_TRUE(IsArray((value), (rows), (cols)))

// Elementwise closeness of two real arrays.
inline ::testing::AssertionResult IsNear(const std::vector<std::vector<double>>& actual,
                                         const std::vector<std::vector<double>>& expected,
                                         double tolerance) {
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << actual.size() << " rows, expected "
                                             << expected.size();
    for (size_t r = 0; r < actual.size(); ++r) {
        // Row counts were compared above and row lengths are compared here, so the loop below
        // cannot index past the end of either row.
        if (actual[r].size() != expected[r].size())
            return ::testing::AssertionFailure() << "row " << r << " has " << actual[r].size()
                                                 << " columns";
        // The test is written as "not within" because a comparison with NaN is false: a NaN on
        // either side fails. Two equal infinities fail too, since their difference is NaN.
        for (size_t c = 0; c < actual[r].size(); ++c)
            if (!(std::fabs(actual[r][c] - expected[r][c]) <= tolerance))
                return ::testing::AssertionFailure()
                       << "(" << r << ", " << c << ") is " << actual[r][c] << ", expected "
                       << expected[r][c];
    }
    return ::testing::AssertionSuccess();
}
#define EXPECT_NEAR_ROWS(actual, expected, tolerance) \
    EXPECT_TRUE(IsNear((actual), (expected), (tolerance)))
