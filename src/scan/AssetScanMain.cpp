#include "scan/AssetScanMain.h"

#include <cstring>

#include "config/CContext.h"
#include "config/CSettings.h"
#include "diagnostics/CDebugger.h"
#include "diagnostics/CWin32Exception.h"
#include "diagnostics/FaultReporting.h"
#include "diagnostics/WatchDog.h"
#include "inventory/CLocalMachine.h"
#include "platform/ProcessHooks.h"
#include "scan/CScan.h"

namespace {

void ReportInvalidParameter()
{
    HD_GetDebugger().WriteW(u"Invalid parameter detected");
}

}  // namespace

CAssetScanRun::CAssetScanRun(CSettings& settings, WatchDog& watchDog, CLocalMachine& localMachine)
    : m_settings(settings), m_watchDog(watchDog), m_localMachine(localMachine)
{
}

CAssetScanRun::~CAssetScanRun() = default;

bool CAssetScanRun::IsMiniMode(const char* commandLine)
{
    return commandLine != nullptr && std::strstr(commandLine, "-MINIMODE") != nullptr;
}

void CAssetScanRun::InstallFailureHooks()
{
    HD_InstallFaultReporting();
    HD_InstallInvalidParameterHandler(&ReportInvalidParameter);
}

void CAssetScanRun::Scan()
{
    CScan scan;
    scan.Process();
}

int CAssetScanRun::Run(const char* commandLine)
{
    if (IsMiniMode(commandLine))
        return 0;

    InstallFailureHooks();

    const std::int32_t hangTimeout =
        m_settings.ReadInt(CWString(u"GENERAL"), CWString(u"ASSETSCAN_HANG_TIMEOUT"), kDefaultHangTimeoutMs);
    const std::int32_t exceptionLimit = m_settings.ReadInt(CWString(u"GENERAL"), CWString(u"EXCEPTION_ERROR_FACTOR"), 0);

    m_watchDog.SetUploadErrorLimit(0);
    m_watchDog.SetExceptionLimit(exceptionLimit);
    m_watchDog.Activate(static_cast<std::uint32_t>(hangTimeout));
    m_watchDog.ClearCounters();

    try {
        m_localMachine.LoadNetworkIdentity();
        m_watchDog.Heartbeat();
        m_watchDog.CheckLimits();
        Scan();
    } catch (CWin32Exception* exception) {
        exception->Report();
        delete exception;
    } catch (...) {
        HD_GetDebugger().WriteW(u"Unknown exception.");
    }

    m_watchDog.Activate(0);
    return 0;
}

int AssetScanMain(const char* commandLine)
{
    CAssetScanRun run(HD_GetContext(), HD_GetWatchDog(), HD_GetLocalMachine());
    return run.Run(commandLine);
}
