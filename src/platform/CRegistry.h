#pragma once

#include <string>
#include <vector>

#include "foundation/CWString.h"
#include "platform/CByteBuffer.h"
#include "platform/win_types.h"

class CDebugger;
class CLateBoundProc;
class CWinBaseWrapper;
class CWinRegWrapper;

// Registry access under one root key with a changeable access mask (it starts as
// KEY_QUERY_VALUE). Paths are relative to the root. Every operation that opens a key closes it
// again before it returns; failures give false (or an empty list) and never throw.
//
// Views: a 32-bit process sees the 32-bit view unless the access mask names one. Reads open a
// key in the mask's view and, when that fails, once more in the 64-bit view (KEY_WOW64_32KEY
// replaced by KEY_WOW64_64KEY, since the system refuses a mask naming both): a key missing from
// the 32-bit view is read from the 64-bit one; with KEY_WOW64_64KEY named the retry asks again.
class CRegistry {
public:
    // The real registry; failures go to the process's debug log.
    explicit CRegistry(HKEY rootKey);
    // Takes ownership of wrapper.
    CRegistry(HKEY rootKey, CDebugger& log, CWinRegWrapper* wrapper);
    virtual ~CRegistry();
    CRegistry(const CRegistry&) = delete;
    CRegistry& operator=(const CRegistry&) = delete;

    // Opens the key by its UTF-16 path (retrying in the 64-bit view, see above) or creates it (in
    // the mask's view only). The caller closes `key` with CloseKey.
    virtual bool OpenKey(const CWString& path, HKEY& key, bool create);
    virtual bool CloseKey(HKEY key);
    // Number of direct subkeys / values; count is 0 unless the query succeeds.
    virtual bool GetKeyCount(const CWString& path, DWORD& count);
    virtual bool GetValueCount(const CWString& path, DWORD& count);
    // Name of the subkey at index (at most 255 characters, in UTF-16); name is emptied first.
    virtual bool GetNameOfKeyWithIndex(const CWString& path, DWORD index, CWString& name);
    virtual bool KeyExists(const CWString& path);
    virtual bool KeyExists(const CWString& path, bool& exists);
    // Names of all direct subkeys in enumeration order, from the 32-bit view whatever the access
    // mask; empty names are left out, names longer than 1023 characters are logged and skipped.
    virtual std::vector<std::string> GetAllSubKeyNames(const std::string& path);
    // Data of the value at index as narrow text; text is emptied first. Data over 260 bytes fails.
    virtual bool GetValueWithIndex(const CWString& path, DWORD index, CWString& text);
    // The reads below take at most 2048 bytes of data; longer data fails. The value's type is not
    // checked. Text is emptied first and set from the data up to its first zero byte.
    virtual bool GetStringValue(const CWString& path, const CWString& name, CWString& text);
    // The first four bytes, least significant first; missing bytes read as 0.
    virtual bool GetDWORDValue(const CWString& path, const CWString& name, DWORD& number);
    // Writes go through the access mask with KEY_WRITE added; the mask is restored after.
    virtual bool setSingleRegistryValueString(const CWString& path, const CWString& name, const CWString& text,
                                              bool create);
    virtual bool setSingleRegistryValueDWORD(const CWString& path, const CWString& name, DWORD number, bool create);
    // Clears buffer, then appends the raw data.
    virtual bool GetBinaryValue(const CWString& path, const CWString& name, CByteBuffer& buffer);
    // Registry type of the value (data over 260 bytes fails).
    virtual bool GetValueType(const CWString& path, const CWString& name, DWORD& type);
    virtual bool DeleteValue(const CWString& path, const CWString& name);
    // Deletes the key with its subtree; an empty path is refused.
    virtual bool RemoveKey(const CWString& path);
    // Deletes every key of the tree at path whose value valueName holds exactly data (as text,
    // case counting), with its subtree.
    virtual void RemoveSubKeyContainingData(const CWString& path, const CWString& valueName, const CWString& data);
    virtual DWORD GetOptions();  // REG_OPTION_NON_VOLATILE
    virtual REGSAM GetAccess();
    virtual DWORD GetFlag();  // 1
    virtual void SetAccess(REGSAM access);
    virtual HKEY GetRootKey();
    virtual void SetRootKey(HKEY rootKey);

private:
    // Opens, queries into a 2048-byte buffer, closes; appends the data to buffer.
    bool ReadValue(const CWString& path, const CWString& name, CByteBuffer& buffer);
    // OpenKey with KEY_WRITE added to this object's access mask for this one call.
    bool OpenKeyForWriting(const CWString& path, HKEY& key, bool create);

    HKEY m_rootKey;
    CDebugger& m_log;
    REGSAM m_access = KEY_QUERY_VALUE;
    CWinRegWrapper* m_wrapper;
};

// RegOpenKeyExA and, when that fails, once more with KEY_WOW64_64KEY added; the registry error.
LONG HD_RegOpenKeyEx(HKEY root, const char* path, DWORD options, REGSAM access, HKEY* key);
LONG HD_RegOpenKeyEx(CWinRegWrapper& wrapper, HKEY root, const char* path, DWORD options, REGSAM access, HKEY* key);
// The same by the key's UTF-16 path (RegOpenKeyExW), for names outside the ANSI code page.
LONG HD_RegOpenKeyExW(CWinRegWrapper& wrapper, HKEY root, const CWString& path, DWORD options, REGSAM access,
                      HKEY* key);

// Whether the process runs under WOW64. IsWow64Process is looked up once; when kernel32 lacks
// it, or the call fails, the log says so and the answer is false.
bool HD_IsWow64();
bool HD_IsWow64(CWinBaseWrapper& winBase, CLateBoundProc& lookup, CDebugger& log);
