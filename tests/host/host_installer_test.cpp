#include <gtest/gtest.h>
#include <tinyxml.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "inventory/CSoftware.h"
#include "platform/posix/host/HostInstaller.h"
#include "support/CapturingDebugger.h"
#include "support/TempDir.h"
#include "support/TimeZone.h"

#include "HostTrees.h"

namespace fs = std::filesystem;

namespace {

const std::string kHosts = std::string(ASSETSCAN_TEST_DATA_DIR) + "/hosts/";

// The log's lines but rpm's, whose presence depends on the machine the test runs on.
std::vector<std::string> LinesButRpm(const CCapturingDebugger& log)
{
    std::vector<std::string> lines;
    for (const auto& entry : log.entries) {
        if (entry.text.rfind("CHostInstaller rpm ", 0) != 0)
            lines.push_back(entry.text);
    }
    return lines;
}

std::string Software(const CSoftware& software)
{
    TiXmlElement machine("machine");
    const TiXmlElement* element = software.WriteTo(&machine);
    TiXmlPrinter printer;
    printer.SetStreamPrinting();
    element->Accept(&printer);
    return printer.CStr();
}

void SetModified(const fs::path& file, std::time_t time)
{
    const struct timespec times[2] = {{time, 0}, {time, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0) << file;
}

// Installed packages only, a package of a foreign architecture named as dpkg lists it
// ("libc6:i386"), so that each architecture is an item; the file list's date, found also under
// <name>:<arch>.list.
TEST(HostInstaller, DebianPackagesThroughTheSoftwareList)
{
    TempDir root;
    const fs::path dpkg = fs::path(root.Path()) / "var/lib/dpkg";
    fs::create_directories(dpkg);
    fs::copy(kHosts + "debian-vm/var/lib/dpkg", dpkg, fs::copy_options::recursive);
    SetModified(dpkg / "info/adduser.list", 1700000000);                  // 2023-11-14 22:13 UTC
    SetModified(dpkg / "info/binutils-common:amd64.list", 1750000000);    // 2025-06-15 15:06 UTC
    SetModified(dpkg / "info/libc6:amd64.list", 1750000000);
    SetModified(dpkg / "info/libc6:i386.list", 1760000000);               // 2025-10-09 08:53 UTC
    SetModified(dpkg / "info/dpkg.list", 1700000000);

    ScopedTimeZone zone("UTC");
    CCapturingDebugger log;
    CSoftware software(new CHostInstaller(root.Dir(), log), 28591);
    software.Add(SoftwareItem(CWString(u"libc6"), CWString(u"2.31"), CWString()));
    EXPECT_TRUE(software.ScanMsiForSoftware());
    EXPECT_EQ(Software(software),
              "<software>"
              "<item Manufacturer=\"Debian Adduser Developers &lt;adduser@packages.debian.org&gt;\" Version=\"3.134\" "
              "InstallDate=\"20231114000000.000000-000\" InstallState=\"5\">adduser</item>"
              "<item Manufacturer=\"Matthias Klose &lt;doko@debian.org&gt;\" Version=\"2.40-2\" "
              "InstallDate=\"20250615000000.000000-000\" InstallState=\"5\">binutils-common</item>"
              "<item Manufacturer=\"Dpkg Developers &lt;debian-dpkg@lists.debian.org&gt;\" Version=\"1.21.22\" "
              "InstallDate=\"20231114000000.000000-000\" InstallState=\"5\">dpkg</item>"
              "<item Manufacturer=\"GNU Libc Maintainers &lt;debian-glibc@lists.debian.org&gt;\" "
              "Version=\"2.36-9+deb12u15\" InstallDate=\"20250615000000.000000-000\" InstallState=\"5\">libc6</item>"
              "<item Manufacturer=\"GNU Libc Maintainers &lt;debian-glibc@lists.debian.org&gt;\" "
              "Version=\"2.36-9+deb12u15\" InstallDate=\"20251009000000.000000-000\" InstallState=\"5\">libc6:i386</item>"
              "</software>");
    EXPECT_TRUE(LinesButRpm(log).empty());
}

// dpkg fields of 1,024 characters and more reach the document whole: a long name no longer
// drops its package, a long version no longer loses the field.
TEST(HostInstaller, LongFieldsArePassedWhole)
{
    TempDir root;
    const std::string longName = "lib" + std::string(1500, 'x');
    const std::string longVersion = "1.0+" + std::string(2000, '9');
    const std::string exactly = std::string(1024, 'm');
    const std::string status = "Package: dpkg\nStatus: install ok installed\nArchitecture: amd64\nVersion: 1.21.22\n\n"
                               "Package: " + longName + "\nStatus: install ok installed\nArchitecture: amd64\n"
                               "Version: 1.0\nMaintainer: " + exactly + "\n\n"
                               "Package: short\nStatus: install ok installed\nArchitecture: amd64\nVersion: " +
                               longVersion + "\n";
    WriteFile(root.Path() / "var/lib/dpkg/status", status);
    CCapturingDebugger log;
    CSoftware software(new CHostInstaller(root.Dir(), log), 28591);
    EXPECT_TRUE(software.ScanMsiForSoftware());
    const std::string text = Software(software);
    EXPECT_NE(text.find(">" + longName + "</item>"), std::string::npos);
    EXPECT_NE(text.find("Manufacturer=\"" + exactly + "\""), std::string::npos);
    EXPECT_NE(text.find("Version=\"" + longVersion + "\" InstallState=\"5\">short</item>"), std::string::npos);
    EXPECT_TRUE(LinesButRpm(log).empty());
}

TEST(HostInstaller, AMissingDatabaseHoldsNoProductsAndSaysSoOnce)
{
    TempDir root;
    CCapturingDebugger log;
    CSoftware software(new CHostInstaller(root.Dir(), log), 28591);
    EXPECT_TRUE(software.ScanMsiForSoftware());
    EXPECT_EQ(Software(software), "<software />");
    const auto lines = LinesButRpm(log);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("CHostInstaller cannot read ", 0), 0u);
}

// rpm as the host has it, put first on PATH: one that answers, one that fails, one that hangs on
// a stale database lock. The hanging one is killed at the limit: the call returns long before it
// would exit by itself, which is when a scan that only waited for it would go on.
TEST(HostInstaller, RpmIsHeardWithinItsTime)
{
    struct Case {
        const char* script;
        std::size_t products;
        const char* line;
    };
    const Case cases[] = {
        {"printf 'bash\\t5.1.8-6.el9\\tRocky Enterprise Software Foundation\\t1700000000\\n'", 1, nullptr},
        {"printf 'bash\\t5.1.8-6.el9\\t(none)\\t1700000000\\n'; exit 1", 0, "CHostInstaller rpm -qa failed"},
        {"exec sleep 60", 0, "CHostInstaller rpm -qa did not answer in time"},
    };
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    for (const Case& c : cases) {
        TempDir bin;
        bin.Write("rpm", std::string("#!/bin/sh\n") + c.script + "\n");
        ASSERT_EQ(chmod(bin.File("rpm").c_str(), 0755), 0);
        setenv("PATH", (bin.Dir() + ":" + path).c_str(), 1);
        CCapturingDebugger log;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(ReadRpmProducts("/", log, 500).size(), c.products) << c.script;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << c.script;
        setenv("PATH", path.c_str(), 1);
        ASSERT_EQ(log.entries.size(), c.line ? 1u : 0u) << c.script;
        if (c.line)
            EXPECT_EQ(log.entries[0].text, c.line);
    }
}

TEST(HostInstaller, UnknownCodesAndPropertiesAreRefusedAsTheInstallerDoes)
{
    CHostInstaller installer({{u"adduser", u"3.134", u"Debian", u"20231114"}});
    char16_t code[39];
    ASSERT_EQ(installer.MsiEnumProductsW(0, code), UINT(ERROR_SUCCESS));
    EXPECT_EQ(installer.MsiEnumProductsW(1, code), UINT(ERROR_NO_MORE_ITEMS));
    char16_t value[8];
    DWORD length = 8;
    EXPECT_EQ(installer.MsiGetProductInfoW(code, u"VersionString", value, &length), UINT(ERROR_SUCCESS));
    EXPECT_EQ(std::u16string(value), u"3.134");
    length = 3;
    EXPECT_EQ(installer.MsiGetProductInfoW(code, u"VersionString", value, &length), UINT(ERROR_MORE_DATA));
    EXPECT_EQ(length, 5u);
    EXPECT_EQ(installer.MsiGetProductInfoW(code, u"Language", value, &length), UINT(ERROR_UNKNOWN_PROPERTY));
    EXPECT_EQ(installer.MsiGetProductInfoW(u"{00000000-0000-0000-0000-000000000001}", u"VersionString", value, &length),
              UINT(ERROR_UNKNOWN_PRODUCT));
    EXPECT_EQ(installer.MsiQueryProductStateW(u"{0000000-0000-0000-0000-000000000000}"), INSTALLSTATE_UNKNOWN);
    EXPECT_EQ(installer.MsiQueryProductStateW(code), INSTALLSTATE_DEFAULT);
}

} // namespace
