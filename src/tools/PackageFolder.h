#pragma once

// A package folder of this machine's file system, read as the package reader asks: regular
// files only, bounded, opened without blocking (a FIFO or device in the folder is refused, never
// waited on).

#include <string>
#include <vector>

#include "package/PackageReader.h"

class PackageFolder : public package::PackageFiles {
public:
    explicit PackageFolder(std::string folder) : m_folder(std::move(folder)) {}

    bool Read(const std::string& path, size_t limit, std::string& bytes, std::string& reason) override;
    std::vector<std::string> List(const std::string& folder) override;

private:
    std::string m_folder;
};
