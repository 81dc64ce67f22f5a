#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/posix/host/HostFiles.h"
#include "support/TempDir.h"

namespace {

// What a host may hold where a source belongs: only a regular file is read, at most the limit
// of it, and nothing waits (a FIFO without a writer would hold a blocking open for ever).
TEST(HostFiles, OnlyRegularFilesAreReadAndNeverBeyondTheLimit)
{
    TempDir dir;
    dir.Write("short", "abc\n");
    dir.Write("at-limit", "12345678");
    dir.Write("over-limit", "123456789");
    dir.Write("empty", "");
    ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0644), 0);
    std::filesystem::create_directory(dir.Path("directory"));
    std::filesystem::create_symlink("loop", dir.Path("loop"));
    struct Row {
        std::string path;
        const char* text;  // null: none
        bool truncated;
        const char* reason;
    };
    const Row rows[] = {
        {dir.File("short"), "abc\n", false, ""},
        {dir.File("at-limit"), "12345678", false, ""},
        {dir.File("over-limit"), "12345678", true, ""},
        {dir.File("empty"), "", false, ""},
        {dir.File("fifo"), nullptr, false, "is a FIFO"},
        {dir.File("directory"), nullptr, false, "is a directory"},
        {dir.File("loop"), nullptr, false, "Too many levels of symbolic links"},
        {dir.File("missing"), nullptr, false, "No such file or directory"},
        {"/dev/zero", nullptr, false, "is a device"},
        {"/proc/self/mem", nullptr, false, "Input/output error"},  // reading address 0
        {"/proc/self/stat", "", true, ""},  // procfs tells size 0 and holds more
    };
    for (const Row& row : rows) {
        const HostFile file = ReadHostFile(row.path, row.path == "/proc/self/stat" ? 0 : 8);
        EXPECT_EQ(file.text.has_value(), row.text != nullptr) << row.path;
        if (file.text && row.text)
            EXPECT_EQ(*file.text, row.text) << row.path;
        EXPECT_EQ(file.truncated, row.truncated) << row.path;
        EXPECT_EQ(file.reason, row.reason) << row.path;
    }
}

} // namespace
