// The product-key chain over a fake registry and a fake licensing service: which source gives the
// Windows key and the Office key, in which order, and what reaches the debug log.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/CMachine.h"
#include "inventory/CComms.h"
#include "inventory/CMachineIdentity.h"
#include "inventory/CMsOfficeProductKeyRetriever.h"
#include "platform/CByteBuffer.h"
#include "platform/CRegistry.h"
#include "platform/CWMI.h"
#include "support/FakeNetworkSource.h"
#include "support/FakeOperatingSystem.h"
#include "support/FakeRegistry.h"
#include "support/FakeServerInfoSource.h"
#include "support/FakeServiceControl.h"
#include "support/FakeWmi.h"
#include "support/HexFixture.h"
#include "support/InventoryLogCapture.h"
#include "support/LocalMachineFixture.h"
#include "support/RecordingDebugger.h"

namespace {

constexpr char kCurrentVersion[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
constexpr char kDefaultProductKey[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\DefaultProductKey";
constexpr char16_t kWindowsPartialQuery[] =
    u"SELECT PartialProductKey FROM SoftwareLicensingProduct WHERE PartialProductKey <> null AND LicenseStatus = 1";
constexpr char16_t kOffice15Id[] = u"0ff1ce15-a989-479d-af46-f275c6370663";
constexpr char16_t kOffice14Id[] = u"59a52881-a989-479d-af46-f275c6370663";

// Keys of the fixtures in tests/data/product_keys.
constexpr char kWin7Key[] = "FJ82H-XT6CR-J8D7P-XQJJ2-GPDD4";           // win7_pro_gvlk.dpid, older decoding
constexpr char kEnterpriseKey[] = "NPPR9-FWDCX-D2C8J-H872K-2YT43";     // win10_enterprise_gvlk.dpid(4)
constexpr char kProKey[] = "VK7JG-NPHTM-C97JM-9MPGT-3V66T";            // win10_pro_generic.dpid
constexpr char kOemKey[] = "NK2HF-3VG6G-X3YMF-JFT99-HCBRC";                // win8_pro_oem.dpid

// Keys are compared without printing them: a failure names the first position that differs.
testing::AssertionResult SameKey(const std::string& actual, const char* expected)
{
    const std::string wanted(expected);
    if (actual == wanted)
        return testing::AssertionSuccess();
    std::size_t i = 0;
    while (i < actual.size() && i < wanted.size() && actual[i] == wanted[i])
        ++i;
    return testing::AssertionFailure() << "keys differ from character " << i << " (length " << actual.size()
                                       << ", expected " << wanted.size() << ")";
}

std::string Fixture(const char* name)
{
    const std::vector<std::uint8_t> bytes = LoadHexFixture(std::string("product_keys/") + name);
    return std::string(bytes.begin(), bytes.end());
}

std::string Zeros(std::size_t size)
{
    return std::string(size, '\0');
}

CFakeWmiService::Row PartialKeyRow(const char16_t* partial)
{
    return {{u"PartialProductKey", CWmiValue::String(partial)}};
}

std::u16string OfficeQuery(const char* table, const char16_t* applicationId)
{
    std::u16string query = u"SELECT PartialProductKey FROM ";
    query += CWString(table).GetWideString();
    query += u" WHERE ApplicationId = '";
    query += applicationId;
    query += u"'";
    return query;
}

class ProductKeyChain : public testing::Test {
protected:
    ProductKeyChain() : local({"00:11:22:33:44:55"}, {"127.0.0.1"}), scoped(&debugger) {}

    // The machine record with the fake registry and licensing service; the operating system is
    // one before Windows 8 unless said otherwise.
    std::unique_ptr<CMachine> NewMachine(bool windows8 = false, bool server2012 = false)
    {
        FakeWindows windows;  // Windows 7 SP1
        if (windows8 || server2012) {
            windows.reportedMinor = 2;
            windows.servicePackMajor = 0;
            windows.servicePack.clear();
        }
        if (server2012)
            windows.productType = VER_NT_SERVER;
        return NewMachine(windows);
    }
    std::unique_ptr<CMachine> NewMachine(const FakeWindows& windows)
    {
        system = std::make_unique<CFakeOperatingSystem>(windows);
        return std::make_unique<CMachine>(
            CWString("127.0.0.1"), CWString("PC1"), CWString(), CMachine::kDocumentCodePage,
            new CRegistry(HKEY_LOCAL_MACHINE, debugger, registry.NewWrapper()), new CWMI(wmi.NewApi(), debugger),
            nullptr, system->NewInfo().release(), nullptr, new CComms(new FakeNetworkSource(network)));
    }
    std::unique_ptr<CMachineIdentity> NewIdentity()
    {
        return std::make_unique<CMachineIdentity>(new FakeNetworkSource(network), new FakeServerInfoSource(server),
                                                  new FakeServiceControl(services), new CWinBaseWrapper(),
                                                  registry.NewWrapper());
    }
    static std::string Attribute(const CMachine& machine, const char* name)
    {
        const char* value = machine.GetMachineAttribute(name);
        return value ? value : "<none>";
    }
    void SetWindowsValue(FakeRegView view, const char* path, const char* name, const std::string& bytes)
    {
        registry.SetValue(view, HKEY_LOCAL_MACHINE, path, name, REG_BINARY, bytes);
    }
    // Office of a version with its install root and Registration subkeys, each with the given
    // DigitalProductId (none: an empty text).
    void InstallOffice(const char* version, const std::vector<std::pair<std::string, std::string>>& products)
    {
        const std::string base = std::string("SOFTWARE\\Microsoft\\Office\\") + version;
        registry.SetString(kView32, HKEY_LOCAL_MACHINE, base + "\\Common\\InstallRoot", "Path",
                           "C:\\Program Files\\Microsoft Office\\");
        for (const auto& [name, bytes] : products) {
            registry.CreateKey(kView32, HKEY_LOCAL_MACHINE, base + "\\Registration\\" + name);
            if (!bytes.empty())
                registry.SetValue(kView32, HKEY_LOCAL_MACHINE, base + "\\Registration\\" + name, "DigitalProductId",
                                  REG_BINARY, bytes);
        }
    }
    // No line of the debug log shows a group of the key: only the partial-key line may show its
    // last group.
    void ExpectNoKeyLogged(const char* key)
    {
        const std::string text(key);
        const std::vector<std::string> platformLines = debugger.Lines();
        for (std::size_t group = 0; group < 4; ++group) {
            const std::string part = text.substr(group * 6, 5);
            EXPECT_FALSE(log.Mentions(part)) << "group " << group << " logged";
            for (const std::string& line : platformLines)
                EXPECT_EQ(line.find(part), std::string::npos) << "group " << group << " logged";
        }
    }

    ScopedLocalMachine local;
    RecordingDebugger debugger;
    ScopedDebugger scoped;
    FakeNetworkSource::State network;
    FakeServerInfoSource::State server;
    FakeServiceControl::State services;
    CFakeRegistry registry;
    CFakeWmiService wmi;
    std::unique_ptr<CFakeOperatingSystem> system;
    InventoryLogCapture log;
};

// Steps 1 to 4 in their order, then the licensing service's partial key: the first source that
// gives a key other than a no-key value wins.
TEST_F(ProductKeyChain, WindowsKeySourcesInOrder)
{
    struct Case {
        const char* name;
        bool windows8;
        std::string currentId, currentId4, defaultId, defaultId4;
        const char16_t* partial;
        const char* generic;
        bool found;
        const char* key;
    };
    const std::string pro = Fixture("win10_pro_generic.dpid");
    const std::string oem = Fixture("win8_pro_oem.dpid");
    const std::string enterprise4 = Fixture("win10_enterprise_gvlk.dpid4");
    const std::string win7 = Fixture("win7_pro_gvlk.dpid");
    // From Windows 8 on no block decodes to the all-"B" key; values too short for their block
    // are what is passed over there.
    const Case cases[] = {
        {"DigitalProductId first", true, pro, enterprise4, oem, "", u"ZZZZZ", "", true, kProKey},
        {"DigitalProductId4 after a short value", true, Zeros(66), enterprise4, oem, "", nullptr, "", true,
         kEnterpriseKey},
        {"DefaultProductKey after short values", true, Zeros(66), Zeros(822), oem, enterprise4, nullptr, "", true,
         kOemKey},
        {"DefaultProductKey's DigitalProductId4 last", true, "", "", Zeros(52), enterprise4, nullptr, "", true,
         kEnterpriseKey},
        {"all-zero block passed over", false, Zeros(164), Zeros(1272), win7, "", nullptr, "", true, kWin7Key},
        {"generic key passed over", true, pro, "", "", enterprise4, nullptr, kProKey, true, kEnterpriseKey},
        {"generic key in other letter case", true, pro, "", "", "", nullptr, "vk7jg-nphtm-c97jm-9mpgt-3v66t", false,
         "<none>"},
        {"partial key when the registry has none", false, Zeros(164), "", "", "", u"3V66T", "", true,
         "XXXXX-XXXXX-XXXXX-XXXXX-3V66T"},
        {"empty partial key", false, "", "", "", "", u"", "", false, "<none>"},
        {"nothing", true, "", "", "", "", nullptr, "", false, "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        registry = CFakeRegistry();
        wmi = CFakeWmiService();
        const struct {
            const char* path;
            const char* name;
            const std::string& bytes;
        } values[] = {
            {kCurrentVersion, "DigitalProductId", c.currentId},
            {kCurrentVersion, "DigitalProductId4", c.currentId4},
            {kDefaultProductKey, "DigitalProductId", c.defaultId},
            {kDefaultProductKey, "DigitalProductId4", c.defaultId4},
        };
        for (const auto& value : values) {
            if (!value.bytes.empty())
                SetWindowsValue(kView32, value.path, value.name, value.bytes);
        }
        if (c.partial)
            wmi.SetQueryRows(kWindowsPartialQuery, {PartialKeyRow(c.partial)});
        auto machine = NewMachine(c.windows8);
        auto identity = NewIdentity();
        identity->SetGenericProductKey(CWString(c.generic));
        EXPECT_EQ(identity->RetrieveProductKey(*machine), c.found);
        EXPECT_TRUE(SameKey(Attribute(*machine, "ProductKey"), c.key));
        EXPECT_EQ(registry.OpenHandles(), 0);
    }
}

// Each value is read in the 32-bit view first and in the 64-bit view only when that fails.
TEST_F(ProductKeyChain, SixtyFourBitViewOnlyWhenTheThirtyTwoBitReadFails)
{
    const struct {
        const char* name;
        bool in32, in64;
        const char* key;
    } cases[] = {
        {"32-bit view only", true, false, kWin7Key},
        {"64-bit view only", false, true, kProKey},
        {"both views", true, true, kWin7Key},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        registry = CFakeRegistry();
        if (c.in32)
            SetWindowsValue(kView32, kCurrentVersion, "DigitalProductId", Fixture("win7_pro_gvlk.dpid"));
        if (c.in64)
            SetWindowsValue(kView64, kCurrentVersion, "DigitalProductId", Fixture("win10_pro_generic.dpid"));
        // The Pro block carries the newer form's flag; decoded the older way it is another key, so
        // the fixture's key shows only under the Windows 8 decoding.
        auto machine = NewMachine(!c.in32, false);
        EXPECT_TRUE(NewIdentity()->RetrieveProductKey(*machine));
        EXPECT_TRUE(SameKey(Attribute(*machine, "ProductKey"), c.key));
    }
}

// Windows 8 and later (client or server) decode with the "N" insertion, earlier versions never.
// An all-zero block is no key in either decoding.
TEST_F(ProductKeyChain, DecodingFollowsTheOperatingSystem)
{
    const struct {
        bool windows8, server2012;
        const char* zeroKey;
        const char* enterpriseKey;
    } cases[] = {
        {false, false, "<none>", "<older decoding>"},
        {true, false, "<none>", kEnterpriseKey},
        {false, true, "<none>", kEnterpriseKey},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.windows8) + std::to_string(c.server2012));
        registry = CFakeRegistry();
        SetWindowsValue(kView32, kCurrentVersion, "DigitalProductId", Zeros(164));
        auto machine = NewMachine(c.windows8, c.server2012);
        auto identity = NewIdentity();
        EXPECT_EQ(identity->DecodeProductKeyFromRegistry(*machine, "DigitalProductId", kCurrentVersion, 52),
                  *c.zeroKey != '<');
        EXPECT_TRUE(SameKey(Attribute(*machine, "ProductKey"), c.zeroKey));

        SetWindowsValue(kView32, kCurrentVersion, "DigitalProductId", Fixture("win10_enterprise_gvlk.dpid"));
        EXPECT_TRUE(identity->DecodeProductKeyFromRegistry(*machine, "DigitalProductId", kCurrentVersion, 52));
        if (*c.enterpriseKey == '<')
            EXPECT_FALSE(SameKey(Attribute(*machine, "ProductKey"), kEnterpriseKey));
        else
            EXPECT_TRUE(SameKey(Attribute(*machine, "ProductKey"), c.enterpriseKey));
    }
}

// Windows 10 keeps an all-zero DigitalProductId beside the real key in DigitalProductId4: the
// zero block ends nothing, the search goes on to the next source.
TEST_F(ProductKeyChain, Windows10ZeroDigitalProductIdGoesOnToDigitalProductId4)
{
    FakeWindows windows;
    windows.reportedMinor = 2;  // what the version functions report to this process
    windows.servicePackMajor = 0;
    windows.servicePack.clear();
    windows.currentMajorVersionNumber = 10;
    windows.currentMinorVersionNumber = 0;
    windows.currentVersion = "6.3";
    windows.currentBuildNumber = "19045";
    SetWindowsValue(kView32, kCurrentVersion, "DigitalProductId", Zeros(164));
    SetWindowsValue(kView32, kCurrentVersion, "DigitalProductId4", Fixture("win10_enterprise_gvlk.dpid4"));
    auto machine = NewMachine(windows);
    ASSERT_TRUE(machine->GetOsInfo()->IsWindows10OrGreater());
    EXPECT_TRUE(NewIdentity()->RetrieveProductKey(*machine));
    EXPECT_TRUE(SameKey(Attribute(*machine, "ProductKey"), kEnterpriseKey));
}

// The chain runs in every registry pass: a partial key does not end it, a full key does.
TEST_F(ProductKeyChain, LaterPasses)
{
    wmi.SetQueryRows(kWindowsPartialQuery, {PartialKeyRow(u"2YT43")});
    auto machine = NewMachine();
    auto identity = NewIdentity();
    EXPECT_TRUE(identity->RetrieveProductKey(*machine));
    EXPECT_TRUE(SameKey(Attribute(*machine, "ProductKey"), "XXXXX-XXXXX-XXXXX-XXXXX-2YT43"));

    SetWindowsValue(kView64, kCurrentVersion, "DigitalProductId", Fixture("win7_pro_gvlk.dpid"));
    EXPECT_TRUE(identity->RetrieveProductKey(*machine));
    EXPECT_TRUE(SameKey(Attribute(*machine, "ProductKey"), kWin7Key));

    registry.ClearCalls();
    const std::size_t queries = wmi.state->queries.size();
    SetWindowsValue(kView32, kCurrentVersion, "DigitalProductId", Fixture("win10_enterprise_gvlk.dpid"));
    EXPECT_TRUE(identity->RetrieveProductKey(*machine));
    EXPECT_TRUE(SameKey(Attribute(*machine, "ProductKey"), kWin7Key));
    EXPECT_TRUE(registry.Calls().empty());
    EXPECT_EQ(wmi.state->queries.size(), queries);
}

// The registry pass logs a missing key; the only key text ever logged is the partial key's
// masked form.
TEST_F(ProductKeyChain, WhatTheLogShows)
{
    auto machine = NewMachine();
    auto identity = NewIdentity();
    identity->AddDeviceOSDetails(*machine, HKEY_LOCAL_MACHINE, KEY_READ | KEY_WOW64_32KEY);
    EXPECT_TRUE(log.Mentions("CMachine::AddDeviceOSDetails - Failed to obtain product key"));

    log.lines.clear();
    wmi.SetQueryRows(kWindowsPartialQuery, {PartialKeyRow(u"3V66T")});
    identity->AddDeviceOSDetails(*machine, HKEY_LOCAL_MACHINE, KEY_READ | KEY_WOW64_32KEY);
    EXPECT_TRUE(log.Mentions(
        "CMachine::RetrieveProductKeyFromRegistry - Found partial product key: XXXXX-XXXXX-XXXXX-XXXXX-3V66T"));
    EXPECT_FALSE(log.Mentions("Failed to obtain product key"));

    log.lines.clear();
    SetWindowsValue(kView32, kCurrentVersion, "DigitalProductId", Fixture("win7_pro_gvlk.dpid"));
    identity->AddDeviceOSDetails(*machine, HKEY_LOCAL_MACHINE, KEY_READ | KEY_WOW64_32KEY);
    EXPECT_TRUE(SameKey(Attribute(*machine, "ProductKey"), kWin7Key));
    ExpectNoKeyLogged(kWin7Key);
    EXPECT_FALSE(log.Mentions("GPDD4"));
}

// Office 2010 and 2013 keys are checked against the licensing service; 2007 and 2003 keys are
// not, and are decoded from offset 52.
TEST_F(ProductKeyChain, OfficeKeyAndTheLicensingService)
{
    const std::string enterprise4 = Fixture("win10_enterprise_gvlk.dpid4");
    const std::string win7 = Fixture("win7_pro_gvlk.dpid");
    struct Case {
        const char* name;
        const char* version;
        std::string bytes;
        const char16_t* applicationId;  // whose query answers; none: no answer
        const char* table;
        const char16_t* partial;
        const char* key;
    };
    const Case cases[] = {
        {"2013, confirmed", "15.0", enterprise4, kOffice15Id, "OfficeSoftwareProtectionProduct", u"2YT43",
         kEnterpriseKey},
        {"2013, overruled", "15.0", enterprise4, kOffice15Id, "OfficeSoftwareProtectionProduct", u"3V66T",
         "XXXXX-XXXXX-XXXXX-XXXXX-3V66T"},
        {"2013, through the second table", "15.0", enterprise4, kOffice15Id, "SoftwareLicensingProduct", u"3V66T",
         "XXXXX-XXXXX-XXXXX-XXXXX-3V66T"},
        {"2013, no answer", "15.0", enterprise4, nullptr, "", nullptr, kEnterpriseKey},
        {"2010, confirmed", "14.0", enterprise4, kOffice14Id, "OfficeSoftwareProtectionProduct", u"2YT43",
         kEnterpriseKey},
        {"2010, overruled", "14.0", enterprise4, kOffice14Id, "SoftwareLicensingProduct", u"3V66T",
         "XXXXX-XXXXX-XXXXX-XXXXX-3V66T"},
        {"2010 asked with 2013's id", "14.0", enterprise4, kOffice15Id, "OfficeSoftwareProtectionProduct", u"3V66T",
         kEnterpriseKey},
        {"2007", "12.0", win7, kOffice15Id, "OfficeSoftwareProtectionProduct", u"3V66T", kWin7Key},
        {"2003", "11.0", win7, kOffice14Id, "SoftwareLicensingProduct", u"3V66T", kWin7Key},
        // An all-zero block holds no key, but the licensing service may know one.
        {"2013, all-zero block", "15.0", Zeros(1272), kOffice15Id, "OfficeSoftwareProtectionProduct", u"3V66T",
         "XXXXX-XXXXX-XXXXX-XXXXX-3V66T"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        registry = CFakeRegistry();
        wmi = CFakeWmiService();
        InstallOffice(c.version, {{"{90150000-0011-0000-0000-0000000FF1CE}", c.bytes}});
        if (c.applicationId)
            wmi.SetQueryRows(OfficeQuery(c.table, c.applicationId), {PartialKeyRow(c.partial)});
        auto machine = NewMachine();
        log.lines.clear();
        EXPECT_TRUE(NewIdentity()->RetrieveMsOfficeKey(*machine));
        EXPECT_TRUE(SameKey(Attribute(*machine, "MSOfficeKey"), c.key));
        const bool older = std::string(c.version) == "12.0" || std::string(c.version) == "11.0";
        if (older) {
            EXPECT_TRUE(wmi.state->queries.empty());
        }
        ExpectNoKeyLogged(c.key[0] == 'X' ? kEnterpriseKey : c.key);
        EXPECT_EQ(registry.OpenHandles(), 0);
    }
}

// The newest installed version is used; within it, the first Registration subkey with a usable
// DigitalProductId.
TEST_F(ProductKeyChain, OfficeVersionAndRegistrationSubkey)
{
    const std::string win7 = Fixture("win7_pro_gvlk.dpid");
    const std::string pro = Fixture("win10_pro_generic.dpid");
    {
        SCOPED_TRACE("newest version first");
        InstallOffice("12.0", {{"a", win7}});
        InstallOffice("11.0", {{"a", pro}});
        auto machine = NewMachine();
        EXPECT_TRUE(NewIdentity()->RetrieveMsOfficeKey(*machine));
        EXPECT_TRUE(SameKey(Attribute(*machine, "MSOfficeKey"), kWin7Key));
    }
    {
        SCOPED_TRACE("empty install root passed over");
        registry = CFakeRegistry();
        InstallOffice("14.0", {{"a", Fixture("win10_enterprise_gvlk.dpid4")}});
        registry.SetString(kView32, HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Office\\14.0\\Common\\InstallRoot",
                           "Path", "");
        InstallOffice("12.0", {{"a", win7}});
        auto machine = NewMachine();
        EXPECT_TRUE(NewIdentity()->RetrieveMsOfficeKey(*machine));
        EXPECT_TRUE(SameKey(Attribute(*machine, "MSOfficeKey"), kWin7Key));
    }
    {
        SCOPED_TRACE("subkeys without a block passed over");
        registry = CFakeRegistry();
        InstallOffice("12.0",
                      {{"no value", ""}, {"short", Zeros(66)}, {"all zero", Zeros(164)}, {"good", pro}, {"later", win7}});
        auto machine = NewMachine();
        EXPECT_TRUE(NewIdentity()->RetrieveMsOfficeKey(*machine));
        EXPECT_TRUE(SameKey(Attribute(*machine, "MSOfficeKey"), kProKey));
    }
    {
        SCOPED_TRACE("a subkey named outside the ANSI code page");
        registry = CFakeRegistry();
        InstallOffice("12.0", {});
        registry.SetValue(kView32, HKEY_LOCAL_MACHINE,
                          u"SOFTWARE\\Microsoft\\Office\\12.0\\Registration\\\u041E\u0444\u0438\u0441",
                          "DigitalProductId", REG_BINARY, pro);
        auto machine = NewMachine();
        EXPECT_TRUE(NewIdentity()->RetrieveMsOfficeKey(*machine));
        EXPECT_TRUE(SameKey(Attribute(*machine, "MSOfficeKey"), kProKey));
        EXPECT_EQ(registry.OpenHandles(), 0);
    }
    {
        SCOPED_TRACE("no Office");
        registry = CFakeRegistry();
        InstallOffice("15.0", {});
        auto machine = NewMachine();
        log.lines.clear();
        EXPECT_FALSE(NewIdentity()->RetrieveMsOfficeKey(*machine));
        EXPECT_TRUE(SameKey(Attribute(*machine, "MSOfficeKey"), "<none>"));
        EXPECT_TRUE(log.lines.empty());
    }
}

}  // namespace
