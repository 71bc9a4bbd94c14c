// Floating-point guards of every entry frame.
//
// Arithmetic runs in SSE2 and the 32-bit libm in x87, so both units get the
// same setting: invalid operation, division by zero and overflow trapped;
// denormal, underflow and precision masked. The caller's settings come back
// on every exit, also when a trap unwinds through the frame.
#pragma once

#include <cstdint>
#include <exception>

constexpr uint16_t FPU_GUARD_CONTROL_WORD = 0x0372;

// MXCSR with the three traps unmasked and the other three masked, rounding to
// nearest and keeping denormals, as the x87 word sets that unit.
constexpr uint32_t MXCSR_GUARD_MASKS = 0x1900;
constexpr uint32_t MXCSR_FLAG_BITS = 0x003F;

inline uint16_t read_x87_control_word() {
    uint16_t cw;
    __asm__ volatile("fnstcw %0" : "=m"(cw));
    return cw;
}
inline void load_x87_control_word(uint16_t cw) { __asm__ volatile("fldcw %0" : : "m"(cw)); }
inline uint32_t read_mxcsr() {
    uint32_t v;
    __asm__ volatile("stmxcsr %0" : "=m"(v));
    return v;
}
inline void load_mxcsr(uint32_t v) { __asm__ volatile("ldmxcsr %0" : : "m"(v)); }

class FpuControlGuard {
public:
    FpuControlGuard() : saved_cw_(0), saved_mxcsr_(0) {
        __asm__ volatile("fnclex");
        saved_cw_ = read_x87_control_word();
        saved_mxcsr_ = read_mxcsr();
        load_x87_control_word(FPU_GUARD_CONTROL_WORD);
        load_mxcsr(MXCSR_GUARD_MASKS);
    }
    ~FpuControlGuard() { restore(); }
    FpuControlGuard(const FpuControlGuard&) = delete;
    FpuControlGuard& operator=(const FpuControlGuard&) = delete;

    // Reinitialises both units and reloads the caller's settings.
    void restore() const {
        __asm__ volatile("fninit");
        load_x87_control_word(saved_cw_);
        load_mxcsr(saved_mxcsr_);
    }

private:
    uint16_t saved_cw_;
    uint32_t saved_mxcsr_;
};

// Raises a floating-point fault that the processor only recorded: where the
// three faults trap (a native processor) they never get here; where they do
// not (an emulated one) their status flags are all that is left of them.
// Invalid operation wins over division by zero, which wins over overflow.
void raise_recorded_fault();

// Raises the invalid-operation fault at once: for the places where a NaN must
// end the call whether or not the processor traps it.
[[noreturn]] void raise_invalid_operation();

// Raises the overflow fault at once, for results that the 32-bit libm turns
// into an infinity without trapping.
[[noreturn]] void raise_overflow();

// Waits for the x87 unit on the way out, so that an exception still pending
// is raised while the frame's catch clauses apply.
class FpuWaitGuard {
public:
    FpuWaitGuard() = default;
    ~FpuWaitGuard() noexcept(false) {
        // While unwinding, a second exception would end the process: drop it.
        if (std::uncaught_exceptions() > 0) {
            __asm__ volatile("fnclex");
            return;
        }
        __asm__ volatile("fwait");
        raise_recorded_fault();
    }
    FpuWaitGuard(const FpuWaitGuard&) = delete;
    FpuWaitGuard& operator=(const FpuWaitGuard&) = delete;
};
