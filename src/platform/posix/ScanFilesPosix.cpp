#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/ScanFiles.h"
#include "platform/posix/PosixSupport.h"

bool HD_FileExists(const char* path)
{
    struct stat info {};
    return path != nullptr && ::stat(path, &info) == 0 && !S_ISDIR(info.st_mode);
}

namespace {

bool CopyBytes(const char* source, const std::string& target)
{
    std::FILE* in = std::fopen(source, "rb");
    if (!in)
        return posix::Fail(posix::ErrorFromErrno(errno), false);
    std::FILE* out = std::fopen(target.c_str(), "wb");
    if (!out) {
        const int error = errno;
        std::fclose(in);
        return posix::Fail(posix::ErrorFromErrno(error), false);
    }
    std::vector<char> buffer(64 * 1024);
    bool ok = true;
    for (;;) {
        const size_t got = std::fread(buffer.data(), 1, buffer.size(), in);
        if (got > 0 && std::fwrite(buffer.data(), 1, got, out) != got) {
            ok = false;
            break;
        }
        if (got < buffer.size()) {
            ok = std::ferror(in) == 0;
            break;
        }
    }
    const int error = errno;
    std::fclose(in);
    if (std::fflush(out) != 0 || ::fsync(fileno(out)) != 0)
        ok = false;
    if (std::fclose(out) != 0)
        ok = false;
    if (!ok)
        return posix::Fail(posix::ErrorFromErrno(error != 0 ? error : EIO), false);
    // The copy keeps the document's modification time, as the system's copy does on Windows.
    struct stat info {};
    if (::stat(source, &info) == 0) {
        const struct timespec times[2] = {info.st_atim, info.st_mtim};
        ::utimensat(AT_FDCWD, target.c_str(), times, 0);
    }
    return true;
}

}  // namespace

std::string HD_CopyTemporaryName(const std::string& target)
{
    return target + ".tmp";
}

bool HD_ReplaceWithCopy(const char* source, const char* target)
{
    if (!source || !target)
        return posix::Fail(ERROR_INVALID_PARAMETER, false);
    const std::string temporary = HD_CopyTemporaryName(target);
    if (!CopyBytes(source, temporary)) {
        ::unlink(temporary.c_str());
        return false;
    }
    if (::rename(temporary.c_str(), target) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return posix::Fail(posix::ErrorFromErrno(error), false);
    }
    return true;
}

bool HD_RenameOver(const char* source, const char* target)
{
    if (!source || !target)
        return posix::Fail(ERROR_INVALID_PARAMETER, false);
    // Without the sync a power loss could leave the new name on a file whose bytes never landed.
    const int fd = ::open(source, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return posix::Fail(posix::ErrorFromErrno(errno), false);
    const bool synced = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    if (!synced)
        return posix::Fail(posix::ErrorFromErrno(error), false);
    if (::rename(source, target) != 0)
        return posix::Fail(posix::ErrorFromErrno(errno), false);
    return true;
}

bool HD_ReplaceFileContents(const char* path, const std::string& bytes)
{
    if (!path || !*path)
        return posix::Fail(ERROR_INVALID_PARAMETER, false);
    const std::string temporary = HD_CopyTemporaryName(path);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return posix::Fail(posix::ErrorFromErrno(errno), false);
    int error = 0;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            error = put < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<std::size_t>(put);
    }
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return posix::Fail(posix::ErrorFromErrno(error), false);
    }
    if (!HD_RenameOver(temporary.c_str(), path)) {
        const DWORD renameError = GetLastError();
        ::unlink(temporary.c_str());
        return posix::Fail(renameError, false);
    }
    return true;
}
