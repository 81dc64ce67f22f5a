#include "platform/PackageFolders.h"

#include <sys/stat.h>

#include "platform/posix/DirectoryPackageFiles.h"
#include "platform/posix/PosixSupport.h"

CPackageFolders::~CPackageFolders() = default;

std::unique_ptr<package::PackageFiles> CPackageFolders::Open(const std::u16string& path)
{
    std::string directory = posix::Utf16ToUtf8(reinterpret_cast<LPCWSTR>(path.c_str()));
    for (char& c : directory) {
        if (c == '\\')
            c = '/';
    }
    struct stat info {};
    if (directory.empty() || ::stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return nullptr;
    return std::make_unique<CDirectoryPackageFiles>(directory);
}
