// COperatingSystemInfo on Wine's default system: Windows 7 SP1 (6.1.7601, a workstation).

#include <gtest/gtest.h>
#include <windows.h>

#include "platform/COperatingSystemInfo.h"
#include "platform/ProcessHooks.h"

namespace {

TEST(WineOperatingSystem, DefaultPrefixIsWindows7Sp1)
{
    CComGuard com;
    COperatingSystemInfo info;
    EXPECT_TRUE(info.IsWindowsNT());
    EXPECT_TRUE(info.IsWindows7());
    EXPECT_TRUE(info.IsWindows7SP1OrGreater());
    EXPECT_FALSE(info.IsWindows8OrGreater());
    EXPECT_FALSE(info.IsWindowsServer2008R2OrGreater());
    EXPECT_EQ(info.GetMajorVersion(), 6u);
    EXPECT_EQ(info.GetMinorVersion(), 1u);
    EXPECT_EQ(info.GetBuildNumber(), 7601u);
    CWString servicePack, name, detailed;
    info.GetServicePack(servicePack);
    EXPECT_EQ(servicePack.ToNarrowString(), "Service Pack 1");
    // Wine's GetProductInfo answers 28 (Ultimate N), which the edition table lacks, and Wine
    // has no EditionID: no edition words.
    ASSERT_TRUE(info.GetWindowsVersionName(false, name, false));
    EXPECT_EQ(name.ToNarrowString(), "Microsoft Windows 7, 64-bit");
    ASSERT_TRUE(info.GetWindowsVersionName(true, detailed, false));
    EXPECT_EQ(detailed.ToNarrowString(), "Microsoft Windows 7, 64-bit Service Pack 1 (build 7601)");
}

} // namespace
