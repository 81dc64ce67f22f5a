#pragma once

// A WMI service in memory behind CWbemApi: namespaces holding classes with records (text, NULL,
// numbers and arrays), connection rules (hosts that fail, credentials refused on the local
// machine, the maximum-wait flag refused), time-outs at a chosen record, methods with a chosen
// return value, failures of any call on demand, and counts of the objects and strings handed out
// and not given back.
//
//   CFakeWmiService wmi;
//   wmi.AddRow(u"Win32_OperatingSystem", {{u"Caption", CWmiValue::String(u"Microsoft Windows 10 Pro")}});
//   CWMI client(wmi.NewApi(), log);
//   ...
//   EXPECT_EQ(wmi.LiveObjects(), 0);
//
// Queries: "SELECT <properties or *> FROM <class> ..." gives the class's records, each cut to the
// selected properties; a WHERE clause is not evaluated unless EvaluateWhere() was called: for a
// query with one, the test supplies its exact result with SetQueryRows. A selected property the
// class lacks fails the query with WBEM_E_INVALID_QUERY, an unknown class with
// WBEM_E_INVALID_CLASS.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/CWbemApi.h"

class CFakeWmiService {
public:
    using Row = std::vector<std::pair<std::u16string, CWmiValue>>;

    struct Connect {
        std::u16string nameSpace;  // as given
        bool hasUser;
        std::u16string user;
        bool hasPassword;
        std::u16string password;
        LONG flags;
        HRESULT result;
    };
    struct Blanket {
        std::string objectKind;  // "services", "enumerator", "unknown", ...
        DWORD level;
        bool hasIdentity;
        std::u16string user, domain, password;
        ULONG userLength, domainLength, passwordLength;
    };
    struct MethodCall {
        std::u16string objectPath;
        std::u16string method;
        Row parameters;
    };
    struct Failure {
        HRESULT error;
        int skip;
        int times;
    };
    struct Object;
    struct State {
        std::map<std::u16string, std::map<std::u16string, std::vector<Row>>> namespaces;  // upper-case keys
        std::map<std::u16string, std::vector<Row>> queryRows;
        std::map<std::u16string, HRESULT> hostFailures;  // upper-case host
        HRESULT credentialsResult = 0;
        bool rejectMaxWait = false;
        bool evaluateWhere = false;
        int timeoutAt = -1;
        DWORD authenticationLevel = 6;
        char16_t decimalSeparator = u'.';
        std::map<std::u16string, std::map<std::u16string, LONG>> methods;  // class -> method -> ReturnValue
        std::map<std::string, Failure> failures;

        std::map<Object*, std::unique_ptr<Object>> objects;
        std::set<std::u16string*> strings;
        int badReleases = 0;
        std::vector<std::string> calls;
        std::vector<Connect> connects;
        std::vector<Blanket> blankets;
        std::vector<std::u16string> queries;
        std::vector<MethodCall> methodCalls;
        std::vector<LONG> nextTimeouts;
        std::vector<LONG> enumerationFlags;
    };

    CFakeWmiService();

    // A new client side of this service, for a CWMI to own.
    CWbemApi* NewApi() const;

    // ---- Content ----
    // Namespaces are named without host ("ROOT\\CIMV2", the namespace of AddRow) and compare
    // ignoring case; "ROOT\\CIMV2" exists from the start.
    void AddNamespace(const std::u16string& nameSpace);
    void AddClass(const std::u16string& className, const std::u16string& nameSpace = u"ROOT\\CIMV2");
    void AddRow(const std::u16string& className, Row row, const std::u16string& nameSpace = u"ROOT\\CIMV2");
    // The records an exact query text gives, whatever its class holds.
    void SetQueryRows(const std::u16string& query, std::vector<Row> rows);
    // From here on a WHERE clause made of conditions "Name = 'text'", "Name = number" and
    // "Name <> null" joined by AND selects the class's records (text compared ignoring case, as
    // WMI does); any other clause fails the query with WBEM_E_INVALID_QUERY.
    void EvaluateWhere();
    // A static method of a class and the ReturnValue its calls give.
    void SetMethod(const std::u16string& className, const std::u16string& method, LONG returnValue);

    // ---- Behaviour ----
    // Connections to this host (as in \\host\...) fail with `error`.
    void FailHost(const std::u16string& host, HRESULT error);
    // Connections that carry a user name fail with `error` (WBEM_E_LOCAL_CREDENTIALS locally).
    void RefuseCredentials(HRESULT error);
    // Connections that ask for the maximum wait fail with WBEM_E_INVALID_PARAMETER.
    void RefuseMaxWait();
    // Of every query, the record at this index (0 = the first) times out.
    void TimeOutAt(int index);
    void SetDecimalSeparator(char16_t separator);
    // The operation (named as in CWbemApi) fails with `error` after `skip` good calls, for `times`
    // calls (-1: every call). AllocString fails by giving none.
    void Fail(const std::string& operation, HRESULT error, int skip = 0, int times = -1);

    // ---- Observation ----
    int LiveObjects() const;
    int LiveStrings() const;
    int BadReleases() const;
    int CallCount(const std::string& operation) const;

    std::shared_ptr<State> state;
};

class CFakeWbemApi : public CWbemApi {
public:
    explicit CFakeWbemApi(std::shared_ptr<CFakeWmiService::State> state) : m_state(std::move(state)) {}

    HRESULT CreateLocator(Object* locator) override;
    String AllocString(const char16_t* text) override;
    void FreeString(String text) override;
    HRESULT ConnectServer(Object locator, String nameSpace, String user, String password, LONG securityFlags,
                          Object* services) override;
    HRESULT QueryAuthenticationLevel(Object proxy, DWORD* authenticationLevel) override;
    HRESULT SetProxyBlanket(Object proxy, DWORD authenticationLevel, const Identity* identity) override;
    HRESULT QueryUnknown(Object proxy, Object* unknown) override;
    HRESULT ExecQuery(Object services, String language, String query, LONG flags, Object* enumerator) override;
    HRESULT Next(Object enumerator, LONG timeout, Object* record, ULONG* returned) override;
    HRESULT Get(Object object, const char16_t* name, CWmiValue* value) override;
    HRESULT BeginEnumeration(Object object, LONG flags) override;
    HRESULT NextProperty(Object object, std::u16string* name, CWmiValue* value) override;
    HRESULT EndEnumeration(Object object) override;
    HRESULT GetObject(Object services, String path, Object* object) override;
    HRESULT GetMethod(Object objectClass, const char16_t* name, Object* inSignature) override;
    HRESULT SpawnInstance(Object objectClass, Object* instance) override;
    HRESULT Put(Object object, const char16_t* name, const CWmiValue& value) override;
    HRESULT ExecMethod(Object services, String objectPath, String method, Object inParams,
                       Object* outParams) override;
    void Release(Object object) override;
    char16_t DecimalSeparator() override;

private:
    std::shared_ptr<CFakeWmiService::State> m_state;
};
