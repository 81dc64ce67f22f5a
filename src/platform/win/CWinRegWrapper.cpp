// Each operation forwards to the Windows function of the same name.

#include "platform/CWinRegWrapper.h"

LONG CWinRegWrapper::RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options,
                                     REGSAM desired, LPSECURITY_ATTRIBUTES securityAttributes, PHKEY result,
                                     LPDWORD disposition)
{
    return ::RegCreateKeyExA(key, subKey, reserved, keyClass, options, desired, securityAttributes, result,
                             disposition);
}
LONG CWinRegWrapper::RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                      LPDWORD dataSize)
{
    return ::RegQueryValueExA(key, valueName, reserved, type, data, dataSize);
}
LONG CWinRegWrapper::RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                      LPDWORD dataSize)
{
    return ::RegQueryValueExW(key, valueName, reserved, type, data, dataSize);
}
LONG CWinRegWrapper::RegCloseKey(HKEY key) { return ::RegCloseKey(key); }
LONG CWinRegWrapper::RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM desired, PHKEY result)
{
    return ::RegOpenKeyExA(key, subKey, options, desired, result);
}
LONG CWinRegWrapper::RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM desired, PHKEY result)
{
    return ::RegOpenKeyExW(key, subKey, options, desired, result);
}
LONG CWinRegWrapper::RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameLength, LPDWORD reserved,
                                   LPSTR keyClass, LPDWORD classLength, PFILETIME lastWriteTime)
{
    return ::RegEnumKeyExA(key, index, name, nameLength, reserved, keyClass, classLength, lastWriteTime);
}
LONG CWinRegWrapper::RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLength, LPDWORD reserved,
                                   LPWSTR keyClass, LPDWORD classLength, PFILETIME lastWriteTime)
{
    return ::RegEnumKeyExW(key, index, name, nameLength, reserved, keyClass, classLength, lastWriteTime);
}
LONG CWinRegWrapper::RegEnumValueA(HKEY key, DWORD index, LPSTR valueName, LPDWORD valueNameLength, LPDWORD reserved,
                                   LPDWORD type, LPBYTE data, LPDWORD dataSize)
{
    return ::RegEnumValueA(key, index, valueName, valueNameLength, reserved, type, data, dataSize);
}
LONG CWinRegWrapper::RegQueryInfoKeyA(HKEY key, LPSTR keyClass, LPDWORD classLength, LPDWORD reserved,
                                      LPDWORD subKeys, LPDWORD maxSubKeyLength, LPDWORD maxClassLength,
                                      LPDWORD values, LPDWORD maxValueNameLength, LPDWORD maxValueLength,
                                      LPDWORD securityDescriptorSize, PFILETIME lastWriteTime)
{
    return ::RegQueryInfoKeyA(key, keyClass, classLength, reserved, subKeys, maxSubKeyLength, maxClassLength, values,
                              maxValueNameLength, maxValueLength, securityDescriptorSize, lastWriteTime);
}
LONG CWinRegWrapper::RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                                    DWORD dataSize)
{
    return ::RegSetValueExA(key, valueName, reserved, type, data, dataSize);
}
LONG CWinRegWrapper::RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                                    DWORD dataSize)
{
    return ::RegSetValueExW(key, valueName, reserved, type, data, dataSize);
}
LONG CWinRegWrapper::RegDeleteValueW(HKEY key, LPCWSTR valueName) { return ::RegDeleteValueW(key, valueName); }
LONG CWinRegWrapper::SHDeleteKeyW(HKEY key, LPCWSTR subKey)
{
    return static_cast<LONG>(::SHDeleteKeyW(key, subKey));
}
