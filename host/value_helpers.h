// Building and filling host arrays element by element.
//
// Two host rules live here: a missing data plane reads as zeros, and an
// element may hold a nested value (its address in the low word, all ones in
// the high word).
#pragma once

#include "host/host_values.h"
#include "host/work_memory.h"

// A real array of numbers: tag 5, no nonzero imaginary part, and no element
// that is or reads as a nested one (holds_nested_elements). Every argument
// that must be a real array is tested with this, so that no element copied
// from it into a result can read as nested without being stored as one.
bool is_real_array(const Anyval* value);

// A real array whose elements may be nested, as a packet table's are: tag 5
// and no nonzero imaginary part.
bool is_real_table(const Anyval* value);

// Container flag 2, or an element whose high word is that of a nested one
// (0xFFFFFFFF), whatever the flags say.
bool holds_nested_elements(const aMatrix* m);

void plane_store_element(double* plane, int stride, int row, int column, double value);
void plane_store_element_lazy(double** plane, int stride, int row, int column,
                              uint32_t bytes, double value);

void matrix_set_real(aMatrix* m, int row, int column, double value);
void matrix_set_complex(aMatrix* m, int row, int column, double re, double im);
void matrix_set_flags(aMatrix* m, uint32_t mask, bool flag);
void matrix_mark_nested(aMatrix* m);
void matrix_set_nested(aMatrix* m, int row, int column, Anyval* inner);

// Entry c is the start of column c of the real plane (null entries when there
// is none); null when the allocation fails.
ColumnPointers column_pointers(const aMatrix* m);

// A new 1 x 1 array holding the scalar, or an error value ("out of memory",
// also when the host answers the request with a scalar).
Anyval* scalar_to_matrix(KivCallContext* context, const aComplex* scalar);

// Copies the array held by a nested element into a new array (real part
// only). Answers an error text, or null on success; an inner array that holds
// nested elements is no level of a table ("invalid packet table").
const char* copy_packet_table_entry(KivCallContext* context, uint32_t low_word,
                                    uint32_t high_word, aMatrix** out);

// Raw words of an element, for nested values.
struct ElementWords {
    uint32_t low;
    uint32_t high;
};
inline ElementWords element_words(const double* plane, int index) {
    ElementWords words;
    __builtin_memcpy(&words, &plane[index], sizeof words);
    return words;
}
inline bool is_nested_element(const double* plane, int index) {
    return plane && element_words(plane, index).high == NESTED_MARK;
}
// A number whose bits read as a nested element (a NaN with the high word all
// ones): stored as it is, it would point anywhere.
inline bool reads_as_nested(double value) {
    ElementWords words;
    __builtin_memcpy(&words, &value, sizeof words);
    return words.high == NESTED_MARK;
}
inline Anyval* nested_value(const double* plane, int index) {
    return reinterpret_cast<Anyval*>(static_cast<uintptr_t>(element_words(plane, index).low));
}

// Element (row, column) of the real plane, zero when the plane is missing.
inline double matrix_real(const aMatrix* m, int row, int column) {
    return m->re ? m->re[column * m->ld + row] : 0.0;
}
inline double matrix_imag(const aMatrix* m, int row, int column) {
    return m->im ? m->im[column * m->ld + row] : 0.0;
}

// The one limit on an array that the pack makes for the host: rows and
// columns each at most 2^31 - 1 and a plane below 2^31 bytes, so that every
// element is reached with the platform's 32-bit signed offsets (no larger
// block is granted on the platform either). Sizes of any width, in 64 bits.
bool result_plane_fits(uint64_t rows, uint64_t cols);

// A new rows x cols real host array on a plane of the pack's allocation,
// zeroed when `zeroed`. Null when result_plane_fits refuses the size,
// storage runs out or the host answers with something other than an array
// (a scalar for 1 x 1).
aMatrix* new_real_matrix(KivCallContext* context, uint64_t rows, uint64_t cols,
                         bool zeroed = true);
