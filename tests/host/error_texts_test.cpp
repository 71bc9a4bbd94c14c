/*
 * Checks the host's text lookups and integer argument checks by their exact answers: error codes
 * and trapped exception codes map to fixed texts, and a double maps to a refusal text or to null
 * when it is acceptable.
 */
#include "host/error_texts.h"

#include <gtest/gtest.h>

#include <string>

#include "host/integer_checks.h"

// Code 0 means no error and answers null rather than a text. Code 22 still has a text of its own,
// while 23 and -1, just outside on either side, share the fallback.
TEST(ErrorMessage, CoversTheTableAndNothingElse) {
    EXPECT_EQ(error_message(0), nullptr);
    EXPECT_STREQ(error_message(1), "interrupted");
    EXPECT_STREQ(error_message(6), "out of memory");
    EXPECT_STREQ(error_message(7), "invalid level");
    EXPECT_STREQ(error_message(22), "must be matrix");
    EXPECT_STREQ(error_message(23), "unknown error");
    EXPECT_STREQ(error_message(-1), "unknown error");
    EXPECT_TRUE(is_error(error_message(15), ERR_INVALID_PACKET_BASIS));
    EXPECT_FALSE(is_error("invalid level", ERR_INVALID_PACKET_BASIS));
}

TEST(ExceptionText, NamesTheTrappedFaultsShortly) {
    EXPECT_STREQ(exception_text(0xC000008E), "singularity");
    EXPECT_STREQ(exception_text(0xC0000090), "floating point error");
    EXPECT_STREQ(exception_text(0xC0000091), "overflow");
    EXPECT_STREQ(exception_text(0xC0000005), "EXCEPTION_ACCESS_VIOLATION");
    EXPECT_STREQ(exception_text(0xC00000FD), "EXCEPTION_STACK_OVERFLOW");
    EXPECT_STREQ(exception_text(0), "EXCEPTION_UNKNOWN_EXCEPTION");
}

struct IntegerCase {
    double x;
    const char* unsigned_text;
    const char* signed_text;
};

// Order matters for 1e10 + 0.5, which is both fractional and too large: it gets the integer text.
// Infinity counts as integral and fails on range instead.
TEST(IntegerChecks, IntegralityBeforeRangeWithInclusiveBounds) {
    const IntegerCase cases[] = {
        {0.0, nullptr, nullptr},
        {-0.0, nullptr, nullptr},
        {2.5, "must be integer", "must be integer"},
        {1e10 + 0.5, "must be integer", "must be integer"},
        {-3.0, "invalid level", nullptr},
        {4294967295.0, nullptr, "invalid level"},
        {4294967296.0, "invalid level", "invalid level"},
        {2147483647.0, nullptr, nullptr},
        {2147483648.0, nullptr, "invalid level"},
        {-2147483648.0, "invalid level", nullptr},
        {-2147483649.0, "invalid level", "invalid level"},
        {1.0 / 0.0 * 1.0, "invalid level", "invalid level"},
    };
    for (const IntegerCase& c : cases) {
        SCOPED_TRACE(c.x);
        const char* u = check_unsigned_integer(c.x);
        const char* s = check_signed_integer(c.x);
        // Null becomes an empty string here, so acceptance compares as a value and texts compare
        // by content, not by address.
        EXPECT_EQ(u ? std::string(u) : "", c.unsigned_text ? c.unsigned_text : "");
        EXPECT_EQ(s ? std::string(s) : "", c.signed_text ? c.signed_text : "");
    }
}
