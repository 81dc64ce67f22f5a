#include <windows.h>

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
    // The copy keeps the document's write time; the rename makes it visible in one step.
    if (MoveFileExA(temporary.c_str(), target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    const DWORD error = GetLastError();
    DeleteFileA(temporary.c_str());
    SetLastError(error);
    return false;
}

bool HD_RenameOver(const char* source, const char* target)
{
    // Write-through: the call returns once the file's data and the rename are on the disk.
    return MoveFileExA(source, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
}
