// The host's translation of floating-point traps into SE_FPE_Exception.
#pragma once

// Installs the SIGFPE handler once; later calls do nothing.
void install_fpe_translation();

// Runs work with the floating-point traps masked and then throws the fault it
// met, as the host's translation would (invalid operation before division by
// zero before overflow). The math library declares its functions not to
// throw, so a trap inside one would skip the cleanups of the code calling it.
void run_with_traps_masked(void (*work)(void*), void* data);

template <typename Work>
void run_with_traps_masked(Work&& work) {
    run_with_traps_masked([](void* w) { (*static_cast<Work*>(w))(); }, &work);
}
