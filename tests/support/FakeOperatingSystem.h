#pragma once

// A COperatingSystemInfo for a Windows of the test's choosing, built on the fakes: the version
// information and processor through CFakeWinBaseWrapper (GetNativeSystemInfo and GetProductInfo
// exported or not), the CurrentVersion key through CFakeRegistry, the caption through
// CFakeWmiService, and version checks that compare with the version the system reports.
//
//   FakeWindows windows;                 // Windows 7 Ultimate SP1, 64-bit, by default
//   CFakeOperatingSystem system(windows);
//   CWString name;
//   system.Info().GetWindowsVersionName(false, name, false);
//
// The process-wide state of COperatingSystemInfo is reset when the first object is made. When
// the fake goes, after its own object, it checks that no WMI object or string and no registry
// handle was left behind by any object made over it (make those after the fake, so they go first).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/COperatingSystemInfo.h"
#include "platform/CVersionHelper.h"
#include "support/CapturingDebugger.h"
#include "support/FakeRegistry.h"
#include "support/FakeWinBaseWrapper.h"
#include "support/FakeWmi.h"

struct FakeWindows {
    // What the version functions report to the process (at most 6.2 on 8.1 and later).
    DWORD platformId = VER_PLATFORM_WIN32_NT;
    DWORD reportedMajor = 6;
    DWORD reportedMinor = 1;
    WORD servicePackMajor = 1;
    BYTE productType = VER_NT_WORKSTATION;
    WORD suiteMask = VER_SUITE_SINGLEUSERTS;
    std::string servicePack = "Service Pack 1";  // the version information's text
    DWORD reportedBuild = 7601;
    bool versionInfoReadable = true;

    WORD architecture = PROCESSOR_ARCHITECTURE_AMD64;  // of the machine (GetNativeSystemInfo)
    bool nativeSystemInfo = true;                      // kernel32 exports GetNativeSystemInfo
    // GetProductInfo's product type; unset: kernel32 does not export it.
    std::optional<DWORD> productInfoType = 1;
    int serverR2Metric = 0;

    // HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion in the 64-bit view; unset values are absent.
    std::optional<DWORD> currentMajorVersionNumber;
    std::optional<DWORD> currentMinorVersionNumber;
    std::optional<std::string> currentVersion = std::string("6.1");
    std::optional<std::string> currentBuildNumber = std::string("7601");
    std::optional<std::string> productName = std::string("Windows 7 Ultimate");
    std::optional<std::string> csdVersion = std::string("Service Pack 1");
    std::optional<std::string> editionId = std::string("Ultimate");
    bool hotfixQ246009 = false;

    // Win32_OperatingSystem's caption; unset: WMI cannot be reached.
    std::optional<std::u16string> wmiCaption;
};

// Version checks against a fixed reported version.
class CFakeVersionHelper : public CVersionHelper {
public:
    CFakeVersionHelper(DWORD major, DWORD minor, WORD servicePack, bool server)
        : m_major(major), m_minor(minor), m_servicePack(servicePack), m_server(server)
    {
    }
    bool IsWindowsVersionOrGreater(std::uint16_t major, std::uint16_t minor, std::uint16_t servicePackMajor) override;
    bool IsWindowsServer() override { return m_server; }

private:
    DWORD m_major, m_minor;
    WORD m_servicePack;
    bool m_server;
};

class CFakeOperatingSystem {
public:
    explicit CFakeOperatingSystem(const FakeWindows& windows);
    ~CFakeOperatingSystem()
    {
        m_info.reset();
        EXPECT_EQ(wmi.LiveObjects(), 0) << "a WMI object was not released";
        EXPECT_EQ(wmi.LiveStrings(), 0) << "a WMI string was not freed";
        EXPECT_EQ(wmi.BadReleases(), 0);
        EXPECT_EQ(registry.OpenHandles(), 0) << "a key handle was left open";
    }
    CFakeOperatingSystem(const CFakeOperatingSystem&) = delete;
    CFakeOperatingSystem& operator=(const CFakeOperatingSystem&) = delete;

    // The first object, made by the constructor.
    COperatingSystemInfo& Info() { return *m_info; }
    // Another object over the same fakes (they share the process-wide state).
    std::unique_ptr<COperatingSystemInfo> NewInfo();

    // GetProductInfo's calls: major, minor, service pack major and minor.
    static std::vector<std::vector<DWORD>>& ProductInfoCalls();

    FakeWindows windows;
    CFakeRegistry registry;
    CFakeWmiService wmi;
    std::shared_ptr<CFakeWinBaseWrapper::State> winBase;
    CCapturingDebugger log;

private:
    std::unique_ptr<COperatingSystemInfo> m_info;
};
