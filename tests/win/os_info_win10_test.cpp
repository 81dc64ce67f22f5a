// COperatingSystemInfo in a prefix switched to Windows 10 with "winecfg /v win10".

#include <gtest/gtest.h>
#include <windows.h>

#include "platform/COperatingSystemInfo.h"
#include "platform/ProcessHooks.h"

namespace {

TEST(WineOperatingSystem, Windows10Prefix)
{
    CComGuard com;
    COperatingSystemInfo info;
    EXPECT_TRUE(info.IsWindows10());
    EXPECT_TRUE(info.IsWindows10OrGreater());
    EXPECT_FALSE(info.IsWindowsServer10OrGreater());
    EXPECT_EQ(info.GetMajorVersion(), 10u);
    EXPECT_EQ(info.GetMinorVersion(), 0u);
    EXPECT_EQ(info.GetBuildNumber(), 18362u);  // Wine's Windows 10 build
    CWString caption, name, detailed;
    ASSERT_TRUE(info.GetWindowsVersionWmi(caption));
    ASSERT_TRUE(info.GetWindowsVersionName(false, name, false));
    ASSERT_TRUE(info.GetWindowsVersionName(true, detailed, false));
    EXPECT_EQ(name.ToNarrowString(), caption.ToNarrowString() + ", 64-bit");
    EXPECT_EQ(detailed.ToNarrowString(), caption.ToNarrowString() + ", 64-bit (build 18362)");
    EXPECT_EQ(caption.ToNarrowString().rfind("Microsoft Windows 10", 0), 0u) << caption.ToNarrowString();
}

} // namespace
