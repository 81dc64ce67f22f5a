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

bool HD_ReplaceWithCopy(const char* source, const char* target)
{
    const std::string temporary = std::string(target) + ".tmp";
    if (!CopyFileA(source, temporary.c_str(), FALSE))
        return false;
    // The copy keeps the document's write time; the rename makes it visible in one step.
    if (MoveFileExA(temporary.c_str(), target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    const DWORD error = GetLastError();
    DeleteFileA(temporary.c_str());
    SetLastError(error);
    return false;
}

bool HD_ReplaceFileContents(const char* path, const std::string& bytes)
{
    if (!path || !*path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    const std::string temporary = std::string(path) + ".tmp";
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
    // On the disk before the rename: a crash after it must not leave the name on empty blocks.
    if (error == ERROR_SUCCESS && !FlushFileBuffers(file))
        error = GetLastError();
    if (!CloseHandle(file) && error == ERROR_SUCCESS)
        error = GetLastError();
    if (error == ERROR_SUCCESS &&
        !MoveFileExA(temporary.c_str(), path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        error = GetLastError();
    if (error != ERROR_SUCCESS) {
        DeleteFileA(temporary.c_str());
        SetLastError(error);
        return false;
    }
    return true;
}

HD_ReadLimited HD_ReadFileLimited(const char* path, std::size_t maxBytes, std::string& data)
{
    data.clear();
    if (!path || !*path)
        return HD_ReadLimited::kFailed;
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? HD_ReadLimited::kMissing
                                                                               : HD_ReadLimited::kFailed;
    }
    HD_ReadLimited result = HD_ReadLimited::kRead;
    LARGE_INTEGER size{};
    // A disk file only: a pipe or device would block the read.
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size) || size.QuadPart < 0)
        result = HD_ReadLimited::kFailed;
    else if (static_cast<unsigned long long>(size.QuadPart) > maxBytes)
        result = HD_ReadLimited::kTooLarge;
    if (result == HD_ReadLimited::kRead) {
        // One byte more than its size tells a file that grew meanwhile: it is being written.
        data.resize(static_cast<std::size_t>(size.QuadPart) + 1);
        DWORD got = 0;
        if (!ReadFile(file, data.data(), static_cast<DWORD>(data.size()), &got, nullptr) || got == data.size())
            result = HD_ReadLimited::kFailed;
        data.resize(result == HD_ReadLimited::kRead ? got : 0);
    }
    CloseHandle(file);
    return result;
}
