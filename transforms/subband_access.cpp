/*
 * Copies one packet out of a real vector or matrix split into packets, or returns a new matrix
 * with that packet replaced; the input data is never written. The four general entry points check
 * their arguments, turn level and index into a block through the packet geometry helpers, and pass
 * it to read_block or replace_block. The smooth and detail entry points fix the index themselves,
 * wrap it as a host scalar, call a general entry point and remap the argument positions in its
 * errors. Values must be range-checked before they are truncated, and the level accepted before
 * the index is compared with the level's width.
 */
#include "transforms/subband_access.h"

#include <cmath>

#include "host/entry_frame.h"
#include "host/integer_checks.h"
#include "host/value_helpers.h"
#include "transforms/packet_geometry.h"
#include "transforms/real_arguments.h"

namespace {

// Largest value that converts to uint32_t. The bound is inclusive, so 4294967295.0 passes and
// 4294967295.5 does not.
constexpr double kMaxUnsigned = 4294967295.0;

// The comparisons below must end the call on a NaN also where the processor
// only records the fault, before the value is converted.
double checked(double v) {
    if (std::isnan(v))
        raise_invalid_operation();
    return v;
}

// checked runs on the left of the &&, so a NaN is raised before either comparison. Fractions pass:
// 2.7 is in range, while -0.5 is refused even though it would truncate to 0.
bool in_unsigned_range(double v) { return checked(v) >= 0.0 && v <= kMaxUnsigned; }

// 3.0 equals its floor and passes; 2.5 has the floor 2.0 and fails. This says nothing about sign
// or size, which the callers test separately.
bool is_whole(double v) { return signalling_equal(std::floor(v), v); }

// check_unsigned_integer with its range failure told as `out_of_range`.
const char* check_whole(double v, ErrorCode out_of_range) {
    const char* text = check_unsigned_integer(v);
    // A null text means the value was accepted and is returned as it is. Just the range error is
    // reworded; other failures keep their own text.
    return text && is_error(text, ERR_INVALID_LEVEL) ? error_message(out_of_range) : text;
}

// A matrix packet index: integral, not above the range ("invalid level"),
// not negative.
const char* check_row_or_column_index(double v) {
    const char* text = check_unsigned_integer(v);
    // The same range error covers both ends, so the sign decides the message: a negative index
    // gets the positive-integer message, one that is too large keeps "invalid level".
    if (text && is_error(text, ERR_INVALID_LEVEL) && v < 0.0)
        return error_message(ERR_MUST_BE_POSITIVE_INTEGER);
    return text;
}

// Indices of the packets of a level admitted by the size (at most 30).
bool below_level_width(double index, uint32_t level) {
    // The comparison is made on the double, before conversion. At level 3 the width is 8, so 7.5
    // passes and later truncates to 7, while 8.0 and -0.5 fail. The shift needs a level below 32,
    // so callers run level_ok first.
    return index >= 0.0 && index < static_cast<double>(uint32_t{1} << level);
}

// Converting a double outside the range of uint32_t is undefined, so each caller has tested the
// value before it gets here.
uint32_t truncated(double v) { return static_cast<uint32_t>(v); }

// A negative extent would wrap to a huge unsigned size; this relies on the host's extents being
// zero or more.
uint32_t size_of(int32_t extent) { return static_cast<uint32_t>(extent); }

// One axis of a packet, and the packet's block in a level's matrix.
struct Segment {
    // Zero-based offset along the axis; the segment covers start up to, but not including, start +
    // length.
    uint32_t start;
    uint32_t length;
};
struct Block {
    Segment rows;
    Segment cols;
};

// n is the full extent of the axis, not the packet's length. Offset and length must come from the
// same three arguments, or the segment would not match a packet.
Segment packet_segment(uint32_t n, uint32_t index, uint32_t level) {
    return {subband_offset(n, index, level), subband_length(n, index, level)};
}

Block packet_of_vector(const aMatrix* data, uint32_t index, uint32_t level) {
    // A vector is handled as a single column, so the column segment is fixed at column 0 with
    // length 1 and the matrix copy loops serve both cases.
    return {packet_segment(size_of(data->rows), index, level), {0, 1}};
}

Block packet_of_matrix(const aMatrix* data, uint32_t row_index, uint32_t column_index,
                       uint32_t level) {
    return {packet_segment(size_of(data->rows), row_index, level),
            packet_segment(size_of(data->cols), column_index, level)};
}

Anyval* read_block(KivCallContext* ctx, const aMatrix* data, const Block& block) {
    aMatrix* result = new_real_matrix(ctx, static_cast<int>(block.rows.length),
                                      static_cast<int>(block.cols.length), false);
    // Position 0 stands for a failure that belongs to no argument.
    if (!result)
        return fail(ctx, ERR_OUT_OF_MEMORY, 0);
    // Results are stored by column, with ld as the step from one column to the next, so ld and not
    // the row count must be used. With rows.start 4 and length 2, result rows 0 and 1 come from
    // data rows 4 and 5.
    for (uint32_t c = 0; c < block.cols.length; ++c)
        for (uint32_t r = 0; r < block.rows.length; ++r)
            result->re[c * result->ld + r] = matrix_real(
                data, static_cast<int>(block.rows.start + r), static_cast<int>(block.cols.start + c));
    return result;
}

// A copy of the data with `source` over the block.
Anyval* replace_block(KivCallContext* ctx, const aMatrix* data, const Block& block,
                      const aMatrix* source) {
    aMatrix* result = new_real_matrix(ctx, data->rows, data->cols, false);
    if (!result)
        return fail(ctx, ERR_OUT_OF_MEMORY, 0);
    // The whole matrix is copied first and the block written over it afterwards; in the other
    // order the old packet would overwrite the new one.
    for (int c = 0; c < data->cols; ++c)
        for (int r = 0; r < data->rows; ++r)
            result->re[c * result->ld + r] = matrix_real(data, r, c);
    // There is no size check here: source is read at every position of the block, so the callers
    // must have matched its dimensions to the block beforehand.
    for (uint32_t c = 0; c < block.cols.length; ++c)
        for (uint32_t r = 0; r < block.rows.length; ++r)
            result->re[(block.cols.start + c) * result->ld + block.rows.start + r] =
                matrix_real(source, static_cast<int>(r), static_cast<int>(c));
    return result;
}

// A packet index that a forwarder supplies, as a new host scalar.
Anyval* supply_index(KivCallContext* ctx, double index, aComplex** out) {
    *out = new_host_scalar(ctx, index);
    // Null means success, as in the check functions. After a failure *out is null and must not be
    // used.
    return *out ? nullptr : fail(ctx, ERR_OUT_OF_MEMORY, 0);
}

// The packet indices of a two-dimensional forwarder.
struct PacketIndices {
    double row_index;
    double column_index;
};

// The detail packet that a direction string names.
bool parse_direction(const aString* text, PacketIndices* out) {
    const char* s = text->text;
    // s[1] is read only when s[0] is not the terminator, so an empty string is not read past its
    // end. Exactly one character is accepted: "H" passes, "HV" does not.
    if (!s || s[0] == '\0' || s[1] != '\0')
        return false;
    switch (s[0]) {
        // H takes row packet 1 and column packet 0, V the reverse, and D packet 1 on both axes.
        // Lower-case letters fall to the default, and out is left unset on failure.
        case 'H':
            *out = {1.0, 0.0};
            return true;
        case 'V':
            *out = {0.0, 1.0};
            return true;
        case 'D':
            *out = {1.0, 1.0};
            return true;
        default:
            return false;
    }
}

// The forwarders' shared first checks: the data's kind and the level.
Anyval* check_vector_and_level(KivCallContext* ctx, const aMatrix* data, const aComplex* level) {
    // Returns null when both arguments pass. Only kinds are tested here; the level's value is left
    // to the general entry point.
    if (!is_real_vector(data))
        return fail(ctx, "must be real vector", 1);
    if (!is_real_scalar(level))
        return fail(ctx, "must be real", 2);
    return nullptr;
}
Anyval* check_array_and_level(KivCallContext* ctx, const aMatrix* data, const aComplex* level) {
    if (!is_real_array(data))
        return fail(ctx, "must be real array", 1);
    if (!is_real_scalar(level))
        return fail(ctx, "must be real", 2);
    return nullptr;
}

Anyval* forward_get(KivCallContext* ctx, const aMatrix* data, const aComplex* level,
                    double index) {
    // Checking before supply_index means that a wrong argument is reported without allocating a
    // scalar first.
    if (Anyval* failure = check_vector_and_level(ctx, data, level))
        return failure;
    aComplex* k;
    if (Anyval* failure = supply_index(ctx, index, &k))
        return failure;
    // The index is argument 3 of get_subband, but the forwarder's caller never passed one, so an
    // error there is moved to position 0. Data and level have the same positions in both and need
    // no entry.
    return remap_error_position(get_subband(ctx, data, level, k), {{3, 0}});
}

Anyval* forward_put(KivCallContext* ctx, const aMatrix* data, const aComplex* level,
                    const aMatrix* subband, double index) {
    if (Anyval* failure = check_vector_and_level(ctx, data, level))
        return failure;
    // Tested here so that it comes before the index is allocated, and with the caller's position 3
    // instead of put_subband's 4.
    if (!is_real_vector(subband))
        return fail(ctx, "must be real vector", 3);
    aComplex* k;
    if (Anyval* failure = supply_index(ctx, index, &k))
        return failure;
    return remap_error_position(put_subband(ctx, data, level, k, subband), {{3, 0}, {4, 3}});
}

// Unlike forward_get, this tests no argument kinds itself; callers run check_array_and_level
// first.
Anyval* forward_get2d(KivCallContext* ctx, const aMatrix* data, const aComplex* level,
                      PacketIndices packet) {
    aComplex* i;
    aComplex* j;
    if (Anyval* failure = supply_index(ctx, packet.row_index, &i))
        return failure;
    if (Anyval* failure = supply_index(ctx, packet.column_index, &j))
        return failure;
    return remap_error_position(get_subband2d(ctx, data, level, i, j), {{3, 0}, {4, 0}});
}

Anyval* forward_put2d(KivCallContext* ctx, const aMatrix* data, const aComplex* level,
                      const aMatrix* block, PacketIndices packet) {
    aComplex* i;
    aComplex* j;
    if (Anyval* failure = supply_index(ctx, packet.row_index, &i))
        return failure;
    if (Anyval* failure = supply_index(ctx, packet.column_index, &j))
        return failure;
    // Both indices are supplied here, so their errors go to position 0; the block is argument 5 of
    // put_subband2d but argument 3 of the forwarders.
    return remap_error_position(put_subband2d(ctx, data, level, i, j, block),
                                {{3, 0}, {4, 0}, {5, 3}});
}

// Packet 0 on both axes, the one pair that lies within the width of every level, including level
// 0.
constexpr PacketIndices kSmooth2d{0.0, 0.0};

}  // namespace

Anyval* get_subband(KivCallContext* ctx, const aMatrix* data, const aComplex* level,
                    const aComplex* index) {
    if (!is_real_vector(data))
        return fail(ctx, "must be real vector", 1);
    if (!is_real_scalar(level))
        return fail(ctx, "must be real", 2);
    if (!is_real_scalar(index))
        return fail(ctx, "must be real", 3);
    // Kinds of all arguments are tested before any value, and this order decides which error is
    // reported when several arguments are wrong.
    if (const char* text = check_unsigned_integer(level->re))
        return fail(ctx, text, 2);
    if (const char* text = check_whole(index->re, ERR_INVALID_PACKET_INDEX))
        return fail(ctx, text, 3);
    const uint32_t levels = truncated(level->re);
    // The second extent is given as 1 because a vector is split along its rows alone. This must
    // precede below_level_width, which shifts by the level.
    if (!level_ok(size_of(data->rows), 1, levels))
        return fail(ctx, ERR_INVALID_LEVEL, 2);
    if (!below_level_width(index->re, levels))
        return fail(ctx, ERR_INVALID_PACKET_INDEX, 3);
    return read_block(ctx, data, packet_of_vector(data, truncated(index->re), levels));
}

Anyval* get_subband2d(KivCallContext* ctx, const aMatrix* data, const aComplex* level,
                      const aComplex* row_index, const aComplex* column_index) {
    if (!is_real_array(data))
        return fail(ctx, "must be real array", 1);
    if (!is_real_scalar(level))
        return fail(ctx, "must be real", 2);
    if (!is_real_scalar(row_index))
        return fail(ctx, "must be real", 3);
    if (!is_real_scalar(column_index))
        return fail(ctx, "must be real", 4);
    if (const char* text = check_unsigned_integer(level->re))
        return fail(ctx, text, 2);
    if (const char* text = check_row_or_column_index(row_index->re))
        return fail(ctx, text, 3);
    if (const char* text = check_row_or_column_index(column_index->re))
        return fail(ctx, text, 4);
    const uint32_t levels = truncated(level->re);
    if (!level_ok(size_of(data->rows), size_of(data->cols), levels))
        return fail(ctx, ERR_INVALID_LEVEL, 2);
    // level_ok is also used with a second extent of 1 for vectors, so a single column needs its
    // own test here: as a two-dimensional array it is accepted at level 0 and no deeper.
    if (data->cols == 1 && levels > 0)
        return fail(ctx, ERR_INVALID_LEVEL, 2);
    if (!below_level_width(row_index->re, levels))
        return fail(ctx, ERR_INVALID_PACKET_INDEX, 3);
    if (!below_level_width(column_index->re, levels))
        return fail(ctx, ERR_INVALID_PACKET_INDEX, 4);
    return read_block(ctx, data,
                      packet_of_matrix(data, truncated(row_index->re),
                                       truncated(column_index->re), levels));
}

// Level and index are tested only for their range and then truncated.
Anyval* put_subband(KivCallContext* ctx, const aMatrix* data, const aComplex* level,
                    const aComplex* index, const aMatrix* subband) {
    if (!is_real_vector(data))
        return fail(ctx, "must be real vector", 1);
    if (!is_real_scalar(level))
        return fail(ctx, "must be real", 2);
    if (!is_real_scalar(index))
        return fail(ctx, "must be real", 3);
    if (!is_real_vector(subband))
        return fail(ctx, "must be real vector", 4);
    // A level of 2.7 with an index of 1.9 is accepted and selects packet 1 of level 2, where
    // get_subband insists on whole numbers.
    if (!in_unsigned_range(level->re))
        return fail(ctx, ERR_INVALID_LEVEL, 2);
    if (!in_unsigned_range(index->re))
        return fail(ctx, ERR_INVALID_PACKET_INDEX, 3);
    const uint32_t levels = truncated(level->re);
    if (!level_ok(size_of(data->rows), 1, levels))
        return fail(ctx, ERR_INVALID_LEVEL, 2);
    if (!below_level_width(index->re, levels))
        return fail(ctx, ERR_INVALID_PACKET_INDEX, 3);
    const Block block = packet_of_vector(data, truncated(index->re), levels);
    // The length must match exactly, since replace_block reads as many elements as the packet has.
    if (size_of(subband->rows) != block.rows.length)
        return fail(ctx, ERR_INVALID_SUBBAND_DIMENSIONS, 4);
    return replace_block(ctx, data, block, subband);
}

// The level's range before its integrality; an index has no sign test of its
// own, a negative one is not below the level's width.
Anyval* put_subband2d(KivCallContext* ctx, const aMatrix* data, const aComplex* level,
                      const aComplex* row_index, const aComplex* column_index,
                      const aMatrix* block) {
    if (!is_real_array(data))
        return fail(ctx, "must be real array", 1);
    if (!is_real_scalar(level))
        return fail(ctx, "must be real", 2);
    if (!is_real_scalar(row_index))
        return fail(ctx, "must be real", 3);
    if (!is_real_scalar(column_index))
        return fail(ctx, "must be real", 4);
    if (!is_real_array(block))
        return fail(ctx, "must be real array", 5);
    if (!in_unsigned_range(level->re))
        return fail(ctx, ERR_INVALID_LEVEL, 2);
    if (!is_whole(level->re))
        return fail(ctx, ERR_MUST_BE_INTEGER, 2);
    const aComplex* indices[] = {row_index, column_index};
    for (int axis = 0; axis < 2; ++axis) {
        const double v = indices[axis]->re;
        // Just the upper limit is tested here. An index of -1.0 passes this and the whole-number
        // test, then fails below_level_width as an invalid packet index; -0.5 already fails as not
        // an integer. Positions 3 and 4 follow from the axis, and the row index is judged
        // completely before the column index.
        if (checked(v) > kMaxUnsigned)
            return fail(ctx, ERR_INVALID_LEVEL, 3 + axis);
        if (!is_whole(v))
            return fail(ctx, ERR_MUST_BE_INTEGER, 3 + axis);
    }
    const uint32_t levels = truncated(level->re);
    if (!level_ok(size_of(data->rows), size_of(data->cols), levels))
        return fail(ctx, ERR_INVALID_LEVEL, 2);
    if (data->cols == 1 && levels > 0)
        return fail(ctx, ERR_INVALID_LEVEL, 2);
    if (!below_level_width(row_index->re, levels))
        return fail(ctx, ERR_INVALID_PACKET_INDEX, 3);
    if (!below_level_width(column_index->re, levels))
        return fail(ctx, ERR_INVALID_PACKET_INDEX, 4);
    const Block packet =
        packet_of_matrix(data, truncated(row_index->re), truncated(column_index->re), levels);
    // Both extents must match, so a transposed block is refused unless the packet is square.
    if (size_of(block->rows) != packet.rows.length || size_of(block->cols) != packet.cols.length)
        return fail(ctx, ERR_INVALID_SUBBAND_DIMENSIONS, 5);
    return replace_block(ctx, data, packet, block);
}

Anyval* get_smooth(KivCallContext* ctx, const aMatrix* data, const aComplex* level) {
    return forward_get(ctx, data, level, 0.0);
}

// Index 1 needs a level of at least 1; at level 0 the width is 1 and the general check refuses it.
Anyval* get_detail(KivCallContext* ctx, const aMatrix* data, const aComplex* level) {
    return forward_get(ctx, data, level, 1.0);
}

Anyval* put_smooth(KivCallContext* ctx, const aMatrix* data, const aComplex* level,
                   const aMatrix* subband) {
    return forward_put(ctx, data, level, subband, 0.0);
}

Anyval* put_detail(KivCallContext* ctx, const aMatrix* data, const aComplex* level,
                   const aMatrix* subband) {
    return forward_put(ctx, data, level, subband, 1.0);
}

Anyval* get_smooth2d(KivCallContext* ctx, const aMatrix* data, const aComplex* level) {
    if (Anyval* failure = check_array_and_level(ctx, data, level))
        return failure;
    return forward_get2d(ctx, data, level, kSmooth2d);
}

Anyval* get_detail2d(KivCallContext* ctx, const aMatrix* data, const aComplex* level,
                     const aString* direction) {
    if (Anyval* failure = check_array_and_level(ctx, data, level))
        return failure;
    PacketIndices packet;
    // The direction is parsed before the level's value is examined, so with both wrong the
    // direction is the error reported.
    if (!parse_direction(direction, &packet))
        return fail(ctx, "invalid 2d wavelet string", 3);
    return forward_get2d(ctx, data, level, packet);
}

Anyval* put_smooth2d(KivCallContext* ctx, const aMatrix* data, const aComplex* level,
                     const aMatrix* block) {
    if (Anyval* failure = check_array_and_level(ctx, data, level))
        return failure;
    if (!is_real_array(block))
        return fail(ctx, "must be real array", 3);
    return forward_put2d(ctx, data, level, block, kSmooth2d);
}

Anyval* put_detail2d(KivCallContext* ctx, const aMatrix* data, const aComplex* level,
                     const aMatrix* block, const aString* direction) {
    if (Anyval* failure = check_array_and_level(ctx, data, level))
        return failure;
    // The block is tested before the direction, in argument order, and the direction is argument 4
    // here rather than 3 as in get_detail2d.
    if (!is_real_array(block))
        return fail(ctx, "must be real array", 3);
    PacketIndices packet;
    if (!parse_direction(direction, &packet))
        return fail(ctx, "invalid 2d wavelet string", 4);
    return forward_put2d(ctx, data, level, block, packet);
}
