// CWMI against Wine's WMI service (in-process under Wine). COM is initialised the way the
// program's start-up does it.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/CWMI.h"
#include "platform/ProcessHooks.h"
#include "support/CapturingDebugger.h"

namespace {

class WineWmi : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_com = std::make_unique<CComGuard>(); }
    static void TearDownTestSuite() { s_com.reset(); }
    static inline std::unique_ptr<CComGuard> s_com;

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

// Wine answers GetProcessHandleCount without filling in the count, and 0 for private bytes;
// instead, a leaked handle shows in the value of the next new handle, and leaked memory in the
// heaps' busy bytes.
std::uintptr_t NextHandle()
{
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    CloseHandle(event);
    return reinterpret_cast<std::uintptr_t>(event);
}

std::uint64_t BusyHeapBytes()
{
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
}

// Runs cycle `count` times after a tenth of that to let caches and pools settle, and expects
// the handle values and the heaps to stay where they were. `limit` is a few bytes a cycle at
// most: one leaked record, string or variant per cycle adds far more.
template <typename Cycle>
void ExpectFlat(int count, std::uint64_t limit, Cycle cycle)
{
    for (int i = 0; i < count / 10 && !::testing::Test::HasFatalFailure(); ++i)
        cycle();
    const std::uintptr_t handleBefore = NextHandle();
    const std::uint64_t bytesBefore = BusyHeapBytes();
    for (int i = 0; i < count && !::testing::Test::HasFatalFailure(); ++i)
        cycle();
    EXPECT_LE(NextHandle(), handleBefore + 8);
    EXPECT_LT(BusyHeapBytes(), bytesBefore + limit) << bytesBefore;
}

TEST_F(WineWmi, RepeatedQueriesLeakNothing)
{
    ASSERT_TRUE(wmi.Open(u"root\\CIMV2", nullptr, nullptr, true));
    const CWString query("SELECT Caption, BuildNumber FROM Win32_OperatingSystem");
    ExpectFlat(10000, 16 * 1024, [&] {
        CWString value;
        ASSERT_TRUE(wmi.OpenQuery(query, 30000));
        ASSERT_TRUE(wmi.GetProperty(value, CWString("Caption")));
        wmi.CloseQuery();
    });
}

TEST_F(WineWmi, RepeatedEnumerationsLeakNothing)
{
    // Every property of the record, the array of chassis types among them: names, variants and
    // safe arrays are given back on each pass.
    ASSERT_TRUE(wmi.Open(u"root\\CIMV2", nullptr, nullptr, true));
    const CWString query("SELECT * FROM Win32_SystemEnclosure");
    ExpectFlat(1000, 4 * 1024, [&] {
        int properties = 0;
        ASSERT_TRUE(wmi.OpenQuery(query, 30000));
        wmi.EnumerateProperties(
            [](const CWString&, const CWString&, void* context) {
                ++*static_cast<int*>(context);
                return true;
            },
            &properties);
        ASSERT_GT(properties, 1);
        wmi.CloseQuery();
    });
}

} // namespace
