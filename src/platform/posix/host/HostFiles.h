#pragma once

// How the host layer reads the files of a host it does not control: only regular files (sysfs
// and procfs attributes are regular), opened without blocking (a FIFO or a device in place of a
// file would otherwise hold the run until the watchdog ends it), and never more than a limit.

#include <cstddef>
#include <optional>
#include <string>

// The text of a regular file, at most `limit` bytes of it (`truncated` tells whether there was
// more). None when it cannot be read, with the reason ("No such file or directory", "is a
// directory", "Input/output error") in `reason`. Never throws but for a failed allocation.
struct HostFile {
    std::optional<std::string> text;
    bool truncated = false;
    std::string reason;
};
HostFile ReadHostFile(const std::string& path, std::size_t limit);

// What most sources hold is a line or a few pages; these bound a file no real host makes larger.
constexpr std::size_t kHostFileLimit = 4u << 20;
constexpr std::size_t kPackageDatabaseLimit = 64u << 20;
