#include "platform/posix/host/HostFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

std::string ErrorText(int error)
{
    char buffer[256];
    // The GNU strerror_r returns its text, which need not be in the buffer.
    return strerror_r(error, buffer, sizeof buffer);
}

const char* KindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "is a directory";
    if (S_ISFIFO(mode))
        return "is a FIFO";
    if (S_ISSOCK(mode))
        return "is a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "is a device";
    return "is not a regular file";
}

} // namespace

HostFile ReadHostFile(const std::string& path, std::size_t limit)
{
    HostFile file;
    // O_NONBLOCK: opening a FIFO without a writer, or a device, returns at once instead of waiting.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        file.reason = ErrorText(errno);
        return file;
    }
    struct stat info{};
    if (::fstat(fd, &info) != 0) {
        file.reason = ErrorText(errno);
    } else if (!S_ISREG(info.st_mode)) {
        file.reason = KindOf(info.st_mode);
    } else {
        // procfs and sysfs report a size of 0 (or a page): read to the end, not to st_size.
        std::string text;
        char buffer[65536];
        for (;;) {
            const std::size_t room = limit - text.size();
            const ssize_t got = ::read(fd, buffer, room < sizeof buffer ? room + 1 : sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                file.reason = ErrorText(errno);
                break;
            }
            if (got == 0) {
                file.text = std::move(text);
                break;
            }
            if (std::size_t(got) > room) {
                text.append(buffer, room);
                file.truncated = true;
                file.text = std::move(text);
                break;
            }
            text.append(buffer, std::size_t(got));
        }
    }
    ::close(fd);
    return file;
}
