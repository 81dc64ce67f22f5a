#include "tools/PackageFolder.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {

// A folder of a package holds a few dozen entries; language packs one per language.
const size_t kMaxEntries = 4096;

// A path inside the folder: relative, without "." or ".." steps.
bool Inside(const std::string& path)
{
    if (path.empty() || path[0] == '/')
        return false;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string step = path.substr(start, end - start);
        if (step.empty() || step == "." || step == "..")
            return false;
        start = end + 1;
    }
    return true;
}

bool SameNoCase(const char* a, const std::string& b)
{
    return strcasecmp(a, b.c_str()) == 0;
}

// The path as the folder spells it: Windows names files without case, so a folder copied from
// Windows may hold "AppXManifest.xml" where "AppxManifest.xml" is asked for. Empty when no
// entry matches.
std::string SpelledAsOnDisk(const std::string& folder, const std::string& path)
{
    std::string found;
    size_t start = 0;
    while (start < path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string step = path.substr(start, end - start);
        const std::string dir = folder + (found.empty() ? "" : "/" + found);
        struct stat info;
        std::string spelled;
        if (lstat((dir + "/" + step).c_str(), &info) == 0) {
            spelled = step;
        } else if (DIR* listing = opendir(dir.c_str())) {
            size_t seen = 0;
            while (const dirent* entry = readdir(listing)) {
                if (++seen > kMaxEntries)
                    break;
                if (SameNoCase(entry->d_name, step)) {
                    spelled = entry->d_name;
                    break;
                }
            }
            closedir(listing);
        }
        if (spelled.empty())
            return std::string();
        found += (found.empty() ? "" : "/") + spelled;
        start = end + 1;
    }
    return found;
}

}  // namespace

bool PackageFolder::Read(const std::string& path, size_t limit, std::string& bytes, std::string& reason)
{
    bytes.clear();
    if (!Inside(path)) {
        reason = "not a path inside the folder";
        return false;
    }
    const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = open((m_folder + "/" + path).c_str(), flags);
    if (fd < 0 && errno == ENOENT) {
        const std::string spelled = SpelledAsOnDisk(m_folder, path);
        if (!spelled.empty())
            fd = open((m_folder + "/" + spelled).c_str(), flags);
        else
            errno = ENOENT;
    }
    if (fd < 0) {
        reason = errno == ENOENT ? "missing" : std::string("cannot be opened: ") + std::strerror(errno);
        return false;
    }
    struct stat info;
    bool ok = false;
    if (fstat(fd, &info) != 0) {
        reason = std::string("cannot be examined: ") + std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
        reason = "not a regular file";
    } else if (static_cast<unsigned long long>(info.st_size) > limit) {
        reason = "too large (" + std::to_string(info.st_size) + " bytes)";
    } else {
        // The file may grow while it is read: one byte past the limit says so.
        bytes.resize(static_cast<size_t>(info.st_size) + 1);
        size_t got = 0;
        ok = true;
        while (got < bytes.size()) {
            const ssize_t n = read(fd, &bytes[got], bytes.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                reason = std::string("unreadable: ") + std::strerror(errno);
                ok = false;
                break;
            }
            if (n == 0)
                break;
            got += static_cast<size_t>(n);
        }
        if (ok && got > limit) {
            reason = "too large (it grew while read)";
            ok = false;
        }
        bytes.resize(ok ? got : 0);
    }
    close(fd);
    return ok;
}

std::vector<std::string> PackageFolder::List(const std::string& folder)
{
    std::vector<std::string> names;
    if (!Inside(folder))
        return names;
    const int flags = O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC;
    int fd = open((m_folder + "/" + folder).c_str(), flags);
    if (fd < 0 && errno == ENOENT) {
        const std::string spelled = SpelledAsOnDisk(m_folder, folder);
        if (!spelled.empty())
            fd = open((m_folder + "/" + spelled).c_str(), flags);
    }
    if (fd < 0)
        return names;
    DIR* listing = fdopendir(fd);
    if (!listing) {
        close(fd);
        return names;
    }
    size_t seen = 0;
    while (const dirent* entry = readdir(listing)) {
        if (++seen > kMaxEntries)
            break;
        struct stat info;
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        if (fstatat(dirfd(listing), entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode))
            names.push_back(entry->d_name);
    }
    closedir(listing);
    std::sort(names.begin(), names.end());
    return names;
}
