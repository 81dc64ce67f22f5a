// CWMI against Wine's WMI service (in-process under Wine). COM is initialised the way the
// program's start-up does it.

#include <gtest/gtest.h>
#include <windows.h>
#include <objbase.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/CWMI.h"
#include "support/CapturingDebugger.h"

namespace {

class WineWmi : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_NONE, RPC_C_IMP_LEVEL_IMPERSONATE,
                             nullptr, EOAC_NONE, nullptr);
    }
    static void TearDownTestSuite() { CoUninitialize(); }

    CCapturingDebugger log;
    CWMI wmi{new CWbemApi(), log};
};

std::string ComputerName()
{
    char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = sizeof(name);
    GetComputerNameA(name, &size);
    return name;
}

TEST_F(WineWmi, OperatingSystemValuesAsText)
{
    ASSERT_TRUE(wmi.Open(u"root\\CIMV2", nullptr, nullptr, true)) << ::testing::PrintToString(log.Texts());
    HRESULT status = 99;
    ASSERT_TRUE(wmi.OpenQuery(CWString("SELECT * FROM Win32_OperatingSystem"), 30000, &status));
    EXPECT_EQ(status, 0);
    struct Case {
        const char* property;
        const char* text;  // null: any non-empty text
    };
    const Case cases[] = {
        {"BuildNumber", "7601"},            // Wine's default prefix is Windows 7 SP1
        {"Version", "6.1.7601"},
        {"OSType", "18"},                   // an integer
        {"Caption", "Microsoft Windows 7 Professional"},
        {"LastBootUpTime", nullptr},        // a date-time, as text
    };
    for (const Case& c : cases) {
        CWString value;
        EXPECT_TRUE(wmi.GetProperty(value, CWString(c.property))) << c.property;
        if (c.text)
            EXPECT_EQ(value.ToNarrowString(), c.text) << c.property;
        else
            EXPECT_FALSE(value.IsEmpty()) << c.property;
    }
    FILETIME boot{};
    EXPECT_TRUE(wmi.GetPropertyFileTime(boot, "LastBootUpTime"));
    EXPECT_NE(boot.dwHighDateTime, 0u);
    char buffer[5];
    EXPECT_TRUE(wmi.GetPropertyToBuffer(buffer, "BuildNumber", sizeof(buffer)));
    EXPECT_STREQ(buffer, "7601");
    EXPECT_FALSE(wmi.GetNextRecord(30000, &status));
    EXPECT_EQ(status, 1);
}

TEST_F(WineWmi, ArrayJoinedByComma)
{
    ASSERT_TRUE(wmi.Open(u"root\\CIMV2", nullptr, nullptr, true));
    ASSERT_TRUE(wmi.OpenQuery(CWString("SELECT * FROM Win32_SystemEnclosure"), 30000));
    std::vector<std::pair<std::string, std::string>> seen;
    wmi.EnumerateProperties(
        [](const CWString& name, const CWString& value, void* context) {
            static_cast<std::vector<std::pair<std::string, std::string>>*>(context)->emplace_back(
                name.ToNarrowString(), value.ToNarrowString());
            return true;
        },
        &seen);
    bool found = false;
    for (const auto& [name, value] : seen) {
        if (name == "ChassisTypes") {
            found = true;
            // One element: a number (Wine puts garbage into its upper 16 bits).
            EXPECT_FALSE(value.empty());
            EXPECT_EQ(value.find(','), std::string::npos) << value;
        }
    }
    EXPECT_TRUE(found) << ::testing::PrintToString(seen);
}

TEST_F(WineWmi, QueryWithoutRows)
{
    ASSERT_TRUE(wmi.Open(u"root\\CIMV2", nullptr, nullptr, true));
    HRESULT status = 99;
    // Wine has no tape drives (nor the class): zero rows.
    EXPECT_FALSE(wmi.OpenQuery(CWString("SELECT * FROM Win32_TapeDrive"), 30000, &status));
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(log.entries.empty()) << ::testing::PrintToString(log.Texts());
}

TEST_F(WineWmi, FailingQuery)
{
    ASSERT_TRUE(wmi.Open(u"root\\CIMV2", nullptr, nullptr, true));
    HRESULT status = 99;
    EXPECT_FALSE(wmi.OpenQuery(CWString("SELEC * FRM Win32_OperatingSystem"), 30000, &status));
    EXPECT_EQ(status, 99);
    EXPECT_EQ(log.Texts(), std::vector<std::string>{"CWMI::OpenQuery ExecQuery failed"});
}

TEST_F(WineWmi, LoopbackAddressFailsAndTheComputerNameConnects)
{
    EXPECT_FALSE(wmi.Open(u"\\\\127.0.0.1\\ROOT\\CIMV2", nullptr, nullptr, true));
    EXPECT_EQ(log.Texts(), std::vector<std::string>{"CWMI::Open ConnectServer failed: transport failure"});

    CUser user;
    log.entries.clear();
    EXPECT_TRUE(user.ConnectWMI(wmi, CWString("127.0.0.1"), CWString(ComputerName().c_str()), CWString("")));
    EXPECT_EQ(log.entries.size(), 1u);
    EXPECT_TRUE(wmi.OpenQuery(CWString("SELECT Name FROM Win32_ComputerSystem"), 30000));
}

TEST_F(WineWmi, RepeatedQueriesLeakNothing)
{
    ASSERT_TRUE(wmi.Open(u"root\\CIMV2", nullptr, nullptr, true));
    const CWString query("SELECT Caption, BuildNumber FROM Win32_OperatingSystem");
    auto cycle = [&](int count) {
        for (int i = 0; i < count; ++i) {
            CWString value;
            ASSERT_TRUE(wmi.OpenQuery(query, 30000));
            ASSERT_TRUE(wmi.GetProperty(value, CWString("Caption")));
            wmi.CloseQuery();
        }
    };
    // Wine answers 0 for GetProcessHandleCount and for private bytes; instead, a leaked handle
    // shows in the value of the next new handle, and leaked memory in the heaps' busy bytes.
    auto nextHandle = [] {
        HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        CloseHandle(event);
        return reinterpret_cast<std::uintptr_t>(event);
    };
    auto busyBytes = [] {
        HANDLE heaps[64];
        const DWORD count = GetProcessHeaps(64, heaps);
        std::uint64_t total = 0;
        for (DWORD i = 0; i < count && i < 64; ++i) {
            PROCESS_HEAP_ENTRY entry{};
            HeapLock(heaps[i]);
            while (HeapWalk(heaps[i], &entry)) {
                if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY)
                    total += entry.cbData;
            }
            HeapUnlock(heaps[i]);
        }
        return total;
    };
    cycle(1000);  // caches and pools settle first
    const std::uintptr_t handleBefore = nextHandle();
    const std::uint64_t bytesBefore = busyBytes();
    cycle(10000);
    EXPECT_LE(nextHandle(), handleBefore + 8);
    // One leaked record per cycle adds some 3 MB here; 16 KB is less than two bytes a cycle.
    EXPECT_LT(busyBytes(), bytesBefore + 16 * 1024) << bytesBefore;
}

} // namespace
