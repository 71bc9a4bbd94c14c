/*
 * Reports floating-point faults to the host as a thrown SE_FPE_Exception, either from the sticky
 * status flags of both units or at once for a caller that found the bad value itself.
 */
#include "host/error_texts.h"
#include "host/fpu_guards.h"
#include "host/host_values.h"

namespace {
constexpr uint32_t INVALID_FLAG = 0x01;
constexpr uint32_t ZERO_DIVIDE_FLAG = 0x04;
constexpr uint32_t OVERFLOW_FLAG = 0x08;

uint16_t read_x87_status_word() {
    uint16_t sw;
    __asm__ volatile("fnstsw %0" : "=m"(sw));
    return sw;
}
}  // namespace

void raise_recorded_fault() {
    // The flag bits of both units sit at the same positions.
    uint32_t flags = (read_mxcsr() | read_x87_status_word()) &
                     (INVALID_FLAG | ZERO_DIVIDE_FLAG | OVERFLOW_FLAG);
    if (!flags) return;
    // Cleared in both units before the throw, or the next call would raise the same fault again.
    load_mxcsr(read_mxcsr() & ~MXCSR_FLAG_BITS);
    __asm__ volatile("fnclex");
    // Flags of 0x0C, zero divide and overflow together, give SE_FLT_DIVIDE_BY_ZERO.
    uint32_t code = flags & INVALID_FLAG       ? SE_FLT_INVALID_OPERATION
                    : flags & ZERO_DIVIDE_FLAG ? SE_FLT_DIVIDE_BY_ZERO
                                               : SE_FLT_OVERFLOW;
    throw SE_FPE_Exception{0, code};
}

void raise_invalid_operation() { throw SE_FPE_Exception{0, SE_FLT_INVALID_OPERATION}; }

void raise_overflow() { throw SE_FPE_Exception{0, SE_FLT_OVERFLOW}; }
