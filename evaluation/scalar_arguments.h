// Checks and results shared by the point evaluators and interpolations:
// realness of scalar arguments in order, unsigned arguments that test their
// range before their integrality, results as new host scalars, and the
// powers whose overflow must end the call.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "host/error_texts.h"
#include "host/host_values.h"

// Position of the first argument whose imaginary part is not exactly 0.0,
// counting from `first`; 0 when all are real.
int first_complex(std::initializer_list<const aComplex*> values, int first = 1);

// Null for an integral value in [0, 4294967295]. A value outside the range
// gives the text of `out_of_range`, tested before the integrality
// ("must be integer").
const char* check_unsigned_range_first(double x, ErrorCode out_of_range);

// True when k < 2^level, as whole numbers.
inline bool index_below_pow2(uint32_t k, uint32_t level) {
    return level >= 32 || k < (uint32_t{1} << level);
}

// A new host scalar holding the value, or "out of memory" at position 0.
Anyval* scalar_result(KivCallContext* ctx, double value);

// pow(base, exponent); an infinite answer ends the call with the overflow
// fault, which the 32-bit libm does not always raise itself.
double checked_pow(double base, double exponent);

// Two whole numbers (the first and last translate of a sum) as 32-bit
// integers; a bound outside that range ends the call with the
// invalid-operation fault, as its conversion would.
struct TranslateRange {
    int32_t first;
    int32_t last;
};
TranslateRange translate_range(double first, double last);
