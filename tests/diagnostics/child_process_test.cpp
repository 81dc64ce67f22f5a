#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace {

constexpr int kTimeLimitSeconds = 120;

// The messages of the child's debug log: each line without its date stamp and prefix.
std::vector<std::string> Messages(const TempDir& dir)
{
    std::vector<std::string> messages;
    std::istringstream in(TempDir::ReadFile(dir.File("debug.log")));
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::size_t prefixEnd = line.find("): ");
        messages.push_back(prefixEnd == std::string::npos ? line : line.substr(prefixEnd + 3));
    }
    return messages;
}

std::string Joined(const std::vector<std::string>& messages)
{
    std::string text;
    for (const auto& m : messages)
        text += m + "\n";
    return text;
}

ChildResult RunDiagChild(const std::vector<std::string>& arguments)
{
    return RunChild(ASSETSCAN_DIAG_CHILD, arguments, kTimeLimitSeconds);
}

TEST(WatchDogProcess, HangEndsTheProcessWithinASecondAndExitCodeZero)
{
    // Armed with 300 ms, the child then blocks for a second; it returns 3 if nothing stops it.
    TempDir dir;
    const ChildResult result = RunDiagChild({"hang", dir.Path().string(), "300", "1000"});
    ASSERT_TRUE(result.started);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.exitCode, 0);
    const auto messages = Messages(dir);
    ASSERT_GE(messages.size(), 3u) << Joined(messages);
    EXPECT_EQ(messages.front(), "WatchDog activated");
    EXPECT_EQ(messages[messages.size() - 2], "WatchDog has detected a hang") << Joined(messages);
    EXPECT_EQ(messages.back(), "WatchDog is terminating the application") << Joined(messages);
}

TEST(WatchDogProcess, HeartbeatsEvery100MsKeepTheProcessRunning)
{
    TempDir dir;
    const ChildResult result = RunDiagChild({"heartbeat", dir.Path().string(), "300", "100", "2000"});
    ASSERT_TRUE(result.started);
    EXPECT_EQ(result.exitCode, 0);
    const auto messages = Messages(dir);
    ASSERT_GE(messages.size(), 3u) << Joined(messages);
    EXPECT_EQ(messages.front(), "WatchDog activated");
    EXPECT_EQ(messages[messages.size() - 2], "WatchDog deactivated") << Joined(messages);
    EXPECT_EQ(messages.back(), "child: finished") << Joined(messages);
}

struct FaultCase {
    const char* kind;
    const char* description;  // up to the address
    // qemu-i386 hands Wine no trap number with the signal, so Wine guesses the code from the signal.
    const char* underQemu;
};

const FaultCase kFaults[] = {
    {"null", "Exception ACCESS_VIOLATION (0xc0000005) at address 0x",
     "Exception ILLEGAL_INSTRUCTION (0xc000001d) at address 0x"},
    {"divide", "Exception INT_DIVIDE_BY_ZERO (0xc0000094) at address 0x",
     "Exception FLT_INVALID_OPERATION (0xc0000090) at address 0x"},
};

bool WineUnderQemu()
{
    return std::getenv("ASSETSCAN_WINE_UNDER_QEMU") != nullptr;
}

bool IsHexAddress(const std::string& text)
{
    // Eight or more lowercase hexadecimal digits and the closing full stop.
    if (text.size() < 9 || text.back() != '.')
        return false;
    return text.find_first_not_of("0123456789abcdef") == text.size() - 1;
}

TEST(FaultProcess, MainThreadFaultIsReportedAndTheRunEndsWithExitCodeZero)
{
    for (const auto& c : kFaults) {
        SCOPED_TRACE(c.kind);
        TempDir dir;
        const ChildResult result = RunDiagChild({"fault", dir.Path().string(), c.kind});
        ASSERT_TRUE(result.started);
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(result.exitCode, 0);
        const auto messages = Messages(dir);
        ASSERT_EQ(messages.size(), 3u) << Joined(messages);
        EXPECT_EQ(messages[0], "WatchDog activated");
        const std::string description = WineUnderQemu() ? c.underQemu : c.description;
        EXPECT_EQ(messages[1].substr(0, description.size()), description) << messages[1];
        EXPECT_TRUE(IsHexAddress(messages[1].substr(description.size()))) << messages[1];
        EXPECT_EQ(messages[2], "WatchDog deactivated");
    }
}

}  // namespace

namespace {

TEST(FaultProcess, FaultsOfOtherThreadsAreLeftToTheSystem)
{
#ifdef _WIN32
    GTEST_SKIP() << "Wine starts its crash debugger for an unhandled fault; the filter's thread check runs on Linux";
#endif
    TempDir dir;
    const ChildResult result = RunDiagChild({"fault-thread", dir.Path().string()});
    ASSERT_TRUE(result.started);
    EXPECT_FALSE(result.timedOut);
    EXPECT_FALSE(result.exited) << "exit code " << result.exitCode;
    for (const auto& message : Messages(dir))
        EXPECT_EQ(message.find("Exception"), std::string::npos) << message;
}

}  // namespace
