// The host's translation of floating-point traps into SE_FPE_Exception.
#pragma once

// Installs the SIGFPE handler once; later calls do nothing.
void install_fpe_translation();
