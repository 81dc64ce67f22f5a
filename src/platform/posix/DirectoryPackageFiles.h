#pragma once

// A package folder as a directory of this host: the POSIX layer's real folders and a recording's
// copies of them.

#include <memory>
#include <string>

#include "package/PackageReader.h"

class CDirectoryPackageFiles : public package::PackageFiles {
public:
    explicit CDirectoryPackageFiles(std::string directory) : m_directory(std::move(directory)) {}

    // Opened without blocking (a FIFO or device in a file's place is refused, not waited on) and
    // read only when it is a regular file of at most limit bytes.
    bool Read(const std::string& path, size_t limit, std::string& bytes, std::string& reason) override;
    std::vector<std::string> List(const std::string& folder) override;

private:
    std::string m_directory;
};

// The directory below root that a Windows path names: "C:\Program Files\App" is
// root/C/Program Files/App; each component matched exactly, else ignoring ASCII case as Windows
// does. Empty when the path is no drive path or a component is missing.
std::string MirroredDirectory(const std::string& root, const std::u16string& windowsPath);
