// CRegistry on the real registry of a 32-bit process on 64-bit Windows (Wine's prefix). Keys are
// made below Software\AssetScanTest and removed again.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/CRegistry.h"
#include "platform/CWinRegWrapper.h"
#include "support/CapturingDebugger.h"

namespace {

const char* const kTestRoot = "Software\\AssetScanTest";

std::string UniqueKey(const char* name)
{
    return std::string(kTestRoot) + "\\" + name + "-" + std::to_string(GetCurrentProcessId());
}

// Deletes a key below HKLM\Software or HKCU\Software in one view.
void DeleteTree(HKEY root, const std::string& path, REGSAM view)
{
    HKEY software = nullptr;
    if (RegOpenKeyExA(root, "Software", 0, KEY_ALL_ACCESS | view, &software) != ERROR_SUCCESS)
        return;
    SHDeleteKeyA(software, path.substr(std::string("Software\\").size()).c_str());
    RegCloseKey(software);
}

class WineRegistry : public ::testing::Test {
protected:
    void TearDown() override
    {
        DeleteTree(HKEY_CURRENT_USER, key, 0);
        DeleteTree(HKEY_LOCAL_MACHINE, key, KEY_WOW64_32KEY);
        DeleteTree(HKEY_LOCAL_MACHINE, key, KEY_WOW64_64KEY);
    }

    CCapturingDebugger log;
    std::string key = UniqueKey(::testing::UnitTest::GetInstance()->current_test_info()->name());
};

TEST_F(WineRegistry, RoundTripsInTheUserHive)
{
    CRegistry reg(HKEY_CURRENT_USER, log, new CWinRegWrapper());
    const CWString path(key.c_str());
    ASSERT_TRUE(reg.setSingleRegistryValueString(path, CWString("Name"), CWString("Agent \xE9t\xE9"), true));
    ASSERT_TRUE(reg.setSingleRegistryValueDWORD(path, CWString("Count"), 0x80000001, false));
    EXPECT_EQ(reg.GetAccess(), KEY_QUERY_VALUE);

    CWString text;
    DWORD number = 0, type = 0, count = 0;
    ASSERT_TRUE(reg.GetStringValue(path, CWString("Name"), text));
    EXPECT_EQ(text.ToNarrowString(), "Agent \xE9t\xE9");
    ASSERT_TRUE(reg.GetDWORDValue(path, CWString("Count"), number));
    EXPECT_EQ(number, 0x80000001u);
    ASSERT_TRUE(reg.GetValueType(path, CWString("Count"), type));
    EXPECT_EQ(type, REG_DWORD);
    ASSERT_TRUE(reg.GetValueCount(path, count));
    EXPECT_EQ(count, 2u);

    ASSERT_TRUE(reg.DeleteValue(path, CWString("Name")));
    EXPECT_FALSE(reg.GetStringValue(path, CWString("Name"), text));
    ASSERT_TRUE(reg.RemoveKey(path));
    EXPECT_FALSE(reg.KeyExists(path));
    EXPECT_TRUE(log.entries.empty());
}

TEST_F(WineRegistry, ValuesLargerThanTheBuffersFail)
{
    CRegistry reg(HKEY_CURRENT_USER, log, new CWinRegWrapper());
    const CWString path(key.c_str());
    ASSERT_TRUE(reg.setSingleRegistryValueString(path, CWString("Fits"), CWString(std::string(2047, 'a')), true));
    ASSERT_TRUE(reg.setSingleRegistryValueString(path, CWString("TooBig"), CWString(std::string(2048, 'b')), true));
    CWString text;
    EXPECT_TRUE(reg.GetStringValue(path, CWString("Fits"), text));
    EXPECT_EQ(text.GetLength(), 2047u);
    EXPECT_FALSE(reg.GetStringValue(path, CWString("TooBig"), text));  // 2049 bytes with the terminator
    DWORD type = 0;
    EXPECT_FALSE(reg.GetValueType(path, CWString("Fits"), type));  // over 260 bytes
}

TEST_F(WineRegistry, TheTwoViewsOfTheMachineHive)
{
    CRegistry reg(HKEY_LOCAL_MACHINE, log, new CWinRegWrapper());
    const CWString path(key.c_str());
    reg.SetAccess(KEY_READ | KEY_WOW64_64KEY);
    ASSERT_TRUE(reg.setSingleRegistryValueDWORD(path, CWString("View"), 64, true));

    struct Case {
        REGSAM access;
        bool seen;
    };
    HKEY only32 = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &only32),
              ERROR_FILE_NOT_FOUND);
    // Wine's answer: it opens a mask naming both views in the 64-bit one; Windows refuses it (87).
    HKEY both = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ | KEY_WOW64_32KEY | KEY_WOW64_64KEY, &both),
              ERROR_SUCCESS);
    if (both)
        RegCloseKey(both);
    const Case cases[] = {
        {KEY_READ | KEY_WOW64_32KEY, true},    // the retry asks the 64-bit view in place of the 32-bit one
        {KEY_READ, true},                      // the 64-bit retry finds it
        {KEY_QUERY_VALUE, true},
        {KEY_READ | KEY_WOW64_64KEY, true},
    };
    for (const Case& c : cases) {
        reg.SetAccess(c.access);
        DWORD value = 0;
        EXPECT_EQ(reg.GetDWORDValue(path, CWString("View"), value), c.seen) << std::hex << c.access;
        EXPECT_EQ(value, c.seen ? 64u : 0u);
    }

    // The same path in the 32-bit view is another key; the process's own view is read first.
    reg.SetAccess(KEY_READ | KEY_WOW64_32KEY);
    ASSERT_TRUE(reg.setSingleRegistryValueDWORD(path, CWString("View"), 32, true));
    reg.SetAccess(KEY_READ);
    DWORD value = 0;
    ASSERT_TRUE(reg.GetDWORDValue(path, CWString("View"), value));
    EXPECT_EQ(value, 32u);
    EXPECT_TRUE(HD_IsWow64());
}

TEST_F(WineRegistry, SubKeysAndLastWriteTimes)
{
    CRegistry reg(HKEY_CURRENT_USER, log, new CWinRegWrapper());
    for (const char* child : {"Beta", "Alpha", "Gamma"})
        ASSERT_TRUE(reg.setSingleRegistryValueDWORD(CWString((key + "\\" + child).c_str()), CWString("V"), 1, true));

    std::vector<std::string> names = reg.GetAllSubKeyNames(key);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
    DWORD count = 0;
    ASSERT_TRUE(reg.GetKeyCount(CWString(key.c_str()), count));
    EXPECT_EQ(count, 3u);

    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    CWinRegWrapper api;
    HKEY handle = nullptr;
    ASSERT_EQ(api.RegOpenKeyExA(HKEY_CURRENT_USER, (key + "\\Alpha").c_str(), 0, KEY_READ, &handle), ERROR_SUCCESS);
    FILETIME written{};
    ASSERT_EQ(api.RegQueryInfoKeyA(handle, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, &written),
              ERROR_SUCCESS);
    api.RegCloseKey(handle);
    const auto ticks = [](FILETIME t) { return (ULONGLONG(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    // Written a moment ago: within a minute of now.
    EXPECT_LE(ticks(written), ticks(now) + 10000000ULL);
    EXPECT_GE(ticks(written) + 600000000ULL, ticks(now));
}

TEST_F(WineRegistry, RemoveSubKeyContainingData)
{
    CRegistry reg(HKEY_CURRENT_USER, log, new CWinRegWrapper());
    reg.SetAccess(KEY_ALL_ACCESS);
    for (const char* child : {"One", "Two", "Three"}) {
        ASSERT_TRUE(reg.setSingleRegistryValueString(CWString((key + "\\" + child).c_str()), CWString("Owner"),
                                                     CWString(std::string(child) == "Three" ? "other" : "agent"), true));
    }
    reg.RemoveSubKeyContainingData(CWString(key.c_str()), CWString("Owner"), CWString("agent"));
    EXPECT_EQ(reg.GetAllSubKeyNames(key), std::vector<std::string>{"Three"});
}

} // namespace
