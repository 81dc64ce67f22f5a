#include "diagnostics/LogFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace {

bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

bool HD_LogFileExists(const char* path)
{
    struct stat st;
    return ::stat(path, &st) == 0 && !S_ISDIR(st.st_mode);
}

std::int64_t HD_LogFileSizeOnDisk(const char* path)
{
    // Windows reports the length of an uncompressed file; blocks allocated would round it up.
    struct stat st;
    if (::stat(path, &st) != 0)
        return -1;
    return st.st_size;
}

bool HD_LogFileCopy(const char* from, const char* to)
{
    const int in = ::open(from, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    const int out = ::open(to, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = true;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        if (!WriteAll(out, buffer, static_cast<std::size_t>(got))) {
            ok = false;
            break;
        }
    }
    ::close(in);
    if (::close(out) != 0)
        ok = false;
    return ok;
}

bool HD_LogFileDelete(const char* path)
{
    return ::unlink(path) == 0;
}

std::int64_t HD_LogFileAppend(const char* path, const char* data, std::size_t size)
{
    const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    WriteAll(fd, data, size);
    struct stat st;
    const std::int64_t end = ::fstat(fd, &st) == 0 ? std::int64_t(st.st_size) : -1;
    ::close(fd);
    return end;
}

unsigned long HD_CurrentThreadId()
{
    return static_cast<unsigned long>(::syscall(SYS_gettid));
}
