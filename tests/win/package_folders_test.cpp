// Package folders through the real Windows file functions: a folder by its drive path (also past
// MAX_PATH, as WindowsApps paths often are), each file read whole only when it is a regular file
// within the limit, nothing outside the folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/PackageFolders.h"
#include "support/TempDir.h"

namespace {

std::u16string Wide(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

TEST(PackageFoldersWin, ReadsTheFilesOfAFolderByItsPath)
{
    TempDir dir;
    // Over 260 characters in all: a full name below a deep folder.
    const std::string deep = dir.Dir() + "\\" + std::string(120, 'a') + "\\" +
                             "Microsoft.WindowsTerminal_1.18.3181.0_x64__8wekyb3d8bbwe" + std::string(60, 'b');
    std::filesystem::create_directories(std::filesystem::u8path(deep + "\\pris"));
    std::filesystem::create_directories(std::filesystem::u8path(deep + "\\Assets"));
    auto write = [&](const std::string& name, const std::string& bytes) {
        FILE* file = _wfopen(std::filesystem::u8path(deep + "\\" + name).wstring().c_str(), L"wb");
        ASSERT_NE(file, nullptr) << name;
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
    };
    write("AppxManifest.xml", "<Package/>");
    write("pris\\resources.de-DE.pri", "PRI");
    dir.Write("outside.txt", "outside");
    ASSERT_GT(deep.size(), 260u);

    CPackageFolders folders;
    EXPECT_EQ(folders.Open(Wide(dir.Dir() + "\\missing")), nullptr);
    EXPECT_EQ(folders.Open(Wide(dir.Dir() + "\\outside.txt")), nullptr);  // a file, no folder
    EXPECT_EQ(folders.Open(u""), nullptr);
    std::unique_ptr<package::PackageFiles> files = folders.Open(Wide(deep + "\\"));
    ASSERT_NE(files, nullptr);

    const struct {
        const char* path;
        size_t limit;
        bool read;
        const char* bytesOrReason;
    } cases[] = {
        {"AppxManifest.xml", 100, true, "<Package/>"},
        {"appxmanifest.XML", 100, true, "<Package/>"},  // Windows names ignore case
        {"pris/resources.de-DE.pri", 100, true, "PRI"},
        {"AppxManifest.xml", 9, false, "too large"},
        {"missing.xml", 100, false, "missing"},
        {"Assets", 100, false, "missing"},  // a folder does not open as a file
        {"../outside.txt", 100, false, "not a path inside the folder"},
        {"C:/Windows/win.ini", 100, false, "not a path inside the folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string bytes, reason;
        EXPECT_EQ(files->Read(c.path, c.limit, bytes, reason), c.read);
        EXPECT_EQ(c.read ? bytes : reason, c.bytesOrReason);
    }
    EXPECT_EQ(files->List("pris"), (std::vector<std::string>{"resources.de-DE.pri"}));
    EXPECT_EQ(files->List(""), (std::vector<std::string>{"AppxManifest.xml"}));
    EXPECT_TRUE(files->List("..").empty());

    // The temporary folder's own clean-up stops at MAX_PATH: the deep part goes here.
    const std::wstring longDeep = L"\\\\?\\" + std::filesystem::u8path(deep).wstring();
    for (const wchar_t* name : {L"\\AppxManifest.xml", L"\\pris\\resources.de-DE.pri"})
        EXPECT_TRUE(DeleteFileW((longDeep + name).c_str()));
    for (const wchar_t* name : {L"\\pris", L"\\Assets", L""})
        EXPECT_TRUE(RemoveDirectoryW((longDeep + name).c_str()));
}

}  // namespace
