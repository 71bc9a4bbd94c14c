/*
 * Validates integer arguments that arrive as doubles, answering null or an error text, and
 * supplies the NaN-signalling comparison this relies on.
 */
#include "host/integer_checks.h"

#include <cmath>

#include "host/error_texts.h"
#include "host/fpu_guards.h"

bool signalling_equal(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) raise_invalid_operation();
    return a == b;
}

namespace {
const char* check_integer_range(double x, double low, double high) {
    if (std::isnan(x)) raise_invalid_operation();
    // An infinity equals its own floor, so it passes here and fails the range test: 2.5 must be
    // integer, 4294967296.0 is an invalid level.
    if (signalling_differ(std::floor(x), x)) return error_message(ERR_MUST_BE_INTEGER);
    if (x > high) return error_message(ERR_INVALID_LEVEL);
    if (x < low) return error_message(ERR_INVALID_LEVEL);
    return nullptr;
}
}  // namespace

const char* check_unsigned_integer(double x) {
    return check_integer_range(x, 0.0, 4294967295.0);
}

const char* check_signed_integer(double x) {
    return check_integer_range(x, -2147483648.0, 2147483647.0);
}
