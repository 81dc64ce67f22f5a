// A recording's copies of package folders (files/<drive>/<path>): which Windows paths name a
// folder there, and how the folder's files are read (bounded, never blocking, names matched as
// Windows matches them, nothing outside the folder).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/posix/DirectoryPackageFiles.h"
#include "platform/posix/snapshot/SnapshotSources.h"
#include "support/TempDir.h"

namespace {

const char kApp[] = "C/Program Files/WindowsApps/Microsoft.WinDbg_1.2306.12001.0_x64__8wekyb3d8bbwe";

class SnapshotFilesTest : public testing::Test {
protected:
    SnapshotFilesTest()
    {
        std::filesystem::create_directories(dir.Dir() + "/files/" + kApp + "/Pris");
        std::filesystem::create_directories(dir.Dir() + "/files/D/Apps");
        dir.Write(std::string("files/") + kApp + "/AppXManifest.xml", "<Package/>");
        dir.Write(std::string("files/") + kApp + "/Pris/resources.de-DE.pri", "PRI");
        dir.Write("files/secret.txt", "outside");
        ::mkfifo((dir.Dir() + "/files/" + kApp + "/resources.pri").c_str(), 0600);
    }
    std::unique_ptr<package::PackageFiles> Open(const std::u16string& path)
    {
        CSnapshotPackageFolders folders(dir.Dir() + "/files");
        return folders.Open(path);
    }

    TempDir dir;
};

TEST_F(SnapshotFilesTest, WindowsPathsNameTheirCopies)
{
    const struct {
        const char16_t* path;
        bool found;
    } cases[] = {
        {u"C:\\Program Files\\WindowsApps\\Microsoft.WinDbg_1.2306.12001.0_x64__8wekyb3d8bbwe", true},
        {u"c:\\PROGRAM FILES\\windowsapps\\microsoft.windbg_1.2306.12001.0_x64__8wekyb3d8bbwe\\", true},
        {u"C:/Program Files/WindowsApps/Microsoft.WinDbg_1.2306.12001.0_x64__8wekyb3d8bbwe", true},
        {u"D:\\Apps", true},
        {u"E:\\Apps", false},
        {u"C:\\Program Files\\WindowsApps\\Other_1.0.0.0_x64__8wekyb3d8bbwe", false},
        {u"C:\\Program Files\\WindowsApps\\..\\..\\..", false},
        {u"\\\\server\\share\\App", false},
        {u"Program Files\\WindowsApps", false},
        {u"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path)));
        EXPECT_EQ(Open(c.path) != nullptr, c.found);
    }
    CSnapshotPackageFolders none{std::string()};
    EXPECT_EQ(none.Open(u"D:\\Apps"), nullptr);
}

TEST_F(SnapshotFilesTest, FilesAreReadBoundedByTheirWindowsNames)
{
    auto files = Open(u"C:\\Program Files\\WindowsApps\\Microsoft.WinDbg_1.2306.12001.0_x64__8wekyb3d8bbwe");
    ASSERT_NE(files, nullptr);
    const struct {
        const char* path;
        size_t limit;
        bool read;
        const char* bytesOrReason;
    } cases[] = {
        {"AppxManifest.xml", 100, true, "<Package/>"},
        {"pris/resources.de-DE.pri", 100, true, "PRI"},
        {"AppxManifest.xml", 9, false, "too large"},
        {"resources.pri", 100, false, "not a regular file"},  // a FIFO: refused, not waited on
        {"Pris", 100, false, "not a regular file"},
        {"missing.xml", 100, false, "missing"},
        {"../../../../secret.txt", 100, false, "not a path inside the folder"},
        {"/etc/passwd", 100, false, "not a path inside the folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string bytes, reason;
        EXPECT_EQ(files->Read(c.path, c.limit, bytes, reason), c.read);
        EXPECT_EQ(c.read ? bytes : reason, c.bytesOrReason);
    }
    EXPECT_EQ(files->List("PRIS"), (std::vector<std::string>{"resources.de-DE.pri"}));
    EXPECT_EQ(files->List(""), (std::vector<std::string>{"AppXManifest.xml"}));
    EXPECT_TRUE(files->List("..").empty());
}

}  // namespace
