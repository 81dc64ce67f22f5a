#include "platform/posix/DirectoryPackageFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/posix/PosixSupport.h"

namespace {

// A package folder holds a few dozen entries; language packs one per language.
const size_t kMaxEntries = 4096;

// A relative path inside the folder: no absolute path, no way out of it.
bool InsideFolder(const std::string& path)
{
    if (path.empty() || path[0] == '/')
        return false;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (path.compare(start, end - start, "..") == 0 && end - start == 2)
            return false;
        start = end + 1;
    }
    return true;
}

bool IsDirectory(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool Exists(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// directory/<the entry whose name equals name ignoring ASCII case>, as Windows matches names
// ("AppXManifest.xml", "PRIS"); empty when there is none.
std::string EntryNoCase(const std::string& directory, const std::string& name)
{
    std::string found;
    if (DIR* dir = ::opendir(directory.c_str())) {
        size_t seen = 0;
        while (const dirent* entry = ::readdir(dir)) {
            if (++seen > kMaxEntries)
                break;
            if (::strcasecmp(entry->d_name, name.c_str()) == 0) {
                found = directory + "/" + entry->d_name;
                break;
            }
        }
        ::closedir(dir);
    }
    return found;
}

// base/relative with each component that is not there exactly matched ignoring ASCII case;
// empty when one is missing.
std::string ResolveNoCase(const std::string& base, const std::string& relative)
{
    std::string current = base;
    std::size_t start = 0;
    while (start < relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string::npos)
            end = relative.size();
        const std::string component = relative.substr(start, end - start);
        start = end + 1;
        if (component.empty())
            continue;
        std::string next = current + "/" + component;
        if (!Exists(next)) {
            next = EntryNoCase(current, component);
            if (next.empty())
                return std::string();
        }
        current = next;
    }
    return current;
}

}  // namespace

bool CDirectoryPackageFiles::Read(const std::string& path, size_t limit, std::string& bytes, std::string& reason)
{
    bytes.clear();
    if (!InsideFolder(path)) {
        reason = "not a path inside the folder";
        return false;
    }
    const std::string full = ResolveNoCase(m_directory, path);
    const int fd = full.empty() ? -1 : ::open(full.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        reason = full.empty() || errno == ENOENT ? "missing" : std::string("cannot be opened: ") + std::strerror(errno);
        return false;
    }
    struct stat info {};
    bool read = false;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        reason = "not a regular file";
    } else if (static_cast<unsigned long long>(info.st_size) > limit) {
        reason = "too large";
    } else {
        // The file may grow while it is read: one byte past its size says so.
        bytes.resize(static_cast<size_t>(info.st_size) + 1);
        size_t done = 0;
        read = true;
        while (done < bytes.size()) {
            const ssize_t got = ::read(fd, &bytes[done], bytes.size() - done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                reason = std::string("unreadable: ") + std::strerror(errno);
                read = false;
                break;
            }
            if (got == 0)
                break;
            done += static_cast<size_t>(got);
        }
        if (read && done > limit) {
            reason = "too large";
            read = false;
        }
        bytes.resize(read ? done : 0);
    }
    ::close(fd);
    return read;
}

std::vector<std::string> CDirectoryPackageFiles::List(const std::string& folder)
{
    std::vector<std::string> names;
    if (!folder.empty() && !InsideFolder(folder))
        return names;
    const std::string full = folder.empty() ? m_directory : ResolveNoCase(m_directory, folder);
    const int fd = full.empty() ? -1 : ::open(full.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return names;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return names;
    }
    size_t seen = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (++seen > kMaxEntries)
            break;
        struct stat info {};
        if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode))
            names.push_back(entry->d_name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

std::string MirroredDirectory(const std::string& root, const std::u16string& windowsPath)
{
    const std::string path = posix::Utf16ToUtf8(reinterpret_cast<LPCWSTR>(windowsPath.c_str()));
    if (path.size() < 3 || path[1] != ':' || (path[2] != '\\' && path[2] != '/') ||
        !((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')))
        return std::string();
    std::string current = root + "/" + static_cast<char>(path[0] & ~0x20);
    if (!IsDirectory(current))
        return std::string();
    std::size_t start = 3;
    while (start < path.size()) {
        std::size_t end = path.find_first_of("\\/", start);
        if (end == std::string::npos)
            end = path.size();
        const std::string component = path.substr(start, end - start);
        start = end + 1;
        if (component.empty() || component == ".")
            continue;
        if (component == "..")
            return std::string();
        std::string next = current + "/" + component;
        if (!IsDirectory(next)) {
            next = EntryNoCase(current, component);
            if (next.empty() || !IsDirectory(next))
                return std::string();
        }
        current = next;
    }
    return current;
}
