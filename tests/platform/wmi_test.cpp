#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/CWMI.h"
#include "support/CapturingDebugger.h"
#include "support/FakeWmi.h"

namespace {

using V = CWmiValue;
using Row = CFakeWmiService::Row;

constexpr HRESULT kTransportFailure = static_cast<HRESULT>(0x80041015);
constexpr HRESULT kLocalCredentials = static_cast<HRESULT>(0x80041064);
constexpr HRESULT kCallCanceled = static_cast<HRESULT>(0x80010002);
constexpr HRESULT kAccessDenied = static_cast<HRESULT>(0x80041003);

class WmiTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        wmi.reset();
        EXPECT_EQ(service.LiveObjects(), 0) << "a WMI object was not released";
        EXPECT_EQ(service.LiveStrings(), 0) << "a string was not freed";
        EXPECT_EQ(service.BadReleases(), 0);
    }
    CWMI& Wmi()
    {
        if (!wmi)
            wmi = std::make_unique<CWMI>(service.NewApi(), log);
        return *wmi;
    }
    bool Connect() { return Wmi().Open(u"root\\CIMV2", nullptr, nullptr, true); }

    CFakeWmiService service;
    CCapturingDebugger log;
    std::unique_ptr<CWMI> wmi;
};

// ---- Open ------------------------------------------------------------------------------------

TEST_F(WmiTest, OpenWithoutCredentials)
{
    ASSERT_TRUE(Connect());
    ASSERT_EQ(service.state->connects.size(), 1u);
    const auto& connect = service.state->connects[0];
    EXPECT_EQ(connect.nameSpace, u"root\\CIMV2");
    EXPECT_FALSE(connect.hasUser);
    EXPECT_FALSE(connect.hasPassword);
    EXPECT_EQ(connect.flags, 0x80);
    ASSERT_EQ(service.state->blankets.size(), 1u);
    EXPECT_EQ(service.state->blankets[0].objectKind, "services");
    EXPECT_FALSE(service.state->blankets[0].hasIdentity);
    EXPECT_EQ(service.state->blankets[0].level, 6u);  // the level the proxy had
    EXPECT_TRUE(log.entries.empty());
}

TEST_F(WmiTest, OpenWithCredentialsSplitsTheDomainForTheIdentityOnly)
{
    struct Case {
        const char16_t* user;
        std::u16string identityUser, identityDomain;
    };
    const Case cases[] = {
        {u"CORP\\scanner", u"scanner", u"CORP"},
        {u"scanner", u"scanner", u""},
        {u"CORP\\dept\\scanner", u"dept\\scanner", u"CORP"},
    };
    for (const Case& c : cases) {
        CFakeWmiService fresh;
        CCapturingDebugger capture;
        {
            CWMI client(fresh.NewApi(), capture);
            ASSERT_TRUE(client.Open(u"root\\CIMV2", c.user, u"secret", true));
        }
        ASSERT_EQ(fresh.state->connects.size(), 1u);
        EXPECT_EQ(fresh.state->connects[0].user, c.user);  // whole, with its domain
        EXPECT_EQ(fresh.state->connects[0].password, u"secret");
        // The services proxy and its IUnknown both carry the identity.
        ASSERT_GE(fresh.state->blankets.size(), 2u);
        for (int i = 0; i < 2; ++i) {
            const auto& blanket = fresh.state->blankets[i];
            EXPECT_EQ(blanket.objectKind, i == 0 ? "services" : "unknown");
            EXPECT_TRUE(blanket.hasIdentity);
            EXPECT_EQ(blanket.user, c.identityUser);
            EXPECT_EQ(blanket.userLength, c.identityUser.size());
            EXPECT_EQ(blanket.password, u"secret");
            EXPECT_EQ(blanket.domainLength, c.identityDomain.size());
            EXPECT_EQ(blanket.domain, c.identityDomain);
        }
        EXPECT_EQ(fresh.LiveObjects(), 0);
        EXPECT_EQ(fresh.LiveStrings(), 0);
        EXPECT_TRUE(capture.entries.empty());
    }
}

TEST_F(WmiTest, CredentialsRefusedLocallyConnectWithoutThem)
{
    service.RefuseCredentials(kLocalCredentials);
    ASSERT_TRUE(Wmi().Open(u"root\\CIMV2", u"CORP\\scanner", u"secret", true));
    ASSERT_EQ(service.state->connects.size(), 2u);
    EXPECT_FALSE(service.state->connects[1].hasUser);
    EXPECT_FALSE(service.state->connects[1].hasPassword);
    EXPECT_EQ(service.state->connects[1].flags, 0x80);
    EXPECT_EQ(log.Texts(),
              std::vector<std::string>{"CWMI::Open Calling WMI ConnectServer without username: use local credentials"});
    // The identity stays the one given, for the proxies obtained later.
    EXPECT_TRUE(service.state->blankets.back().hasIdentity);
}

TEST_F(WmiTest, ConnectionRetries)
{
    struct Case {
        const char* name;
        bool refuseMaxWait;
        HRESULT firstFailure;  // of the first ConnectServer only
        bool withUser;
        bool useMaxWait;
        std::vector<LONG> flags;          // of each ConnectServer, in order
        std::vector<bool> withCredentials;
        bool connected;
        std::vector<std::string> logTexts;
    };
    const Case cases[] = {
        {"maximum wait refused: again without it, silently", true, 0, false, true, {0x80, 0}, {false, false}, true, {}},
        {"maximum wait refused, with a user", true, 0, true, true, {0x80, 0}, {true, true}, true, {}},
        {"without maximum wait the code is an ordinary failure", true, 0, false, false, {0}, {false}, true, {}},
        {"cancelled: no retry without credentials", false, kCallCanceled, true, true, {0x80}, {true}, false,
         {"CWMI::Open ConnectServer failed: error=0x80010002"}},
        {"access denied with a user: once more without", false, kAccessDenied, true, true, {0x80, 0x80},
         {true, false}, true, {"CWMI::Open Calling WMI ConnectServer without username: access denied"}},
        {"access denied without a user: no retry", false, kAccessDenied, false, true, {0x80}, {false}, false,
         {"CWMI::Open ConnectServer failed: access denied"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFakeWmiService fresh;
        CCapturingDebugger capture;
        if (c.refuseMaxWait)
            fresh.RefuseMaxWait();
        if (c.firstFailure)
            fresh.Fail("ConnectServer", c.firstFailure, 0, 1);
        {
            CWMI client(fresh.NewApi(), capture);
            EXPECT_EQ(client.Open(u"root\\CIMV2", c.withUser ? u"user" : nullptr, c.withUser ? u"pw" : nullptr,
                                  c.useMaxWait),
                      c.connected);
        }
        ASSERT_EQ(fresh.state->connects.size(), c.flags.size());
        for (std::size_t i = 0; i < c.flags.size(); ++i) {
            EXPECT_EQ(fresh.state->connects[i].flags, c.flags[i]) << i;
            EXPECT_EQ(fresh.state->connects[i].hasUser, c.withCredentials[i]) << i;
        }
        EXPECT_EQ(capture.Texts(), c.logTexts);
        EXPECT_EQ(fresh.LiveObjects(), 0);
        EXPECT_EQ(fresh.LiveStrings(), 0);
    }
}

TEST_F(WmiTest, OpenFailures)
{
    struct Case {
        const char* name;
        const char* operation;
        HRESULT error;
        std::vector<std::string> logTexts;
    };
    const Case cases[] = {
        {"no interface", "CreateLocator", static_cast<HRESULT>(0x80004002),
         {"CWMI::Open CoCreateInstance failed - E_NOINTERFACE "}},
        {"no aggregation", "CreateLocator", static_cast<HRESULT>(0x80040110),
         {"CWMI::Open CoCreateInstance failed - CLASS_E_NOAGGREGATION"}},
        {"class not registered", "CreateLocator", static_cast<HRESULT>(0x80040154),
         {"CWMI::Open CoCreateInstance failed - REGDB_E_CLASSNOTREG"}},
        {"other", "CreateLocator", static_cast<HRESULT>(0x80004005),
         {"CWMI::Open CoCreateInstance failed - Unknown - -2147467259"}},
        {"transport", "ConnectServer", kTransportFailure, {"CWMI::Open ConnectServer failed: transport failure"}},
        {"blanket not read", "QueryAuthenticationLevel", static_cast<HRESULT>(0x80004005),
         {"CWMI::SetProxySecurity CoQueryProxyBlanket failed", "CWMI::Open SetSecurity failed"}},
        {"blanket not set", "SetProxyBlanket", static_cast<HRESULT>(0x80004005),
         {"CWMI::SetProxySecurity CoSetProxyBlanket failed", "CWMI::Open SetSecurity failed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFakeWmiService fresh;
        CCapturingDebugger capture;
        fresh.Fail(c.operation, c.error);
        {
            CWMI client(fresh.NewApi(), capture);
            EXPECT_FALSE(client.Open(u"root\\CIMV2", nullptr, nullptr, true));
            HRESULT status = 77;
            EXPECT_FALSE(client.OpenQuery(CWString("SELECT * FROM Win32_BIOS"), 1000, &status));
            EXPECT_EQ(status, 77);
        }
        EXPECT_EQ(capture.Texts(), c.logTexts);
        EXPECT_EQ(fresh.LiveObjects(), 0);
        EXPECT_EQ(fresh.LiveStrings(), 0);
        EXPECT_EQ(fresh.CallCount("ExecQuery"), 0);
    }
}

TEST_F(WmiTest, UnknownNamespace)
{
    EXPECT_FALSE(Wmi().Open(u"root\\Nothing", nullptr, nullptr, true));
    EXPECT_EQ(log.Texts(), std::vector<std::string>{"CWMI::Open ConnectServer failed: invalid namespace"});
}

TEST_F(WmiTest, StringThatCannotBeAllocatedIsLoggedAndPassedAsNone)
{
    service.Fail("AllocString", 1, 0, 1);
    EXPECT_FALSE(Connect());
    EXPECT_FALSE(service.state->connects.empty());
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{"CWMI::Open Unable to allocate memory for namespace",
                                                     "CWMI::Open ConnectServer failed: invalid namespace"}));
}

TEST_F(WmiTest, OpenAgainStartsOver)
{
    service.AddRow(u"Win32_BIOS", {{u"Version", V::String(u"1")}});
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(Wmi().OpenQuery(CWString("SELECT Version FROM Win32_BIOS"), 1000));
    ASSERT_TRUE(Connect());
    CWString value;
    EXPECT_FALSE(Wmi().GetProperty(value, CWString("Version")));  // the query went with the old connection
    EXPECT_EQ(service.LiveObjects(), 2);  // one locator, one connection
}

// ---- Queries -----------------------------------------------------------------------------------

TEST_F(WmiTest, QueryOnADisconnectedObject)
{
    HRESULT status = 12345;
    EXPECT_FALSE(Wmi().OpenQuery(CWString("SELECT * FROM Win32_BIOS"), 30000, &status));
    EXPECT_EQ(status, 12345);
    EXPECT_TRUE(log.entries.empty());
    EXPECT_EQ(service.CallCount("ExecQuery"), 0);
}

TEST_F(WmiTest, RecordsOneAfterTheOther)
{
    service.AddRow(u"Win32_Processor", {{u"Name", V::String(u"CPU0")}, {u"Cores", V::Integer(V::kI4, 4)}});
    service.AddRow(u"Win32_Processor", {{u"Name", V::String(u"CPU1")}, {u"Cores", V::Integer(V::kI4, 8)}});
    ASSERT_TRUE(Connect());
    HRESULT status = 99;
    ASSERT_TRUE(Wmi().OpenQuery(CWString("SELECT Name, Cores FROM Win32_Processor"), 30000, &status));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(service.state->queries.back(), u"SELECT Name, Cores FROM Win32_Processor");
    EXPECT_EQ(service.state->nextTimeouts.back(), 30000);
    CWString value;
    EXPECT_TRUE(Wmi().GetProperty(value, CWString("Name")));
    EXPECT_EQ(value.ToNarrowString(), "CPU0");
    ASSERT_TRUE(Wmi().GetNextRecord(1000, &status));
    EXPECT_TRUE(Wmi().GetProperty(value, CWString("Cores")));
    EXPECT_EQ(value.ToNarrowString(), "8");

    EXPECT_FALSE(Wmi().GetNextRecord(1000, &status));
    EXPECT_EQ(status, 1);  // WBEM_S_FALSE: the end
    EXPECT_FALSE(Wmi().GetProperty(value, CWString("Name")));
    EXPECT_FALSE(Wmi().GetNextRecord(1000, &status));
    EXPECT_EQ(status, 0);  // no query any more
    EXPECT_EQ(service.LiveObjects(), 2);
    EXPECT_TRUE(log.entries.empty());
}

TEST_F(WmiTest, QueryWithoutRows)
{
    service.AddClass(u"Win32_TapeDrive");
    ASSERT_TRUE(Connect());
    HRESULT status = 99;
    EXPECT_FALSE(Wmi().OpenQuery(CWString("SELECT Name FROM Win32_TapeDrive"), 30000, &status));
    EXPECT_EQ(status, 1);
    EXPECT_EQ(service.LiveObjects(), 2);  // the query is closed
    EXPECT_TRUE(log.entries.empty());
}

TEST_F(WmiTest, QueryThatFails)
{
    service.AddRow(u"Win32_NetworkAdapter", {{u"Name", V::String(u"eth0")}});
    ASSERT_TRUE(Connect());
    for (const char* query : {"SELECT ProductName FROM Win32_NetworkAdapter", "SELECT * FROM Win32_Nothing"}) {
        HRESULT status = 99;
        EXPECT_FALSE(Wmi().OpenQuery(CWString(query), 30000, &status)) << query;
        EXPECT_EQ(status, 99) << query;
    }
    EXPECT_EQ(log.Texts(), std::vector<std::string>(2, "CWMI::OpenQuery ExecQuery failed"));
}

TEST_F(WmiTest, QueryWhoseProxyCannotBeSecuredStaysOpenWithoutARecord)
{
    service.AddRow(u"Win32_BIOS", {{u"Version", V::String(u"1")}});
    ASSERT_TRUE(Connect());
    service.Fail("SetProxyBlanket", static_cast<HRESULT>(0x80004005));
    HRESULT status = 99;
    EXPECT_FALSE(Wmi().OpenQuery(CWString("SELECT Version FROM Win32_BIOS"), 30000, &status));
    EXPECT_EQ(status, 99);
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{"CWMI::SetProxySecurity CoSetProxyBlanket failed",
                                                     "CWMI::OpenQuery SetProxySecurity failed"}));
    EXPECT_EQ(service.LiveObjects(), 3);  // the enumerator is still held...
    Wmi().CloseQuery();
    EXPECT_EQ(service.LiveObjects(), 2);  // ...until the query is closed
}

TEST_F(WmiTest, TimeOuts)
{
    for (int i = 0; i < 3; ++i)
        service.AddRow(u"Win32_Service", {{u"Name", V::String(u"svc" + std::u16string(1, char16_t(u'0' + i)))}});
    service.TimeOutAt(1);
    ASSERT_TRUE(Connect());
    HRESULT status = 99;
    ASSERT_TRUE(Wmi().OpenQuery(CWString("SELECT Name FROM Win32_Service"), 30000, &status));
    EXPECT_FALSE(Wmi().GetNextRecord(30000, &status));
    EXPECT_EQ(status, 0x40004);
    EXPECT_EQ(log.Texts(), std::vector<std::string>{"CWMI::GetNextRecord Query->Next timed out"});
    // A time-out closes the query; a retry has to run it again.
    EXPECT_FALSE(Wmi().GetNextRecord(30000, &status));
    EXPECT_EQ(status, 0);

    service.TimeOutAt(0);
    EXPECT_FALSE(Wmi().OpenQuery(CWString("SELECT Name FROM Win32_Service"), 30000, &status));
    EXPECT_EQ(status, 0x40004);
}

TEST_F(WmiTest, FailedNextEndsTheQueryWithItsCode)
{
    service.AddRow(u"Win32_BIOS", {{u"Version", V::String(u"1")}});
    service.Fail("Next", kTransportFailure);
    ASSERT_TRUE(Connect());
    HRESULT status = 99;
    EXPECT_FALSE(Wmi().OpenQuery(CWString("SELECT Version FROM Win32_BIOS"), 30000, &status));
    EXPECT_EQ(status, kTransportFailure);
}

// ---- Values ------------------------------------------------------------------------------------

class WmiValues : public WmiTest {
protected:
    void SetUp() override
    {
        service.AddRow(u"Test_Class", {
                                          {u"Text", V::String(u"Intel(R) Core(TM)")},
                                          {u"Big", V::Integer(V::kI4, -1294967296)},
                                          {u"Flag", V::Boolean(true)},
                                          {u"Ratio", V::Real(V::kR8, 2.5)},
                                          {u"Nothing", V::Null()},
                                          {u"Names", V::Array(V::kBstr, {V::String(u"a"), V::String(u"b")})},
                                          {u"Types", V::Array(V::kI4, {V::Integer(V::kI4, 3), V::Integer(V::kI4, 1)})},
                                          {u"Empty", V::Array(V::kI4, {})},
                                          {u"Odd", V::UnreadableArray(V::kVariant)},
                                          {u"Installed", V::String(u"20240131120000.000000+060")},
                                          {u"BadDate", V::String(u"20241301000000.000000+000")},
                                      });
        service.SetDecimalSeparator(u',');
        ASSERT_TRUE(Connect());
        ASSERT_TRUE(Wmi().OpenQuery(CWString("SELECT * FROM Test_Class"), 30000));
    }
};

TEST_F(WmiValues, SinglePropertiesAsText)
{
    struct Case {
        const char* name;
        bool read;
        const char* text;
    };
    const Case cases[] = {
        {"Text", true, "Intel(R) Core(TM)"},
        {"text", true, "Intel(R) Core(TM)"},  // names ignore case
        {"Big", true, "-1294967296"},
        {"Flag", true, "-1"},
        {"Ratio", true, "2,5"},
        {"Nothing", false, ""},
        {"Names", false, ""},
        {"Missing", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CWString value("stale");
        EXPECT_EQ(Wmi().GetProperty(value, CWString(c.name)), c.read);
        EXPECT_EQ(value.ToNarrowString(), c.text);
        char buffer[8];
        std::memset(buffer, 'x', sizeof(buffer));
        EXPECT_EQ(Wmi().GetPropertyToBuffer(buffer, c.name, sizeof(buffer)), c.read);
        EXPECT_EQ(std::string(buffer), std::string(c.text).substr(0, 7));
    }
}

TEST_F(WmiValues, DateTimeAsFileTime)
{
    FILETIME time{1, 1};
    EXPECT_TRUE(Wmi().GetPropertyFileTime(time, "Installed"));
    // 2024-01-31 12:00:00, the +060 offset not applied.
    EXPECT_EQ((std::uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime, 133511760000000000ULL);

    time = FILETIME{1, 1};
    EXPECT_TRUE(Wmi().GetPropertyFileTime(time, "BadDate"));
    EXPECT_EQ(time.dwLowDateTime | time.dwHighDateTime, 0u);
    time = FILETIME{1, 1};
    EXPECT_FALSE(Wmi().GetPropertyFileTime(time, "Nothing"));
    EXPECT_EQ(time.dwLowDateTime | time.dwHighDateTime, 0u);
}

TEST_F(WmiValues, EnumerationSkipsWhatHasNoText)
{
    std::vector<std::pair<std::string, std::string>> seen;
    Wmi().EnumerateProperties(
        [](const CWString& name, const CWString& value, void* context) {
            static_cast<std::vector<std::pair<std::string, std::string>>*>(context)->emplace_back(
                name.ToNarrowString(), value.ToNarrowString());
            return true;
        },
        &seen);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Text", "Intel(R) Core(TM)"}, {"Big", "-1294967296"}, {"Flag", "-1"},  {"Ratio", "2,5"},
        {"Names", "a,b"},              {"Types", "3,1"},       {"Empty", ""},   {"Installed", "20240131120000.000000+060"},
        {"BadDate", "20241301000000.000000+000"},
    };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(service.state->enumerationFlags, std::vector<LONG>{0x10});  // the class's own properties
    EXPECT_EQ(service.CallCount("EndEnumeration"), 1);
}

TEST_F(WmiTest, EnumerationWithoutARecordCallsNothing)
{
    ASSERT_TRUE(Connect());
    int calls = 0;
    Wmi().EnumerateProperties([](const CWString&, const CWString&, void* n) { return ++*static_cast<int*>(n) > 0; },
                              &calls);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(service.CallCount("BeginEnumeration"), 0);
}

// ---- Methods -----------------------------------------------------------------------------------

TEST_F(WmiTest, ProcessCreation)
{
    service.SetMethod(u"Win32_Process", u"Create", 0);
    ASSERT_TRUE(Connect());
    EXPECT_TRUE(Wmi().ExecClassObjectMethod(CWString("notepad.exe")));
    ASSERT_EQ(service.state->methodCalls.size(), 1u);
    const auto& call = service.state->methodCalls[0];
    EXPECT_EQ(call.objectPath, u"Win32_Process");
    EXPECT_EQ(call.method, u"Create");
    ASSERT_EQ(call.parameters.size(), 1u);
    EXPECT_EQ(call.parameters[0].first, u"CommandLine");
    EXPECT_EQ(call.parameters[0].second.text, u"notepad.exe");
}

TEST_F(WmiTest, MethodFailuresAreLoggedAndReleaseEverything)
{
    struct Case {
        const char* operation;
        const char* processText;
        const char* installText;
    };
    const Case cases[] = {
        {"GetObject", "CWMI::GetObject GetObject failed", "CWMI::GetObject GetObject failed"},
        {"GetMethod", "CWMI::ExecClassObjectMethod GetMethod failed", "CWMI::InstallPackage GetMethod failed"},
        {"SpawnInstance", "CWMI:ExecClassObjectMethod SpawnInstance failed", "CWMI:InstallPackage SpawnInstance failed"},
        {"ExecMethod", "CWMI::ExecClassObjectMethod ExecMethod failed", "CWMI::InstallPackage ExecMethod failed"},
    };
    for (const Case& c : cases) {
        for (bool install : {false, true}) {
            SCOPED_TRACE(std::string(c.operation) + (install ? " install" : " process"));
            CFakeWmiService fresh;
            CCapturingDebugger capture;
            fresh.SetMethod(u"Win32_Process", u"Create", 0);
            fresh.SetMethod(u"Win32_Product", u"Install", 0);
            fresh.Fail(c.operation, kAccessDenied);
            {
                CWMI client(fresh.NewApi(), capture);
                ASSERT_TRUE(client.Open(u"root\\CIMV2", nullptr, nullptr, true));
                EXPECT_FALSE(install ? client.InstallPackage(CWString("C:\\p.msi"), CWString(""))
                                     : client.ExecClassObjectMethod(CWString("cmd")));
                EXPECT_EQ(fresh.LiveObjects(), 2);  // locator and connection only
            }
            ASSERT_EQ(capture.entries.size(), 1u);
            EXPECT_EQ(capture.entries[0].operation, "WriteError");
            EXPECT_EQ(capture.entries[0].text, install ? c.installText : c.processText);
            EXPECT_EQ(capture.entries[0].code, static_cast<std::uint32_t>(kAccessDenied));
            EXPECT_EQ(fresh.LiveObjects(), 0);
            EXPECT_EQ(fresh.LiveStrings(), 0);
        }
    }
}

TEST_F(WmiTest, PackageInstallationResults)
{
    struct Case {
        LONG returnValue;
        bool installed;
        const char* logText;
    };
    const Case cases[] = {
        {0, true, nullptr},
        {1641, true, nullptr},  // installed; a restart was started
        {2, false, "CWMI::InstallPackage failed because package not found at location: \\\\server\\share\\agent.msi"},
        {1603, false, "CWMI::InstallPackage failed with error code: 1603"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.returnValue);
        CFakeWmiService fresh;
        CCapturingDebugger capture;
        fresh.SetMethod(u"Win32_Product", u"Install", c.returnValue);
        {
            CWMI client(fresh.NewApi(), capture);
            ASSERT_TRUE(client.Open(u"root\\CIMV2", nullptr, nullptr, true));
            EXPECT_EQ(client.InstallPackage(CWString("\\\\server\\share\\agent.msi"), CWString("REBOOT=0")),
                      c.installed);
        }
        ASSERT_EQ(fresh.state->methodCalls.size(), 1u);
        const Row& parameters = fresh.state->methodCalls[0].parameters;
        ASSERT_EQ(parameters.size(), 3u);
        EXPECT_EQ(parameters[0].first, u"PackageLocation");
        EXPECT_EQ(parameters[0].second.text, u"\\\\server\\share\\agent.msi");
        EXPECT_EQ(parameters[1].first, u"Options");
        EXPECT_EQ(parameters[1].second.text, u"REBOOT=0");
        EXPECT_EQ(parameters[2].first, u"AllUsers");
        EXPECT_EQ(parameters[2].second.type, V::kBool);
        EXPECT_EQ(parameters[2].second.integer, -1);
        if (c.logText) {
            ASSERT_EQ(capture.entries.size(), 1u);
            EXPECT_EQ(capture.entries[0].operation, "WriteW");
            EXPECT_EQ(capture.entries[0].text, c.logText);
        } else {
            EXPECT_TRUE(capture.entries.empty());
        }
        EXPECT_EQ(fresh.LiveObjects(), 0);
    }
}

TEST_F(WmiTest, GetObjectOnADisconnectedObjectFails)
{
    CWbemApi::Object object = reinterpret_cast<CWbemApi::Object>(1);
    EXPECT_FALSE(Wmi().GetObject(CWString("Win32_Process"), object));
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(log.Texts(), std::vector<std::string>{"CWMI::GetObject GetObject failed"});
}

TEST_F(WmiTest, CloseKeepsTheQuery)
{
    service.AddRow(u"Win32_BIOS", {{u"Version", V::String(u"1")}});
    service.AddRow(u"Win32_BIOS", {{u"Version", V::String(u"2")}});
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(Wmi().OpenQuery(CWString("SELECT Version FROM Win32_BIOS"), 30000));
    Wmi().Close();
    EXPECT_TRUE(Wmi().GetNextRecord(30000));
    HRESULT status = 99;
    EXPECT_FALSE(Wmi().OpenQuery(CWString("SELECT Version FROM Win32_BIOS"), 30000, &status));
    EXPECT_EQ(status, 99);
}

// ---- Connecting to a host ----------------------------------------------------------------------

TEST_F(WmiTest, ConnectWmiFallsBackToTheSecondHost)
{
    struct Case {
        const char* name;
        const char* host;
        const char* fallback;
        const char* nameSpace;
        bool connected;
        std::vector<std::u16string> paths;
    };
    const Case cases[] = {
        {"first host", "MYPC", "OTHER", "", true, {u"\\\\MYPC\\ROOT\\CIMV2"}},
        {"fallback", "127.0.0.1", "MYPC", "", true, {u"\\\\127.0.0.1\\ROOT\\CIMV2", u"\\\\MYPC\\ROOT\\CIMV2"}},
        {"no fallback", "127.0.0.1", "", "", false, {u"\\\\127.0.0.1\\ROOT\\CIMV2"}},
        {"named namespace", "MYPC", "", "WMI", true, {u"\\\\MYPC\\ROOT\\WMI"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFakeWmiService fresh;
        fresh.AddNamespace(u"ROOT\\WMI");
        fresh.FailHost(u"127.0.0.1", kTransportFailure);
        CCapturingDebugger capture;
        {
            CWMI client(fresh.NewApi(), capture);
            CUser user;
            EXPECT_EQ(user.ConnectWMI(client, CWString(c.host), CWString(c.fallback), CWString(c.nameSpace)),
                      c.connected);
        }
        std::vector<std::u16string> paths;
        for (const auto& connect : fresh.state->connects) {
            paths.push_back(connect.nameSpace);
            EXPECT_FALSE(connect.hasUser);
            EXPECT_FALSE(connect.hasPassword);
            EXPECT_EQ(connect.flags, 0x80);
        }
        EXPECT_EQ(paths, c.paths);
    }
}

TEST_F(WmiTest, ConnectWmiPassesTheStoredUser)
{
    CUser user(CWString("CORP\\scan"), CWString("pw"));
    ASSERT_TRUE(user.ConnectWMI(Wmi(), CWString("MYPC"), CWString(""), CWString("")));
    ASSERT_EQ(service.state->connects.size(), 1u);
    EXPECT_EQ(service.state->connects[0].user, u"CORP\\scan");
    EXPECT_EQ(service.state->connects[0].password, u"pw");
}

TEST(LogWmiError, MessageAndSuffix)
{
    CCapturingDebugger log;
    LogWmiError(log, "CWMI::Open ConnectServer failed", kTransportFailure);
    LogWmiError(log, "CWMI::Open ConnectServer failed", static_cast<HRESULT>(0x80041010));
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{"CWMI::Open ConnectServer failed: transport failure",
                                                     "CWMI::Open ConnectServer failed: error=0x80041010"}));
    EXPECT_EQ(log.entries[0].operation, "Write");
}

} // namespace
