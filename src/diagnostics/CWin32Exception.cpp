#include "diagnostics/CWin32Exception.h"

#include <cstdio>

#include "diagnostics/CDebugger.h"
#include "diagnostics/FaultReporting.h"
#include "diagnostics/WatchDog.h"

namespace {

struct NamedCode {
    std::uint32_t code;
    const char* name;
};

const NamedCode kNames[] = {
    {0x80000001u, "GUARD_PAGE"},
    {0x80000002u, "DATATYPE_MISALIGNMENT"},
    {0x80000003u, "BREAKPOINT"},
    {0x80000004u, "SINGLE_STEP"},
    {0xC0000005u, "ACCESS_VIOLATION"},
    {0xC0000006u, "IN_PAGE_ERROR"},
    {0xC0000008u, "INVALID_HANDLE"},
    {0xC000001Du, "ILLEGAL_INSTRUCTION"},
    {0xC0000025u, "NONCONTINUABLE_EXCEPTION"},
    {0xC0000026u, "INVALID_DISPOSITION"},
    {0xC000008Cu, "ARRAY_BOUNDS_EXCEEDED"},
    {0xC000008Du, "FLT_DENORMAL_OPERAND"},
    {0xC000008Eu, "FLT_DIVIDE_BY_ZERO"},
    {0xC000008Fu, "FLT_INEXACT_RESULT"},
    {0xC0000090u, "FLT_INVALID_OPERATION"},
    {0xC0000091u, "FLT_OVERFLOW"},
    {0xC0000092u, "FLT_STACK_CHECK"},
    {0xC0000093u, "FLT_UNDERFLOW"},
    {0xC0000094u, "INT_DIVIDE_BY_ZERO"},
    {0xC0000095u, "INT_OVERFLOW"},
    {0xC0000096u, "PRIV_INSTRUCTION"},
    {0xC00000FDu, "STACK_OVERFLOW"},
};

}  // namespace

const char* CWin32Exception::NameOf(std::uint32_t code)
{
    for (const auto& entry : kNames) {
        if (entry.code == code)
            return entry.name;
    }
    return nullptr;
}

bool CWin32Exception::Describe(char* buffer, std::size_t size) const
{
    if (buffer == nullptr || size == 0)
        return false;
    const char* name = NameOf(code_);
    if (name == nullptr) {
        std::snprintf(buffer, size, "%s", "Unknown exception.");
        return false;
    }
    std::snprintf(buffer, size, "Exception %s (0x%.8lx) at address 0x%.8llx.", name,
                  static_cast<unsigned long>(code_), static_cast<unsigned long long>(address_));
    return true;
}

void CWin32Exception::Report() const
{
    char description[512];
    Describe(description, sizeof(description));
    HD_GetDebugger().Write(description);
    HD_GetWatchDog().CountException();
}

void HD_ReportFault(std::uint32_t code, std::uintptr_t address)
{
    CWin32Exception(code, address).Report();
    HD_GetWatchDog().Activate(0);
}
