#pragma once

// Package folders for the reader's tests: the committed real packages, read from disk, and
// folders held in memory for the cases a real package does not show.

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "package/PackageReader.h"

namespace package_test {

inline std::string PackagesDir()
{
    return std::string(ASSETSCAN_TEST_DATA_DIR) + "/packages";
}

inline std::string ReadDataFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A folder whose files are held in memory.
class MemoryFiles : public package::PackageFiles {
public:
    std::map<std::string, std::string> files;

    bool Read(const std::string& path, size_t limit, std::string& bytes, std::string& reason) override
    {
        const auto found = files.find(path);
        if (found == files.end()) {
            reason = "missing";
            return false;
        }
        if (found->second.size() > limit) {
            reason = "too large";
            return false;
        }
        bytes = found->second;
        return true;
    }

    std::vector<std::string> List(const std::string& folder) override
    {
        std::vector<std::string> names;
        const std::string prefix = folder + "/";
        for (const auto& file : files)
            if (file.first.compare(0, prefix.size(), prefix) == 0 &&
                file.first.find('/', prefix.size()) == std::string::npos)
                names.push_back(file.first.substr(prefix.size()));
        return names;
    }
};

// One of the committed package folders, loaded whole. Windows names files without case: a
// folder may hold "AppXManifest.xml", which the package sees as "AppxManifest.xml".
inline MemoryFiles RealPackage(const std::string& folder)
{
    MemoryFiles files;
    const std::string dir = PackagesDir() + "/" + folder + "/";
    auto load = [&](const std::string& name, std::initializer_list<const char*> spellings) {
        for (const char* spelling : spellings) {
            std::ifstream probe(dir + spelling, std::ios::binary);
            if (probe) {
                files.files[name] = ReadDataFile(dir + spelling);
                return;
            }
        }
    };
    load("AppxManifest.xml", {"AppxManifest.xml", "AppXManifest.xml"});
    load("resources.pri", {"resources.pri"});
    load("AppxMetadata/AppxBundleManifest.xml", {"AppxMetadata/AppxBundleManifest.xml"});
    for (const char* lang : {"de-DE", "en-US", "en-GB", "ja-JP", "fr-FR"}) {
        const std::string name = std::string("pris/resources.") + lang + ".pri";
        load(name, {name.c_str()});
    }
    return files;
}

}  // namespace package_test
