// The registry passes of a machine scan over a fake registry: which uninstall entries become
// products and with what values, the order and results of the four passes, Internet Explorer,
// and what failures log and leave.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "document/CMachine.h"
#include "inventory/CInventorySteps.h"
#include "inventory/CMachineIdentity.h"
#include "platform/CWinBaseWrapper.h"
#include "support/CountingWatchDog.h"
#include "support/FakeNetworkSource.h"
#include "support/FakeRegistry.h"
#include "support/FakeServerInfoSource.h"
#include "support/FakeServiceControl.h"
#include "support/LocalMachineFixture.h"
#include "support/RecordingDebugger.h"

namespace {

constexpr char kUninstall[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr char kExplorer[] = "SOFTWARE\\Microsoft\\Internet Explorer";
constexpr REGSAM kRead32 = CInventorySteps::kRead32;
constexpr REGSAM kRead64 = CInventorySteps::kRead64;

// 2023-06-01 23:30:00 UTC: in a time zone east of UTC the local date would be June 2nd.
constexpr FILETIME kJuneFirstLate{0xFBAACC00, 0x01D994E0};

struct Product {
    std::string name, version, date, manufacturer, state;
};

class RegistrySoftwareTest : public testing::Test {
protected:
    RegistrySoftwareTest() : local({"00:11:22:33:44:55"}, {"192.168.1.20"}) {}

    // An uninstall entry: its values as text (REG_SZ), under the view's root.
    void Entry(FakeRegView view, HKEY root, const std::string& key,
               const std::vector<std::pair<std::string, std::string>>& values)
    {
        const std::string path = std::string(kUninstall) + "\\" + key;
        registry.CreateKey(view, root, path);
        for (const auto& [name, text] : values)
            registry.SetString(view, root, path, name, text);
    }

    CMachine& Machine()
    {
        if (!machine) {
            steps = new CInventorySteps(new CMachineIdentity(new FakeNetworkSource(network),
                                                             new FakeServerInfoSource(server),
                                                             new FakeServiceControl(services), new CWinBaseWrapper(),
                                                             registry.NewWrapper()),
                                        registry.NewWrapper());
            machine = std::make_unique<CMachine>(CWString("127.0.0.1"), CWString("PC1"), CWString(),
                                                 CMachine::kDocumentCodePage, nullptr, nullptr, nullptr, nullptr,
                                                 steps);
        }
        return *machine;
    }

    std::vector<Product> Products()
    {
        std::vector<Product> products;
        CSoftware& software = Machine().GetSoftwareList();
        for (const std::string& name : listedNames) {
            if (const SoftwareItem* item = software.Find(CWString(name)))
                products.push_back({item->GetName().GetNarrowString(), item->GetVersion().GetNarrowString(),
                                    item->GetInstallDate().GetNarrowString(),
                                    item->GetManufacturer().GetNarrowString(),
                                    item->GetInstallState().GetNarrowString()});
        }
        return products;
    }

    ScopedLocalMachine local;
    FakeNetworkSource::State network;
    FakeServerInfoSource::State server;
    FakeServiceControl::State services;
    CFakeRegistry registry;
    RecordingDebugger log;
    ScopedDebugger scopedLog{&log};
    CountingWatchDog watchDog;
    CInventorySteps* steps = nullptr;  // owned by the machine
    std::unique_ptr<CMachine> machine;
    std::vector<std::string> listedNames;
};

bool operator==(const Product& a, const Product& b)
{
    return a.name == b.name && a.version == b.version && a.date == b.date && a.manufacturer == b.manufacturer &&
           a.state == b.state;
}

void PrintTo(const Product& p, std::ostream* out)
{
    *out << "{" << p.name << ", " << p.version << ", " << p.date << ", " << p.manufacturer << ", " << p.state << "}";
}

TEST_F(RegistrySoftwareTest, UninstallEntryBecomesAProductByItsValues)
{
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> values;
        bool listed;
        Product expected;
    };
    const std::vector<Case> cases = {
        {"all values", {{"DisplayName", "Editor"}, {"DisplayVersion", "2.1"}, {"InstallDate", "20220315"}}, true,
         {"Editor", "2.1", "20220315000000.000000-000", "", ""}},
        {"only a quiet name", {{"QuietDisplayName", "Quiet Tool"}, {"InstallDate", "20210101"}}, true,
         {"Quiet Tool", "", "20210101000000.000000-000", "", ""}},
        {"empty display name, quiet name", {{"DisplayName", ""}, {"QuietDisplayName", "Fallback"}}, true,
         {"Fallback", "", "20230601000000.000000-000", "", ""}},
        {"no install date: the key's last write in UTC", {{"DisplayName", "Dated By Key"}}, true,
         {"Dated By Key", "", "20230601000000.000000-000", "", ""}},
        {"empty install date: the key's last write", {{"DisplayName", "Empty Date"}, {"InstallDate", ""}}, true,
         {"Empty Date", "", "20230601000000.000000-000", "", ""}},
        {"display name of blanks, no quiet name", {{"DisplayName", "   "}}, false, {"   "}},
        {"no name at all", {{"DisplayVersion", "1.0"}}, false, {""}},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string key = "Entry" + std::to_string(n++);
        Entry(kView32, HKEY_LOCAL_MACHINE, key, c.values);
        registry.SetLastWriteTime(kView32, HKEY_LOCAL_MACHINE, std::string(kUninstall) + "\\" + key, kJuneFirstLate);
    }
    Machine();
    steps->ProcessUninstallKeys(*machine, HKEY_LOCAL_MACHINE, kRead32);
    for (const Case& c : cases) {
        const SoftwareItem* item = machine->GetSoftwareList().Find(CWString(c.expected.name));
        if (!c.listed) {
            EXPECT_EQ(item, nullptr) << c.what;
            continue;
        }
        ASSERT_NE(item, nullptr) << c.what;
        listedNames = {c.expected.name};
        EXPECT_EQ(Products(), std::vector<Product>{c.expected}) << c.what;
    }
    EXPECT_EQ(machine->GetSoftwareList().GetProductCount(), 5u);
    EXPECT_EQ(registry.OpenHandles(), 0);
}

// Keys are enumerated and opened by their UTF-16 names: a name that the ANSI code page (Latin-1
// here) lacks would come back with "?" and not open.
TEST_F(RegistrySoftwareTest, UninstallKeysNamedOutsideTheCodePage)
{
    const std::u16string uninstall = CWString(kUninstall).GetWideString() + u"\\";
    const struct {
        std::u16string key;
        const char* name;
    } entries[] = {
        {u"\u041F\u0440\u043E\u0433\u0440\u0430\u043C\u043C\u0430", "Cyrillic Key"},
        {u"{6F1A}_\u8BB0\u4E8B\u672C", "Chinese Key"},
        {u"Caf\u00E9", "Latin-1 Key"},
    };
    for (const auto& entry : entries)
        registry.SetString(kView64, HKEY_LOCAL_MACHINE, uninstall + entry.key, "DisplayName", entry.name);
    Machine();
    EXPECT_TRUE(steps->ProcessUninstallKeys(*machine, HKEY_LOCAL_MACHINE, kRead64));
    for (const auto& entry : entries)
        EXPECT_NE(machine->GetSoftwareList().Find(CWString(entry.name)), nullptr) << entry.name;
    EXPECT_EQ(registry.OpenHandles(), 0);
}

TEST_F(RegistrySoftwareTest, NumberValuesAreReadAsDecimalText)
{
    const std::string path = std::string(kUninstall) + "\\Numbers";
    Entry(kView32, HKEY_LOCAL_MACHINE, "Numbers", {{"DisplayName", "Numbered"}});
    registry.SetDword(kView32, HKEY_LOCAL_MACHINE, path, "DisplayVersion", 7);
    registry.SetDword(kView32, HKEY_LOCAL_MACHINE, path, "InstallDate", 20240229);
    Machine();
    EXPECT_TRUE(steps->ProcessUninstallKeys(*machine, HKEY_LOCAL_MACHINE, kRead32));
    listedNames = {"Numbered"};
    EXPECT_EQ(Products(), (std::vector<Product>{{"Numbered", "7", "20240229000000.000000-000", "", ""}}));
}

TEST_F(RegistrySoftwareTest, FirstEntryOfANameWinsAcrossCaseViewsAndRoots)
{
    Entry(kView32, HKEY_LOCAL_MACHINE, "A", {{"DisplayName", "Runtime"}, {"DisplayVersion", "32-bit"}});
    Entry(kView32, HKEY_LOCAL_MACHINE, "B", {{"DisplayName", "RUNTIME"}, {"DisplayVersion", "upper case"}});
    Entry(kView64, HKEY_LOCAL_MACHINE, "A", {{"DisplayName", "Runtime"}, {"DisplayVersion", "64-bit"}});
    Entry(kView64, HKEY_LOCAL_MACHINE, "C", {{"DisplayName", "Native Tool"}, {"InstallDate", "20200101"}});
    Entry(kView32, HKEY_CURRENT_USER, "D", {{"DisplayName", "runtime"}, {"DisplayVersion", "user"}});
    Entry(kView32, HKEY_CURRENT_USER, "E", {{"DisplayName", "User Tool"}, {"InstallDate", "20190101"}});

    EXPECT_FALSE(Machine().Scan());  // no WMI general data; the registry result below
    listedNames = {"Runtime", "Native Tool", "User Tool"};
    EXPECT_EQ(Products()[0].version, "32-bit");
    EXPECT_EQ(Products()[1].name, "Native Tool");
    EXPECT_EQ(Products()[2].name, "User Tool");
    EXPECT_EQ(machine->GetSoftwareList().GetProductCount(), 3u);
    EXPECT_EQ(registry.OpenHandles(), 0);
}

// Which passes run and what ScanRegistry reports: every pass runs, and one that adds nothing new
// fails and marks the software list incomplete.
TEST_F(RegistrySoftwareTest, PassesAndTheirResults)
{
    struct Case {
        const char* what;
        bool wow64;
        std::vector<std::pair<FakeRegView, HKEY>> entries;  // one new product in each
        bool result;
        std::vector<std::string> listed;
        bool emptyKey32 = false;                // an empty uninstall key in the 32-bit view of HKLM
        std::vector<std::string> listedBefore;  // listed already, and entries of the 32-bit view of HKLM
    };
    const std::vector<Case> cases = {
        {"every pass adds", true,
         {{kView32, HKEY_LOCAL_MACHINE}, {kView64, HKEY_LOCAL_MACHINE}, {kView32, HKEY_CURRENT_USER}},
         // The user's key is one key in both views: its 64-bit pass finds nothing new.
         false, {"P0", "P1", "P2"}},
        // The 64-bit view of HKLM is read whatever the 32-bit view gave.
        {"no 32-bit uninstall key", true, {{kView64, HKEY_LOCAL_MACHINE}, {kView32, HKEY_CURRENT_USER}}, false,
         {"P0", "P1"}},
        {"an empty 32-bit uninstall key", true, {{kView64, HKEY_LOCAL_MACHINE}}, false, {"P0"}, true},
        {"a 32-bit view of duplicates only", true, {{kView64, HKEY_LOCAL_MACHINE}}, false, {"P0"}, false,
         {"Shared Tool"}},
        {"a 32-bit system sees one registry", false, {{kView32, HKEY_LOCAL_MACHINE}, {kView32, HKEY_CURRENT_USER}},
         false, {"P0", "P1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        registry = CFakeRegistry();
        registry.SetWow64(c.wow64);
        machine.reset();
        if (c.emptyKey32)
            registry.CreateKey(kView32, HKEY_LOCAL_MACHINE, kUninstall);
        int n = 0;
        for (const auto& [view, root] : c.entries)
            Entry(view, root, "K" + std::to_string(n), {{"DisplayName", "P" + std::to_string(n)}}), ++n;
        for (const std::string& name : c.listedBefore) {
            Entry(kView32, HKEY_LOCAL_MACHINE, "Before " + name, {{"DisplayName", name}});
            Machine().GetSoftwareList().Add(SoftwareItem(CWString(name), CWString(), CWString()));
        }
        Machine();
        registry.ClearCalls();
        EXPECT_EQ(steps->ScanRegistry(*machine), c.result);
        EXPECT_TRUE(machine->statusFlags & CMachine::kSoftwareIncomplete);
        std::vector<std::string> listed;
        for (int i = 0; i < n; ++i) {
            if (machine->GetSoftwareList().Find(CWString("P" + std::to_string(i))))
                listed.push_back("P" + std::to_string(i));
        }
        EXPECT_EQ(listed, c.listed);
        EXPECT_EQ(registry.OpenHandles(), 0);
    }
}

TEST_F(RegistrySoftwareTest, AllFourPassesSucceedWhenEachAddsAProduct)
{
    // A registry where the user's key differs per view cannot be made with the fake's rules, so
    // the passes are followed on steps whose uninstall scan reports each pass as fruitful, with
    // an identity that records where it is called.
    using Calls = std::vector<std::string>;
    static const auto pass = [](const char* step, HKEY root, REGSAM access) {
        return std::string(step) + (root == HKEY_LOCAL_MACHINE ? " HKLM" : " HKCU") +
               (access == kRead32 ? " 32" : access == kRead64 ? " 64" : " ?");
    };
    class RecordingIdentity : public CMachineIdentity {
    public:
        RecordingIdentity(Calls& calls, CFakeRegistry& registry)
            : CMachineIdentity(nullptr, nullptr, nullptr, nullptr, registry.NewWrapper()), m_calls(calls)
        {
        }
        void CheckAgentKey(CMachine&, HKEY root, REGSAM access) override
        {
            m_calls.push_back(pass("agent key", root, access));
        }
        void AddDeviceOSDetails(CMachine&, HKEY root, REGSAM access) override
        {
            m_calls.push_back(pass("OS details", root, access));
        }
        bool RetrieveMsOfficeKey(CMachine&) override
        {
            m_calls.push_back("Office key");
            return false;
        }

    private:
        Calls& m_calls;
    };
    class Fruitful : public CInventorySteps {
    public:
        Fruitful(Calls& calls, CFakeRegistry& registry)
            : CInventorySteps(new RecordingIdentity(calls, registry), registry.NewWrapper()), m_calls(calls)
        {
        }
        void AddInternetExplorer(CMachine&, HKEY root, REGSAM access) override
        {
            m_calls.push_back(pass("Internet Explorer", root, access));
        }
        bool ProcessUninstallKeys(CMachine&, HKEY root, REGSAM access) override
        {
            m_calls.push_back(pass("uninstall", root, access));
            return true;
        }

    private:
        Calls& m_calls;
    };
    Calls calls;
    auto* fruitful = new Fruitful(calls, registry);
    CMachine owner(CWString("127.0.0.1"), CWString("PC1"), CWString(), CMachine::kDocumentCodePage, nullptr, nullptr,
                   nullptr, nullptr, new CMachineSteps());
    calls.clear();
    std::unique_ptr<Fruitful> owned(fruitful);
    EXPECT_TRUE(fruitful->ScanRegistry(owner));
    EXPECT_EQ(owner.statusFlags & CMachine::kSoftwareIncomplete, 0u);
    Calls expected;
    for (const auto& [root, access] : std::vector<std::pair<HKEY, REGSAM>>{
             {HKEY_LOCAL_MACHINE, kRead32}, {HKEY_LOCAL_MACHINE, kRead64}, {HKEY_CURRENT_USER, kRead32},
             {HKEY_CURRENT_USER, kRead64}}) {
        for (const char* step : {"agent key", "OS details", "Internet Explorer", "uninstall"})
            expected.push_back(pass(step, root, access));
    }
    expected.push_back("Office key");
    EXPECT_EQ(calls, expected);
    std::vector<std::string> ownLines;
    for (const std::string& line : log.Lines()) {
        if (line.rfind("CMachine::ScanRegistry", 0) == 0)
            ownLines.push_back(line);
    }
    EXPECT_EQ(ownLines, (std::vector<std::string>{"CMachine::ScanRegistry: Starting HKLM Registry Scan",
                                                  "CMachine::ScanRegistry: Starting HCU Registry Scan"}));
}

TEST_F(RegistrySoftwareTest, EachPassReadsTheIdentityDetailsOfItsView)
{
    registry.SetString(kView64, HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "ProductName",
                       "Windows 10 Pro");
    registry.CreateKey(kView32, HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\Corvane Agent");
    Entry(kView32, HKEY_LOCAL_MACHINE, "K", {{"DisplayName", "Tool"}});
    Machine();
    machine->agentInstalled = false;
    steps->ScanRegistry(*machine);
    EXPECT_STREQ(machine->GetMachineAttribute("OS"), "Windows 10 Pro");
    EXPECT_TRUE(machine->agentInstalled);
}

TEST_F(RegistrySoftwareTest, InternetExplorer)
{
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> values;
        const char* version;  // none: not listed
    };
    const std::vector<Case> cases = {
        {"svcVersion", {{"svcVersion", "11.0.9600.18665"}, {"Version", "9.11.9600.18665"}}, "11.0.9600.18665"},
        {"version 6", {{"Version", "6.0.2900.5512"}}, "6.0.2900.5512"},
        {"version 8 without svcVersion", {{"Version", "8.0.7601.17514"}}, nullptr},
        {"no version", {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        registry = CFakeRegistry();
        machine.reset();
        registry.CreateKey(kView32, HKEY_LOCAL_MACHINE, kExplorer);
        for (const auto& [name, text] : c.values)
            registry.SetString(kView32, HKEY_LOCAL_MACHINE, kExplorer, name, text);
        Machine();
        steps->AddInternetExplorer(*machine, HKEY_LOCAL_MACHINE, kRead32);
        const SoftwareItem* item = machine->GetSoftwareList().Find(CWString("Windows Internet Explorer"));
        if (!c.version) {
            EXPECT_EQ(item, nullptr);
        } else {
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->GetVersion().GetNarrowString(), c.version);
            EXPECT_TRUE(item->GetInstallDate().IsEmpty());
        }
        EXPECT_EQ(registry.OpenHandles(), 0);
    }
}

TEST_F(RegistrySoftwareTest, FailuresAreLoggedAndTheRestIsKept)
{
    // No uninstall key.
    Machine();
    log.Clear();
    EXPECT_FALSE(steps->ProcessUninstallKeys(*machine, HKEY_LOCAL_MACHINE, kRead32));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].rfind("CMachine::ScanRegistry HD_RegOpenKeyEx failed, Uninstall: 0x", 0), 0u)
        << log.Lines()[0];

    // A name longer than the buffer is logged and skipped; the entries after it still count.
    const std::string longName(1100, 'n');
    registry.CreateSubKey(kView32, HKEY_LOCAL_MACHINE, kUninstall, longName);
    Entry(kView32, HKEY_LOCAL_MACHINE, "After", {{"DisplayName", "After Long"}});
    log.Clear();
    watchDog.heartbeats = 0;
    EXPECT_TRUE(steps->ProcessUninstallKeys(*machine, HKEY_LOCAL_MACHINE, kRead32));
    EXPECT_NE(machine->GetSoftwareList().Find(CWString("After Long")), nullptr);
    EXPECT_EQ(watchDog.heartbeats, 2);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].rfind("CMachine::ProcessUninstallKeys HD_RegOpenKeyEx failed, Uninstall\\" +
                                       std::string(1022, 'n') + ": 0x000000ea", 0),
              0u);

    // An enumeration error ends the walk with what was listed so far.
    Entry(kView32, HKEY_LOCAL_MACHINE, "Third", {{"DisplayName", "Third"}});
    registry.Fail("RegEnumKeyExW", ERROR_ACCESS_DENIED, 2);
    log.Clear();
    EXPECT_FALSE(steps->ProcessUninstallKeys(*machine, HKEY_LOCAL_MACHINE, kRead32));
    EXPECT_EQ(machine->GetSoftwareList().Find(CWString("Third")), nullptr);
    ASSERT_EQ(log.Lines().size(), 2u);  // the long name again, then the failure
    EXPECT_EQ(log.Lines()[1].rfind("CMachine::ScanRegistry RegEnumKeyEx failed: 0x00000005", 0), 0u);

    // Key information that can't be read gives the date "0", with a verbose line.
    registry = CFakeRegistry();
    machine.reset();
    Entry(kView32, HKEY_LOCAL_MACHINE, "Undated", {{"DisplayName", "Undated"}});
    Machine();
    registry.Fail("RegQueryInfoKeyA", ERROR_ACCESS_DENIED);
    log.Clear();
    EXPECT_TRUE(steps->ProcessUninstallKeys(*machine, HKEY_LOCAL_MACHINE, kRead32));
    EXPECT_EQ(machine->GetSoftwareList().Find(CWString("Undated"))->GetInstallDate().GetNarrowString(), "0");
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"Machine::GetSoftwareItemInstallDateFromRegModificationTime: "
                                                    "failed to retrieve install date, error code: 5"});
    EXPECT_EQ(registry.OpenHandles(), 0);
}

TEST(InstallDateFromFileTime, IsTheUtcCalendarDate)
{
    const struct {
        std::uint64_t ticks;
        const char* date;
    } cases[] = {
        {0, "16010101000000.000000-000"},
        {116444736000000000ULL, "19700101000000.000000-000"},
        {116444736000000000ULL - 1, "19691231000000.000000-000"},
        {125911584000000000ULL, "20000101000000.000000-000"},  // 2000-01-01, a leap century
        {125963423990000000ULL, "20000229000000.000000-000"},  // 2000-02-29 23:59:59
        {133537247999999999ULL, "20240229000000.000000-000"},  // the last tick of 2024-02-29
        {133537248000000000ULL, "20240301000000.000000-000"},
        {(std::uint64_t(kJuneFirstLate.dwHighDateTime) << 32) | kJuneFirstLate.dwLowDateTime,
         "20230601000000.000000-000"},
    };
    for (const auto& c : cases) {
        const FILETIME time{static_cast<DWORD>(c.ticks), static_cast<DWORD>(c.ticks >> 32)};
        EXPECT_EQ(CInventorySteps::InstallDateFromFileTime(time).GetNarrowString(), c.date) << c.ticks;
    }
}

}  // namespace
