#pragma once

#include <cstdint>

// Reports hardware faults of the calling (main) thread: an access violation, an illegal
// instruction, a division by zero, ... becomes a CWin32Exception that is reported (its log line,
// one more exception on the watchdog); then the run ends as the entry point's catch would end
// it: the watchdog is deactivated and the process exits with code 0 at once, without running
// the destructors of the process-wide objects. Faults of other threads are left to the system.
//
// Windows: an unhandled-exception filter, so exceptions that system code handles itself never
// arrive. Linux: handlers for SIGSEGV, SIGBUS, SIGILL and SIGFPE that only hand the fault to a
// reporting thread (the handlers make async-signal-safe calls only).
void HD_InstallFaultReporting();

// What the handler does with a fault of the main thread once it is outside the fault's context:
// report it, deactivate the watchdog, end the process with exit code 0 (the last step is the
// platform layer's; this function returns).
void HD_ReportFault(std::uint32_t code, std::uintptr_t address);
