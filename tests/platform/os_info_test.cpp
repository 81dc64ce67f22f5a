#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/COperatingSystemInfo.h"
#include "platform/CRegistry.h"
#include "platform/CVersionContainer.h"
#include "platform/CWMI.h"
#include "support/CapturingDebugger.h"
#include "support/FakeOperatingSystem.h"

namespace {

const char* const kCurrentVersion = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

// An NT-family system as the version functions report it, with the registry agreeing.
FakeWindows Nt(DWORD major, DWORD minor, WORD servicePack, const char* servicePackText, DWORD build, bool server,
               WORD architecture, std::optional<DWORD> productInfoType, const char* editionId)
{
    FakeWindows w;
    w.reportedMajor = major;
    w.reportedMinor = minor;
    w.servicePackMajor = servicePack;
    w.servicePack = servicePackText;
    w.reportedBuild = build;
    w.productType = server ? VER_NT_SERVER : VER_NT_WORKSTATION;
    w.suiteMask = 0;
    w.architecture = architecture;
    w.productInfoType = productInfoType;
    w.currentVersion = std::to_string(major) + "." + std::to_string(minor);
    w.currentBuildNumber = std::to_string(build);
    w.csdVersion = servicePackText[0] ? std::optional<std::string>(servicePackText) : std::nullopt;
    w.editionId = std::string(editionId);
    return w;
}

// Windows 10 and later: the version functions stop at 6.2, the registry has the numbers.
FakeWindows Ten(const char16_t* caption, bool server, WORD architecture, const char* build)
{
    FakeWindows w = Nt(6, 2, 0, "", 9200, server, architecture, 48, "Professional");
    w.currentMajorVersionNumber = 10;
    w.currentMinorVersionNumber = 0;
    w.currentVersion = "6.3";
    w.currentBuildNumber = build ? std::optional<std::string>(build) : std::nullopt;
    if (caption)
        w.wmiCaption = caption;
    return w;
}

FakeWindows With(FakeWindows w, const std::function<void(FakeWindows&)>& change)
{
    change(w);
    return w;
}

constexpr WORD kX86 = PROCESSOR_ARCHITECTURE_INTEL;
constexpr WORD kX64 = PROCESSOR_ARCHITECTURE_AMD64;
constexpr WORD kIa64 = PROCESSOR_ARCHITECTURE_IA64;

TEST(OperatingSystemName, DisplayNames)
{
    struct Case {
        const char* name;
        FakeWindows windows;
        const char* plain;     // without details; null: no name
        const char* detailed;  // with details
    };
    const Case cases[] = {
        // Windows 10 and later: the WMI caption and the processor.
        {"10 Pro x64", Ten(u"Microsoft Windows 10 Pro", false, kX64, "19045"), "Microsoft Windows 10 Pro, 64-bit",
         "Microsoft Windows 10 Pro, 64-bit (build 19045)"},
        // Without the caption the registry's ProductName names the system.
        {"10 without WMI",
         With(Ten(nullptr, false, kX64, "19045"), [](FakeWindows& w) { w.productName = "Windows 10 Pro"; }),
         "Microsoft Windows 10 Pro, 64-bit", "Microsoft Windows 10 Pro, 64-bit (build 19045)"},
        // Windows 11's ProductName still says Windows 10; from build 22000 on the name says 11.
        {"11 without WMI",
         With(Ten(nullptr, false, kX64, "22631"), [](FakeWindows& w) { w.productName = "Windows 10 Pro"; }),
         "Microsoft Windows 11 Pro, 64-bit", "Microsoft Windows 11 Pro, 64-bit (build 22631)"},
        {"11 with the caption, which decides",
         With(Ten(u"Microsoft Windows 11 Pro N", false, kX64, "22000"),
              [](FakeWindows& w) { w.productName = "Windows 10 Pro"; }),
         "Microsoft Windows 11 Pro N, 64-bit", "Microsoft Windows 11 Pro N, 64-bit (build 22000)"},
        {"10 21H2 without WMI",
         With(Ten(nullptr, false, kX64, "19044"), [](FakeWindows& w) { w.productName = "Windows 10 Enterprise"; }),
         "Microsoft Windows 10 Enterprise, 64-bit", "Microsoft Windows 10 Enterprise, 64-bit (build 19044)"},
        {"10 without WMI and ProductName",
         With(Ten(nullptr, false, kX64, "19045"), [](FakeWindows& w) { w.productName.reset(); }),
         "Microsoft Windows, 64-bit", "Microsoft Windows, 64-bit (build 19045)"},
        {"10 x86", Ten(u"Microsoft Windows 10 Home", false, kX86, "19045"), "Microsoft Windows 10 Home, 32-bit",
         "Microsoft Windows 10 Home, 32-bit (build 19045)"},
        {"10 on ARM: no processor words", Ten(u"Microsoft Windows 11 Pro", false, PROCESSOR_ARCHITECTURE_ARM64, "22631"),
         "Microsoft Windows 11 Pro", "Microsoft Windows 11 Pro (build 22631)"},
        {"10 with a CSDVersion and no build",
         With(Ten(u"Microsoft Windows 10 Pro", false, kX64, nullptr), [](FakeWindows& w) { w.csdVersion = "Service Pack 1"; }),
         "Microsoft Windows 10 Pro, 64-bit", "Microsoft Windows 10 Pro, 64-bit Service Pack 1"},
        {"Server 2019", Ten(u"Microsoft Windows Server 2019 Standard", true, kX64, "17763"),
         "Microsoft Windows Server 2019 Standard, 64-bit", "Microsoft Windows Server 2019 Standard, 64-bit (build 17763)"},
        // 6.x: version words, then the edition from the product type.
        {"7 Ultimate SP1 x64", FakeWindows(), "Microsoft Windows 7 Ultimate Edition, 64-bit",
         "Microsoft Windows 7 Ultimate Edition, 64-bit Service Pack 1 (build 7601)"},
        {"7 Home Premium x86", Nt(6, 1, 0, "", 7600, false, kX86, 3, "HomePremium"),
         "Microsoft Windows 7 Home Premium Edition, 32-bit", "Microsoft Windows 7 Home Premium Edition, 32-bit (build 7600)"},
        {"7 x64 without GetNativeSystemInfo: the 32-bit view",
         With(FakeWindows(), [](FakeWindows& w) { w.nativeSystemInfo = false; }),
         "Microsoft Windows 7 Ultimate Edition, 32-bit",
         "Microsoft Windows 7 Ultimate Edition, 32-bit Service Pack 1 (build 7601)"},
        {"Vista Home Premium SP2", Nt(6, 0, 2, "Service Pack 2", 6002, false, kX86, 3, "HomePremium"),
         "Microsoft Windows Vista Home Premium Edition, 32-bit",
         "Microsoft Windows Vista Home Premium Edition, 32-bit Service Pack 2 (build 6002)"},
        {"Server 2008 Enterprise core", Nt(6, 0, 2, "Service Pack 2", 6002, true, kX64, 14, "ServerEnterprise"),
         "Microsoft Windows Server 2008 Enterprise Edition (core installation), 64-bit",
         "Microsoft Windows Server 2008 Enterprise Edition (core installation), 64-bit Service Pack 2 (build 6002)"},
        {"Server 2008 R2 Enterprise", Nt(6, 1, 1, "Service Pack 1", 7601, true, kX64, 10, "ServerEnterprise"),
         "Microsoft Windows Server 2008 R2 Enterprise Edition, 64-bit",
         "Microsoft Windows Server 2008 R2 Enterprise Edition, 64-bit Service Pack 1 (build 7601)"},
        {"Server 2008 R2 as type 25: 2011 and the EditionID",
         Nt(6, 1, 1, "Service Pack 1", 7601, true, kX64, 25, "ServerSolution"),
         "Microsoft Windows Server 2011 ServerSolution, 64-bit",
         "Microsoft Windows Server 2011 ServerSolution, 64-bit Service Pack 1 (build 7601)"},
        {"an EditionID already in the name is not repeated", Nt(6, 1, 1, "", 7601, true, kX64, 25, "Server"),
         "Microsoft Windows Server 2011, 64-bit", "Microsoft Windows Server 2011, 64-bit (build 7601)"},
        {"a type outside the table and no EditionID", Nt(6, 1, 1, "", 7601, false, kX64, 101, ""),
         "Microsoft Windows 7, 64-bit", "Microsoft Windows 7, 64-bit (build 7601)"},
        {"Small Business Server 2011", Nt(6, 1, 1, "", 7601, true, kX64, 9, "ServerSolution"),
         "Microsoft Windows Server 2011 Small Business Server, 64-bit",
         "Microsoft Windows Server 2011 Small Business Server, 64-bit (build 7601)"},
        {"Server 2012 Essentials", Nt(6, 2, 0, "", 9200, true, kX64, 9, "ServerSolution"),
         "Microsoft Windows Server 2012 Essentials, 64-bit", "Microsoft Windows Server 2012 Essentials, 64-bit (build 9200)"},
        {"8 Pro", Nt(6, 2, 0, "", 9200, false, kX64, 48, "Professional"), "Microsoft Windows 8 Professional Edition, 64-bit",
         "Microsoft Windows 8 Professional Edition, 64-bit (build 9200)"},
        // The version functions stop at 6.2 for this process; the registry's CurrentVersion tells 8.1.
        {"8.1 as reported to this process (6.2)",
         With(Nt(6, 2, 0, "", 9200, false, kX64, 48, "Professional"),
              [](FakeWindows& w) { w.currentVersion = "6.3", w.currentBuildNumber = "9600"; }),
         "Microsoft Windows 8.1 Professional Edition, 64-bit",
         "Microsoft Windows 8.1 Professional Edition, 64-bit (build 9600)"},
        {"Server 2012 R2 as reported to this process (6.2)",
         With(Nt(6, 2, 0, "", 9200, true, kX64, 7, "ServerStandard"),
              [](FakeWindows& w) { w.currentVersion = "6.3", w.currentBuildNumber = "9600"; }),
         "Microsoft Windows Server 2012 R2 Standard Edition, 64-bit",
         "Microsoft Windows Server 2012 R2 Standard Edition, 64-bit (build 9600)"},
        {"8.1 where the system reports 6.3", Nt(6, 3, 0, "", 9600, false, kX64, 48, "Professional"),
         "Microsoft Windows 8.1 Professional Edition, 64-bit", "Microsoft Windows 8.1 Professional Edition, 64-bit (build 9600)"},
        {"Server 2012 R2 Standard", Nt(6, 3, 0, "", 9600, true, kX64, 7, "ServerStandard"),
         "Microsoft Windows Server 2012 R2 Standard Edition, 64-bit",
         "Microsoft Windows Server 2012 R2 Standard Edition, 64-bit (build 9600)"},
        // 5.x: suite bits and processor, no product type.
        {"Server 2003 Standard x64", Nt(5, 2, 2, "Service Pack 2", 3790, true, kX64, std::nullopt, ""),
         "Microsoft Windows Server 2003 Standard x64 Edition",
         "Microsoft Windows Server 2003 Standard x64 Edition Service Pack 2 (build 3790)"},
        {"Server 2003 Datacenter x64",
         With(Nt(5, 2, 2, "", 3790, true, kX64, std::nullopt, ""), [](FakeWindows& w) { w.suiteMask = VER_SUITE_DATACENTER; }),
         "Microsoft Windows Server 2003 Datacenter x64 Edition", "Microsoft Windows Server 2003 Datacenter x64 Edition (build 3790)"},
        {"Server 2003 R2 Enterprise x86",
         With(Nt(5, 2, 2, "Service Pack 2", 3790, true, kX86, std::nullopt, ""),
              [](FakeWindows& w) { w.suiteMask = VER_SUITE_ENTERPRISE, w.serverR2Metric = 1; }),
         "Microsoft Windows Server 2003 R2 Enterprise Edition, 32-bit",
         "Microsoft Windows Server 2003 R2 Enterprise Edition, 32-bit Service Pack 2 (build 3790)"},
        {"Storage Server 2003",
         With(Nt(5, 2, 1, "", 3790, true, kX86, std::nullopt, ""), [](FakeWindows& w) { w.suiteMask = VER_SUITE_STORAGE_SERVER; }),
         "Microsoft Windows Storage Server 2003 Standard Edition, 32-bit",
         "Microsoft Windows Storage Server 2003 Standard Edition, 32-bit (build 3790)"},
        {"Home Server",
         With(Nt(5, 2, 2, "", 3790, true, kX86, std::nullopt, ""), [](FakeWindows& w) { w.suiteMask = VER_SUITE_WH_SERVER; }),
         "Microsoft Windows Home Server Standard Edition, 32-bit", "Microsoft Windows Home Server Standard Edition, 32-bit (build 3790)"},
        {"Server 2003 Web Edition",
         With(Nt(5, 2, 0, "", 3790, true, kX86, std::nullopt, ""), [](FakeWindows& w) { w.suiteMask = VER_SUITE_BLADE; }),
         "Microsoft Windows Server 2003 Web Edition, 32-bit", "Microsoft Windows Server 2003 Web Edition, 32-bit (build 3790)"},
        {"Compute Cluster Server 2003",
         With(Nt(5, 2, 1, "", 3790, true, kX86, std::nullopt, ""),
              [](FakeWindows& w) { w.suiteMask = VER_SUITE_COMPUTE_SERVER | VER_SUITE_ENTERPRISE; }),
         "Microsoft Windows Server 2003 Compute Cluster Edition, 32-bit",
         "Microsoft Windows Server 2003 Compute Cluster Edition, 32-bit (build 3790)"},
        {"Server 2003 Datacenter for Itanium",
         With(Nt(5, 2, 1, "", 3790, true, kIa64, std::nullopt, ""), [](FakeWindows& w) { w.suiteMask = VER_SUITE_DATACENTER; }),
         "Microsoft Windows Server 2003 Datacenter Edition for Itanium-based Systems",
         "Microsoft Windows Server 2003 Datacenter Edition for Itanium-based Systems (build 3790)"},
        {"Server 2003 for Itanium without edition bits", Nt(5, 2, 1, "", 3790, true, kIa64, std::nullopt, ""),
         "Microsoft Windows Server 2003", "Microsoft Windows Server 2003 (build 3790)"},
        {"XP Professional x64", Nt(5, 2, 2, "Service Pack 2", 3790, false, kX64, std::nullopt, ""),
         "Microsoft Windows XP Professional x64 Edition",
         "Microsoft Windows XP Professional x64 Edition Service Pack 2 (build 3790)"},
        {"XP Home SP3",
         With(Nt(5, 1, 3, "Service Pack 3", 2600, false, kX86, std::nullopt, ""), [](FakeWindows& w) { w.suiteMask = VER_SUITE_PERSONAL; }),
         "Microsoft Windows XP Home Edition, 32-bit", "Microsoft Windows XP Home Edition, 32-bit Service Pack 3 (build 2600)"},
        {"XP Professional SP2", Nt(5, 1, 2, "Service Pack 2", 2600, false, kX86, std::nullopt, ""),
         "Microsoft Windows XP Professional, 32-bit", "Microsoft Windows XP Professional, 32-bit Service Pack 2 (build 2600)"},
        {"2000 Professional SP4", Nt(5, 0, 4, "Service Pack 4", 2195, false, kX86, std::nullopt, ""),
         "Microsoft Windows 2000 Professional, 32-bit", "Microsoft Windows 2000 Professional, 32-bit Service Pack 4 (build 2195)"},
        {"2000 Advanced Server",
         With(Nt(5, 0, 4, "Service Pack 4", 2195, true, kX86, std::nullopt, ""), [](FakeWindows& w) { w.suiteMask = VER_SUITE_ENTERPRISE; }),
         "Microsoft Windows 2000 Advanced Server, 32-bit",
         "Microsoft Windows 2000 Advanced Server, 32-bit Service Pack 4 (build 2195)"},
        {"2000 Datacenter Server",
         With(Nt(5, 0, 4, "", 2195, true, kX86, std::nullopt, ""),
              [](FakeWindows& w) { w.suiteMask = VER_SUITE_DATACENTER | VER_SUITE_ENTERPRISE; }),
         "Microsoft Windows 2000 Datacenter Server, 32-bit", "Microsoft Windows 2000 Datacenter Server, 32-bit (build 2195)"},
        {"2000 Server", Nt(5, 0, 0, "", 2195, true, kX86, std::nullopt, ""), "Microsoft Windows 2000 Server, 32-bit",
         "Microsoft Windows 2000 Server, 32-bit (build 2195)"},
        // NT 4 and the 9x family.
        {"NT 4 Workstation SP6a",
         With(Nt(4, 0, 6, "Service Pack 6", 1381, false, kX86, std::nullopt, ""), [](FakeWindows& w) { w.hotfixQ246009 = true; }),
         "Microsoft Windows NT Workstation 4.0", "Microsoft Windows NT Workstation 4.0 Service Pack 6a (Build 1381)"},
        {"NT 4 Workstation SP6 without the hot fix", Nt(4, 0, 6, "service pack 6", 1381, false, kX86, std::nullopt, ""),
         "Microsoft Windows NT Workstation 4.0", "Microsoft Windows NT Workstation 4.0 service pack 6 (Build 1381)"},
        {"NT 4 Server Enterprise",
         With(Nt(4, 0, 5, "Service Pack 5", 1381, true, kX86, std::nullopt, ""), [](FakeWindows& w) { w.suiteMask = VER_SUITE_ENTERPRISE; }),
         "Microsoft Windows NT Server 4.0, Enterprise Edition",
         "Microsoft Windows NT Server 4.0, Enterprise Edition Service Pack 5 (Build 1381)"},
        {"98 SE",
         With(Nt(4, 10, 0, " A ", 2222, false, kX86, std::nullopt, ""),
              [](FakeWindows& w) {
                  w.platformId = 1, w.currentMajorVersionNumber = 4, w.currentMinorVersionNumber = 10;
              }),
         "Microsoft Windows 98 SE ", "Microsoft Windows 98 SE "},
        {"95 OSR2", With(Nt(4, 0, 0, " B", 950, false, kX86, std::nullopt, ""), [](FakeWindows& w) { w.platformId = 1; }),
         "Microsoft Windows 95 OSR2", "Microsoft Windows 95 OSR2"},
        {"Millennium",
         With(Nt(4, 90, 0, "", 3000, false, kX86, std::nullopt, ""),
              [](FakeWindows& w) {
                  w.platformId = 1, w.currentMajorVersionNumber = 4, w.currentMinorVersionNumber = 90;
              }),
         "Microsoft Windows Millennium Edition", "Microsoft Windows Millennium Edition"},
        {"Win32s", With(Nt(3, 10, 0, "", 0, false, kX86, std::nullopt, ""), [](FakeWindows& w) { w.platformId = 0; }),
         "Microsoft Win32", "Microsoft Win32"},
        {"98 known only by the text 4.10, read as 4.1: no name",
         With(Nt(4, 10, 0, " A ", 2222, false, kX86, std::nullopt, ""), [](FakeWindows& w) { w.platformId = 1; }), nullptr,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFakeOperatingSystem system(c.windows);
        for (bool details : {false, true}) {
            const char* expected = details ? c.detailed : c.plain;
            CWString name("untouched");
            EXPECT_EQ(system.Info().GetWindowsVersionName(details, name, false), expected != nullptr);
            EXPECT_EQ(name.ToNarrowString(), expected ? expected : "untouched") << (details ? "with" : "without")
                                                                               << " details";
        }
    }
}

// Only a name that begins with the words "Windows 10" is renamed, and only from build 22000 on.
TEST(OperatingSystemName, ProductNameOfBuild)
{
    const struct {
        const char* productName;
        std::uint32_t build;
        const char* name;
    } cases[] = {
        {"Windows 10 Pro", 22000, "Windows 11 Pro"},
        {"Windows 10 Enterprise LTSC 2024", 26100, "Windows 11 Enterprise LTSC 2024"},
        {"Windows 10", 22631, "Windows 11"},
        {"Windows 10 Pro", 21999, "Windows 10 Pro"},
        {"Windows 10 Pro", 0, "Windows 10 Pro"},
        {"Windows Server 2025 Datacenter", 26100, "Windows Server 2025 Datacenter"},
        {"Windows 100", 22631, "Windows 100"},
        {"windows 10 Pro", 22631, "windows 10 Pro"},
        {"Microsoft Windows 10 Pro", 22631, "Microsoft Windows 10 Pro"},
        {"", 22631, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(COperatingSystemInfo::ProductNameOfBuild(CWString(c.productName), c.build).GetNarrowString(), c.name)
            << c.productName << " " << c.build;
    }
}

TEST(OperatingSystemPredicates, ByVersionAndRole)
{
    struct Case {
        const char* name;
        FakeWindows windows;
        std::vector<bool (COperatingSystemInfo::*)()> hold;
        std::vector<bool (COperatingSystemInfo::*)()> fail;
    };
    using O = COperatingSystemInfo;
    const Case cases[] = {
        {"7 SP1", FakeWindows(),
         {&O::IsWindowsNT, &O::IsWindows7, &O::IsWindows7SP1OrGreater, &O::IsWindowsVistaOrGreater,
          &O::IsWindowsXPSP3OrGreater, &O::IsWindows2000SP4OrGreater},
         {&O::IsWindowsNT4, &O::IsWindowsVista, &O::IsWindows8OrGreater, &O::IsWindowsServer2008R2OrGreater,
          &O::IsWindowsServer2003OrGreater, &O::IsWindows10OrGreater}},
        {"Server 2008 R2", Nt(6, 1, 1, "", 7601, true, kX64, 7, ""),
         {&O::IsWindowsServer2008R2, &O::IsWindowsServer2008R2SP1OrGreater, &O::IsWindowsServer2008OrGreater,
          &O::IsWindows2000ServerOrGreater},
         {&O::IsWindows7OrGreater, &O::IsWindowsServer2008, &O::IsWindowsServer2012OrGreater, &O::IsWindows2000OrGreater}},
        {"XP SP2", Nt(5, 1, 2, "", 2600, false, kX86, std::nullopt, ""),
         {&O::IsWindowsXP, &O::IsWindowsXPSP2OrGreater, &O::IsWindows2000OrGreater},
         {&O::IsWindowsXPSP3OrGreater, &O::IsWindows2000, &O::IsWindowsVistaOrGreater}},
        {"Server 10.0", Ten(u"Microsoft Windows Server 2022 Standard", true, kX64, "20348"),
         {&O::IsWindowsServer10, &O::IsWindowsServer10OrGreater, &O::IsWindowsServer2012OrGreater},
         {&O::IsWindows10, &O::IsWindows10OrGreater, &O::IsWindowsServer2012R2}},
        {"10", Ten(u"Microsoft Windows 10 Pro", false, kX64, "19045"),
         {&O::IsWindows10, &O::IsWindows10OrGreater, &O::IsWindows8OrGreater, &O::IsWindows8Point1OrGreater},
         {&O::IsWindowsServer10, &O::IsWindows8Point1, &O::IsWindows8}},
        {"8.1 reported as 6.2", With(Nt(6, 2, 0, "", 9200, false, kX64, 48, ""), [](FakeWindows& w) { w.currentVersion = "6.3"; }),
         {&O::IsWindows8Point1, &O::IsWindows8Point1OrGreater, &O::IsWindows8OrGreater},
         {&O::IsWindows8, &O::IsWindows10OrGreater, &O::IsWindowsServer2012R2OrGreater}},
        {"Server 2012 R2 reported as 6.2",
         With(Nt(6, 2, 0, "", 9200, true, kX64, 7, ""), [](FakeWindows& w) { w.currentVersion = "6.3"; }),
         {&O::IsWindowsServer2012R2, &O::IsWindowsServer2012R2OrGreater, &O::IsWindowsServer2012OrGreater},
         {&O::IsWindowsServer2012, &O::IsWindowsServer10OrGreater, &O::IsWindows8Point1OrGreater}},
        {"8 stays 8", Nt(6, 2, 0, "", 9200, false, kX64, 48, ""), {&O::IsWindows8, &O::IsWindows8OrGreater},
         {&O::IsWindows8Point1OrGreater, &O::IsWindowsServer2012R2OrGreater}},
        {"NT 4", Nt(4, 0, 6, "", 1381, false, kX86, std::nullopt, ""), {&O::IsWindowsNT4, &O::IsWindowsNT},
         {&O::IsWindows2000OrGreater, &O::IsWindows2000ServerOrGreater}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFakeOperatingSystem system(c.windows);
        for (std::size_t i = 0; i < c.hold.size(); ++i)
            EXPECT_TRUE((system.Info().*c.hold[i])()) << "holding predicate " << i;
        for (std::size_t i = 0; i < c.fail.size(); ++i)
            EXPECT_FALSE((system.Info().*c.fail[i])()) << "failing predicate " << i;
    }
}

// ---- The version container ---------------------------------------------------------------------

TEST(VersionContainer, VersionNumbersFromTheRegistry)
{
    struct Case {
        std::optional<DWORD> majorNumber, minorNumber;
        std::optional<std::string> text;
        std::uint32_t major, minor;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, "6.3", 6, 3},
        {std::nullopt, std::nullopt, "6.1", 6, 1},
        {std::nullopt, std::nullopt, "5.2", 5, 2},
        {std::nullopt, std::nullopt, "4.10", 4, 1},  // one digit of minor version from the text
        {10, 0, "6.3", 10, 0},
        {10, std::nullopt, "6.3", 6, 3},  // both numbers or none
        {std::nullopt, std::nullopt, std::nullopt, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.value_or("none"));
        CFakeRegistry fake;
        CCapturingDebugger log;
        fake.CreateKey(kView64, HKEY_LOCAL_MACHINE, kCurrentVersion);
        // The 32-bit view holds different numbers; the 64-bit one is the system's.
        fake.SetString(kView32, HKEY_LOCAL_MACHINE, kCurrentVersion, "CurrentVersion", "9.9");
        if (c.majorNumber)
            fake.SetDword(kView64, HKEY_LOCAL_MACHINE, kCurrentVersion, "CurrentMajorVersionNumber", *c.majorNumber);
        if (c.minorNumber)
            fake.SetDword(kView64, HKEY_LOCAL_MACHINE, kCurrentVersion, "CurrentMinorVersionNumber", *c.minorNumber);
        if (c.text)
            fake.SetString(kView64, HKEY_LOCAL_MACHINE, kCurrentVersion, "CurrentVersion", *c.text);
        CRegistry registry(HKEY_LOCAL_MACHINE, log, fake.NewWrapper());
        registry.SetAccess(KEY_READ);
        CVersionContainer container(OSVERSIONINFOEXA{}, SYSTEM_INFO{}, 0, registry);
        EXPECT_EQ(container.GetMajorVersion(), c.major);
        EXPECT_EQ(container.GetMinorVersion(), c.minor);
        EXPECT_EQ(registry.GetAccess(), KEY_READ);
        EXPECT_EQ(fake.OpenHandles(), 0);
    }
}

TEST(VersionContainer, TextsAndDefaults)
{
    CFakeRegistry fake;
    CCapturingDebugger log;
    CRegistry registry(HKEY_LOCAL_MACHINE, log, fake.NewWrapper());
    OSVERSIONINFOEXA info{};
    info.dwPlatformId = 2;
    info.wServicePackMajor = 3;
    info.wSuiteMask = VER_SUITE_PERSONAL;
    std::memcpy(info.szCSDVersion, "Service Pack 3", 15);
    SYSTEM_INFO system{};
    system.wProcessorArchitecture = PROCESSOR_ARCHITECTURE_IA64;
    CVersionContainer container(info, system, 7, registry);

    CWString text;
    container.GetProductName(text);
    EXPECT_EQ(text.ToNarrowString(), "Windows");
    container.GetEditionID(text);
    EXPECT_TRUE(text.IsEmpty());
    container.GetCSDVersion(text);
    EXPECT_TRUE(text.IsEmpty());
    container.GetVersionInfoCSDVersion(text);
    EXPECT_EQ(text.ToNarrowString(), "Service Pack 3");
    EXPECT_EQ(container.GetBuildNumber(), 0u);
    EXPECT_EQ(container.GetProductType(), 7u);
    container.UpdateProductType(48);
    EXPECT_EQ(container.GetProductType(), 48u);
    EXPECT_EQ(container.GetPlatformId(), 2u);
    EXPECT_EQ(container.GetServicePackMajor(), 3u);
    EXPECT_TRUE(container.IsItanium());
    EXPECT_FALSE(container.IsX64());
    EXPECT_TRUE(container.HasSuite(VER_SUITE_PERSONAL | VER_SUITE_ENTERPRISE));
    EXPECT_FALSE(container.HasSuite(VER_SUITE_ENTERPRISE));
}

// ---- Process-wide state and the helpers ------------------------------------------------------

TEST(OperatingSystemInfo, VersionInformationIsReadOncePerProcess)
{
    CFakeOperatingSystem system{FakeWindows()};
    const int reads = system.winBase->CallCount("GetVersionExA");
    EXPECT_EQ(reads, 1);
    auto second = system.NewInfo();
    EXPECT_EQ(system.winBase->CallCount("GetVersionExA"), reads);
}

TEST(OperatingSystemInfo, BasicVersionInformationWhenTheExtendedOneIsRefused)
{
    FakeWindows windows;
    CFakeOperatingSystem probe(windows);  // resets the process state
    COperatingSystemInfo::ResetProcessState();
    probe.winBase->extendedVersionInfo = false;
    probe.winBase->calls.clear();
    auto info = probe.NewInfo();
    EXPECT_EQ(probe.winBase->CallCount("GetVersionExA"), 2);
    EXPECT_TRUE(info->IsWindowsNT());
    // The basic form has no product type, and a product type that is not "workstation" is a server.
    EXPECT_TRUE(info->IsWindowsServer2008R2());
}

TEST(OperatingSystemInfo, UnreadableVersionInformationIsZeroAndAskedAgain)
{
    FakeWindows windows;
    windows.versionInfoReadable = false;
    CFakeOperatingSystem system(windows);
    EXPECT_FALSE(system.Info().IsWindowsNT());
    EXPECT_EQ(system.winBase->CallCount("GetVersionExA"), 4);  // both forms, twice
    auto second = system.NewInfo();
    EXPECT_EQ(system.winBase->CallCount("GetVersionExA"), 8);
}

TEST(OperatingSystemInfo, ProductTypeIsAskedFromVistaOn)
{
    struct Case {
        const char* name;
        FakeWindows windows;
        std::vector<std::vector<DWORD>> calls;
    };
    const Case cases[] = {
        {"7 SP1", FakeWindows(), {{6, 1, 1, 0}}},
        {"Server 2008", Nt(6, 0, 2, "", 6002, true, kX64, 7, ""), {{6, 0, 2, 0}}},
        {"XP", Nt(5, 1, 3, "", 2600, false, kX86, 1, ""), {}},
        {"7 without GetProductInfo", With(FakeWindows(), [](FakeWindows& w) { w.productInfoType = std::nullopt; }), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFakeOperatingSystem system(c.windows);
        EXPECT_EQ(CFakeOperatingSystem::ProductInfoCalls(), c.calls);
    }
}

TEST(OperatingSystemInfo, VersionNumbersAndServicePackComeFromTheRegistry)
{
    FakeWindows windows = Ten(u"Microsoft Windows 10 Pro", false, kX64, "19045");
    windows.csdVersion = "Service Pack 1";
    CFakeOperatingSystem system(windows);
    EXPECT_EQ(system.Info().GetMajorVersion(), 10u);
    EXPECT_EQ(system.Info().GetMinorVersion(), 0u);
    EXPECT_EQ(system.Info().GetBuildNumber(), 19045u);
    CWString servicePack;
    system.Info().GetServicePack(servicePack);
    EXPECT_EQ(servicePack.ToNarrowString(), "Service Pack 1");
}

TEST(OperatingSystemInfo, CaptionIsFetchedOnceItIsRead)
{
    CFakeOperatingSystem system(Ten(u"Microsoft Windows 10 Pro", false, kX64, "19045"));
    CWString caption;
    ASSERT_TRUE(system.Info().GetWindowsVersionWmi(caption));
    EXPECT_EQ(caption.ToNarrowString(), "Microsoft Windows 10 Pro");
    auto second = system.NewInfo();
    ASSERT_TRUE(second->GetWindowsVersionWmi(caption));
    EXPECT_EQ(system.wmi.CallCount("ExecQuery"), 1);
    EXPECT_EQ(system.wmi.state->queries, std::vector<std::u16string>{u"SELECT Caption FROM Win32_OperatingSystem"});
    EXPECT_EQ(system.wmi.state->nextTimeouts, std::vector<LONG>{30000});
    EXPECT_EQ(system.wmi.state->connects[0].nameSpace, u"root\\CIMV2");
}

TEST(OperatingSystemInfo, CaptionThatCannotBeReadIsAskedAgain)
{
    FakeWindows windows = Ten(nullptr, false, kX64, "19045");
    CFakeOperatingSystem system(windows);
    system.wmi.state->failures.clear();
    system.wmi.AddRow(u"Win32_OperatingSystem", {{u"Caption", CWmiValue::Null()}});
    CCapturingDebugger global;
    CDebugger* previous = HD_SetDebugger(&global);

    CWString caption("untouched");
    EXPECT_FALSE(system.Info().GetWindowsVersionWmi(caption));
    EXPECT_EQ(caption.ToNarrowString(), "untouched");
    EXPECT_EQ(global.Texts(), std::vector<std::string>{"COperatingSystemInfo::FetchWindowsVersionWmi GetProperty failed"});
    EXPECT_EQ(global.entries[0].operation, "WriteW");

    // A connection that fails is logged by the WMI client only.
    system.wmi.Fail("ConnectServer", static_cast<HRESULT>(0x80041015));
    EXPECT_FALSE(system.Info().GetWindowsVersionWmi(caption));
    EXPECT_EQ(global.entries.size(), 1u);
    HD_SetDebugger(previous);
}

TEST(OperatingSystemInfo, NameIsRebuiltOnlyWhenAsked)
{
    FakeWindows windows = Nt(4, 0, 6, "Service Pack 6", 1381, false, kX86, std::nullopt, "");
    windows.hotfixQ246009 = true;
    CFakeOperatingSystem system(windows);
    CWString name;
    ASSERT_TRUE(system.Info().GetWindowsVersionName(true, name, false));
    EXPECT_EQ(name.ToNarrowString(), "Microsoft Windows NT Workstation 4.0 Service Pack 6a (Build 1381)");

    system.registry.state->trees.clear();  // the hot fix is gone
    ASSERT_TRUE(system.Info().GetWindowsVersionName(true, name, false));
    EXPECT_EQ(name.ToNarrowString(), "Microsoft Windows NT Workstation 4.0 Service Pack 6a (Build 1381)");
    ASSERT_TRUE(system.Info().GetWindowsVersionName(true, name, true));
    EXPECT_EQ(name.ToNarrowString(), "Microsoft Windows NT Workstation 4.0 Service Pack 6 (Build 1381)");
}

TEST(OperatingSystemInfo, AGivenContainerIsUsedAsItIs)
{
    FakeWindows windows;
    CFakeOperatingSystem system(windows);
    system.registry.ClearCalls();
    CFakeOperatingSystem::ProductInfoCalls().clear();

    CRegistry scratch(HKEY_LOCAL_MACHINE, system.log, system.registry.NewWrapper());
    OSVERSIONINFOEXA info{};
    SYSTEM_INFO machine{};
    machine.wProcessorArchitecture = PROCESSOR_ARCHITECTURE_INTEL;
    auto* container = new CVersionContainer(info, machine, 1, scratch);
    system.registry.ClearCalls();

    COperatingSystemInfo given(new CRegistry(HKEY_LOCAL_MACHINE, system.log, system.registry.NewWrapper()),
                               new CFakeWinBaseWrapper(system.winBase), new CWMI(system.wmi.NewApi(), system.log),
                               new CFakeVersionHelper(6, 1, 1, false), container);
    EXPECT_TRUE(system.registry.Calls().empty());
    EXPECT_TRUE(CFakeOperatingSystem::ProductInfoCalls().empty());
    CWString name;
    ASSERT_TRUE(given.GetWindowsVersionName(false, name, true));
    EXPECT_EQ(name.ToNarrowString(), "Microsoft Windows 7 Ultimate Edition, 32-bit");
}

TEST(OperatingSystemInfo, DeletesWhatItHolds)
{
    int deleted = 0;
    struct Registry : CRegistry {
        Registry(CDebugger& log, CWinRegWrapper* wrapper, int& n) : CRegistry(HKEY_LOCAL_MACHINE, log, wrapper), n(n) {}
        ~Registry() override { ++n; }
        int& n;
    };
    struct WinBase : CFakeWinBaseWrapper {
        WinBase(std::shared_ptr<State> state, int& n) : CFakeWinBaseWrapper(std::move(state)), n(n) {}
        ~WinBase() override { ++n; }
        int& n;
    };
    struct Wmi : CWMI {
        Wmi(CWbemApi* api, CDebugger& log, int& n) : CWMI(api, log), n(n) {}
        ~Wmi() override { ++n; }
        int& n;
    };
    struct Helper : CFakeVersionHelper {
        explicit Helper(int& n) : CFakeVersionHelper(6, 1, 1, false), n(n) {}
        ~Helper() override { ++n; }
        int& n;
    };
    CFakeOperatingSystem system{FakeWindows()};
    {
        COperatingSystemInfo info(new Registry(system.log, system.registry.NewWrapper(), deleted),
                                  new WinBase(system.winBase, deleted), new Wmi(system.wmi.NewApi(), system.log, deleted),
                                  new Helper(deleted), nullptr);
    }
    EXPECT_EQ(deleted, 4);
}

} // namespace
