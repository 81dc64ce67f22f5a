// Linux has no registry. This layer answers as an empty Windows registry would that allows
// nothing to be created: no key below the predefined roots opens, the roots hold no values and
// no subkeys, and writes are not implemented.

#include "platform/CWinRegWrapper.h"

#include "platform/posix/PosixSupport.h"

namespace {

bool IsPredefined(HKEY key)
{
    return key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE || key == HKEY_USERS ||
           key == HKEY_PERFORMANCE_DATA || key == HKEY_CURRENT_CONFIG;
}

// Opening a root with an empty path gives the root itself, as on Windows.
LONG OpenKey(HKEY key, bool emptyPath, PHKEY result)
{
    if (result)
        *result = nullptr;
    if (!IsPredefined(key))
        return ERROR_INVALID_HANDLE;
    if (!result)
        return ERROR_INVALID_PARAMETER;
    if (!emptyPath)
        return ERROR_FILE_NOT_FOUND;
    *result = key;
    return ERROR_SUCCESS;
}

} // namespace

LONG CWinRegWrapper::RegCreateKeyExA(HKEY key, LPCSTR, DWORD, LPSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES,
                                     PHKEY result, LPDWORD)
{
    if (result)
        *result = nullptr;
    return IsPredefined(key) ? LONG(ERROR_CALL_NOT_IMPLEMENTED) : LONG(ERROR_INVALID_HANDLE);
}

LONG CWinRegWrapper::RegQueryValueExA(HKEY key, LPCSTR, LPDWORD, LPDWORD, LPBYTE, LPDWORD)
{
    return IsPredefined(key) ? LONG(ERROR_FILE_NOT_FOUND) : LONG(ERROR_INVALID_HANDLE);
}

LONG CWinRegWrapper::RegQueryValueExW(HKEY key, LPCWSTR, LPDWORD, LPDWORD, LPBYTE, LPDWORD)
{
    return IsPredefined(key) ? LONG(ERROR_FILE_NOT_FOUND) : LONG(ERROR_INVALID_HANDLE);
}

LONG CWinRegWrapper::RegCloseKey(HKEY key)
{
    return IsPredefined(key) ? LONG(ERROR_SUCCESS) : LONG(ERROR_INVALID_HANDLE);
}

LONG CWinRegWrapper::RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM, PHKEY result)
{
    return OpenKey(key, !subKey || !*subKey, result);
}

LONG CWinRegWrapper::RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM, PHKEY result)
{
    return OpenKey(key, !subKey || !*subKey, result);
}

LONG CWinRegWrapper::RegEnumKeyExA(HKEY key, DWORD, LPSTR, LPDWORD, LPDWORD, LPSTR, LPDWORD, PFILETIME)
{
    return IsPredefined(key) ? LONG(ERROR_NO_MORE_ITEMS) : LONG(ERROR_INVALID_HANDLE);
}

LONG CWinRegWrapper::RegEnumKeyExW(HKEY key, DWORD, LPWSTR, LPDWORD, LPDWORD, LPWSTR, LPDWORD, PFILETIME)
{
    return IsPredefined(key) ? LONG(ERROR_NO_MORE_ITEMS) : LONG(ERROR_INVALID_HANDLE);
}

LONG CWinRegWrapper::RegEnumValueA(HKEY key, DWORD, LPSTR, LPDWORD, LPDWORD, LPDWORD, LPBYTE, LPDWORD)
{
    return IsPredefined(key) ? LONG(ERROR_NO_MORE_ITEMS) : LONG(ERROR_INVALID_HANDLE);
}

LONG CWinRegWrapper::RegQueryInfoKeyA(HKEY key, LPSTR keyClass, LPDWORD classLength, LPDWORD, LPDWORD subKeys,
                                      LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values,
                                      LPDWORD maxValueNameLength, LPDWORD maxValueLength,
                                      LPDWORD securityDescriptorSize, PFILETIME lastWriteTime)
{
    if (!IsPredefined(key))
        return ERROR_INVALID_HANDLE;
    if (keyClass && classLength && *classLength > 0)
        keyClass[0] = '\0';
    for (LPDWORD out : {classLength, subKeys, maxSubKeyLength, maxClassLength, values, maxValueNameLength,
                        maxValueLength, securityDescriptorSize}) {
        if (out)
            *out = 0;
    }
    if (lastWriteTime)
        *lastWriteTime = FILETIME{};
    return ERROR_SUCCESS;
}

LONG CWinRegWrapper::RegSetValueExA(HKEY key, LPCSTR, DWORD, DWORD, const BYTE*, DWORD)
{
    return IsPredefined(key) ? LONG(ERROR_CALL_NOT_IMPLEMENTED) : LONG(ERROR_INVALID_HANDLE);
}

LONG CWinRegWrapper::RegSetValueExW(HKEY key, LPCWSTR, DWORD, DWORD, const BYTE*, DWORD)
{
    return IsPredefined(key) ? LONG(ERROR_CALL_NOT_IMPLEMENTED) : LONG(ERROR_INVALID_HANDLE);
}

LONG CWinRegWrapper::RegDeleteValueW(HKEY key, LPCWSTR)
{
    return IsPredefined(key) ? LONG(ERROR_FILE_NOT_FOUND) : LONG(ERROR_INVALID_HANDLE);
}

LONG CWinRegWrapper::SHDeleteKeyW(HKEY key, LPCWSTR)
{
    return IsPredefined(key) ? LONG(ERROR_FILE_NOT_FOUND) : LONG(ERROR_INVALID_HANDLE);
}
