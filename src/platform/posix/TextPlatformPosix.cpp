// Text services of the POSIX build. Its ANSI code page is Windows-1252; narrow paths are handed to
// the file system byte for byte (1252 maps every byte to a character and back, so a path read
// from the system survives the trip through CWString).

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string_view>

#include "foundation/NumberFormat.h"
#include "foundation/TextPlatform.h"
#include "platform/win_types.h"

namespace {

uint32_t EffectiveCodePage(uint32_t codePage)
{
    return codePage == HD_CP_ACP ? HD_CP_1252 : codePage;
}

struct ErrorText {
    uint32_t code;
    const char* text;
};

// The system texts of the errors this build can report.
constexpr ErrorText kErrorTexts[] = {
    {0, "The operation completed successfully."},
    {1, "Incorrect function."},
    {2, "The system cannot find the file specified."},
    {3, "The system cannot find the path specified."},
    {4, "The system cannot open the file."},
    {5, "Access is denied."},
    {6, "The handle is invalid."},
    {8, "Not enough memory resources are available to process this command."},
    {13, "The data is invalid."},
    {32, "The process cannot access the file because it is being used by another process."},
    {38, "Reached the end of the file."},
    {50, "The request is not supported."},
    {80, "The file exists."},
    {87, "The parameter is incorrect."},
    {112, "There is not enough space on the disk."},
    {122, "The data area passed to a system call is too small."},
    {123, "The filename, directory name, or volume label syntax is incorrect."},
    {183, "Cannot create a file when that file already exists."},
    {206, "The filename or extension is too long."},
    {234, "More data is available."},
    {259, "No more data is available."},
    {1060, "The specified service does not exist as an installed service."},
    {1168, "Element not found."},
};

}  // namespace

bool HD_MultiByteToWide(uint32_t codePage, const char* text, size_t length, bool strict,
                        std::u16string& out)
{
    out.clear();
    if (!text || length == 0)
        return true;
    return HD_PortableMultiByteToWide(EffectiveCodePage(codePage), std::string_view(text, length),
                                      strict, out);
}

bool HD_WideToMultiByte(uint32_t codePage, const char16_t* text, size_t length, char replacement,
                        std::string& out)
{
    out.clear();
    if (!text || length == 0)
        return true;
    return HD_PortableWideToMultiByte(EffectiveCodePage(codePage),
                                      std::u16string_view(text, length), replacement, out);
}

bool HD_GetUserLocaleText(HD_LocaleField, size_t, std::string& out)
{
    out.clear();
    return false;
}

bool HD_FormatNumber(const char* number, const CNumberFormat& format, std::string& out)
{
    return HD_PortableFormatNumber(number, format, out);
}

std::string HD_SystemErrorText(uint32_t code)
{
    for (const ErrorText& entry : kErrorTexts) {
        if (entry.code == code)
            return std::string(entry.text) + "\r\n";
    }
    return std::string();
}

uint32_t HD_LastSystemError()
{
    // The POSIX layer keeps the thread's last error as the Windows calls it stands in for set it.
    return ::GetLastError();
}

char HD_PathSeparator()
{
    return '/';
}

bool HD_ReadWholeFile(const char* path, std::string& data)
{
    return HD_ReadFileUpTo(path, SIZE_MAX, data) == FileRead::kRead;
}

FileRead HD_ReadFileUpTo(const char* path, std::size_t maxBytes, std::string& data)
{
    data.clear();
    if (!path || !*path)
        return FileRead::kUnreadable;
    // Without O_NONBLOCK a FIFO in the file's place would hold the open until a writer came.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT ? FileRead::kMissing : FileRead::kUnreadable;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return FileRead::kUnreadable;
    }
    if (info.st_size <= 0 || static_cast<std::uint64_t>(info.st_size) > maxBytes) {
        ::close(fd);
        return info.st_size <= 0 ? FileRead::kEmpty : FileRead::kTooLarge;
    }
    data.resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t got = ::read(fd, data.data() + done, data.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<size_t>(got);
    }
    ::close(fd);
    if (done != data.size()) {
        data.clear();
        return FileRead::kUnreadable;
    }
    return FileRead::kRead;
}

bool HD_WriteWholeFile(const char* path, const std::string& data)
{
    if (!path || !*path)
        return false;
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t put = ::write(fd, data.data() + done, data.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            break;
        done += static_cast<size_t>(put);
    }
    const bool closed = ::close(fd) == 0;
    return closed && done == data.size();
}
