// Whole-file replacement and bounded reads of the scanner's own files: a run killed while it
// writes leaves the previous content readable, and a read never blocks on or swallows what is
// not a small regular file.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "inventory/UserSoftwareFile.h"
#include "foundation/TextPlatform.h"
#include "platform/ScanFiles.h"
#include "support/TempDir.h"

namespace {

std::vector<UserSoftwareList> Lists(int items)
{
    std::vector<UserSoftwareList> lists = {{u"S-1-5-21-7-1001", {}}};
    for (int i = 0; i < items; ++i)
        lists[0].items.emplace_back(CWString(("Product " + std::to_string(i)).c_str()), CWString("1.0"),
                                    CWString("20240101000000.000000-000"));
    return lists;
}

TEST(PosixReplaceFile, AKillWhileTheRememberedListsAreWrittenLeavesTheLastWholeFile)
{
    TempDir dir;
    CUserSoftwareFile file(dir.File("usersoftware.dat"));
    ASSERT_TRUE(file.Save(Lists(3)));
    const std::vector<UserSoftwareList> large = Lists(20000);
    ASSERT_GT(CUserSoftwareFile::Encode(large).size(), 256u * 1024);

    // The child dies of SIGXFSZ in the middle of writing: its file size limit is a quarter of
    // the new content.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const struct rlimit limit {64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        file.Save(large);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(TempDir::ReadFile(dir.File("usersoftware.dat.tmp")).size(), 64u * 1024);

    std::vector<UserSoftwareList> read;
    ASSERT_EQ(file.Load(read), UserSoftwareFileState::kRead);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].items.size(), 3u);

    // The next run's write goes over the torn temporary file.
    ASSERT_TRUE(file.Save(large));
    ASSERT_EQ(file.Load(read), UserSoftwareFileState::kRead);
    EXPECT_EQ(read[0].items.size(), 20000u);
    EXPECT_FALSE(dir.Exists("usersoftware.dat.tmp"));
}

TEST(PosixReplaceFile, AFailedReplacementKeepsTheOldContent)
{
    TempDir dir;
    const std::string path = dir.Write("kept", "old");
    ASSERT_EQ(::mkdir(dir.File("kept.tmp").c_str(), 0755), 0);  // the temporary name is taken
    EXPECT_FALSE(HD_ReplaceFileContents(path.c_str(), "new"));
    EXPECT_EQ(dir.Read("kept"), "old");
    EXPECT_TRUE(HD_ReplaceFileContents(dir.File("fresh").c_str(), "new"));
    EXPECT_EQ(dir.Read("fresh"), "new");
}

TEST(PosixReplaceFile, ALimitedReadTakesOnlyASmallRegularFile)
{
    TempDir dir;
    dir.Write("small", "12345");
    dir.Write("large", std::string(6, 'x'));
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);  // no writer: a blocking open would hang
    ASSERT_EQ(::mkdir(dir.File("directory").c_str(), 0755), 0);
    const struct {
        const char* name;
        FileRead expected;
        std::string data;
    } cases[] = {
        {"small", FileRead::kRead, "12345"},     {"large", FileRead::kTooLarge, ""},
        {"fifo", FileRead::kUnreadable, ""},     {"directory", FileRead::kUnreadable, ""},
        {"missing", FileRead::kMissing, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string data = "stale";
        EXPECT_EQ(HD_ReadFileUpTo(dir.File(c.name).c_str(), 5, data), c.expected);
        EXPECT_EQ(data, c.data);
    }
}

}  // namespace
