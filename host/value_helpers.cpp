/*
 * Tests, fills and creates the host's array and scalar records. Arrays are stored by columns,
 * element (r, c) at c * ld + r, with a null plane standing for zeros, and a nested element is an
 * address word under a NESTED_MARK word. The tests keep such elements out of arithmetic, the store
 * functions allocate a missing plane on demand, and the creation functions hand their planes over
 * to the host through aMatrix::mk.
 */
#include "host/value_helpers.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <emmintrin.h>

#include "host/error_texts.h"
#include "host/integer_checks.h"
#include "host/work_memory.h"

namespace {
// No nonzero imaginary part; a NaN there ends the call.
bool imaginary_part_is_zero(const aMatrix* m) {
    if (!m->im) return true;
    // The scan stops at the first nonzero element, so a NaN ends the call only when it comes
    // before one.
    for (int c = 0; c < m->cols; ++c)
        for (int r = 0; r < m->rows; ++r)
            if (signalling_differ(m->im[c * m->ld + r], 0.0)) return false;
    return true;
}

// Whether any of a column's elements has the high word of a nested one. The
// words are compared as integers, never as doubles, two elements at a time
// and without an early exit.
bool column_reads_as_nested(const double* column, int rows) {
    // All bits set, which is NESTED_MARK in each of the four 32-bit lanes. The loads are unaligned
    // because an odd ld starts every other column 8 bytes off a 16-byte boundary.
    const __m128i mark = _mm_set1_epi32(-1);
    auto pair_hits = [&](int r) {
        return _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(column + r)), mark);
    };
    __m128i hits = _mm_setzero_si128();
    int r = 0;
    // With 11 rows, this loop takes elements 0 to 7, the next one 8 and 9, and the scalar test
    // below element 10. Low words that happen to match are also collected in hits, and the byte
    // mask discards them.
    for (; r + 8 <= rows; r += 8)
        hits = _mm_or_si128(hits, _mm_or_si128(_mm_or_si128(pair_hits(r), pair_hits(r + 2)),
                                                _mm_or_si128(pair_hits(r + 4), pair_hits(r + 6))));
    for (; r + 2 <= rows; r += 2) hits = _mm_or_si128(hits, pair_hits(r));
    // Bytes 4-7 and 12-15 are the high words.
    bool found = (_mm_movemask_epi8(hits) & 0xF0F0) != 0;
    if (r < rows) {
        uint64_t bits;
        std::memcpy(&bits, column + r, sizeof bits);
        found |= static_cast<uint32_t>(bits >> 32) == NESTED_MARK;
    }
    return found;
}
}  // namespace

bool holds_nested_elements(const aMatrix* m) {
    // The flag settles it without a scan; an array without the flag is still searched by its bits.
    if (m->flags & MATRIX_HOLDS_NESTED) return true;
    if (!m->re) return false;
    for (int c = 0; c < m->cols; ++c)
        if (column_reads_as_nested(m->re + c * m->ld, m->rows)) return true;
    return false;
}

// The tag is tested before the cast, so a scalar or string is never read as an aMatrix.
bool is_real_table(const Anyval* value) {
    return value && value->tag == TAG_ARRAY && imaginary_part_is_zero(static_cast<const aMatrix*>(value));
}

bool is_real_array(const Anyval* value) {
    return is_real_table(value) && !holds_nested_elements(static_cast<const aMatrix*>(value));
}

void plane_store_element(double* plane, int stride, int row, int column, double value) {
    if (plane) plane[column * stride + row] = value;
}

void plane_store_element_lazy(double** plane, int stride, int row, int column, uint32_t bytes,
                              double value) {
    // A zero for a missing plane needs no storage, as absence already means zero. The first
    // nonzero value allocates the whole plane with calloc, so the elements not yet written read as
    // 0.0. The comparison raises the invalid-operation fault when value is a NaN.
    if (!*plane) {
        if (signalling_equal(value, 0.0)) return;
        size_t count = bytes / sizeof(double);
        double* fresh = static_cast<double*>(std::calloc(count ? count : 1, sizeof(double)));
        if (!fresh) return;
        *plane = fresh;
    }
    (*plane)[column * stride + row] = value;
}

void matrix_set_real(aMatrix* m, int row, int column, double value) {
    plane_store_element_lazy(&m->re, m->ld, row, column, m->bytes, value);
}

void matrix_set_complex(aMatrix* m, int row, int column, double re, double im) {
    plane_store_element_lazy(&m->re, m->ld, row, column, m->bytes, re);
    plane_store_element_lazy(&m->im, m->ld, row, column, m->bytes, im);
}

void matrix_set_flags(aMatrix* m, uint32_t mask, bool flag) {
    // Only the bits of mask change: flags 2 with mask 4 become 6 when set and stay 2 when cleared.
    m->flags = (m->flags & ~mask) | (flag ? mask : 0u);
}

void matrix_mark_nested(aMatrix* m) {
    // The element that will hold this array counts as one more reference, so call this once per
    // stored element.
    m->refcount += 1;
    matrix_set_flags(m, MATRIX_IS_NESTED, true);
}

// inner must not be null. Only an inner array gets a reference and the nested flag; other values
// are stored by address alone.
void matrix_set_nested(aMatrix* m, int row, int column, Anyval* inner) {
    matrix_set_flags(m, MATRIX_HOLDS_NESTED, true);
    if (inner->tag == TAG_ARRAY) matrix_mark_nested(static_cast<aMatrix*>(inner));
    if (!m->re) {
        size_t count = m->bytes / sizeof(double);
        m->re = static_cast<double*>(std::calloc(count ? count : 1, sizeof(double)));
        if (!m->re) return;
    }
    // On this little-endian layout the first word is the low half of the double. The pair is
    // copied as bytes because its bits form a NaN, which should not pass through floating-point
    // code.
    uint32_t words[2] = {static_cast<uint32_t>(reinterpret_cast<uintptr_t>(inner)), NESTED_MARK};
    std::memcpy(&m->re[column * m->ld + row], words, sizeof words);
}

ColumnPointers column_pointers(const aMatrix* m) {
    const int cols = m->cols > 0 ? m->cols : 0;
    ColumnPointers columns = work_buffer<double*>(static_cast<uint64_t>(cols));
    if (!columns) return columns;
    // Without a real plane every pointer is null, so callers have to test the entries as well as
    // the buffer.
    for (int c = 0; c < cols; ++c) columns[c] = m->re ? m->re + c * m->ld : nullptr;
    return columns;
}

Anyval* scalar_to_matrix(KivCallContext* context, const aComplex* scalar) {
    // Both planes are owned until the host takes them: the test of the
    // imaginary part ends the call on a NaN.
    WorkBuffer<double> re = zeroed_work_buffer<double>(1);
    if (!re) return mkError(context, error_message(ERR_OUT_OF_MEMORY), 0, 0);
    WorkBuffer<double> im;
    if (signalling_differ(scalar->im, 0.0)) {
        im = zeroed_work_buffer<double>(1);
        if (!im) return mkError(context, error_message(ERR_OUT_OF_MEMORY), 0, 0);
    }
    // Noted before the call below, where release() gives up im.
    const bool complex = im != nullptr;
    Anyval* made = aMatrix::mk(context->allocator, 1, 1, re.release(), im.release(), sizeof(double));
    // A host that answers the 1 x 1 request with a scalar gives no array to
    // pass on as one.
    if (made->tag != TAG_ARRAY) return mkError(context, error_message(ERR_OUT_OF_MEMORY), 0, 0);
    aMatrix* m = static_cast<aMatrix*>(made);
    if (complex)
        matrix_set_complex(m, 0, 0, scalar->re, scalar->im);
    else
        matrix_set_real(m, 0, 0, scalar->re);
    return made;
}

// Answers null and sets *out on success; on an error text *out is left untouched.
const char* copy_packet_table_entry(KivCallContext* context, uint32_t low_word,
                                    uint32_t high_word, aMatrix** out) {
    if (high_word != NESTED_MARK) return error_message(ERR_INVALID_PACKET_TABLE);
    const Anyval* inner = reinterpret_cast<const Anyval*>(static_cast<uintptr_t>(low_word));
    if (inner->tag != TAG_ARRAY) return "must be array";
    const aMatrix* source = static_cast<const aMatrix*>(inner);
    // A level is an array of numbers: copied bit for bit, a nested element
    // would reach the copy without its reference.
    if (source->flags & MATRIX_HOLDS_NESTED) return error_message(ERR_INVALID_PACKET_TABLE);
    // The copy has its own ld, so the columns are copied one at a time with separate strides.
    aMatrix* copy = new_real_matrix(context, source->rows, source->cols, false);
    if (!copy) return error_message(ERR_OUT_OF_MEMORY);
    const int rows = std::max(source->rows, 0);
    for (int c = 0; c < source->cols; ++c) {
        double* into = copy->re + c * copy->ld;
        if (!source->re) {
            std::fill(into, into + rows, 0.0);
            continue;
        }
        const double* from = source->re + c * source->ld;
        std::copy(from, from + rows, into);
        // The flag test above misses an array that holds nested bits without being marked, so each
        // copied column is searched too.
        if (column_reads_as_nested(into, rows)) return error_message(ERR_INVALID_PACKET_TABLE);
    }
    *out = copy;
    return nullptr;
}

bool result_plane_fits(uint64_t rows, uint64_t cols) {
    // 2^31 / 8 is 268435456 elements, so 16384 x 16384 is just too large and the byte count stays
    // below 2^31. Both sides are limited first, which keeps the product from overflowing 64 bits;
    // a negative int converted to uint64_t fails that limit.
    constexpr uint64_t most_elements = (uint64_t{1} << 31) / sizeof(double);
    return rows <= INT32_MAX && cols <= INT32_MAX && rows * cols < most_elements;
}

// Null covers a size that does not fit, a lack of storage and a host that answered with a scalar.
// Unless zeroed is set, the caller has to write every element.
aMatrix* new_real_matrix(KivCallContext* context, uint64_t rows, uint64_t cols, bool zeroed) {
    if (!result_plane_fits(rows, cols)) return nullptr;
    const uint64_t count = rows * cols;
    WorkBuffer<double> plane = zeroed ? zeroed_work_buffer<double>(count) : work_buffer<double>(count);
    if (!plane) return nullptr;
    Anyval* made = aMatrix::mk(context->allocator, static_cast<int>(rows), static_cast<int>(cols),
                               plane.release(), nullptr,
                               static_cast<uint32_t>(count * sizeof(double)));
    // The plane is the host's now, whatever it answered.
    return made->tag == TAG_ARRAY ? static_cast<aMatrix*>(made) : nullptr;
}

aComplex* new_host_scalar(KivCallContext* context, double re, double im) {
    aComplex* scalar = nullptr;
    // The status is not looked at: scalar starts as null and is tested instead.
    allocator_new_scalar(context->allocator, &scalar);
    if (!scalar) return nullptr;
    scalar->tag = TAG_SCALAR;
    scalar->re = re;
    scalar->im = im;
    return scalar;
}
