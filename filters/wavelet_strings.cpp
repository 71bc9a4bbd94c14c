/*
 * Turns a wavelet string into a call of the family function it names. The text is split where its
 * digits begin, the letters are looked up in a fixed table, and the entry found decides how the
 * digits are read: as one decimal order, as two one-digit orders, or as nothing at all. The
 * numbers travel on as new host scalars, because the family functions take host values. Text that
 * does not fit is answered with one fixed error at position 1, and a failed allocation with an
 * error at position 0.
 */
#include "filters/wavelet_strings.h"

#include <cstring>

#include "filters/family_functions.h"
#include "host/entry_frame.h"
#include "host/work_memory.h"

namespace {
const char* const INVALID_STRING = "invalid filter wavelet string";

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

using Text = WorkBuffer<char>;

// The extra byte holds the terminator, so an empty run still gives a usable empty string. The
// result is null when the buffer cannot be had.
Text copy_text(const char* from, size_t count) {
    Text text = work_buffer<char>(uint64_t{count} + 1);
    if (text) {
        std::memcpy(text.get(), from, count);
        text[count] = '\0';
    }
    return text;
}

using OrderFunction = Anyval* (*)(KivCallContext*, const aComplex*);

// How a name reads its number.
enum class Number { decimal, two_digits, absent };

struct Name {
    const char* text;
    Number number;
    OrderFunction family;  // for decimal numbers
};

// In the order of comparison.
const Name names[] = {
    {"d", Number::decimal, daublet},       {"daub", Number::decimal, daublet},
    {"daublet", Number::decimal, daublet}, {"s", Number::decimal, symmlet},
    {"symm", Number::decimal, symmlet},    {"symmlet", Number::decimal, symmlet},
    {"c", Number::decimal, coiflet},       {"coif", Number::decimal, coiflet},
    {"coiflet", Number::decimal, coiflet}, {"bl", Number::decimal, bl},
    {"bs", Number::two_digits, nullptr},   {"Bspline", Number::two_digits, nullptr},
    {"haar", Number::absent, nullptr},
};

// The match is exact and respects case: "Bspline" is found, "bspline" is not.
const Name* find_name(const char* text) {
    for (const Name& n : names)
        if (std::strcmp(text, n.text) == 0) return &n;
    return nullptr;
}

// The decimal value of a run of digits; false when empty or beyond the
// 32-bit signed range.
bool read_decimal(const char* digits, double* value) {
    if (!*digits) return false;
    double v = 0;
    for (const char* c = digits; *c; ++c) {
        v = v * 10 + (*c - '0');
        // Tested after each digit, so a long run stops early instead of growing: 2147483647
        // passes, 2147483648 fails.
        if (v > 2147483647.0) return false;
    }
    *value = v;
    return true;
}

// A family function of one order, on a new host scalar.
Anyval* call_with(KivCallContext* ctx, OrderFunction family, double n) {
    aComplex* scalar = new_host_scalar(ctx, n, 0.0);
    if (!scalar) return fail(ctx, ERR_OUT_OF_MEMORY, 0);
    return family(ctx, scalar);
}

Anyval* call_family(KivCallContext* ctx, const Name* name, const char* number) {
    if (!name) return fail(ctx, INVALID_STRING, 1);
    switch (name->number) {
        case Number::decimal: {
            double n;
            if (!read_decimal(number, &n)) return fail(ctx, INVALID_STRING, 1);
            return call_with(ctx, name->family, n);
        }
        case Number::two_digits: {
            // Each digit is an order of its own, so "bs22" passes 2 and 2, while "bs2" and "bs222"
            // are refused.
            if (std::strlen(number) != 2) return fail(ctx, INVALID_STRING, 1);
            aComplex* m = new_host_scalar(ctx, number[0] - '0', 0.0);
            aComplex* k = new_host_scalar(ctx, number[1] - '0', 0.0);
            if (!m || !k) return fail(ctx, ERR_OUT_OF_MEMORY, 0);
            // Every error of a string blames the string.
            return remap_error_position(Bspline(ctx, m, k), {{2, 1}});
        }
        case Number::absent:
            if (*number) return fail(ctx, INVALID_STRING, 1);
            // "haar" is the daublet of order 2 and takes no digits, so "haar2" is refused above.
            return call_with(ctx, daublet, 2);
    }
    return fail(ctx, INVALID_STRING, 1);
}
}  // namespace

Anyval* parse_filter_string(KivCallContext* ctx, const aString* s) {
    const char* text = s->text ? s->text : "";
    const size_t length = std::strlen(text);
    for (size_t i = 0; i < length; ++i)
        if (!is_letter(text[i]) && !is_digit(text[i])) return fail(ctx, INVALID_STRING, 1);
    size_t first_digit = 0;
    while (first_digit < length && !is_digit(text[first_digit])) ++first_digit;
    // Refuses "4d". An empty string passes here and fails later, since no table name is empty.
    if (first_digit == 0 && length > 0) return fail(ctx, INVALID_STRING, 1);
    // After this loop the text is letters followed by digits, which lets read_decimal skip
    // checking its characters.
    for (size_t i = first_digit; i < length; ++i)
        if (is_letter(text[i])) return fail(ctx, INVALID_STRING, 1);

    Text name = copy_text(text, first_digit);
    Text number = copy_text(text + first_digit, length - first_digit);
    if (!name || !number) return fail(ctx, ERR_OUT_OF_MEMORY, 0);
    return call_family(ctx, find_name(name.get()), number.get());
}
