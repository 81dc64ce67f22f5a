#pragma once

#include <string>

#include "foundation/CWString.h"
#include "platform/CWbemApi.h"
#include "platform/win_types.h"

class CDebugger;

// One WMI connection with at most one open query and its current record. Values come out as
// text (see WmiValue.h for the rules). The caller initialises COM on the thread (multithreaded
// apartment, process-wide security) before the first operation and keeps it until the last CWMI
// is gone. Every failure ends in false plus a debug-log entry; nothing throws.
//
// States: disconnected (after construction, a failed Open, Close); connected; connected with a
// query whose current record the property reads work on. A false GetNextRecord closes the query.
// Credentials stay in the object, since every proxy it obtains later needs the same identity.
class CWMI {
public:
    // Called once per property that has a text form; the result is ignored.
    typedef bool (*PropertyCallback)(const CWString& name, const CWString& value, void* context);

    CWMI();
    // Open (nameSpace, user, password, with the maximum wait); usable whether or not it connects.
    CWMI(const char16_t* nameSpace, const char16_t* user, const char16_t* password);
    // Takes ownership of api (the WMI calls; a fake in tests).
    CWMI(CWbemApi* api, CDebugger& log);
    virtual ~CWMI();
    CWMI(const CWMI&) = delete;
    CWMI& operator=(const CWMI&) = delete;

    // Connects to a namespace path ("root\CIMV2", "\\host\ROOT\CIMV2"). A user name
    // "domain\user" is split at its first backslash for the proxy identity; ConnectServer gets it
    // whole. Null user or password: none given.
    virtual bool Open(const char16_t* nameSpace, const char16_t* user, const char16_t* password, bool useMaxWait);
    // Closes any open query, runs the WQL query and fetches its first record. status (optional)
    // receives the result of fetching: 0 with a record, WBEM_S_FALSE (1) without, WBEM_S_TIMEDOUT
    // (0x40004) after a time-out; it is untouched when the query could not be run.
    virtual bool OpenQuery(const CWString& query, DWORD timeoutMs, HRESULT* status = nullptr);
    virtual void CloseQuery();
    // Drops the connection (not the query).
    virtual void Close();
    virtual bool GetNextRecord(DWORD timeoutMs, HRESULT* status = nullptr);
    // A CIM_DATETIME property as FILETIME, its fields taken as written (the UTC offset is not
    // applied); zero on every failure. True whenever the property had text.
    virtual bool GetPropertyFileTime(FILETIME& fileTime, const char* name);
    // The property's text in narrow (ANSI) form, cut to the buffer; "" on every failure.
    virtual bool GetPropertyToBuffer(char* buffer, const char* name, DWORD size);
    // Empties value, then sets it to the property's text; false without a current record, for a
    // property that cannot be read, for NULL and for arrays.
    virtual bool GetProperty(CWString& value, const CWString& name);
    // The record's own properties (not the inherited ones) that have text; arrays joined by ",".
    virtual void EnumerateProperties(PropertyCallback callback, void* context);
    // A class or instance by its path; the caller gives object back with ReleaseObject.
    virtual bool GetObject(const CWString& path, CWbemApi::Object& object);
    // Win32_Process.Create with the command line; its own result is not examined.
    virtual bool ExecClassObjectMethod(const CWString& commandLine);
    // Win32_Product.Install for all users; true when ReturnValue is 0 or 1641.
    virtual bool InstallPackage(const CWString& location, const CWString& options);

    // Sets the proxy's security blanket for this object's identity; the HRESULT of the last call.
    HRESULT SetProxySecurity(CWbemApi::Object proxy);
    void ReleaseObject(CWbemApi::Object object);

private:
    void Reset();
    void ReleaseField(CWbemApi::Object& object);
    HRESULT Connect(CWbemApi::String nameSpace, CWbemApi::String user, CWbemApi::String password, LONG flags,
                    bool useMaxWait);
    bool ReadValue(const CWString& name, std::u16string& text);
    // A new instance of the input of a class's method (the class object, the method's signature,
    // the instance); a failure is logged under the caller's name.
    bool SpawnMethodInput(const char16_t* className, const char16_t* method, const char* caller,
                          CWbemApi::Object* input);

    CWbemApi* m_api;
    CDebugger& m_log;
    bool m_connected = false;
    CWbemApi::Object m_locator = nullptr;
    CWbemApi::Object m_services = nullptr;
    CWbemApi::Object m_record = nullptr;
    CWbemApi::Object m_enumerator = nullptr;
    char16_t m_domain[256] = {};
    char16_t m_user[256] = {};
    char16_t m_password[256] = {};
    bool m_hasUser = false;
    bool m_hasPassword = false;
};

// Writes message followed by a readable suffix for a WMI error code (WmiErrorSuffix).
void LogWmiError(const char* message, HRESULT code);
void LogWmiError(CDebugger& log, const char* message, HRESULT code);

// The process-wide user the scan connects to WMI as; nothing sets it, so connections carry no
// credentials.
class CUser {
public:
    CUser() = default;
    CUser(const CWString& userName, const CWString& password);
    virtual ~CUser();

    // Opens wmi on "\\host\ROOT\CIMV2" (or "\\host\ROOT\<namespaceName>") with the stored
    // credentials (none when empty) and the maximum wait; when that fails and fallbackHost is not
    // empty, once more with fallbackHost in place of host.
    virtual bool ConnectWMI(CWMI& wmi, const CWString& host, const CWString& fallbackHost,
                            const CWString& namespaceName);

    const CWString& GetUserName() const { return m_userName; }
    const CWString& GetPassword() const { return m_password; }

private:
    CWString m_userName;
    CWString m_password;
};

// The process-wide user, built with empty credentials at start-up (the program's process-wide
// objects install it); a call before that builds one on first use.
CUser& HD_GetUser();
// Replaces the process-wide user; returns the previous one, which the caller owns. Null brings
// back a fresh one on the next HD_GetUser.
CUser* HD_SetUser(CUser* user);
