/*
 * Reports floating-point faults as SE_FPE_Exception in two ways: a SIGFPE handler throws from the
 * trap itself, and the masked runner lets the work finish and then throws according to the sticky
 * flags.
 */
#include "harness/fpe_translation.h"

#include <cfenv>
#include <csignal>

#include "host/error_texts.h"
#include "host/host_values.h"

namespace {
uint32_t structured_code(int si_code) {
    switch (si_code) {
        case FPE_FLTDIV: return SE_FLT_DIVIDE_BY_ZERO;
        case FPE_FLTOVF: return SE_FLT_OVERFLOW;
        case FPE_INTDIV: return SE_INT_DIVIDE_BY_ZERO;
        default: return SE_FLT_INVALID_OPERATION;
    }
}

// Runs on the faulting instruction's stack; code built with
// -fnon-call-exceptions unwinds from here to the entry frame's catch clause.
void translate_trap(int, siginfo_t* info, void*) {
    throw SE_FPE_Exception{0, structured_code(info->si_code)};
}
}  // namespace

void install_fpe_translation() {
    static const bool installed = [] {
        struct sigaction action = {};
        action.sa_sigaction = translate_trap;
        // SA_NODEFER is needed because the handler leaves by throwing: the signal would otherwise
        // stay blocked after the first trap.
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        return sigaction(SIGFPE, &action, nullptr) == 0;
    }();
    (void)installed;
}

void run_with_traps_masked(void (*work)(void*), void* data) {
    std::fenv_t saved;
    // Also clears the flags, so those tested below come from work alone.
    std::feholdexcept(&saved);
    try {
        work(data);
    } catch (...) {
        std::fesetenv(&saved);
        throw;
    }
    // Read before fesetenv, which overwrites the flags with the saved ones.
    const int met = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
    std::fesetenv(&saved);
    if (met & FE_INVALID) throw SE_FPE_Exception{0, SE_FLT_INVALID_OPERATION};
    if (met & FE_DIVBYZERO) throw SE_FPE_Exception{0, SE_FLT_DIVIDE_BY_ZERO};
    if (met & FE_OVERFLOW) throw SE_FPE_Exception{0, SE_FLT_OVERFLOW};
}
