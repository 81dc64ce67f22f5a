// The identity steps of the machine record over fake network, server-information, service and
// registry sources: which attributes each step writes, what it logs, and what it leaves alone.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "config/CSettings.h"
#include "document/CMachine.h"
#include "inventory/CComms.h"
#include "inventory/CMachineIdentity.h"
#include "platform/CWMI.h"
#include "support/CapturingDebugger.h"
#include "support/FakeNetworkSource.h"
#include "support/FakeOperatingSystem.h"
#include "support/FakeRegistry.h"
#include "support/FakeServerInfoSource.h"
#include "support/FakeServiceControl.h"
#include "support/FakeWinBaseWrapper.h"
#include "support/FakeWmi.h"
#include "support/InventoryLogCapture.h"
#include "support/LocalMachineFixture.h"
#include "support/TempDir.h"

namespace {

constexpr char kCurrentVersion[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
constexpr char kWinlogon[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
constexpr REGSAM kRead32 = KEY_READ | KEY_WOW64_32KEY;
constexpr REGSAM kRead64 = KEY_READ | KEY_WOW64_64KEY;

class MachineIdentityTest : public testing::Test {
protected:
    MachineIdentityTest() : local({"00:11:22:33:44:55"}, {"127.0.0.1", "192.168.1.20"}) {}

    std::unique_ptr<CMachineIdentity> NewIdentity()
    {
        return std::make_unique<CMachineIdentity>(new FakeNetworkSource(network), new FakeServerInfoSource(server),
                                                  new FakeServiceControl(services), new CFakeWinBaseWrapper(winBase),
                                                  registry.NewWrapper());
    }
    // A machine record whose construction runs no identity step of its own; with the fake WMI
    // service and operating system when they are given.
    std::unique_ptr<CMachine> NewMachine(const char* address = "127.0.0.1", CFakeWmiService* wmi = nullptr,
                                         CFakeOperatingSystem* system = nullptr)
    {
        return std::make_unique<CMachine>(CWString(address), CWString(), CWString(), CMachine::kDocumentCodePage,
                                          nullptr, wmi ? new CWMI(wmi->NewApi(), debugger) : nullptr, nullptr,
                                          system ? system->NewInfo().release() : nullptr, nullptr,
                                          new CComms(new FakeNetworkSource(network)));
    }
    // The machine element's attribute names, in their order.
    static std::vector<std::string> AttributeNames(const CMachine& machine)
    {
        std::vector<std::string> names;
        for (const TiXmlAttribute* a = machine.GetMachine()->FirstAttribute(); a; a = a->Next())
            names.push_back(a->Name());
        return names;
    }
    static std::string Attribute(const CMachine& machine, const char* name)
    {
        const char* value = machine.GetMachineAttribute(name);
        return value ? value : "<none>";
    }

    ScopedLocalMachine local;
    FakeNetworkSource::State network;
    FakeServerInfoSource::State server;
    FakeServiceControl::State services;
    CFakeRegistry registry;
    std::shared_ptr<CFakeWinBaseWrapper::State> winBase = std::make_shared<CFakeWinBaseWrapper::State>();
    CCapturingDebugger debugger;
    InventoryLogCapture log;
};

TEST_F(MachineIdentityTest, LookupName)
{
    network.hostNames[FakeNetworkSource::Address(10, 0, 0, 7)] = "\\\\HOST7";
    network.hostNames[FakeNetworkSource::Address(10, 0, 0, 8)] = "host8.example";
    const struct {
        const char* address;
        const char* name;
        std::vector<std::string> log;
    } cases[] = {
        {"127.0.0.1", "PC1", {}},  // this computer: the local machine's name, nothing asked
        {"10.0.0.7", "HOST7", {}},
        {"10.0.0.8", "host8.example", {}},
        {"10.0.0.9", "<none>", {"CMachine::LookupName gethostbyaddr failedWSAError: 0x00002afc"}},
        {"not-an-address", "<none>", {"CMachine::LookupName inet_addr failed"}},
        {"", "<none>", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        log.lines.clear();
        network.calls.clear();
        auto machine = NewMachine(c.address);
        NewIdentity()->LookupName(*machine);
        EXPECT_EQ(Attribute(*machine, "Name"), c.name);
        EXPECT_EQ(log.Texts(), c.log);
    }
}

TEST_F(MachineIdentityTest, LocalServerAndUserInformation)
{
    server.servers[u""] = {500, 10, 0, 0x1000};
    server.user = {u"alice", u"CORP"};
    auto machine = NewMachine();
    NewIdentity()->GetDomainRoleAndOSVersion(*machine);
    EXPECT_EQ(Attribute(*machine, "OSType"), "18");
    EXPECT_EQ(Attribute(*machine, "Version"), "10.0");
    EXPECT_EQ(Attribute(*machine, "DomainRole"), "1");
    EXPECT_EQ(Attribute(*machine, "Domain"), "CORP");
    EXPECT_EQ(Attribute(*machine, "UserName"), "alice");
    EXPECT_EQ(server.serversAsked, std::vector<std::u16string>{u""});
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(MachineIdentityTest, ServerInformationFailingLeavesTypeAndRoleUnset)
{
    server.serverError = 2184;  // NERR_ServiceNotInstalled
    server.user = {u"alice", u"CORP"};
    auto machine = NewMachine();
    machine->SetMachineAttribute(CWString("Version"), CWString("6.1.7601"));
    NewIdentity()->GetDomainRoleAndOSVersion(*machine);
    EXPECT_EQ(Attribute(*machine, "OSType"), "<none>");
    EXPECT_EQ(Attribute(*machine, "DomainRole"), "<none>");
    EXPECT_EQ(Attribute(*machine, "Version"), "6.1.7601");
    EXPECT_EQ(Attribute(*machine, "UserName"), "alice");
    EXPECT_EQ(log.Texts(),
              std::vector<std::string>{"CMachine::GetDomainRoleAndOSVersion NetServerGetInfo failed error=2184"});
}

TEST_F(MachineIdentityTest, UserInformationFailing)
{
    server.servers[u""] = {500, 6, 1, 0x8000 | 0x1000};
    server.userStatus = 5;
    auto machine = NewMachine();
    NewIdentity()->GetDomainRoleAndOSVersion(*machine);
    EXPECT_EQ(Attribute(*machine, "DomainRole"), "3");
    EXPECT_EQ(Attribute(*machine, "Domain"), "<none>");
    EXPECT_EQ(Attribute(*machine, "UserName"), "<none>");
    EXPECT_EQ(log.Texts(),
              std::vector<std::string>{"CMachine::GetDomainRoleAndOSVersion NetWkstaUserGetInfo failed error=5"});
}

// Another computer is asked by its address and, when that fails and it has a name, by its name;
// its interactive user is not asked.
TEST_F(MachineIdentityTest, OtherAddressAskedByAddressThenByName)
{
    const struct {
        const char* name;
        bool answersByName;
        std::vector<std::u16string> asked;
        const char* osType;
    } cases[] = {
        {"", false, {u"\\\\10.0.0.7"}, "<none>"},
        {"HOST7", false, {u"\\\\10.0.0.7", u"\\\\HOST7"}, "<none>"},
        {"HOST7", true, {u"\\\\10.0.0.7", u"\\\\HOST7"}, "22"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.servers.clear();
        server.serversAsked.clear();
        server.userCalls = 0;
        if (c.answersByName)
            server.servers[u"\\\\HOST7"] = {600, 5, 2, 0x10};
        auto machine = NewMachine("10.0.0.7");
        if (*c.name)
            machine->SetMachineAttribute(CWString("Name"), CWString(c.name));
        NewIdentity()->GetDomainRoleAndOSVersion(*machine);
        EXPECT_EQ(server.serversAsked, c.asked);
        EXPECT_EQ(Attribute(*machine, "OSType"), c.osType);
        EXPECT_EQ(server.userCalls, 0);
    }
}

TEST_F(MachineIdentityTest, GetRegistryValue)
{
    const std::string longText(200, 'x');  // 402 bytes: more than the first query takes
    registry.SetString(kView32, HKEY_LOCAL_MACHINE, "SOFTWARE\\T", "sz", "Windows 7 Professional");
    registry.SetString(kView32, HKEY_LOCAL_MACHINE, "SOFTWARE\\T", "long", longText);
    registry.SetValue(kView32, HKEY_LOCAL_MACHINE, "SOFTWARE\\T", "unterminated", REG_SZ, "6.1");
    registry.SetString(kView32, HKEY_LOCAL_MACHINE, "SOFTWARE\\T", "empty", "");
    registry.SetDword(kView32, HKEY_LOCAL_MACHINE, "SOFTWARE\\T", "dword", 0xFFFFFFFF);
    registry.SetValue(kView32, HKEY_LOCAL_MACHINE, "SOFTWARE\\T", "expand", REG_EXPAND_SZ, std::string("%a%\0", 4));
    registry.SetValue(kView32, HKEY_LOCAL_MACHINE, "SOFTWARE\\T", "binary", REG_BINARY, "\x01\x02");
    const std::string wrongType =
        "CMachine::GetRegistryValue - registry value was not of the correct types (REG_SZ or REG_DWORD)";
    const struct {
        const char* name;
        bool read;
        std::string text;
        bool logged;
    } cases[] = {
        {"sz", true, "Windows 7 Professional", false},
        {"long", true, longText, false},
        {"unterminated", true, "6.1", false},
        {"empty", true, "", false},
        {"dword", true, "4294967295", false},
        {"expand", false, "", true},
        {"binary", false, "", true},
        {"missing", false, "", false},
        {"", false, "", false},
    };
    auto identity = NewIdentity();
    std::unique_ptr<CWinRegWrapper> wrapper(registry.NewWrapper());
    HKEY key = nullptr;
    ASSERT_EQ(wrapper->RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\T", 0, KEY_READ, &key), ERROR_SUCCESS);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.lines.clear();
        CWString out("stale");
        EXPECT_EQ(identity->GetRegistryValue(key, CWString(c.name), out), c.read);
        EXPECT_EQ(out.GetNarrowString(), c.text);
        EXPECT_EQ(log.Texts(), c.logged ? std::vector<std::string>{wrongType} : std::vector<std::string>{});
    }
    CWString out("stale");
    EXPECT_FALSE(identity->GetRegistryValue(nullptr, CWString("sz"), out));
    EXPECT_TRUE(out.IsEmpty());
    wrapper->RegCloseKey(key);
}

TEST_F(MachineIdentityTest, OperatingSystemDetailsOfOnePass)
{
    registry.SetString(kView32, HKEY_LOCAL_MACHINE, kCurrentVersion, "ProductName", "Windows 7 Professional");
    registry.SetString(kView32, HKEY_LOCAL_MACHINE, kCurrentVersion, "CurrentVersion", "6.1");
    registry.SetString(kView32, HKEY_LOCAL_MACHINE, kCurrentVersion, "ProductID", "00371-OEM-0000000-00000");
    registry.SetString(kView32, HKEY_LOCAL_MACHINE, kWinlogon, "DefaultUserName", "alice");
    auto machine = NewMachine();
    NewIdentity()->AddDeviceOSDetails(*machine, HKEY_LOCAL_MACHINE, kRead32);
    EXPECT_EQ(Attribute(*machine, "OS"), "Windows 7 Professional");
    EXPECT_EQ(Attribute(*machine, "Version"), "6.1");
    EXPECT_EQ(Attribute(*machine, "SerialNumber"), "00371-OEM-0000000-00000");
    EXPECT_EQ(Attribute(*machine, "UserName"), "alice");
    EXPECT_EQ(registry.OpenHandles(), 0);
}

// Windows 11 keeps "Windows 10" in ProductName; its build number (22000 on) renames it.
TEST_F(MachineIdentityTest, OperatingSystemOfWindows11)
{
    const struct {
        const char* productName;
        const char* build;  // none: no value
        const char* os;
    } cases[] = {
        {"Windows 10 Pro", "22631", "Windows 11 Pro"},
        {"Windows 10 Pro", "22000", "Windows 11 Pro"},
        {"Windows 10 Pro", "19045", "Windows 10 Pro"},
        {"Windows 10 Pro", nullptr, "Windows 10 Pro"},
        {"Windows Server 2025 Standard", "26100", "Windows Server 2025 Standard"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.productName) + " " + (c.build ? c.build : "-"));
        registry = CFakeRegistry();
        registry.SetString(kView64, HKEY_LOCAL_MACHINE, kCurrentVersion, "ProductName", c.productName);
        if (c.build)
            registry.SetString(kView64, HKEY_LOCAL_MACHINE, kCurrentVersion, "CurrentBuildNumber", c.build);
        auto machine = NewMachine();
        NewIdentity()->AddDeviceOSDetails(*machine, HKEY_LOCAL_MACHINE, kRead64);
        EXPECT_EQ(Attribute(*machine, "OS"), c.os);
        EXPECT_EQ(registry.OpenHandles(), 0);
    }
}

// Empty texts and values of other types set nothing; what an earlier step wrote stays.
TEST_F(MachineIdentityTest, UnusableValuesSetNothing)
{
    registry.SetString(kView32, HKEY_LOCAL_MACHINE, kCurrentVersion, "ProductName", "");
    registry.SetValue(kView32, HKEY_LOCAL_MACHINE, kCurrentVersion, "CurrentVersion", REG_EXPAND_SZ,
                      std::string("6.1\0", 4));
    registry.SetString(kView32, HKEY_LOCAL_MACHINE, kWinlogon, "DefaultUserName", "");
    auto machine = NewMachine();
    machine->SetMachineAttribute(CWString("Version"), CWString("10.0"));
    machine->SetMachineAttribute(CWString("UserName"), CWString("alice"));
    NewIdentity()->AddDeviceOSDetails(*machine, HKEY_LOCAL_MACHINE, kRead32);
    EXPECT_EQ(Attribute(*machine, "OS"), "<none>");
    EXPECT_EQ(Attribute(*machine, "Version"), "10.0");
    EXPECT_EQ(Attribute(*machine, "SerialNumber"), "<none>");
    EXPECT_EQ(Attribute(*machine, "UserName"), "alice");
}

TEST_F(MachineIdentityTest, MissingKeysAreLoggedWithTheirError)
{
    auto machine = NewMachine();
    NewIdentity()->AddDeviceOSDetails(*machine, HKEY_CURRENT_USER, kRead32);
    ASSERT_GE(log.lines.size(), 2u);
    EXPECT_EQ(log.lines.front().text, "CMachine::AddDeviceOSDetails HD_RegOpenKeyEx failed, CurrentVersion");
    EXPECT_EQ(log.lines.front().kind, InventoryLogKind::kLastError);
    // The error of the retry in the 64-bit view: the key is missing there too.
    EXPECT_EQ(log.lines.front().lastError, static_cast<unsigned>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(log.lines.back().text, "CMachine::AddDeviceOSDetails HD_RegOpenKeyEx failed, Winlogon");
    EXPECT_EQ(log.lines.back().kind, InventoryLogKind::kLastError);
}

// The passes run HKLM 32-bit, HKLM 64-bit, HKCU 32-bit, HKCU 64-bit: each value is the one of the
// last pass that had it, so the current user's values replace the machine's.
TEST_F(MachineIdentityTest, LaterPassesReplaceEarlierValues)
{
    registry.SetString(kView32, HKEY_LOCAL_MACHINE, kCurrentVersion, "CurrentVersion", "6.1");
    registry.SetString(kView32, HKEY_LOCAL_MACHINE, kCurrentVersion, "ProductName", "Windows 7 (32-bit view)");
    registry.SetString(kView64, HKEY_LOCAL_MACHINE, kCurrentVersion, "ProductName", "Windows 7 (64-bit view)");
    registry.SetString(kView32, HKEY_LOCAL_MACHINE, kWinlogon, "DefaultUserName", "machine-user");
    registry.SetString(kView32, HKEY_CURRENT_USER, kCurrentVersion, "ProductName", "Windows 7 (user)");
    registry.SetString(kView32, HKEY_CURRENT_USER, kWinlogon, "DefaultUserName", "bob");
    auto machine = NewMachine();
    auto identity = NewIdentity();
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        for (REGSAM access : {kRead32, kRead64})
            identity->AddDeviceOSDetails(*machine, root, access);
    }
    EXPECT_EQ(Attribute(*machine, "OS"), "Windows 7 (user)");
    EXPECT_EQ(Attribute(*machine, "Version"), "6.1");
    EXPECT_EQ(Attribute(*machine, "UserName"), "bob");
}

TEST_F(MachineIdentityTest, AgentKeyMarksTheAgentInstalled)
{
    const char* path = "SYSTEM\\CurrentControlSet\\Services\\Corvane Agent";
    auto machine = NewMachine();
    auto identity = NewIdentity();
    identity->CheckAgentKey(*machine, HKEY_LOCAL_MACHINE, kRead32);
    EXPECT_FALSE(machine->agentInstalled);
    registry.CreateKey(kView32, HKEY_LOCAL_MACHINE, path);
    identity->CheckAgentKey(*machine, HKEY_LOCAL_MACHINE, kRead64);
    EXPECT_TRUE(machine->agentInstalled);
    registry.Fail("RegOpenKeyExA", ERROR_ACCESS_DENIED);
    identity->CheckAgentKey(*machine, HKEY_LOCAL_MACHINE, kRead32);  // found once, it stays found
    EXPECT_TRUE(machine->agentInstalled);
    EXPECT_EQ(registry.OpenHandles(), 0);
}

// The service manager's answer replaces what the registry passes found.
TEST_F(MachineIdentityTest, AgentServiceDecidesForTheLocalMachine)
{
    const struct {
        std::set<std::string> services;
        bool fromRegistry;
        bool installed;
    } cases[] = {
        {{}, true, false},
        {{"Pellbrook Agent"}, false, true},
        {{"Corvane Agent"}, false, true},
    };
    for (const auto& c : cases) {
        services.services = c.services;
        auto machine = NewMachine();
        machine->agentInstalled = c.fromRegistry;
        NewIdentity()->CheckAgentService(*machine);
        EXPECT_EQ(machine->agentInstalled, c.installed) << c.services.size();
        EXPECT_EQ(services.openHandles, 0);
    }
}

// Version is written by the operating-system facts, then by the server information, then by each
// registry pass that has CurrentVersion; the attributes keep the places of their first writes.
TEST_F(MachineIdentityTest, VersionWrittenLastBySource)
{
    const struct {
        const char* servicePack;
        bool serverInfo;
        const char* registryVersion;
        const char* version;
        const char* servicePackDigit;
    } cases[] = {
        {"Service Pack 1", false, nullptr, "6.1.7601", "1"},
        {"", true, nullptr, "10.0", "0"},
        {"Service Pack 2", true, "6.3", "6.3", "2"},
    };
    winBase->systemInfo.dwNumberOfProcessors = 4;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.servicePack);
        FakeWindows windows;
        windows.csdVersion = c.servicePack;
        CFakeOperatingSystem system(windows);
        server.servers.clear();
        if (c.serverInfo)
            server.servers[u""] = {500, 10, 0, 0x1000};
        registry = CFakeRegistry();
        if (c.registryVersion)
            registry.SetString(kView64, HKEY_LOCAL_MACHINE, kCurrentVersion, "CurrentVersion", c.registryVersion);

        auto machine = NewMachine("127.0.0.1", nullptr, &system);
        auto identity = NewIdentity();
        identity->GetDomainRoleAndOSVersion(*machine);
        identity->AddDeviceOSDetails(*machine, HKEY_LOCAL_MACHINE, kRead32);
        identity->AddDeviceOSDetails(*machine, HKEY_LOCAL_MACHINE, kRead64);
        EXPECT_EQ(Attribute(*machine, "Version"), c.version);
        EXPECT_EQ(Attribute(*machine, "ServicePackMajorVersion"), c.servicePackDigit);
        EXPECT_EQ(Attribute(*machine, "NumberOfProcessors"), "4");
        CWString name;
        system.Info().GetWindowsVersionName(false, name, false);
        EXPECT_EQ(Attribute(*machine, "OS"), name.GetNarrowString());

        std::vector<std::string> names = AttributeNames(*machine);
        const std::vector<std::string> tail = {"Version", "ServicePackMajorVersion", "NumberOfProcessors", "OS"};
        ASSERT_GE(names.size(), tail.size());
        const auto first = std::find(names.begin(), names.end(), "Version");
        ASSERT_NE(first, names.end());
        EXPECT_EQ(std::vector<std::string>(first, first + 4), tail);
    }
}

// For another computer the agent counts as installed when its WMI connection lists the service;
// no answer leaves what the registry passes found.
TEST_F(MachineIdentityTest, AgentServiceOfAnotherAddressThroughWmi)
{
    const struct {
        bool listed;
        bool before;
        bool after;
    } cases[] = {{true, false, true}, {false, false, false}, {false, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.listed) + std::to_string(c.before));
        CFakeWmiService wmi;
        if (c.listed)
            wmi.SetQueryRows(u"SELECT State FROM Win32_Service WHERE DisplayName='Corvane Agent'",
                             {{{u"State", CWmiValue::String(u"Running")}}});
        auto machine = NewMachine("10.0.0.7", &wmi);
        ASSERT_TRUE(machine->GetWmi()->Open(u"ROOT\\CIMV2", nullptr, nullptr, true));
        machine->agentInstalled = c.before;
        NewIdentity()->CheckAgentService(*machine);
        EXPECT_EQ(machine->agentInstalled, c.after);
        EXPECT_EQ(services.openHandles, 0);
        EXPECT_EQ(wmi.state->queries.size(), 1u);
    }
}

// The generic Windows key is configured in settings.ini; nothing configured means none.
TEST(GenericProductKey, ReadFromSettings)
{
    const struct {
        const char* ini;
        const char* key;
    } cases[] = {
        {"", ""},
        {"[GENERAL]\r\nDEVICEID=7\r\n", ""},
        {"[GENERAL]\r\nASSETSCAN_GENERIC_PRODUCT_KEY=VK7JG-NPHTM-C97JM-9MPGT-3V66T\r\n",
         "VK7JG-NPHTM-C97JM-9MPGT-3V66T"},
        {"[GENERAL]\r\nASSETSCAN_GENERIC_PRODUCT_KEY=  VK7JG-NPHTM-C97JM-9MPGT-3V66T  \r\n",
         "VK7JG-NPHTM-C97JM-9MPGT-3V66T"},
        {"[OTHER]\r\nASSETSCAN_GENERIC_PRODUCT_KEY=VK7JG-NPHTM-C97JM-9MPGT-3V66T\r\n", ""},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        CSettings settings(CWString(dir.Write("settings.ini", c.ini)));
        EXPECT_EQ(CMachineIdentity::ReadGenericProductKey(settings).GetNarrowString(), c.key);
    }
    CMachineIdentity identity;
    EXPECT_TRUE(identity.GetGenericProductKey().IsEmpty());
}

}  // namespace
