/*
 * Builds and reads the levels of a packet table held in a host array. The container comes first,
 * since its row count fixes the number of levels; then either zeroed arrays or copies of the
 * user's levels are stored in it, both through store_level. An element can therefore be a nested
 * array or, for a single sample, a plain number, and readers must allow for both. A filling
 * operation that fails partway leaves the levels stored so far in the container.
 */
#include "transforms/packet_table.h"

#include <cstdint>

#include "host/error_texts.h"
#include "host/value_helpers.h"
#include "host/work_memory.h"
#include "transforms/packet_geometry.h"

namespace {

// Stores a level made by the host: an array as a nested element; a scalar
// (the host's answer to a 1 x 1 request) as a plain number.
void store_level(aMatrix* table, uint32_t level, Anyval* value) {
    const int row = static_cast<int>(level);
    // The tag has to be tested before the cast, because a scalar has no rows, columns or plane to
    // read.
    if (value->tag == TAG_ARRAY) {
        matrix_set_nested(table, row, 0, value);
    } else {
        const aComplex* scalar = static_cast<const aComplex*>(value);
        matrix_set_complex(table, row, 0, scalar->re, scalar->im);
    }
}

// Size of a level as stored: a scalar copy counts as 1 x 1.
void level_size(const Anyval* value, uint32_t* rows, uint32_t* cols) {
    if (value->tag == TAG_ARRAY) {
        const aMatrix* m = static_cast<const aMatrix*>(value);
        *rows = static_cast<uint32_t>(m->rows);
        *cols = static_cast<uint32_t>(m->cols);
    } else {
        *rows = 1;
        *cols = 1;
    }
}

// Copies element l of the user's table into the container.
const char* copy_level(KivCallContext* context, aMatrix* table, const aMatrix* user,
                       uint32_t level, uint32_t* rows, uint32_t* cols) {
    const ElementWords words = element_words(user->re, static_cast<int>(level));
    aMatrix* copy = nullptr;
    // A failed copy returns before the store, so this element of the container keeps its former
    // content.
    if (const char* text = copy_packet_table_entry(context, words.low, words.high, &copy))
        return text;
    store_level(table, level, copy);
    level_size(copy, rows, cols);
    return nullptr;
}

}  // namespace

Anyval* packet_table_container(KivCallContext* context, uint32_t levels) {
    // The sum is taken in 64 bits, as the largest 32-bit level count would otherwise wrap to 0
    // elements.
    const uint64_t elements = uint64_t{levels} + 1;
    // This test comes before the narrowing of the element count and byte size in the call below.
    if (!result_plane_fits(elements, 1))
        return nullptr;
    WorkBuffer<double> plane = zeroed_work_buffer<double>(elements);
    if (!plane)
        return nullptr;
    // release() gives up the buffer's ownership, so the plane now belongs with the new array and
    // not with this function.
    return aMatrix::mk(context->allocator, static_cast<int>(elements), 1, plane.release(), nullptr,
                       static_cast<uint32_t>(elements * sizeof(double)));
}

const char* packet_table_init(KivCallContext* context, aMatrix* table, uint32_t rows,
                              uint32_t cols) {
    const int32_t levels = packet_table_levels(table);
    // The negative test comes first: a container without rows gives -1, which would turn into a
    // huge level count in the cast. Eight rows of a vector admit level 3, so a container of five
    // elements is refused.
    if (levels < 0 || !level_ok(rows, cols, static_cast<uint32_t>(levels)))
        return error_message(ERR_INVALID_PACKET_TABLE);
    const uint64_t elements = uint64_t{rows} * cols;
    // All levels have the same size, so one test before the loop covers every narrowing inside it.
    if (!result_plane_fits(rows, cols))
        return error_message(ERR_OUT_OF_MEMORY);
    for (uint32_t l = 0; l <= static_cast<uint32_t>(levels); ++l) {
        // Each level needs its own plane, because the previous one was released to its array.
        WorkBuffer<double> plane = zeroed_work_buffer<double>(elements);
        if (!plane)
            return error_message(ERR_OUT_OF_MEMORY);
        Anyval* level = aMatrix::mk(context->allocator, static_cast<int>(rows),
                                    static_cast<int>(cols), plane.release(), nullptr,
                                    static_cast<uint32_t>(elements * sizeof(double)));
        store_level(table, l, level);
    }
    return nullptr;
}

const char* packet_table_copy_validated(KivCallContext* context, aMatrix* table,
                                        const aMatrix* user) {
    const char* invalid = error_message(ERR_INVALID_PACKET_TABLE);
    if (user->cols < 1)
        return invalid;
    // Every element is checked before the first copy, so a table with a plain number among its
    // levels is refused with nothing stored.
    for (int r = 0; r < user->rows; ++r)
        if (!is_nested_element(user->re, r))
            return invalid;
    if (user->rows != table->rows)
        return invalid;
    const uint32_t levels = static_cast<uint32_t>(user->rows - 1);

    uint32_t rows0 = 0;
    uint32_t cols0 = 0;
    // Level 0 sets the size that the others must match. With a single level, level_ok accepts 3 x
    // 0, since floor_log2(0) is 0, so missing columns need the extra test below.
    if (const char* text = copy_level(context, table, user, 0, &rows0, &cols0))
        return text;
    // Rows without columns hold no packet, and the vector forms would read
    // them as a column.
    if (!level_ok(rows0, cols0, levels) || (rows0 > 0 && cols0 == 0))
        return invalid;
    for (uint32_t l = 1; l <= levels; ++l) {
        uint32_t rows = 0;
        uint32_t cols = 0;
        if (const char* text = copy_level(context, table, user, l, &rows, &cols))
            return text;
        // Sizes are compared as stored, so a scalar copy matches a 1 x 1 array.
        if (rows != rows0 || cols != cols0)
            return invalid;
    }
    return nullptr;
}

aMatrix* packet_table_level(const aMatrix* table, uint32_t level) {
    if (table->cols < 1 || level >= static_cast<uint32_t>(table->rows))
        return nullptr;
    const int index = static_cast<int>(level);
    // A level stored as a plain number ends here with null, so callers handling a single sample
    // need another way to read it.
    if (!is_nested_element(table->re, index))
        return nullptr;
    Anyval* value = nested_value(table->re, index);
    return value->tag == TAG_ARRAY ? static_cast<aMatrix*>(value) : nullptr;
}

uint32_t packet_table_rows(const aMatrix* table) {
    // A 1 x 1 level kept as a plain number also yields 0, so 0 does not prove that the data is
    // empty.
    const aMatrix* level0 = packet_table_level(table, 0);
    return level0 ? static_cast<uint32_t>(level0->rows) : 0;
}

uint32_t packet_table_cols(const aMatrix* table) {
    const aMatrix* level0 = packet_table_level(table, 0);
    return level0 ? static_cast<uint32_t>(level0->cols) : 0;
}

int32_t packet_table_levels(const aMatrix* table) { return table->rows - 1; }
