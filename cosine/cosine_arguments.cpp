/*
 * Decides whether a call's arrays, level and basis fit together, and derives the bell length and
 * buffer sizes from them. The forward path tests the level's range and wholeness before it is cast
 * to 32 bits. The inverse path goes through check_inverse_arguments and then check_inverse_basis,
 * which hands back the cast level and a zeroed result. A failure comes back as an error value or a
 * text, and null means go on.
 */
#include "cosine/cosine_arguments.h"

#include <cmath>
#include <cstddef>

#include "host/entry_frame.h"
#include "host/integer_checks.h"
#include "host/value_helpers.h"
#include "host/work_memory.h"
#include "transforms/packet_basis.h"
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

// A shift by 32, which level 31 would ask for, is undefined for an int, so deep levels answer 0
// directly. Size 16 at level 1 gives 16 >> 2 = 4, so a block of 8 is exactly its two edge zones.
int bell_half_length(int size, uint32_t level) {
    return level >= 31 ? 0 : size >> (level + 1);
}

// Negative sides count as 0, and the 64-bit product of two ints cannot wrap.
size_t plane_count(int n, int m) {
    const uint64_t count =
        static_cast<uint64_t>(n > 0 ? n : 0) * static_cast<uint64_t>(m > 0 ? m : 0);
    return count > SIZE_MAX / sizeof(double) ? SIZE_MAX : static_cast<size_t>(count);
}

Anyval* check_inverse_arguments(KivCallContext* context, const aMatrix* coefficients,
                                const aComplex* level, const aMatrix* basis) {
    if (Anyval* failure = check_real_data_and_level(context, coefficients, level)) return failure;
    if (!is_real_array(basis)) return fail(context, "must be real array", 3);
    return nullptr;
}

Anyval* check_inverse_basis(KivCallContext* context, const aMatrix* coefficients,
                            const aComplex* level, const aMatrix* basis, bool matrix,
                            uint32_t* levels, aMatrix** result) {
    const ColumnPointers columns = column_pointers(basis);
    if (!columns) return fail(context, ERR_OUT_OF_MEMORY, 0);
    if (const char* text = validate_basis_entries(columns.get(), basis->rows, basis->cols))
        return fail(context, text, 2);
    // A basis without rows covers nothing.
    if (basis->rows < 1) return fail(context, ERR_INVALID_PACKET_BASIS, 2);
    // The check comes before the cast, since converting a double outside the 32-bit range is
    // undefined.
    if (const char* text = check_unsigned_integer(level->re)) return fail(context, text, 2);
    *levels = static_cast<uint32_t>(level->re);
    const uint32_t rows = static_cast<uint32_t>(coefficients->rows);
    // A vector passes 1 here so that its rows alone are tested for divisibility.
    const uint32_t cols = matrix ? static_cast<uint32_t>(coefficients->cols) : 1;
    if (!divisible_by_pow2(rows, cols, *levels)) return fail(context, ERR_INVALID_LEVEL, 2);
    const ErrorCode too_deep = matrix ? ERR_INVALID_LEVEL_IN_BASIS : ERR_INVALID_LEVEL;
    const uint32_t depth = max_basis_level(columns.get(), basis->rows);
    if (!divisible_by_pow2(rows, cols, depth)) return fail(context, too_deep, 3);
    // Blocks below the bell's level are shorter than its two edge zones.
    if (depth > *levels) return fail(context, too_deep, 3);
    *result = new_real_matrix(context, rows, cols, true);
    if (!*result) return fail(context, ERR_OUT_OF_MEMORY, 0);
    // *result is already set when the cover fails, so a caller may use it only after a null
    // answer.
    if (const char* text = check_packet_basis(context, columns.get(), basis->rows, basis->cols))
        return fail(context, matrix ? error_message(ERR_INVALID_PACKET_BASIS) : text, 2);
    return nullptr;
}
