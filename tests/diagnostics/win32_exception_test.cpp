#include <gtest/gtest.h>

#include <string>

#include "DiagnosticsFakes.h"
#include "diagnostics/CWin32Exception.h"
#include "diagnostics/WatchDog.h"
#include "support/RecordingDebugger.h"

namespace {

struct DescribeCase {
    std::uint32_t code;
    std::uintptr_t address;
    bool known;
    const char* text;
};

const DescribeCase kDescriptions[] = {
    {0xC0000005u, 0x0040100Au, true, "Exception ACCESS_VIOLATION (0xc0000005) at address 0x0040100a."},
    {0xC0000094u, 0xDEADBEEFu, true, "Exception INT_DIVIDE_BY_ZERO (0xc0000094) at address 0xdeadbeef."},
    {0x80000001u, 0, true, "Exception GUARD_PAGE (0x80000001) at address 0x00000000."},
    {0xC00000FDu, 0x10u, true, "Exception STACK_OVERFLOW (0xc00000fd) at address 0x00000010."},
    {0xC000008Cu, 0x1234u, true, "Exception ARRAY_BOUNDS_EXCEEDED (0xc000008c) at address 0x00001234."},
    {0xC0000096u, 0x1234u, true, "Exception PRIV_INSTRUCTION (0xc0000096) at address 0x00001234."},
    {0xE06D7363u, 0x1234u, false, "Unknown exception."},  // a C++ exception of another compiler
    {0xC0000007u, 0x1234u, false, "Unknown exception."},  // between two known codes
    {0, 0, false, "Unknown exception."},
};

TEST(Win32Exception, DescribesKnownCodesByName)
{
    for (const auto& c : kDescriptions) {
        char buffer[512];
        EXPECT_EQ(CWin32Exception(c.code, c.address).Describe(buffer, sizeof(buffer)), c.known) << c.text;
        EXPECT_STREQ(buffer, c.text);
    }
}

TEST(Win32Exception, DescriptionIsCutToTheBuffer)
{
    char buffer[12];
    CWin32Exception(0xC0000005u, 1).Describe(buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, "Exception A");
}

TEST(Win32Exception, ReportLogsAndCountsKnownAndUnknownCodes)
{
    RecordingDebugger log;
    ScopedDebugger installed(&log);
    WatchDog watchDog(new FakeWatchDogPlatform, &log);
    WatchDog* const previous = HD_SetWatchDog(&watchDog);
    CWin32Exception(0xC0000005u, 0x401000u).Report();
    CWin32Exception(0x12345678u, 0x401000u).Report();
    HD_SetWatchDog(previous);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               "Exception ACCESS_VIOLATION (0xc0000005) at address 0x00401000.",
                               "Unknown exception.",
                           }));
    EXPECT_EQ(watchDog.GetExceptionCount(), 2);
}

}  // namespace
