#pragma once

#include <cstdint>

// The structured-exception code a hardware signal stands for (SIGSEGV, SIGBUS, SIGILL, SIGFPE
// with their si_code); 0 for another signal.
std::uint32_t HD_FaultCodeOfSignal(int signal, int signalCode);
