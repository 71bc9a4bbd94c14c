// The shared table of failure texts and the texts of structured exceptions.
#pragma once

#include <cstdint>

enum ErrorCode : int32_t {
    ERR_NONE = 0,
    ERR_INTERRUPTED = 1,
    ERR_MUST_BE_INTEGER = 2,
    ERR_MUST_BE_EVEN_INTEGER = 3,
    ERR_MUST_BE_POSITIVE_INTEGER = 4,
    ERR_FILTER_UNIMPLEMENTED = 5,
    ERR_OUT_OF_MEMORY = 6,
    ERR_INVALID_LEVEL = 7,
    ERR_INVALID_SUBBAND_DIMENSIONS = 8,
    ERR_FILTER_TOO_LONG = 9,
    ERR_TOO_MANY_COLUMNS = 10,
    ERR_FILTER_NOT_USER_DEFINED = 11,
    ERR_INVALID_PACKET_INDEX = 12,
    ERR_NOT_SYMMETRIC = 13,
    ERR_INTERVAL_UNIMPLEMENTED = 14,
    ERR_INVALID_PACKET_BASIS = 15,
    ERR_INVALID_LEVEL_IN_BASIS = 16,
    ERR_MUST_BE_1D_BASIS = 17,
    ERR_MUST_BE_2D_BASIS = 18,
    ERR_INVALID_PACKET_TABLE = 19,
    ERR_INVALID_DIMENSION = 20,
    ERR_INTERNAL_FFT = 21,
    ERR_MUST_BE_MATRIX = 22,
    ERR_UNKNOWN = 23,
};

// Null for code 0; "unknown error" for any code outside 1..22.
const char* error_message(int32_t code);

// Never null.
const char* exception_text(uint32_t code);

// Structured-exception codes of the three trapped floating-point faults.
constexpr uint32_t SE_FLT_DIVIDE_BY_ZERO = 0xC000008Eu;
constexpr uint32_t SE_FLT_INVALID_OPERATION = 0xC0000090u;
constexpr uint32_t SE_FLT_OVERFLOW = 0xC0000091u;
constexpr uint32_t SE_INT_DIVIDE_BY_ZERO = 0xC0000094u;

// True when `text` is the table's text for `code` (texts compare by content).
bool is_error(const char* text, int32_t code);
