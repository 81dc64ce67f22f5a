#include <windows.h>

#include "diagnostics/LogFile.h"

bool HD_LogFileExists(const char* path)
{
    WIN32_FIND_DATAA data;
    const HANDLE find = FindFirstFileA(path, &data);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    FindClose(find);
    return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::int64_t HD_LogFileSizeOnDisk(const char* path)
{
    DWORD high = 0;
    const DWORD low = GetCompressedFileSizeA(path, &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR)
        return -1;
    return (std::int64_t(high) << 32) | low;
}

bool HD_LogFileCopy(const char* from, const char* to)
{
    return CopyFileA(from, to, FALSE) != FALSE;
}

bool HD_LogFileDelete(const char* path)
{
    return DeleteFileA(path) != FALSE;
}

std::int64_t HD_LogFileAppend(const char* path, const char* data, std::size_t size)
{
    const HANDLE file = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return -1;
    while (size > 0) {
        DWORD written = 0;
        if (!WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr) || written == 0)
            break;
        data += written;
        size -= written;
    }
    LARGE_INTEGER end;
    const std::int64_t result = GetFileSizeEx(file, &end) ? std::int64_t(end.QuadPart) : -1;
    CloseHandle(file);
    return result;
}

unsigned long HD_CurrentThreadId()
{
    return GetCurrentThreadId();
}
