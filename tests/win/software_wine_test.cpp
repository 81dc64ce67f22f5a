// The software and WMI steps of a machine scan on the real platform layer under Wine: uninstall
// entries in both registry views and the user's key, a package installed with msiexec, and the
// WMI catalogue against Wine's WMI service.
#include <gtest/gtest.h>
#include <tinyxml.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "document/CMachine.h"
#include "inventory/CInventorySteps.h"
#include "inventory/CLocalMachine.h"
#include "platform/CMSIWrapper.h"
#include "platform/COperatingSystemInfo.h"
#include "platform/CWMI.h"
#include "platform/ProcessHooks.h"
#include "support/CountingWatchDog.h"
#include "support/RecordingDebugger.h"

namespace {

constexpr char kUninstall[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
constexpr char16_t kPackageCode[] = u"{5B1E7C42-9A3D-4F60-8E21-3C7D9A0B4E15}";

struct Entry {
    HKEY root;
    REGSAM view;
    const char* key;
    std::vector<std::pair<const char*, const char*>> values;
};

void Write(const Entry& entry)
{
    HKEY key = nullptr;
    const std::string path = std::string(kUninstall) + entry.key;
    ASSERT_EQ(RegCreateKeyExA(entry.root, path.c_str(), 0, nullptr, 0, KEY_WRITE | entry.view, nullptr, &key, nullptr),
              ERROR_SUCCESS)
        << path;
    for (const auto& [name, text] : entry.values)
        RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), DWORD(std::strlen(text) + 1));
    RegCloseKey(key);
}

void Remove(const Entry& entry)
{
    const std::string path = std::string(kUninstall) + entry.key;
    RegDeleteKeyExA(entry.root, path.c_str(), entry.view, 0);
}

std::string Date(const SYSTEMTIME& time)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%04d%02d%02d000000.000000-000", time.wYear, time.wMonth, time.wDay);
    return text;
}

std::string ComputerName()
{
    char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = sizeof(name);
    GetComputerNameA(name, &size);
    return name;
}

// The local machine's record with the inventory's real steps and platform objects.
std::unique_ptr<CMachine> LocalMachine(CInventorySteps*& steps)
{
    HD_GetLocalMachine().LoadNetworkIdentity();
    steps = new CInventorySteps();
    return std::make_unique<CMachine>(CWString("127.0.0.1"), CWString(ComputerName()), CWString(),
                                      CMachine::kDocumentCodePage, nullptr, new CWMI(), nullptr,
                                      new COperatingSystemInfo(), steps);
}

// Names of the listed products that begin with the given text, ignoring case, in printed order.
std::vector<std::string> ProductsStartingWith(CMachine& machine, const std::string& prefix)
{
    TiXmlElement holder("machine");
    TiXmlElement* software = machine.GetSoftwareList().WriteTo(&holder);
    std::vector<std::string> names;
    for (const TiXmlElement* item = software->FirstChildElement(); item; item = item->NextSiblingElement()) {
        const std::string text = item->GetText() ? item->GetText() : "";
        if (_strnicmp(text.c_str(), prefix.c_str(), prefix.size()) == 0)
            names.push_back(text);
    }
    return names;
}

class WineSoftware : public testing::Test {
protected:
    static void SetUpTestSuite() { s_com = std::make_unique<CComGuard>(); }
    static void TearDownTestSuite() { s_com.reset(); }
    static inline std::unique_ptr<CComGuard> s_com;

    RecordingDebugger log;
    ScopedDebugger scopedLog{&log};
    CountingWatchDog watchDog;
};

TEST_F(WineSoftware, UninstallEntriesOfBothViewsAndTheUserAppearOnce)
{
    BOOL wow64 = FALSE;
    IsWow64Process(GetCurrentProcess(), &wow64);
    ASSERT_TRUE(wow64) << "the test prefix is a 64-bit one";
    const std::vector<Entry> entries = {
        {HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, "AssetscanTest.Shared",
         {{"DisplayName", "Assetscan Shared Tool"}, {"DisplayVersion", "1.0 (32-bit)"}, {"InstallDate", "20200102"}}},
        {HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, "AssetscanTest.Only32",
         {{"DisplayName", "Assetscan 32-bit Tool"}, {"DisplayVersion", "3.2"}}},
        {HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY, "AssetscanTest.Shared",
         {{"DisplayName", "Assetscan Shared Tool"}, {"DisplayVersion", "1.0 (64-bit)"}, {"InstallDate", "20210101"}}},
        {HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY, "AssetscanTest.Only64",
         {{"DisplayName", "Assetscan 64-bit Tool"}, {"DisplayVersion", "6.4"}, {"InstallDate", "20220303"}}},
        {HKEY_CURRENT_USER, 0, "AssetscanTest.User",
         {{"QuietDisplayName", "Assetscan User Tool"}, {"DisplayVersion", "9"}, {"InstallDate", "20230404"}}},
        {HKEY_CURRENT_USER, 0, "AssetscanTest.UserShared", {{"DisplayName", "ASSETSCAN SHARED TOOL"}}},
    };
    SYSTEMTIME before{};
    GetSystemTime(&before);
    for (const Entry& entry : entries)
        Write(entry);
    SYSTEMTIME after{};
    GetSystemTime(&after);

    CInventorySteps* steps = nullptr;
    auto machine = LocalMachine(steps);
    steps->ScanRegistry(*machine);
    for (const Entry& entry : entries)
        Remove(entry);

    EXPECT_EQ(ProductsStartingWith(*machine, "assetscan"),
              (std::vector<std::string>{"Assetscan 32-bit Tool", "Assetscan 64-bit Tool", "Assetscan Shared Tool",
                                        "Assetscan User Tool"}));
    CSoftware& software = machine->GetSoftwareList();
    const struct {
        const char* name;
        const char* version;
        std::string date;
    } expected[] = {
        {"Assetscan Shared Tool", "1.0 (32-bit)", "20200102000000.000000-000"},  // the 32-bit view comes first
        {"Assetscan 64-bit Tool", "6.4", "20220303000000.000000-000"},
        {"Assetscan User Tool", "9", "20230404000000.000000-000"},
    };
    for (const auto& e : expected) {
        const SoftwareItem* item = software.Find(CWString(e.name));
        ASSERT_NE(item, nullptr) << e.name;
        EXPECT_EQ(item->GetVersion().GetNarrowString(), e.version) << e.name;
        EXPECT_EQ(item->GetInstallDate().GetNarrowString(), e.date) << e.name;
    }
    // Without InstallDate: the UTC date of the key's last write, which happened just now.
    const SoftwareItem* dated = software.Find(CWString("Assetscan 32-bit Tool"));
    ASSERT_NE(dated, nullptr);
    const std::string date = dated->GetInstallDate().GetNarrowString();
    EXPECT_TRUE(date == Date(before) || date == Date(after)) << date;
}

TEST_F(WineSoftware, InstalledPackageIsMergedIntoItsUninstallEntry)
{
    std::string package = ASSETSCAN_TEST_MSI;
    for (char& c : package) {
        if (c == '/')
            c = '\\';
    }
    std::string command = "msiexec /i \"Z:" + package + "\" /qn";
    SYSTEMTIME before{};
    GetLocalTime(&before);
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &process));
    ASSERT_EQ(WaitForSingleObject(process.hProcess, 180000), WAIT_OBJECT_0);
    DWORD exitCode = 1;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    ASSERT_EQ(exitCode, 0u) << command;
    SYSTEMTIME after{};
    GetLocalTime(&after);

    CInventorySteps* steps = nullptr;
    auto machine = LocalMachine(steps);
    steps->ScanRegistry(*machine);
    CSoftware& software = machine->GetSoftwareList();
    const SoftwareItem* item = software.Find(CWString("Assetscan Test Tool"));
    ASSERT_NE(item, nullptr) << "msiexec wrote no uninstall entry";
    // The uninstall entry alone carries no publisher and no state.
    EXPECT_TRUE(item->GetInstallState().IsEmpty());
    const size_t listed = software.GetProductCount();

    EXPECT_TRUE(software.ScanMsiForSoftware());
    CMSIWrapper installer;
    installer.MsiSetInternalUI(INSTALLUILEVEL_NONE, nullptr);
    const UINT removed = installer.MsiConfigureProductExW(reinterpret_cast<LPCWSTR>(kPackageCode), 0,
                                                         INSTALLSTATE_ABSENT, nullptr);

    item = software.Find(CWString("Assetscan Test Tool"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetManufacturer().GetNarrowString(), "Assetscan Test Vendor");
    EXPECT_EQ(item->GetVersion().GetNarrowString(), "1.2.3");
    // The installer's date of the installation, in local time.
    const std::string date = item->GetInstallDate().GetNarrowString();
    EXPECT_TRUE(date == Date(before) || date == Date(after)) << date;
    EXPECT_EQ(item->GetInstallState().GetNarrowString(), "5");
    // Merged, not listed a second time (other installer products may be added).
    EXPECT_EQ(ProductsStartingWith(*machine, "assetscan test tool").size(), 1u);
    EXPECT_GE(software.GetProductCount(), listed);
    EXPECT_EQ(removed, 0u);
}

// The date of a key's last write is computed without the system; it must agree with
// FileTimeToSystemTime across leap days, centuries and the ends of the range in use.
TEST(WineInstallDate, AgreesWithTheSystemsConversion)
{
    const ULONGLONG ticks[] = {0ULL, 116444736000000000ULL, 125911584000000000ULL, 125963423990000000ULL,
                               133537247999999999ULL, 133537248000000000ULL, 157766399999999999ULL,
                               0x7FFFFFFFFFFFFFFFULL};
    for (ULONGLONG t : ticks) {
        const FILETIME time{static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)};
        SYSTEMTIME system{};
        ASSERT_TRUE(FileTimeToSystemTime(&time, &system)) << t;
        EXPECT_EQ(CInventorySteps::InstallDateFromFileTime(time).GetNarrowString(), Date(system)) << t;
    }
}

TEST_F(WineSoftware, CatalogueAgainstWinesWmi)
{
    CInventorySteps* steps = nullptr;
    auto machine = LocalMachine(steps);
    EXPECT_TRUE(steps->ScanWMI(*machine));
    EXPECT_TRUE(machine->wmiConnected);
    EXPECT_EQ(machine->statusFlags & CMachine::kNoWmiGeneralData, 0u);
    EXPECT_NE(machine->GetMachineAttribute("OS"), nullptr);
    EXPECT_NE(machine->GetMachineAttribute("TotalPhysicalMemory"), nullptr);
    EXPECT_GT(watchDog.heartbeats, 0);

    std::set<std::string> types;
    if (const TiXmlElement* hardware = machine->GetHardware()) {
        for (const TiXmlElement* item = hardware->FirstChildElement(); item; item = item->NextSiblingElement())
            types.insert(item->Attribute("type") ? item->Attribute("type") : "");
    }
    // Wine provides these classes; it lacks the keyboard, pointing device, cache, tape and floppy
    // classes, and fails the network adapter row for want of its ProductName property.
    for (const char* type : {"2", "4", "8", "9", "11", "13"})
        EXPECT_EQ(types.count(type), 1u) << "type " << type << "; found " << testing::PrintToString(types);
    for (const char* type : {"1", "5", "6", "12", "14", "16"})
        EXPECT_EQ(types.count(type), 0u) << "type " << type;
    // The prefix is Windows 7, so the hot-fix row runs; Wine answers it with its one update.
    EXPECT_GE(machine->GetSoftwareList().GetHotFixCount(), 1u);
}

}  // namespace
