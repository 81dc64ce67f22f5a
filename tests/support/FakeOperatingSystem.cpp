#include "support/FakeOperatingSystem.h"

#include <cstring>

#include "platform/CRegistry.h"
#include "platform/CWMI.h"

namespace {

const char* const kCurrentVersion = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

// What the exported functions answer; plain functions can only read it from here.
SYSTEM_INFO g_nativeSystemInfo;
DWORD g_productType;

void WINAPI FakeGetNativeSystemInfo(LPSYSTEM_INFO info) { *info = g_nativeSystemInfo; }

BOOL WINAPI FakeGetProductInfo(DWORD major, DWORD minor, DWORD servicePackMajor, DWORD servicePackMinor,
                               PDWORD productType)
{
    CFakeOperatingSystem::ProductInfoCalls().push_back({major, minor, servicePackMajor, servicePackMinor});
    *productType = g_productType;
    return TRUE;
}

template <typename Function>
FARPROC AsProc(Function* function)
{
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
}

} // namespace

bool CFakeVersionHelper::IsWindowsVersionOrGreater(std::uint16_t major, std::uint16_t minor,
                                                   std::uint16_t servicePackMajor)
{
    if (m_major != major)
        return m_major > major;
    if (m_minor != minor)
        return m_minor > minor;
    return m_servicePack >= servicePackMajor;
}

std::vector<std::vector<DWORD>>& CFakeOperatingSystem::ProductInfoCalls()
{
    static std::vector<std::vector<DWORD>> calls;
    return calls;
}

CFakeOperatingSystem::CFakeOperatingSystem(const FakeWindows& w)
    : windows(w), winBase(std::make_shared<CFakeWinBaseWrapper::State>())
{
    COperatingSystemInfo::ResetProcessState();
    ProductInfoCalls().clear();

    if (w.versionInfoReadable) {
        OSVERSIONINFOEXA version{};
        version.dwOSVersionInfoSize = sizeof(version);
        version.dwMajorVersion = w.reportedMajor;
        version.dwMinorVersion = w.reportedMinor;
        version.dwBuildNumber = w.reportedBuild;
        version.dwPlatformId = w.platformId;
        std::strncpy(version.szCSDVersion, w.servicePack.c_str(), sizeof(version.szCSDVersion) - 1);
        version.wServicePackMajor = w.servicePackMajor;
        version.wSuiteMask = w.suiteMask;
        version.wProductType = w.productType;
        winBase->version = version;
    }
    winBase->systemInfo.wProcessorArchitecture =
        w.architecture == PROCESSOR_ARCHITECTURE_AMD64 ? PROCESSOR_ARCHITECTURE_INTEL : w.architecture;
    g_nativeSystemInfo = SYSTEM_INFO{};
    g_nativeSystemInfo.wProcessorArchitecture = w.architecture;
    winBase->modules = {"kernel32.dll"};
    if (w.nativeSystemInfo)
        winBase->procs["kernel32.dll!GetNativeSystemInfo"] = AsProc(&FakeGetNativeSystemInfo);
    if (w.productInfoType) {
        g_productType = *w.productInfoType;
        winBase->procs["kernel32.dll!GetProductInfo"] = AsProc(&FakeGetProductInfo);
    }
    if (w.serverR2Metric)
        winBase->systemMetrics[SM_SERVERR2] = w.serverR2Metric;

    registry.CreateKey(kView64, HKEY_LOCAL_MACHINE, kCurrentVersion);
    if (w.currentMajorVersionNumber)
        registry.SetDword(kView64, HKEY_LOCAL_MACHINE, kCurrentVersion, "CurrentMajorVersionNumber",
                          *w.currentMajorVersionNumber);
    if (w.currentMinorVersionNumber)
        registry.SetDword(kView64, HKEY_LOCAL_MACHINE, kCurrentVersion, "CurrentMinorVersionNumber",
                          *w.currentMinorVersionNumber);
    auto text = [&](const char* name, const std::optional<std::string>& value) {
        if (value)
            registry.SetString(kView64, HKEY_LOCAL_MACHINE, kCurrentVersion, name, *value);
    };
    text("CurrentVersion", w.currentVersion);
    text("CurrentBuildNumber", w.currentBuildNumber);
    text("ProductName", w.productName);
    text("CSDVersion", w.csdVersion);
    text("EditionID", w.editionId);
    if (w.hotfixQ246009)
        registry.CreateKey(kView64, HKEY_LOCAL_MACHINE, std::string(kCurrentVersion) + "\\Hotfix\\Q246009");

    if (w.wmiCaption)
        wmi.AddRow(u"Win32_OperatingSystem", {{u"Caption", CWmiValue::String(*w.wmiCaption)}});
    else
        wmi.Fail("ConnectServer", static_cast<HRESULT>(0x80041015));

    m_info = NewInfo();
}

std::unique_ptr<COperatingSystemInfo> CFakeOperatingSystem::NewInfo()
{
    return std::make_unique<COperatingSystemInfo>(
        new CRegistry(HKEY_LOCAL_MACHINE, log, registry.NewWrapper()), new CFakeWinBaseWrapper(winBase),
        new CWMI(wmi.NewApi(), log),
        new CFakeVersionHelper(windows.reportedMajor, windows.reportedMinor, windows.servicePackMajor,
                               windows.productType != VER_NT_WORKSTATION),
        nullptr);
}
