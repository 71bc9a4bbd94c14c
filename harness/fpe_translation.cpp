#include "harness/fpe_translation.h"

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
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        return sigaction(SIGFPE, &action, nullptr) == 0;
    }();
    (void)installed;
}
