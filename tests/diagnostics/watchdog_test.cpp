#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostics/WatchDog.h"
#include "DiagnosticsFakes.h"
#include "diagnostics/WatchDogPlatform.h"
#include "support/RecordingDebugger.h"

namespace {

const std::vector<std::string> kHangLines = {"WatchDog has detected a hang",
                                             "WatchDog is terminating the application"};

class WatchDogTest : public ::testing::Test {
protected:
    WatchDogTest() : platform(new FakeWatchDogPlatform), watchDog(platform, &log) {}

    RecordingDebugger log;
    FakeWatchDogPlatform* platform;  // owned by watchDog
    WatchDog watchDog;
};

TEST_F(WatchDogTest, StartsInactiveWithItsMonitor)
{
    EXPECT_TRUE(platform->monitorStarted);
    EXPECT_EQ(watchDog.GetTimeout(), 0u);
    platform->nextWait = CWatchDogPlatform::WaitResult::TimedOut;
    EXPECT_FALSE(watchDog.MonitorOnce());
    EXPECT_EQ(platform->waits, std::vector<std::uint32_t>{CWatchDogPlatform::kInfinite});
    EXPECT_EQ(platform->terminations, 0);
}

TEST_F(WatchDogTest, ActivateLogsAndSetsTheWait)
{
    watchDog.Activate(300);
    watchDog.MonitorOnce();
    watchDog.Activate(0);
    watchDog.MonitorOnce();
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"WatchDog activated", "WatchDog deactivated"}));
    EXPECT_EQ(platform->waits, (std::vector<std::uint32_t>{300, CWatchDogPlatform::kInfinite}));
    EXPECT_EQ(platform->signals, 2);
}

struct MonitorCase {
    const char* name;
    std::uint32_t lastHeartbeat;
    std::uint32_t now;  // when the wait ends
    CWatchDogPlatform::WaitResult wait;
    bool hang;
};

constexpr auto kWoken = CWatchDogPlatform::WaitResult::Woken;
constexpr auto kTimedOut = CWatchDogPlatform::WaitResult::TimedOut;

// Timeout 1000 ms throughout.
const MonitorCase kMonitorCases[] = {
    {"recent heartbeat", 5000, 5400, kWoken, false},
    {"heartbeat one tick short of the timeout", 5000, 5999, kWoken, false},
    {"woken with a heartbeat exactly one timeout old", 5000, 6000, kWoken, true},
    {"woken with an old heartbeat", 5000, 9000, kWoken, true},
    {"full timeout without a wake-up", 5000, 5400, kTimedOut, true},
    {"tick count wrapped since the heartbeat", 0xFFFFFF00u, 0x00000100u, kWoken, false},
    {"wrapped and one timeout old", 0xFFFFFF00u, 0x000002E8u, kWoken, true},
    {"heartbeat just before the wrap, woken at tick 0", 0xFFFFFFFFu, 0, kWoken, false},
};

TEST_F(WatchDogTest, MonitorDecidesByWaitAndHeartbeatAge)
{
    for (const auto& c : kMonitorCases) {
        SCOPED_TRACE(c.name);
        auto* fake = new FakeWatchDogPlatform;
        RecordingDebugger caseLog;
        WatchDog dog(fake, &caseLog);
        fake->now = c.lastHeartbeat;
        dog.Activate(1000);
        dog.Heartbeat();
        caseLog.Clear();
        fake->now = c.now;
        fake->nextWait = c.wait;
        EXPECT_EQ(dog.MonitorOnce(), c.hang);
        EXPECT_EQ(fake->terminations, c.hang ? 1 : 0);
        EXPECT_EQ(caseLog.Lines(), c.hang ? kHangLines : std::vector<std::string>{});
    }
}

TEST_F(WatchDogTest, HeartbeatsAcrossTheWrapNeverHang)
{
    // Heartbeats every 100 ms for 2 s of ticks that wrap in the middle.
    platform->now = 0xFFFFFC18u;  // 1 s before the wrap
    watchDog.Activate(300);
    platform->advanceOnWait = 100;
    for (int i = 0; i < 20; ++i) {
        ASSERT_FALSE(watchDog.MonitorOnce()) << "round " << i << " at tick " << platform->now;
        watchDog.Heartbeat();
    }
    EXPECT_EQ(platform->terminations, 0);
}

TEST_F(WatchDogTest, TimeInactiveDoesNotCountAsAHang)
{
    platform->now = 61000;  // armed a minute after construction at tick 1000
    watchDog.Activate(5000);
    platform->now = 61010;
    EXPECT_FALSE(watchDog.MonitorOnce());
    EXPECT_EQ(platform->terminations, 0);
}

TEST_F(WatchDogTest, DeactivatedWatchDogIgnoresOldHeartbeats)
{
    watchDog.Activate(300);
    watchDog.Activate(0);
    platform->now += 100000;
    platform->nextWait = kTimedOut;
    EXPECT_FALSE(watchDog.MonitorOnce());
    EXPECT_FALSE(watchDog.CheckLimits());
    EXPECT_EQ(platform->terminations, 0);
}

struct LimitCase {
    const char* name;
    std::uint32_t timeout;
    int uploadLimit;
    int uploadErrors;
    int exceptionLimit;
    int exceptions;
    const char* line;  // null: no limit reached
};

const LimitCase kLimitCases[] = {
    {"inactive ignores reached limits", 0, 1, 5, 1, 5, nullptr},
    {"nothing counted", 1000, 3, 0, 1, 0, nullptr},
    {"exception limit 2, one counted", 1000, 0, 0, 2, 1, nullptr},
    {"exception limit 2, two counted", 1000, 0, 0, 2, 2, "WatchDog has detected too many exceptions"},
    {"exception limit 0 is off", 1000, 0, 0, 0, 9, nullptr},
    {"negative exception limit is off", 1000, 0, 0, -1, 9, nullptr},
    {"upload limit reached", 1000, 3, 3, 1, 0, "WatchDog has detected too many upload errors"},
    {"upload limit checked first", 1000, 3, 4, 1, 1, "WatchDog has detected too many upload errors"},
    {"upload limit 0 is off", 1000, 0, 9, 0, 0, nullptr},
};

TEST_F(WatchDogTest, CheckLimitsEndsTheProcessAtALimit)
{
    for (const auto& c : kLimitCases) {
        SCOPED_TRACE(c.name);
        auto* fake = new FakeWatchDogPlatform;
        RecordingDebugger caseLog;
        WatchDog dog(fake, &caseLog);
        dog.SetUploadErrorLimit(c.uploadLimit);
        dog.SetExceptionLimit(c.exceptionLimit);
        dog.Activate(c.timeout);
        for (int i = 0; i < c.uploadErrors; ++i)
            dog.CountUploadError();
        for (int i = 0; i < c.exceptions; ++i)
            dog.CountException();
        caseLog.Clear();
        EXPECT_EQ(dog.CheckLimits(), c.line != nullptr);
        if (c.line != nullptr)
            EXPECT_EQ(caseLog.Lines(), (std::vector<std::string>{c.line, "WatchDog is terminating the application"}));
        else
            EXPECT_TRUE(caseLog.Lines().empty());
        EXPECT_EQ(fake->terminations, c.line != nullptr ? 1 : 0);
    }
}

TEST_F(WatchDogTest, ClearedCountersStartOver)
{
    watchDog.SetExceptionLimit(2);
    watchDog.Activate(1000);
    watchDog.CountException();
    watchDog.CountException();
    watchDog.ClearCounters();
    EXPECT_FALSE(watchDog.CheckLimits());
    watchDog.CountException();
    EXPECT_FALSE(watchDog.CheckLimits());
    watchDog.CountException();
    EXPECT_TRUE(watchDog.CheckLimits());
}

TEST_F(WatchDogTest, LimitChangesWakeTheMonitor)
{
    watchDog.SetExceptionLimit(4);
    watchDog.SetUploadErrorLimit(0);
    watchDog.Heartbeat();
    EXPECT_EQ(platform->signals, 3);
}

TEST_F(WatchDogTest, LogsEachNewWholeMiBPeak)
{
    const struct {
        std::uint32_t kib;
        const char* line;
    } steps[] = {
        {512, nullptr},                       // below 1 MiB
        {20787, "Max Memory=20MB"},           // 20.3 MiB
        {21401, nullptr},                     // 20.9 MiB
        {21504, "Max Memory=21MB"},           // 21.0 MiB
        {10240, nullptr},                     // shrinking logs nothing
        {21600, nullptr},                     // back within the known MiB
        {30720, "Max Memory=30MB"},
    };
    for (const auto& step : steps) {
        log.Clear();
        platform->workingSetKiB = step.kib;
        watchDog.Heartbeat();
        EXPECT_EQ(log.Lines(), step.line ? std::vector<std::string>{step.line} : std::vector<std::string>{})
            << step.kib << " KiB";
    }
    EXPECT_EQ(watchDog.GetPeakWorkingSetKiB(), 30720u);
}

}  // namespace
