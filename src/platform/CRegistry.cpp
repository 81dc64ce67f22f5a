#include "platform/CRegistry.h"

#include <cstring>

#include "diagnostics/CDebugger.h"
#include "foundation/LittleEndian.h"
#include "platform/CLateBoundProc.h"
#include "platform/CWinBaseWrapper.h"
#include "platform/CWinRegWrapper.h"

namespace {

constexpr DWORD kReadBufferSize = 2048;
constexpr DWORD kSmallDataSize = 260;

// Registry functions return their error instead of setting the thread's last error; the log's
// last-error suffix should name the failure that is being logged.
void SetFailure(LONG error) { ::SetLastError(static_cast<DWORD>(error)); }

} // namespace

CRegistry::CRegistry(HKEY rootKey) : CRegistry(rootKey, HD_GetDebugger(), new CWinRegWrapper()) {}

CRegistry::CRegistry(HKEY rootKey, CDebugger& log, CWinRegWrapper* wrapper)
    : m_rootKey(rootKey), m_log(log), m_wrapper(wrapper)
{
}

CRegistry::~CRegistry() { delete m_wrapper; }

bool CRegistry::OpenKey(const CWString& path, HKEY& key, bool create)
{
    if (create) {
        const std::string narrow = path.ToNarrowString();
        return m_wrapper->RegCreateKeyExA(m_rootKey, narrow.c_str(), 0, nullptr, GetOptions(), GetAccess(), nullptr,
                                          &key, nullptr) == ERROR_SUCCESS;
    }
    // By the wide path: a subkey name from GetNameOfKeyWithIndex may lie outside the ANSI code page.
    return HD_RegOpenKeyExW(*m_wrapper, m_rootKey, path, 0, GetAccess(), &key) == ERROR_SUCCESS;
}

bool CRegistry::CloseKey(HKEY key) { return m_wrapper->RegCloseKey(key) == ERROR_SUCCESS; }

bool CRegistry::GetKeyCount(const CWString& path, DWORD& count)
{
    count = 0;
    HKEY key = nullptr;
    if (!OpenKey(path, key, false)) {
        m_log.WriteLastErrorW(u"CRegistry::GetKeyCount ", u"Failed to open key...");
        return false;
    }
    LONG result = m_wrapper->RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr,
                                              nullptr, nullptr, nullptr, nullptr);
    if (result != ERROR_SUCCESS) {
        count = 0;
        m_log.WriteVerboseW(u"CRegistry::GetKeyCount ", u"Failed to query key info ", path.GetWideText());
    }
    CloseKey(key);
    return result == ERROR_SUCCESS;
}

bool CRegistry::GetValueCount(const CWString& path, DWORD& count)
{
    count = 0;
    HKEY key = nullptr;
    if (!OpenKey(path, key, false))
        return false;
    LONG result = m_wrapper->RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count,
                                              nullptr, nullptr, nullptr, nullptr);
    if (result != ERROR_SUCCESS) {
        count = 0;
        m_log.WriteVerboseW(u"CRegistry::GetValueCount ", u"Failed to query key info ", path.GetWideText());
    }
    CloseKey(key);
    return result == ERROR_SUCCESS;
}

bool CRegistry::GetNameOfKeyWithIndex(const CWString& path, DWORD index, CWString& name)
{
    name.Clear();
    HKEY key = nullptr;
    if (!OpenKey(path, key, false))
        return false;
    WCHAR buffer[256] = {};
    DWORD length = 256;
    LONG result = m_wrapper->RegEnumKeyExW(key, index, buffer, &length, nullptr, nullptr, nullptr, nullptr);
    if (result != ERROR_SUCCESS) {
        SetFailure(result);
        m_log.WriteLastError("CRegistry::GetNameOfKeyWithIndex RegEnumKeyEx failed...");
        CloseKey(key);
        return false;
    }
    buffer[255] = 0;
    name = CWString(reinterpret_cast<const char16_t*>(buffer));
    CloseKey(key);
    return true;
}

bool CRegistry::KeyExists(const CWString& path)
{
    HKEY key = nullptr;
    if (!OpenKey(path, key, false))
        return false;
    CloseKey(key);
    return true;
}

bool CRegistry::KeyExists(const CWString& path, bool& exists)
{
    exists = KeyExists(path);
    return exists;
}

std::vector<std::string> CRegistry::GetAllSubKeyNames(const std::string& path)
{
    std::vector<std::string> names;
    HKEY key = nullptr;
    if (HD_RegOpenKeyEx(*m_wrapper, m_rootKey, path.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS)
        return names;
    for (DWORD index = 0;; ++index) {
        char name[1024] = {};
        DWORD length = sizeof(name);
        LONG result = m_wrapper->RegEnumKeyExA(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
        name[sizeof(name) - 1] = '\0';
        if (result == ERROR_SUCCESS) {
            if (name[0] != '\0')
                names.emplace_back(name);
        } else if (result == ERROR_MORE_DATA) {
            SetFailure(result);
            m_log.WriteLastError("CRegistry::GetAllSubKeyNames HD_RegOpenKeyEx failed, ", name);
        } else if (result == ERROR_NO_MORE_ITEMS) {
            break;
        } else {
            SetFailure(result);
            m_log.WriteLastError("CRegistry::ScanRegistry GetAllSubKeyNames failed");
            break;
        }
    }
    CloseKey(key);
    return names;
}

bool CRegistry::GetValueWithIndex(const CWString& path, DWORD index, CWString& text)
{
    text.Clear();
    HKEY key = nullptr;
    if (!OpenKey(path, key, false))
        return false;
    std::vector<char> name(16384);
    DWORD nameLength = static_cast<DWORD>(name.size());
    // One byte more than the data may take, so that data without a terminator still reads as text.
    BYTE data[kSmallDataSize + 1] = {};
    DWORD dataSize = kSmallDataSize;
    LONG result =
        m_wrapper->RegEnumValueA(key, index, name.data(), &nameLength, nullptr, nullptr, data, &dataSize);
    CloseKey(key);
    if (result != ERROR_SUCCESS)
        return false;
    text = CWString(reinterpret_cast<const char*>(data));
    return true;
}

bool CRegistry::ReadValue(const CWString& path, const CWString& name, CByteBuffer& buffer)
{
    HKEY key = nullptr;
    if (!OpenKey(path, key, false))
        return false;
    const std::string valueName = name.ToNarrowString();
    BYTE data[kReadBufferSize];
    DWORD size = sizeof(data);
    LONG result = m_wrapper->RegQueryValueExA(key, valueName.c_str(), nullptr, nullptr, data, &size);
    CloseKey(key);
    if (result != ERROR_SUCCESS)
        return false;
    return buffer.Append(data, size);
}

bool CRegistry::GetStringValue(const CWString& path, const CWString& name, CWString& text)
{
    text.Clear();
    CByteBuffer buffer;
    if (!ReadValue(path, name, buffer))
        return false;
    // The buffer's zero fill ends data that carries no terminator.
    if (buffer.GetData())
        text = CWString(reinterpret_cast<const char*>(buffer.GetData()));
    return true;
}

bool CRegistry::GetDWORDValue(const CWString& path, const CWString& name, DWORD& number)
{
    CByteBuffer buffer;
    if (!ReadValue(path, name, buffer))
        return false;
    // The buffer's zero fill makes shorter data read as a smaller number.
    const std::uint8_t* data = buffer.GetData();
    number = data ? HD_LoadLittleEndian32(data) : 0;
    return true;
}

bool CRegistry::OpenKeyForWriting(const CWString& path, HKEY& key, bool create)
{
    const REGSAM saved = m_access;
    m_access = saved | KEY_WRITE;
    const bool opened = OpenKey(path, key, create);
    m_access = saved;
    return opened;
}

bool CRegistry::setSingleRegistryValueString(const CWString& path, const CWString& name, const CWString& text,
                                             bool create)
{
    HKEY key = nullptr;
    if (!OpenKeyForWriting(path, key, create)) {
        m_log.WriteVerboseW(u"CRegistry::setSingleRegistryValueString ", u"Failed to open key", path.GetWideText());
        return false;
    }
    const std::string valueName = name.ToNarrowString();
    const std::string data = text.ToNarrowString();
    LONG result = m_wrapper->RegSetValueExA(key, valueName.c_str(), 0, REG_SZ,
                                            reinterpret_cast<const BYTE*>(data.c_str()),
                                            static_cast<DWORD>(data.size() + 1));
    CloseKey(key);
    if (result == ERROR_SUCCESS)
        return true;
    m_log.WriteW(u"CRegistry::setSingleRegistryValueString ", u"could not set registry value: ", name.GetWideText());
    return false;
}

bool CRegistry::setSingleRegistryValueDWORD(const CWString& path, const CWString& name, DWORD number, bool create)
{
    HKEY key = nullptr;
    if (!OpenKeyForWriting(path, key, create)) {
        m_log.WriteVerboseW(u"CRegistry::setSingleRegistryValueDWORD ", u"Failed to open key", path.GetWideText());
        return false;
    }
    BYTE bytes[4];
    HD_StoreLittleEndian32(bytes, number);
    LONG result = m_wrapper->RegSetValueExW(key, reinterpret_cast<LPCWSTR>(name.GetWideText()), 0, REG_DWORD, bytes,
                                            sizeof(bytes));
    CloseKey(key);
    if (result == ERROR_SUCCESS)
        return true;
    m_log.WriteW(u"CRegistry::setSingleRegistryValueDWORD ", u"could not set registry value: ", name.GetWideText());
    return false;
}

bool CRegistry::GetBinaryValue(const CWString& path, const CWString& name, CByteBuffer& buffer)
{
    buffer.Clear();
    return ReadValue(path, name, buffer);
}

bool CRegistry::GetValueType(const CWString& path, const CWString& name, DWORD& type)
{
    HKEY key = nullptr;
    if (!OpenKey(path, key, false))
        return false;
    const std::string valueName = name.ToNarrowString();
    BYTE data[kSmallDataSize];
    DWORD size = sizeof(data);
    LONG result = m_wrapper->RegQueryValueExA(key, valueName.c_str(), nullptr, &type, data, &size);
    CloseKey(key);
    return result == ERROR_SUCCESS;
}

bool CRegistry::DeleteValue(const CWString& path, const CWString& name)
{
    HKEY key = nullptr;
    if (m_wrapper->RegOpenKeyExW(m_rootKey, reinterpret_cast<LPCWSTR>(path.GetWideText()), 0,
                                 GetAccess() | KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return false;
    LONG result = m_wrapper->RegDeleteValueW(key, reinterpret_cast<LPCWSTR>(name.GetWideText()));
    CloseKey(key);
    return result == ERROR_SUCCESS;
}

bool CRegistry::RemoveKey(const CWString& path)
{
    if (path.IsEmpty())
        return false;
    LONG result = m_wrapper->SHDeleteKeyW(m_rootKey, reinterpret_cast<LPCWSTR>(path.GetWideText()));
    if (result != ERROR_SUCCESS) {
        SetFailure(result);
        m_log.WriteLastErrorW(u"CRegistry::RemoveKey failed to remove key ", path.GetWideText());
        return false;
    }
    return true;
}

void CRegistry::RemoveSubKeyContainingData(const CWString& path, const CWString& valueName, const CWString& data)
{
    const std::string narrowPath = path.ToNarrowString();
    HKEY key = nullptr;
    LONG opened = m_wrapper->RegOpenKeyExA(m_rootKey, narrowPath.c_str(), 0, GetAccess(), &key);
    if (opened != ERROR_SUCCESS) {
        SetFailure(opened);
        m_log.WriteLastError("CRegistry::RemoveSubKeyContainingData Failed to open key");
        return;
    }

    const std::string name = valueName.ToNarrowString();
    bool removed = false;
    char stored[kSmallDataSize + 1] = {};
    DWORD size = kSmallDataSize;
    if (m_wrapper->RegQueryValueExA(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(stored), &size) ==
            ERROR_SUCCESS &&
        std::string(stored) == data.ToNarrowString()) {
        removed = RemoveKey(path);
        if (removed)
            m_log.Write("CRegistry::RemoveSubKeyContainingData found key and removed");
    }

    // The names are taken before any visit: deleting a subkey moves the later ones down an index,
    // and visiting by index would then pass over the subkey after each deleted one.
    std::vector<std::string> children;
    DWORD subKeys = 0;
    if (!removed && m_wrapper->RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr,
                                                nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
        for (DWORD index = 0; index < subKeys; ++index) {
            char child[256] = {};
            DWORD length = sizeof(child);
            if (m_wrapper->RegEnumKeyExA(key, index, child, &length, nullptr, nullptr, nullptr, nullptr) !=
                ERROR_SUCCESS)
                continue;
            child[sizeof(child) - 1] = '\0';
            children.emplace_back(child);
        }
    }
    CloseKey(key);
    for (const std::string& child : children) {
        CWString childPath(path);
        childPath.AppendNarrowText("\\");
        childPath.AppendNarrowText(child.c_str());
        RemoveSubKeyContainingData(childPath, valueName, data);
    }
}

DWORD CRegistry::GetOptions() { return REG_OPTION_NON_VOLATILE; }
REGSAM CRegistry::GetAccess() { return m_access; }
DWORD CRegistry::GetFlag() { return 1; }
void CRegistry::SetAccess(REGSAM access) { m_access = access; }
HKEY CRegistry::GetRootKey() { return m_rootKey; }
void CRegistry::SetRootKey(HKEY rootKey) { m_rootKey = rootKey; }

namespace {

// The retry asks the 64-bit view in place of the one named: Windows refuses a mask naming both
// views with ERROR_INVALID_PARAMETER, so adding the flag to a 32-bit mask would never read it.
template <typename Open>
LONG WithSixtyFourBitRetry(REGSAM access, Open open)
{
    LONG result = open(access);
    if (result == ERROR_SUCCESS)
        return result;
    return open((access & ~REGSAM(KEY_WOW64_32KEY)) | KEY_WOW64_64KEY);
}

} // namespace

LONG HD_RegOpenKeyEx(CWinRegWrapper& wrapper, HKEY root, const char* path, DWORD options, REGSAM access, HKEY* key)
{
    return WithSixtyFourBitRetry(
        access, [&](REGSAM mask) { return wrapper.RegOpenKeyExA(root, path, options, mask, key); });
}

LONG HD_RegOpenKeyExW(CWinRegWrapper& wrapper, HKEY root, const CWString& path, DWORD options, REGSAM access,
                      HKEY* key)
{
    const LPCWSTR widePath = reinterpret_cast<LPCWSTR>(path.GetWideText());
    return WithSixtyFourBitRetry(
        access, [&](REGSAM mask) { return wrapper.RegOpenKeyExW(root, widePath, options, mask, key); });
}

LONG HD_RegOpenKeyEx(HKEY root, const char* path, DWORD options, REGSAM access, HKEY* key)
{
    CWinRegWrapper wrapper;
    return HD_RegOpenKeyEx(wrapper, root, path, options, access, key);
}

bool HD_IsWow64(CWinBaseWrapper& winBase, CLateBoundProc& lookup, CDebugger& log)
{
    FARPROC proc = lookup.Get(winBase, "kernel32", "IsWow64Process");
    if (!proc) {
        log.Write("HD_IsWow64 IsWow64Process not found in kernel32.dll");
        return false;
    }
    // The pseudo handle GetCurrentProcess returns.
    const HANDLE currentProcess = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));
    BOOL wow64 = FALSE;
    if (!ProcAs<BOOL(WINAPI*)(HANDLE, PBOOL)>(proc)(currentProcess, &wow64)) {
        log.WriteLastError("HD_IsWow64 IsWow64Process failed ");
        return false;
    }
    return wow64 != FALSE;
}

bool HD_IsWow64()
{
    static CWinBaseWrapper winBase;
    static CLateBoundProc lookup;
    return HD_IsWow64(winBase, lookup, HD_GetDebugger());
}
