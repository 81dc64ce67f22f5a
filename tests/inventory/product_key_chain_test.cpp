// The product-key chain over a fake registry and a fake licensing service: which source gives the
// Windows key and the Office key, in which order, and what reaches the debug log.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/CMachine.h"
#include "inventory/CComms.h"
#include "inventory/CMachineIdentity.h"
#include "inventory/CMsOfficeProductKeyRetriever.h"
#include "inventory/LicensingAnswers.h"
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
constexpr const char16_t* kWindowsPartialQuery = kWindowsPartialKeyQuery;
constexpr const char16_t* kOffice15Id = kOffice15ApplicationId;
constexpr const char16_t* kOffice14Id = kOffice14ApplicationId;
constexpr char kClickToRunInstallRoot[] =
    "SOFTWARE\\Microsoft\\Office\\ClickToRun\\REGISTRY\\MACHINE\\Software\\Microsoft\\Office\\16.0\\Common\\InstallRoot";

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

// One record of a licensing class as the licensing service holds it: the product's application
// id, its licence status (1: licensed) and its partial key (none: NULL, as for the many editions
// that were never given a key).
struct Licence {
    const char16_t* applicationId;
    int status;
    const char16_t* partial;
};

// The licensing class `table` holding the records in their order, asked as WMI asks it: the
// fake applies the queries' conditions.
void HoldLicences(CFakeWmiService& wmi, const char16_t* table, const std::vector<Licence>& licences)
{
    wmi.EvaluateWhere();
    wmi.AddClass(table);
    for (const Licence& licence : licences) {
        wmi.AddRow(table, {{u"ApplicationId", CWmiValue::String(licence.applicationId)},
                           {u"LicenseStatus", CWmiValue::Integer(CWmiValue::kI4, licence.status)},
                           {u"PartialProductKey",
                            licence.partial ? CWmiValue::String(licence.partial) : CWmiValue::Null()}});
    }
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

    // Another run, whose licensing service knows the partial key.
    log.lines.clear();
    wmi.SetQueryRows(kWindowsPartialQuery, {PartialKeyRow(u"3V66T")});
    machine = NewMachine();
    identity = NewIdentity();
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
        const char16_t* applicationId;  // the licensed record's; none: no record
        const char16_t* table;
        const char16_t* partial;
        const char* key;
    };
    const Case cases[] = {
        {"2013, confirmed", "15.0", enterprise4, kOffice15Id, u"OfficeSoftwareProtectionProduct", u"2YT43",
         kEnterpriseKey},
        {"2013, overruled", "15.0", enterprise4, kOffice15Id, u"OfficeSoftwareProtectionProduct", u"3V66T",
         "XXXXX-XXXXX-XXXXX-XXXXX-3V66T"},
        {"2013, through the second table", "15.0", enterprise4, kOffice15Id, u"SoftwareLicensingProduct", u"3V66T",
         "XXXXX-XXXXX-XXXXX-XXXXX-3V66T"},
        {"2013, no answer", "15.0", enterprise4, nullptr, u"", nullptr, kEnterpriseKey},
        {"2010, confirmed", "14.0", enterprise4, kOffice14Id, u"OfficeSoftwareProtectionProduct", u"2YT43",
         kEnterpriseKey},
        {"2010, overruled", "14.0", enterprise4, kOffice14Id, u"SoftwareLicensingProduct", u"3V66T",
         "XXXXX-XXXXX-XXXXX-XXXXX-3V66T"},
        {"2010 asked with 2013's id", "14.0", enterprise4, kOffice15Id, u"OfficeSoftwareProtectionProduct", u"3V66T",
         kEnterpriseKey},
        {"2007", "12.0", win7, kOffice15Id, u"OfficeSoftwareProtectionProduct", u"3V66T", kWin7Key},
        {"2003", "11.0", win7, kOffice14Id, u"SoftwareLicensingProduct", u"3V66T", kWin7Key},
        // An all-zero block holds no key, but the licensing service may know one.
        {"2013, all-zero block", "15.0", Zeros(1272), kOffice15Id, u"OfficeSoftwareProtectionProduct", u"3V66T",
         "XXXXX-XXXXX-XXXXX-XXXXX-3V66T"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        registry = CFakeRegistry();
        wmi = CFakeWmiService();
        InstallOffice(c.version, {{"{90150000-0011-0000-0000-0000000FF1CE}", c.bytes}});
        if (c.applicationId)
            HoldLicences(wmi, c.table, {{c.applicationId, 1, c.partial}});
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

// Office 2013 and later keep their licences in the class that Windows' partial key is read from:
// only a record of Windows' own application id gives ProductKey.
TEST_F(ProductKeyChain, WindowsPartialKeyIsOfWindowsOnly)
{
    const struct {
        const char* name;
        std::vector<Licence> licences;
        const char* key;
    } cases[] = {
        {"Office's licence alone", {{kOffice15Id, 1, u"WE9H9"}}, "<none>"},
        {"Office's licence listed first", {{kOffice15Id, 1, u"WE9H9"}, {kWindowsApplicationId, 1, u"3V66T"}},
         "XXXXX-XXXXX-XXXXX-XXXXX-3V66T"},
        {"Windows' key not licensed", {{kWindowsApplicationId, 0, u"3V66T"}, {kOffice14Id, 1, u"WE9H9"}}, "<none>"},
        {"Windows' editions without a key", {{kWindowsApplicationId, 1, nullptr}, {kWindowsApplicationId, 1, u"2YT43"}},
         "XXXXX-XXXXX-XXXXX-XXXXX-2YT43"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wmi = CFakeWmiService();
        HoldLicences(wmi, u"SoftwareLicensingProduct", c.licences);
        auto machine = NewMachine(true);
        EXPECT_EQ(NewIdentity()->RetrieveProductKey(*machine), *c.key != '<');
        EXPECT_TRUE(SameKey(Attribute(*machine, "ProductKey"), c.key));
    }
}

// An application id holds a record per edition (Office, Visio, Project, trials), most of them
// without a key. The registry key stands when any of them confirms it; otherwise the licensed
// record's partial key overrules it, and only with none licensed the first record's.
TEST_F(ProductKeyChain, OfficeKeyAgainstEveryEditionOfItsApplicationId)
{
    const std::string enterprise4 = Fixture("win10_enterprise_gvlk.dpid4");  // last group 2YT43
    const struct {
        const char* name;
        std::vector<Licence> licences;
        const char* key;
    } cases[] = {
        {"Visio's key first, Office's confirms", {{kOffice15Id, 1, u"3V66T"}, {kOffice15Id, 1, u"2YT43"}},
         kEnterpriseKey},
        {"an unlicensed edition confirms", {{kOffice15Id, 1, u"3V66T"}, {kOffice15Id, 0, u"2YT43"}}, kEnterpriseKey},
        {"a trial without a key first", {{kOffice15Id, 0, nullptr}, {kOffice15Id, 1, u"3V66T"}},
         "XXXXX-XXXXX-XXXXX-XXXXX-3V66T"},
        {"none confirms: the licensed record's key", {{kOffice15Id, 0, u"MQ8TB"}, {kOffice15Id, 1, u"3V66T"}},
         "XXXXX-XXXXX-XXXXX-XXXXX-3V66T"},
        {"none confirms, none licensed: the first record's key", {{kOffice15Id, 0, u"MQ8TB"}, {kOffice15Id, 5, u"3V66T"}},
         "XXXXX-XXXXX-XXXXX-XXXXX-MQ8TB"},
        {"no record with a key", {{kOffice15Id, 1, nullptr}, {kOffice15Id, 0, nullptr}}, kEnterpriseKey},
        {"other products' records", {{kWindowsApplicationId, 1, u"3V66T"}, {kOffice14Id, 1, u"MQ8TB"}},
         kEnterpriseKey},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        registry = CFakeRegistry();
        wmi = CFakeWmiService();
        InstallOffice("15.0", {{"{90150000-0011-0000-0000-0000000FF1CE}", enterprise4}});
        HoldLicences(wmi, u"SoftwareLicensingProduct", c.licences);
        auto machine = NewMachine(true);
        log.lines.clear();
        EXPECT_TRUE(NewIdentity()->RetrieveMsOfficeKey(*machine));
        EXPECT_TRUE(SameKey(Attribute(*machine, "MSOfficeKey"), c.key));
        ExpectNoKeyLogged(kEnterpriseKey);
    }
}

// Office 2016, 2019, 2021 and 365 are version 16.0, licensed under 2013's application id. A
// Click-to-Run installation has no key block: its licensed record's partial key is the key.
TEST_F(ProductKeyChain, Office16AndClickToRun)
{
    const std::string enterprise4 = Fixture("win10_enterprise_gvlk.dpid4");  // last group 2YT43
    const std::string win7 = Fixture("win7_pro_gvlk.dpid");
    const std::vector<Licence> licensed = {{kOffice15Id, 0, nullptr}, {kOffice15Id, 1, u"WE9H9"}};
    const struct {
        const char* name;
        std::function<void()> install;
        std::vector<Licence> licences;
        const char* key;
    } cases[] = {
        {"installed, its key overruled", [&] { InstallOffice("16.0", {{"a", enterprise4}}); }, licensed,
         "XXXXX-XXXXX-XXXXX-XXXXX-WE9H9"},
        {"installed, its key confirmed", [&] { InstallOffice("16.0", {{"a", enterprise4}}); },
         {{kOffice15Id, 1, u"2YT43"}}, kEnterpriseKey},
        {"16.0 before 15.0",
         [&] {
             InstallOffice("15.0", {{"a", Fixture("win10_pro_generic.dpid")}});
             InstallOffice("16.0", {{"a", enterprise4}});
         },
         {}, kEnterpriseKey},
        {"installed without a key block", [&] { InstallOffice("16.0", {{"a", ""}}); }, licensed,
         "XXXXX-XXXXX-XXXXX-XXXXX-WE9H9"},
        {"Click-to-Run",
         [&] { registry.SetString(kView32, HKEY_LOCAL_MACHINE, kClickToRunInstallRoot, "Path", "C:\\Program Files\\"); },
         licensed, "XXXXX-XXXXX-XXXXX-XXXXX-WE9H9"},
        {"Click-to-Run in the 64-bit view only",
         [&] { registry.SetString(kView64, HKEY_LOCAL_MACHINE, kClickToRunInstallRoot, "Path", "C:\\Program Files\\"); },
         licensed, "XXXXX-XXXXX-XXXXX-XXXXX-WE9H9"},
        {"Click-to-Run without a licensed record",
         [&] { registry.SetString(kView32, HKEY_LOCAL_MACHINE, kClickToRunInstallRoot, "Path", "C:\\Program Files\\"); },
         {{kOffice15Id, 0, u"WE9H9"}}, "<none>"},
        {"Click-to-Run with an empty Path",
         [&] { registry.SetString(kView32, HKEY_LOCAL_MACHINE, kClickToRunInstallRoot, "Path", ""); }, licensed,
         "<none>"},
        // Only 16.0 takes its key from the licence alone; older versions keep a key block.
        {"15.0 without a key block", [&] { InstallOffice("15.0", {{"a", ""}}); }, licensed, "<none>"},
        {"2007 still found after 16.0 was looked for", [&] { InstallOffice("12.0", {{"a", win7}}); }, licensed,
         kWin7Key},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        registry = CFakeRegistry();
        wmi = CFakeWmiService();
        c.install();
        HoldLicences(wmi, u"SoftwareLicensingProduct", c.licences);
        auto machine = NewMachine(true);
        EXPECT_EQ(NewIdentity()->RetrieveMsOfficeKey(*machine), *c.key != '<');
        EXPECT_TRUE(SameKey(Attribute(*machine, "MSOfficeKey"), c.key));
        EXPECT_EQ(registry.OpenHandles(), 0);
    }
}

// The four registry passes and the Office key ask the licensing service each question once, over
// one connection; what they write and log stays, but for the service's repeated failures.
TEST_F(ProductKeyChain, LicensingServiceAskedOncePerRun)
{
    const struct {
        const char* name;
        bool windowsKeyInRegistry;
        bool connects;
        std::size_t connections, queries;
        const char* productKey;
        const char* officeKey;
    } cases[] = {
        // Windows' query, then Office's in the two classes.
        {"no key in the registry", false, true, 1, 3, "XXXXX-XXXXX-XXXXX-XXXXX-3V66T", "XXXXX-XXXXX-XXXXX-XXXXX-WE9H9"},
        {"Windows' key in the registry", true, true, 1, 2, kWin7Key, "XXXXX-XXXXX-XXXXX-XXXXX-WE9H9"},
        {"no connection", false, false, 1, 0, "<none>", "<none>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        registry = CFakeRegistry();
        wmi = CFakeWmiService();
        if (c.windowsKeyInRegistry)
            SetWindowsValue(kView64, kCurrentVersion, "DigitalProductId", Fixture("win7_pro_gvlk.dpid"));
        registry.SetString(kView32, HKEY_LOCAL_MACHINE, kClickToRunInstallRoot, "Path", "C:\\Program Files\\");
        HoldLicences(wmi, u"SoftwareLicensingProduct",
                     {{kWindowsApplicationId, 1, u"3V66T"}, {kOffice15Id, 0, nullptr}, {kOffice15Id, 1, u"WE9H9"}});
        if (!c.connects)
            wmi.Fail("ConnectServer", static_cast<HRESULT>(0x80041015));
        auto machine = NewMachine();
        auto identity = NewIdentity();
        log.lines.clear();
        const std::ptrdiff_t linesBefore = static_cast<std::ptrdiff_t>(debugger.Lines().size());
        for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
            for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY})
                identity->AddDeviceOSDetails(*machine, root, KEY_READ | view);
        }
        identity->RetrieveMsOfficeKey(*machine);
        EXPECT_TRUE(SameKey(Attribute(*machine, "ProductKey"), c.productKey));
        EXPECT_TRUE(SameKey(Attribute(*machine, "MSOfficeKey"), c.officeKey));
        EXPECT_EQ(wmi.state->connects.size(), c.connections);
        EXPECT_EQ(wmi.state->queries.size(), c.queries);
        // The chain's own lines stay those of every pass.
        const std::size_t found = std::count_if(log.lines.begin(), log.lines.end(), [](const auto& line) {
            return line.text.find("Found partial product key") != std::string::npos;
        });
        EXPECT_EQ(found, c.windowsKeyInRegistry || !c.connects ? 0u : 4u);
        const std::size_t failed = std::count_if(log.lines.begin(), log.lines.end(), [](const auto& line) {
            return line.text.find("Failed to obtain product key") != std::string::npos;
        });
        EXPECT_EQ(failed, c.connects ? 0u : 4u);
        const std::vector<std::string> lines = debugger.Lines();
        EXPECT_EQ(std::count_if(lines.begin() + linesBefore, lines.end(),
                                [](const std::string& line) { return line.find("CWMI::Open ") == 0; }),
                  c.connects ? 0 : 1);
        machine.reset();
        EXPECT_EQ(wmi.LiveObjects(), 0);
    }
}

}  // namespace
