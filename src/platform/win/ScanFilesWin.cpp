#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/ScanFiles.h"

bool HD_FileExists(const char* path)
{
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA(path, &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    FindClose(search);
    return (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string HD_CopyTemporaryName(const std::string& target)
{
    return target + ".tmp";
}

bool HD_ReplaceWithCopy(const char* source, const char* target)
{
    const std::string temporary = HD_CopyTemporaryName(target);
    if (!CopyFileA(source, temporary.c_str(), FALSE))
        return false;
    // The copy keeps the document's write time; the rename makes it visible in one step, once
    // the copied bytes are on the disk (CopyFile leaves them in the cache).
    if (HD_RenameOver(temporary.c_str(), target))
        return true;
    const DWORD error = GetLastError();
    DeleteFileA(temporary.c_str());
    SetLastError(error);
    return false;
}

bool HD_RenameOver(const char* source, const char* target)
{
    if (!source || !target) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // Write-through covers the rename only (and a move made as a copy): without the flush a power
    // loss could leave the new name on a file whose bytes never landed.
    HANDLE file = CreateFileA(source, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const bool flushed = FlushFileBuffers(file) != FALSE;
    const DWORD error = GetLastError();
    CloseHandle(file);
    if (!flushed) {
        SetLastError(error);
        return false;
    }
    return MoveFileExA(source, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
}

bool HD_ReplaceFileContents(const char* path, const std::string& bytes)
{
    if (!path || !*path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    const std::string temporary = HD_CopyTemporaryName(path);
    HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD error = ERROR_SUCCESS;
    std::size_t done = 0;
    while (error == ERROR_SUCCESS && done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
        DWORD put = 0;
        if (!WriteFile(file, bytes.data() + done, chunk, &put, nullptr))
            error = GetLastError();
        else if (put == 0)
            error = ERROR_DISK_FULL;
        done += put;
    }
    if (!CloseHandle(file) && error == ERROR_SUCCESS)
        error = GetLastError();
    if (error == ERROR_SUCCESS && !HD_RenameOver(temporary.c_str(), path))
        error = GetLastError();
    if (error != ERROR_SUCCESS) {
        DeleteFileA(temporary.c_str());
        SetLastError(error);
        return false;
    }
    return true;
}
