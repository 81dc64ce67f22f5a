#include <windows.h>

#include "diagnostics/FaultReporting.h"

namespace {

// If the report cannot finish (say the faulting thread holds the log's lock), the process ends
// without it after this long.
constexpr DWORD kLastResortMilliseconds = 10000;

// The main thread's stack: from the start of its reservation up to its base.
std::uintptr_t g_mainStackLow = 0;
std::uintptr_t g_mainStackHigh = 0;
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

// The faulting thread is told by its stack pointer rather than by its thread id: the context
// record is the fault's own, while the thread id read inside exception dispatch is not always
// right (Wine under qemu-i386 answers with another thread's).
bool IsMainThreadFault(const EXCEPTION_POINTERS* pointers)
{
    const std::uintptr_t stack = pointers->ContextRecord->Esp;
    return stack >= g_mainStackLow && stack < g_mainStackHigh;
}

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* pointers)
{
    if (!IsMainThreadFault(pointers))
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
    const NT_TIB* tib = reinterpret_cast<const NT_TIB*>(NtCurrentTeb());
    MEMORY_BASIC_INFORMATION region{};
    VirtualQuery(&region, &region, sizeof(region));
    g_mainStackLow = reinterpret_cast<std::uintptr_t>(region.AllocationBase);
    g_mainStackHigh = reinterpret_cast<std::uintptr_t>(tib->StackBase);
    g_previousFilter = SetUnhandledExceptionFilter(&OnUnhandledException);
}
