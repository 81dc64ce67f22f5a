#pragma once

#include "platform/win_types.h"

// Registry functions, one virtual operation per function (see CWinBaseWrapper.h for how the
// wrappers are created, faked and owned). The first five are the calls CRegistry makes for
// opening, creating, reading and closing keys; the others are the enumeration, write and delete
// calls, here as well so that a fake registry can serve every registry access.
class CWinRegWrapper {
public:
    CWinRegWrapper() = default;
    virtual ~CWinRegWrapper();

    virtual LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options,
                                 REGSAM desired, LPSECURITY_ATTRIBUTES securityAttributes, PHKEY result,
                                 LPDWORD disposition);
    virtual LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                  LPDWORD dataSize);
    virtual LONG RegCloseKey(HKEY key);
    virtual LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM desired, PHKEY result);
    virtual LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM desired, PHKEY result);

    virtual LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameLength, LPDWORD reserved,
                               LPSTR keyClass, LPDWORD classLength, PFILETIME lastWriteTime);
    // Subkey names in UTF-16: the narrow form gives "?" for what the ANSI code page lacks, and such
    // a name no longer opens.
    virtual LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLength, LPDWORD reserved,
                               LPWSTR keyClass, LPDWORD classLength, PFILETIME lastWriteTime);
    virtual LONG RegEnumValueA(HKEY key, DWORD index, LPSTR valueName, LPDWORD valueNameLength, LPDWORD reserved,
                               LPDWORD type, LPBYTE data, LPDWORD dataSize);
    virtual LONG RegQueryInfoKeyA(HKEY key, LPSTR keyClass, LPDWORD classLength, LPDWORD reserved,
                                  LPDWORD subKeys, LPDWORD maxSubKeyLength, LPDWORD maxClassLength,
                                  LPDWORD values, LPDWORD maxValueNameLength, LPDWORD maxValueLength,
                                  LPDWORD securityDescriptorSize, PFILETIME lastWriteTime);
    // Text values in their wide form (the machine record reads its registry values so).
    virtual LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                  LPDWORD dataSize);
    virtual LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                                DWORD dataSize);
    virtual LONG RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                                DWORD dataSize);
    virtual LONG RegDeleteValueW(HKEY key, LPCWSTR valueName);
    // Deletes the key with its whole subtree (shlwapi).
    virtual LONG SHDeleteKeyW(HKEY key, LPCWSTR subKey);
};
