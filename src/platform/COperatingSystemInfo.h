#pragma once

#include <cstdint>

#include "foundation/CWString.h"

class CRegistry;
class CVersionContainer;
class CVersionHelper;
class CWinBaseWrapper;
class CWMI;

// Which Windows the machine runs: version predicates, version numbers and the display name
// ("Microsoft Windows 7 Ultimate Edition, 64-bit Service Pack 1 (build 7601)").
//
// The version information, the predicate flags, the last display name and the WMI caption are
// held once per process and shared by every object: the version information is read on first
// need (and again while it cannot be read), the flags are recomputed by every constructor, the
// caption is fetched at most once successfully. Client means a workstation product type.
class COperatingSystemInfo {
public:
    // The real registry (HKEY_LOCAL_MACHINE), system calls, WMI and version checks.
    COperatingSystemInfo();
    // Takes ownership of all five; versionContainer may be null, and one that is given is used
    // as it is (no registry reads, no product-type lookup).
    COperatingSystemInfo(CRegistry* registry, CWinBaseWrapper* winBase, CWMI* wmi, CVersionHelper* versionHelper,
                         CVersionContainer* versionContainer);
    virtual ~COperatingSystemInfo();
    COperatingSystemInfo(const COperatingSystemInfo&) = delete;
    COperatingSystemInfo& operator=(const COperatingSystemInfo&) = delete;

    virtual bool IsWindowsNT4();
    virtual bool IsWindowsNT();
    virtual bool IsWindows2000();
    virtual bool IsWindows2000OrGreater();
    virtual bool IsWindows2000SP1OrGreater();
    virtual bool IsWindows2000SP2OrGreater();
    virtual bool IsWindows2000SP3OrGreater();
    virtual bool IsWindows2000SP4OrGreater();
    virtual bool IsWindowsXP();
    virtual bool IsWindowsXPOrGreater();
    virtual bool IsWindowsXPSP1OrGreater();
    virtual bool IsWindowsXPSP2OrGreater();
    virtual bool IsWindowsXPSP3OrGreater();
    virtual bool IsWindows2000Server();
    virtual bool IsWindows2000ServerOrGreater();
    virtual bool IsWindows2000ServerSP1OrGreater();
    virtual bool IsWindows2000ServerSP2OrGreater();
    virtual bool IsWindows2000ServerSP3OrGreater();
    virtual bool IsWindows2000ServerSP4OrGreater();
    virtual bool IsWindowsServer2003();
    virtual bool IsWindowsServer2003OrGreater();
    virtual bool IsWindowsServer2003SP1OrGreater();
    virtual bool IsWindowsServer2003SP2OrGreater();
    virtual bool IsWindowsVista();
    virtual bool IsWindowsVistaOrGreater();
    virtual bool IsWindowsVistaSP1OrGreater();
    virtual bool IsWindowsVistaSP2OrGreater();
    virtual bool IsWindowsServer2008();
    virtual bool IsWindowsServer2008OrGreater();
    virtual bool IsWindowsServer2008SP1OrGreater();
    virtual bool IsWindowsServer2008SP2OrGreater();
    virtual bool IsWindows7();
    virtual bool IsWindows7OrGreater();
    virtual bool IsWindows7SP1OrGreater();
    virtual bool IsWindowsServer2008R2();
    virtual bool IsWindowsServer2008R2OrGreater();
    virtual bool IsWindowsServer2008R2SP1OrGreater();
    virtual bool IsWindows8();
    virtual bool IsWindows8OrGreater();
    virtual bool IsWindowsServer2012();
    virtual bool IsWindowsServer2012OrGreater();
    virtual bool IsWindows8Point1();
    virtual bool IsWindows8Point1OrGreater();
    virtual bool IsWindowsServer2012R2();
    virtual bool IsWindowsServer2012R2OrGreater();
    virtual bool IsWindows10();
    virtual bool IsWindows10OrGreater();
    virtual bool IsWindowsServer10();
    virtual bool IsWindowsServer10OrGreater();
    virtual std::uint32_t GetMajorVersion();
    virtual std::uint32_t GetMinorVersion();
    virtual std::uint32_t GetBuildNumber();
    virtual void GetServicePack(CWString& servicePack);
    // The caption of Win32_OperatingSystem; false while it cannot be read.
    virtual bool GetWindowsVersionWmi(CWString& caption);
    // The display name; rebuilt when there is none yet, when asked, or when withDetails differs
    // from the last build. False, with name untouched, when it comes out empty.
    virtual bool GetWindowsVersionName(bool withDetails, CWString& name, bool rebuild);

    // The registry's ProductName as the name of the Windows of that build: Windows 11 (build
    // 22000 on) still calls itself "Windows 10 ..." there, which becomes "Windows 11 ...". Any
    // other name, and any name of an earlier build, is given back as it is.
    static CWString ProductNameOfBuild(const CWString& productName, std::uint32_t buildNumber);

    // Forgets the process-wide state, as at process start (for tests that play several systems).
    static void ResetProcessState();

private:
    void Initialise();
    bool Flag(int index);
    void ComputeFlags();
    bool FetchWindowsVersionWmi();
    CWString BuildName(bool withDetails);
    std::u16string Windows9xName();
    std::u16string WindowsNT4Name(bool withDetails);
    std::u16string Windows2000AndLaterName(bool withDetails);
    std::u16string Windows10AndLaterName(bool withDetails);

    CRegistry* m_registry;
    CWinBaseWrapper* m_winBase;
    CWMI* m_wmi;
    CVersionHelper* m_versionHelper;
    CVersionContainer* m_versionContainer;
};
