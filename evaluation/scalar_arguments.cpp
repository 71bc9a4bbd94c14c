/*
 * Small checks and conversions for the evaluators. Argument checks hand back a position or a text
 * for the caller to report, while numeric faults are raised on the spot.
 */
#include "evaluation/scalar_arguments.h"

#include <cmath>

#include "host/fpu_guards.h"
#include "host/integer_checks.h"

// Positions advance with the list: {L, k} starting at 3 gives 4 when only k is complex.
int first_complex(std::initializer_list<const aComplex*> values, int first) {
    int position = first;
    for (const aComplex* value : values) {
        if (signalling_differ(value->im, 0.0)) return position;
        ++position;
    }
    return 0;
}

const char* check_unsigned_range_first(double x, ErrorCode out_of_range) {
    // The comparisons trap on a NaN.
    if (x < 0.0 || x > 4294967295.0) return error_message(out_of_range);
    if (signalling_differ(std::floor(x), x)) return error_message(ERR_MUST_BE_INTEGER);
    return nullptr;
}

Anyval* scalar_result(KivCallContext* ctx, double value) {
    aComplex* result = new_host_scalar(ctx, value, 0.0);
    if (!result) return mkError(ctx, error_message(ERR_OUT_OF_MEMORY), 0, 0);
    return result;
}

double checked_pow(double base, double exponent) {
    const double power = std::pow(base, exponent);
    if (std::isinf(power)) raise_overflow();
    return power;
}

TranslateRange translate_range(double first, double last) {
    // Written so that a NaN fails the test as well.
    if (!(first >= -2147483648.0 && first <= 2147483647.0 && last >= -2147483648.0 &&
          last <= 2147483647.0))
        raise_invalid_operation();
    // Both casts are exact, as the bounds are whole numbers already known to fit.
    return {static_cast<int32_t>(first), static_cast<int32_t>(last)};
}
