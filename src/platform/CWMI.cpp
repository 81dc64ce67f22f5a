#include "platform/CWMI.h"

#include <cstring>
#include <string>

#include "diagnostics/CDebugger.h"
#include "foundation/SecureZero.h"
#include "platform/WmiValue.h"

namespace {

constexpr HRESULT kOk = 0;
constexpr HRESULT kTimedOut = 0x40004;
constexpr HRESULT kInvalidParameter = static_cast<HRESULT>(0x80041008);
constexpr HRESULT kCallCanceled = static_cast<HRESULT>(0x80010002);
constexpr HRESULT kNoInterface = static_cast<HRESULT>(0x80004002);
constexpr HRESULT kNoAggregation = static_cast<HRESULT>(0x80040110);
constexpr HRESULT kClassNotRegistered = static_cast<HRESULT>(0x80040154);
constexpr LONG kConnectUseMaxWait = 0x80;
constexpr LONG kForwardOnlyReturnImmediately = 0x30;
constexpr LONG kLocalOnly = 0x10;
constexpr std::size_t kCredentialLength = 255;

bool Failed(HRESULT hr) { return hr < 0; }

std::size_t Length(const char16_t* text)
{
    std::size_t n = 0;
    while (text && text[n])
        ++n;
    return n;
}

// Copies at most kCredentialLength characters and terminates.
void CopyCredential(char16_t (&target)[256], const char16_t* text, std::size_t length)
{
    length = std::min(length, kCredentialLength);
    std::memcpy(target, text, length * sizeof(char16_t));
    target[length] = u'\0';
}

// A string given to the WMI calls, freed when it goes.
class CApiString {
public:
    CApiString(CWbemApi& api, const char16_t* text) : m_api(api), m_text(api.AllocString(text)) {}
    ~CApiString()
    {
        if (m_text)
            m_api.FreeString(m_text);
    }
    CApiString(const CApiString&) = delete;
    CApiString& operator=(const CApiString&) = delete;
    CWbemApi::String Get() const { return m_text; }

private:
    CWbemApi& m_api;
    CWbemApi::String m_text;
};

// A reference obtained from the WMI calls, given back when it goes.
class CApiObject {
public:
    explicit CApiObject(CWbemApi& api) : m_api(api) {}
    ~CApiObject()
    {
        if (m_object)
            m_api.Release(m_object);
    }
    CApiObject(const CApiObject&) = delete;
    CApiObject& operator=(const CApiObject&) = delete;
    CWbemApi::Object* Out() { return &m_object; }
    CWbemApi::Object Get() const { return m_object; }

private:
    CWbemApi& m_api;
    CWbemApi::Object m_object = nullptr;
};

} // namespace

CWMI::CWMI() : CWMI(new CWbemApi(), HD_GetDebugger()) {}

CWMI::CWMI(const char16_t* nameSpace, const char16_t* user, const char16_t* password) : CWMI()
{
    Open(nameSpace, user, password, true);
}

CWMI::CWMI(CWbemApi* api, CDebugger& log) : m_api(api), m_log(log) {}

CWMI::~CWMI()
{
    CloseQuery();
    Close();
    ReleaseField(m_locator);
    SecureZero(m_password, sizeof(m_password));
    delete m_api;
}

void CWMI::ReleaseField(CWbemApi::Object& object)
{
    if (object) {
        m_api->Release(object);
        object = nullptr;
    }
}

void CWMI::ReleaseObject(CWbemApi::Object object)
{
    if (object)
        m_api->Release(object);
}

void CWMI::Reset()
{
    m_connected = false;
    ReleaseField(m_record);
    ReleaseField(m_enumerator);
    ReleaseField(m_services);
    ReleaseField(m_locator);
    SecureZero(m_password, sizeof(m_password));
    m_domain[0] = m_user[0] = m_password[0] = u'\0';
    m_hasUser = m_hasPassword = false;
}

HRESULT CWMI::Connect(CWbemApi::String nameSpace, CWbemApi::String user, CWbemApi::String password, LONG flags,
                      bool useMaxWait)
{
    HRESULT hr = m_api->ConnectServer(m_locator, nameSpace, user, password, flags, &m_services);
    if (hr == kInvalidParameter && useMaxWait) {
        // A server that does not know the maximum-wait flag rejects it; it is only a preference.
        ReleaseField(m_services);
        hr = m_api->ConnectServer(m_locator, nameSpace, user, password, 0, &m_services);
    }
    if (Failed(hr))
        ReleaseField(m_services);
    return hr;
}

bool CWMI::Open(const char16_t* nameSpace, const char16_t* user, const char16_t* password, bool useMaxWait)
{
    Reset();
    m_hasUser = user != nullptr;
    m_hasPassword = password != nullptr;
    if (user) {
        const char16_t* backslash = user;
        while (*backslash && *backslash != u'\\')
            ++backslash;
        if (*backslash) {
            CopyCredential(m_domain, user, std::size_t(backslash - user));
            CopyCredential(m_user, backslash + 1, Length(backslash + 1));
        } else {
            CopyCredential(m_user, user, Length(user));
        }
    }
    if (password)
        CopyCredential(m_password, password, Length(password));

    HRESULT hr = m_api->CreateLocator(&m_locator);
    if (Failed(hr)) {
        m_locator = nullptr;
        if (hr == kNoInterface) {
            m_log.Write("CWMI::Open CoCreateInstance failed - E_NOINTERFACE ");
        } else if (hr == kNoAggregation) {
            m_log.Write("CWMI::Open CoCreateInstance failed - CLASS_E_NOAGGREGATION");
        } else if (hr == kClassNotRegistered) {
            m_log.Write("CWMI::Open CoCreateInstance failed - REGDB_E_CLASSNOTREG");
        } else {
            std::string text = "CWMI::Open CoCreateInstance failed - Unknown - " + std::to_string(long(hr));
            m_log.Write(text.c_str());
        }
        return false;
    }

    {
        CApiString nameSpaceText(*m_api, nameSpace ? nameSpace : u"");
        if (!nameSpaceText.Get())
            m_log.Write("CWMI::Open Unable to allocate memory for namespace");
        CApiString userText(*m_api, user);
        if (user && !userText.Get())
            m_log.Write("CWMI::Open Unable to allocate memory for username");
        CApiString passwordText(*m_api, password);
        if (password && !passwordText.Get())
            m_log.Write("CWMI::Open Unable to allocate memory for password");

        const LONG flags = useMaxWait ? kConnectUseMaxWait : 0;
        hr = Connect(nameSpaceText.Get(), user ? userText.Get() : nullptr, password ? passwordText.Get() : nullptr,
                     flags, useMaxWait);
        if (Failed(hr) && hr != kCallCanceled && m_hasUser) {
            LogWmiError(m_log, "CWMI::Open Calling WMI ConnectServer without username", hr);
            hr = Connect(nameSpaceText.Get(), nullptr, nullptr, flags, useMaxWait);
        }
    }

    if (hr != kOk) {
        LogWmiError(m_log, "CWMI::Open ConnectServer failed", hr);
        ReleaseField(m_services);
        ReleaseField(m_locator);
        return false;
    }
    if (Failed(SetProxySecurity(m_services))) {
        m_log.Write("CWMI::Open SetSecurity failed");
        ReleaseField(m_services);
        ReleaseField(m_locator);
        return false;
    }
    m_connected = true;
    return true;
}

HRESULT CWMI::SetProxySecurity(CWbemApi::Object proxy)
{
    DWORD level = 0;
    HRESULT hr = m_api->QueryAuthenticationLevel(proxy, &level);
    if (!m_hasUser && !m_hasPassword) {
        if (Failed(hr)) {
            m_log.Write("CWMI::SetProxySecurity CoQueryProxyBlanket failed");
            return hr;
        }
        hr = m_api->SetProxyBlanket(proxy, level, nullptr);
        if (Failed(hr))
            m_log.Write("CWMI::SetProxySecurity CoSetProxyBlanket failed");
        return hr;
    }
    if (Failed(hr))
        return hr;

    CWbemApi::Identity identity;
    if (m_hasUser) {
        identity.user = m_user;
        identity.userLength = static_cast<ULONG>(Length(m_user));
    }
    if (m_domain[0]) {
        identity.domain = m_domain;
        identity.domainLength = static_cast<ULONG>(Length(m_domain));
    }
    if (m_hasPassword) {
        identity.password = m_password;
        identity.passwordLength = static_cast<ULONG>(Length(m_password));
    }
    hr = m_api->SetProxyBlanket(proxy, level, &identity);
    if (Failed(hr))
        return hr;
    // The identity has to be set on the IUnknown of the proxy too, or calls through it go out
    // without it.
    CApiObject unknown(*m_api);
    hr = m_api->QueryUnknown(proxy, unknown.Out());
    if (Failed(hr))
        return hr;
    return m_api->SetProxyBlanket(unknown.Get(), level, &identity);
}

bool CWMI::OpenQuery(const CWString& query, DWORD timeoutMs, HRESULT* status)
{
    CloseQuery();
    if (!m_connected)
        return false;
    HRESULT hr;
    {
        CApiString language(*m_api, u"WQL");
        CApiString text(*m_api, query.GetWideText());
        hr = m_api->ExecQuery(m_services, language.Get(), text.Get(), kForwardOnlyReturnImmediately, &m_enumerator);
    }
    if (Failed(hr)) {
        ReleaseField(m_enumerator);
        m_log.Write("CWMI::OpenQuery ExecQuery failed");
        return false;
    }
    if (Failed(SetProxySecurity(m_enumerator))) {
        m_log.Write("CWMI::OpenQuery SetProxySecurity failed");
        return false;
    }
    return GetNextRecord(timeoutMs, status);
}

void CWMI::CloseQuery()
{
    ReleaseField(m_record);
    ReleaseField(m_enumerator);
}

void CWMI::Close()
{
    if (!m_connected)
        return;
    ReleaseField(m_services);
    ReleaseField(m_locator);
    m_connected = false;
}

bool CWMI::GetNextRecord(DWORD timeoutMs, HRESULT* status)
{
    if (!m_enumerator) {
        if (status)
            *status = kOk;
        return false;
    }
    ReleaseField(m_record);
    ULONG returned = 0;
    HRESULT hr = m_api->Next(m_enumerator, static_cast<LONG>(timeoutMs), &m_record, &returned);
    if (hr == kTimedOut) {
        m_log.Write("CWMI::GetNextRecord Query->Next timed out");
        CloseQuery();
        if (status)
            *status = kTimedOut;
        return false;
    }
    if (hr == kOk && returned > 0 && m_record) {
        if (status)
            *status = kOk;
        return true;
    }
    CloseQuery();
    if (status)
        *status = hr;
    return false;
}

bool CWMI::ReadValue(const CWString& name, std::u16string& text)
{
    text.clear();
    if (!m_record)
        return false;
    CWmiValue value;
    if (Failed(m_api->Get(m_record, name.GetWideText(), &value)))
        return false;
    return WmiValueToText(value, m_api->DecimalSeparator(), text);
}

bool CWMI::GetProperty(CWString& value, const CWString& name)
{
    value.Clear();
    std::u16string text;
    if (!ReadValue(name, text))
        return false;
    value = CWString(text);
    return true;
}

bool CWMI::GetPropertyToBuffer(char* buffer, const char* name, DWORD size)
{
    if (buffer && size > 0)
        buffer[0] = '\0';
    CWString value;
    if (!GetProperty(value, CWString(name)))
        return false;
    if (!buffer || size == 0)
        return false;
    const std::string narrow = value.ToNarrowString();
    const std::size_t length = std::min<std::size_t>(narrow.size(), size - 1);
    std::memcpy(buffer, narrow.data(), length);
    buffer[length] = '\0';
    return true;
}

bool CWMI::GetPropertyFileTime(FILETIME& fileTime, const char* name)
{
    fileTime = FILETIME{};
    const std::string propertyName = std::string(name ? name : "").substr(0, 99);
    CWString value;
    if (!GetProperty(value, CWString(propertyName)))
        return false;
    const std::string text = value.ToNarrowString().substr(0, 255);
    FILETIME converted{};
    if (SystemTimeToFileTimeChecked(CimDateTimeFields(text), converted))
        fileTime = converted;
    return true;
}

void CWMI::EnumerateProperties(PropertyCallback callback, void* context)
{
    if (!m_record || !callback)
        return;
    if (Failed(m_api->BeginEnumeration(m_record, kLocalOnly)))
        return;
    const char16_t separator = m_api->DecimalSeparator();
    std::u16string name;
    CWmiValue value;
    while (m_api->NextProperty(m_record, &name, &value) == kOk) {
        std::u16string text;
        bool hasText = value.isArray ? WmiArrayToText(value, separator, text) : WmiValueToText(value, separator, text);
        if (hasText)
            callback(CWString(name), CWString(text), context);
        value = CWmiValue();
    }
    m_api->EndEnumeration(m_record);
}

bool CWMI::GetObject(const CWString& path, CWbemApi::Object& object)
{
    object = nullptr;
    HRESULT hr = static_cast<HRESULT>(0x80041001);  // WBEM_E_FAILED: not connected
    if (m_services) {
        CApiString text(*m_api, path.GetWideText());
        hr = m_api->GetObject(m_services, text.Get(), &object);
    }
    if (Failed(hr)) {
        ReleaseObject(object);
        object = nullptr;
        m_log.WriteError(static_cast<std::uint32_t>(hr), "CWMI::GetObject GetObject failed");
        return false;
    }
    return true;
}

bool CWMI::SpawnMethodInput(const char16_t* className, const char16_t* method, const char* caller,
                            CWbemApi::Object* input)
{
    CApiObject objectClass(*m_api);
    if (!GetObject(CWString(className), *objectClass.Out()))
        return false;
    CApiObject signature(*m_api);
    HRESULT hr = m_api->GetMethod(objectClass.Get(), method, signature.Out());
    if (Failed(hr)) {
        m_log.WriteError(static_cast<std::uint32_t>(hr),
                         ("CWMI::" + std::string(caller) + " GetMethod failed").c_str());
        return false;
    }
    hr = m_api->SpawnInstance(signature.Get(), input);
    if (Failed(hr)) {
        m_log.WriteError(static_cast<std::uint32_t>(hr),
                         ("CWMI:" + std::string(caller) + " SpawnInstance failed").c_str());
        return false;
    }
    return true;
}

bool CWMI::ExecClassObjectMethod(const CWString& commandLine)
{
    CApiObject input(*m_api);
    if (!SpawnMethodInput(u"Win32_Process", u"Create", "ExecClassObjectMethod", input.Out()))
        return false;
    m_api->Put(input.Get(), u"CommandLine", CWmiValue::String(commandLine.GetWideString()));
    CApiString path(*m_api, u"Win32_Process");
    CApiString method(*m_api, u"Create");
    const HRESULT hr = m_api->ExecMethod(m_services, path.Get(), method.Get(), input.Get(), nullptr);
    if (Failed(hr)) {
        m_log.WriteError(static_cast<std::uint32_t>(hr), "CWMI::ExecClassObjectMethod ExecMethod failed");
        return false;
    }
    return true;
}

bool CWMI::InstallPackage(const CWString& location, const CWString& options)
{
    CApiObject input(*m_api);
    if (!SpawnMethodInput(u"Win32_Product", u"Install", "InstallPackage", input.Out()))
        return false;
    m_api->Put(input.Get(), u"PackageLocation", CWmiValue::String(location.GetWideString()));
    m_api->Put(input.Get(), u"Options", CWmiValue::String(options.GetWideString()));
    m_api->Put(input.Get(), u"AllUsers", CWmiValue::Boolean(true));
    CApiObject output(*m_api);
    HRESULT hr;
    {
        CApiString path(*m_api, u"Win32_Product");
        CApiString method(*m_api, u"Install");
        hr = m_api->ExecMethod(m_services, path.Get(), method.Get(), input.Get(), output.Out());
    }
    if (Failed(hr)) {
        m_log.WriteError(static_cast<std::uint32_t>(hr), "CWMI::InstallPackage ExecMethod failed");
        return false;
    }
    CWmiValue returnValue;
    HRESULT read = output.Get() ? m_api->Get(output.Get(), u"ReturnValue", &returnValue)
                                : static_cast<HRESULT>(0x80041002);
    const std::int32_t code = Failed(read) ? std::int32_t(read) : std::int32_t(returnValue.integer);
    if (code == 0 || code == 1641)
        return true;
    if (code == 2) {
        m_log.WriteW(u"CWMI::InstallPackage failed because package not found at location: ", location.GetWideText());
    } else {
        CWString number(static_cast<int>(code));
        m_log.WriteW(u"CWMI::InstallPackage failed with error code: ", number.GetWideText());
    }
    return false;
}

void LogWmiError(CDebugger& log, const char* message, HRESULT code)
{
    const std::string suffix = WmiErrorSuffix(code);
    log.Write(message, suffix.c_str());
}

void LogWmiError(const char* message, HRESULT code) { LogWmiError(HD_GetDebugger(), message, code); }

CUser::CUser(const CWString& userName, const CWString& password) : m_userName(userName), m_password(password) {}

CUser::~CUser() = default;

bool CUser::ConnectWMI(CWMI& wmi, const CWString& host, const CWString& fallbackHost, const CWString& namespaceName)
{
    auto pathFor = [&](const CWString& name) {
        CWString path;
        path.AppendText(u"\\\\");
        path.Append(name);
        path.AppendText(u"\\ROOT\\");
        if (namespaceName.IsEmpty())
            path.AppendText(u"CIMV2");
        else
            path.Append(namespaceName);
        return path;
    };
    const char16_t* user = m_userName.IsEmpty() ? nullptr : m_userName.GetWideText();
    const char16_t* password = m_password.IsEmpty() ? nullptr : m_password.GetWideText();
    CWString path = pathFor(host);
    if (wmi.Open(path.GetWideText(), user, password, true))
        return true;
    if (fallbackHost.IsEmpty())
        return false;
    path = pathFor(fallbackHost);
    return wmi.Open(path.GetWideText(), user, password, true);
}
