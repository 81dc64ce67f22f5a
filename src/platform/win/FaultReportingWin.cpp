#include <windows.h>

#include "diagnostics/FaultReporting.h"

namespace {

// If the report cannot finish (say the faulting thread holds the log's lock), the process ends
// without it after this long.
constexpr DWORD kLastResortMilliseconds = 10000;

DWORD g_mainThreadId = 0;
LPTOP_LEVEL_EXCEPTION_FILTER g_previousFilter = nullptr;
LONG g_installed = 0;

struct Fault {
    DWORD code;
    std::uintptr_t address;
};

DWORD WINAPI ReportFault(LPVOID parameter)
{
    const Fault* fault = static_cast<const Fault*>(parameter);
    HD_ReportFault(fault->code, fault->address);
    TerminateProcess(GetCurrentProcess(), 0);
    return 0;
}

// The filter runs on the faulting thread.
bool IsMainThreadFault()
{
    return GetCurrentThreadId() == g_mainThreadId;
}

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* pointers)
{
    if (!IsMainThreadFault())
        return g_previousFilter != nullptr ? g_previousFilter(pointers) : EXCEPTION_CONTINUE_SEARCH;

    const Fault fault{pointers->ExceptionRecord->ExceptionCode,
                      reinterpret_cast<std::uintptr_t>(pointers->ExceptionRecord->ExceptionAddress)};
    // The report and the end of the process happen on a fresh thread: after a stack overflow
    // this one has no stack left.
    const HANDLE reporter = CreateThread(nullptr, 0, &ReportFault, const_cast<Fault*>(&fault), 0, nullptr);
    if (reporter != nullptr) {
        WaitForSingleObject(reporter, kLastResortMilliseconds);
        CloseHandle(reporter);
    }
    TerminateProcess(GetCurrentProcess(), 0);
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

void HD_InstallFaultReporting()
{
    if (InterlockedExchange(&g_installed, 1) != 0)
        return;
    g_mainThreadId = GetCurrentThreadId();
    g_previousFilter = SetUnhandledExceptionFilter(&OnUnhandledException);
}
