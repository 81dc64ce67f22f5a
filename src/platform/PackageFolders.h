#pragma once

// The files of installed Store/MSIX package folders, by the Windows path the registry records
// ("C:\Program Files\WindowsApps\<full name>", a folder on another volume, ...).
//
// The default object is the platform's: on Windows the real folder, each file opened only when it
// is a regular disk file (never a pipe or device that could block) and read whole up to the
// caller's limit; in the POSIX layer the path with '\' as '/' (a drive path names nothing there).
// A recorded machine answers from its own copy of the files (see CDirectoryPackageFiles).

#include <memory>
#include <string>

#include "package/PackageReader.h"

class CPackageFolders {
public:
    CPackageFolders() = default;
    virtual ~CPackageFolders();

    CPackageFolders(const CPackageFolders&) = delete;
    CPackageFolders& operator=(const CPackageFolders&) = delete;

    // The folder's files; none when the path is empty or names no folder.
    virtual std::unique_ptr<package::PackageFiles> Open(const std::u16string& path);
};
