/*
 * Screens the data and level of a cosine transform, and turns sizes and level into block and plane
 * dimensions, with guards for shifts and products that would leave their range.
 */
#include "cosine/cosine_arguments.h"

#include <cmath>
#include <cstddef>

#include "host/entry_frame.h"
#include "host/integer_checks.h"
#include "host/value_helpers.h"
#include "transforms/packet_geometry.h"

Anyval* check_real_data_and_level(KivCallContext* context, const aMatrix* data,
                                  const aComplex* level) {
    if (!is_real_array(data)) return fail(context, "must be real array", 1);
    if (signalling_differ(level->im, 0.0)) return fail(context, "must be real", 2);
    return nullptr;
}

const char* check_forward_level(double level) {
    if (level < 0.0 || level > 4294967295.0) return error_message(ERR_INVALID_LEVEL);
    if (signalling_differ(std::floor(level), level)) return error_message(ERR_MUST_BE_INTEGER);
    return nullptr;
}

bool divisible_by_pow2_wide(uint32_t n, uint32_t m, uint64_t level) {
    // Every level from 32 on asks the same of a 32-bit size: that it be 0.
    return divisible_by_pow2(n, m, level < 32 ? static_cast<uint32_t>(level) : 32u);
}

int bell_half_length(int size, uint32_t level) {
    // Size 1024 at level 3 gives 64, half of a 128-sample block. From level 31 on the shift count
    // would reach 32, the width of the int, so the answer is 0.
    return level >= 31 ? 0 : size >> (level + 1);
}

size_t plane_count(int n, int m) {
    const uint64_t count =
        static_cast<uint64_t>(n > 0 ? n : 0) * static_cast<uint64_t>(m > 0 ? m : 0);
    // Comparing against the quotient avoids multiplying count by the element size, which could
    // itself overflow.
    return count > SIZE_MAX / sizeof(double) ? SIZE_MAX : static_cast<size_t>(count);
}
