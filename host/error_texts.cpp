/*
 * Turns numeric failure codes into the texts that error values carry. The pack's own codes index a
 * table directly, while structured-exception codes are sparse and are searched for one by one.
 * Both lookups have a fallback text for codes they do not know, and the texts are static, so
 * callers never free them.
 */
#include "host/error_texts.h"

#include <cstring>

namespace {
// The index is the ErrorCode value, so the order here must follow the enum; the null at 0 stands
// for ERR_NONE.
const char* const kMessages[] = {
    nullptr,
    "interrupted",
    "must be integer",
    "must be even integer",
    "must be positive integer",
    "filter unimplemented",
    "out of memory",
    "invalid level",
    "invalid subband dimensions",
    "filter too long",
    "too many columns",
    "filter not user defined",
    "invalid packet index",
    "not a symmetric wavelet",
    "interval wavelets unimplemented",
    "invalid packet basis",
    "invalid level in packet basis",
    "must be 1 dimensional packet basis",
    "must be 2 dimensional packet basis",
    "invalid packet table",
    "invalid dimension",
    "internal fft error",
    "must be matrix",
};
// 23 entries make the last code 22, so ERR_UNKNOWN, 23, falls outside and gets "unknown error".
constexpr uint32_t kLastCode = sizeof(kMessages) / sizeof(kMessages[0]) - 1;

struct ExceptionName {
    uint32_t code;
    const char* text;
};
const ExceptionName kExceptionNames[] = {
    {0x80000001u, "EXCEPTION_GUARD_PAGE"},
    {0x80000002u, "EXCEPTION_DATATYPE_MISALIGNMENT"},
    {0x80000003u, "EXCEPTION_BREAKPOINT"},
    {0x80000004u, "EXCEPTION_SINGLE_STEP"},
    {0xC0000005u, "EXCEPTION_ACCESS_VIOLATION"},
    {0xC0000006u, "EXCEPTION_IN_PAGE_ERROR"},
    {0xC000001Du, "EXCEPTION_ILLEGAL_INSTRUCTION"},
    {0xC0000025u, "EXCEPTION_NONCONTINUABLE_EXCEPTION"},
    {0xC0000026u, "EXCEPTION_INVALID_DISPOSITION"},
    {0xC000008Cu, "EXCEPTION_ARRAY_BOUNDS_EXCEEDED"},
    {0xC000008Du, "EXCEPTION_FLT_DENORMAL_OPERAND"},
    {0xC000008Eu, "singularity"},
    {0xC000008Fu, "EXCEPTION_FLT_INEXACT_RESULT"},
    {0xC0000090u, "floating point error"},
    {0xC0000091u, "overflow"},
    {0xC0000092u, "EXCEPTION_FLT_STACK_CHECK"},
    {0xC0000093u, "EXCEPTION_FLT_UNDERFLOW"},
    {0xC0000094u, "EXCEPTION_INT_DIVIDE_BY_ZERO"},
    {0xC0000095u, "EXCEPTION_INT_OVERFLOW"},
    {0xC0000096u, "EXCEPTION_PRIV_INSTRUCTION"},
    {0xC00000FDu, "EXCEPTION_STACK_OVERFLOW"},
};
}  // namespace

const char* error_message(int32_t code) {
    // Negative codes wrap to large unsigned ones and fall out of the table.
    uint32_t index = static_cast<uint32_t>(code);
    // For example, -1 becomes 0xFFFFFFFF, which is above 22 and so never indexes the table.
    return index <= kLastCode ? kMessages[index] : "unknown error";
}

const char* exception_text(uint32_t code) {
    for (const ExceptionName& name : kExceptionNames)
        if (name.code == code) return name.text;
    return "EXCEPTION_UNKNOWN_EXCEPTION";
}

// Code 0 matches no text, because its table entry is null. Codes outside the table all match
// "unknown error", so a match there does not tell them apart.
bool is_error(const char* text, int32_t code) {
    const char* expected = error_message(code);
    return text && expected && std::strcmp(text, expected) == 0;
}
