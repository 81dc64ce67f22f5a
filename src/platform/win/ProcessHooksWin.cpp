#include <objbase.h>
#include <windows.h>

#include <cstdlib>

#include "platform/ProcessHooks.h"

CComGuard::CComGuard()
{
    // Failures are not reported: the debug log is built after this object. A failed security
    // call (say, set already by the host process) leaves WMI to the defaults.
    m_initialised = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    if (m_initialised)
        CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_NONE, RPC_C_IMP_LEVEL_IMPERSONATE,
                             nullptr, EOAC_NONE, nullptr);
}

CComGuard::~CComGuard()
{
    // Only a successful initialisation is balanced; an unbalanced CoUninitialize would tear
    // down COM under someone else's initialisation of this thread.
    if (m_initialised)
        CoUninitialize();
}

namespace {

void (*g_report)() = nullptr;

void __cdecl OnInvalidParameter(const wchar_t*, const wchar_t*, const wchar_t*, unsigned int, uintptr_t)
{
    if (g_report != nullptr)
        g_report();
}

}  // namespace

void HD_InstallInvalidParameterHandler(void (*report)())
{
    g_report = report;
    _set_invalid_parameter_handler(&OnInvalidParameter);
}
