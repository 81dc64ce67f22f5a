// The boot time from its sources in order: 64-bit tick count, up-time counter, WMI, tick count.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "config/CPerformanceCounter.h"
#include "config/CPerformanceQuery.h"
#include "config/CPerformanceUtils.h"
#include "config/LastBootTimeUtils.h"
#include "support/FakePdhWrapper.h"
#include "support/FakeTimeWrappers.h"
#include "platform/CWMI.h"
#include "support/FakeWinBaseWrapper.h"
#include "support/FakeWmi.h"
#include "support/RecordingDebugger.h"
#include "support/TimeZone.h"

namespace {

constexpr std::int64_t kNow = 1721032200;  // 2024-07-15 08:30:00 UTC

struct Sources {
    std::shared_ptr<CFakeWinBaseWrapper::State> system = std::make_shared<CFakeWinBaseWrapper::State>();
    std::vector<std::string> pdhCalls;
    bool counterNamed = true;
    double upTime = 0;  // seconds the counter reports
    std::int64_t now = kNow;
    CFakeWmiService wmi;  // no Win32_OperatingSystem unless a test adds it: that source fails
    RecordingDebugger log;

    std::unique_ptr<LastBootTimeUtils> Make()
    {
        auto* names = new FakePdhWrapper;
        names->calls = &pdhCalls;
        if (counterNamed) {
            names->names[2] = u"System";
            names->names[674] = u"System Up Time";
        }
        auto* query = new FakePdhWrapper;
        query->calls = &pdhCalls;
        auto* counter = new FakePdhWrapper;
        counter->calls = &pdhCalls;
        counter->value = upTime;
        auto clock = std::make_shared<CFakeClock::State>();
        clock->now = now;
        return std::make_unique<LastBootTimeUtils>(new CFakeWinBaseWrapper(system), new CPerformanceUtils(names),
                                                   new CWMI(wmi.NewApi(), log), new CPerformanceQuery(query), new CPerformanceCounter(counter),
                                                   new CFakeClock(clock));
    }
};

bool Called(const std::vector<std::string>& calls, const std::string& name)
{
    return std::find(calls.begin(), calls.end(), name) != calls.end();
}

TEST(LastBootTime, TickCount64OfTwoHoursAnswersAlone)
{
    Sources sources;
    sources.system->tickCount64 = 2 * 3600 * 1000 + 999;  // part seconds are dropped
    sources.upTime = 50;
    std::int64_t boot = 0;
    ASSERT_TRUE(sources.Make()->DetermineBootTime(boot));
    EXPECT_EQ(boot, kNow - 7200);
    EXPECT_TRUE(sources.pdhCalls.empty()) << "no other source is tried";
    EXPECT_EQ(sources.system->CallCount("GetTickCount"), 0);
}

TEST(LastBootTime, UpTimeCounterIsSampledTwiceAHundredMillisecondsApart)
{
    Sources sources;  // no GetTickCount64 (0)
    sources.upTime = 3600.9;
    sources.system->tickCount = 99 * 1000;
    std::int64_t boot = 0;
    ASSERT_TRUE(sources.Make()->DetermineBootTime(boot));
    EXPECT_EQ(boot, kNow - 3600);
    EXPECT_EQ(sources.system->sleeps, (std::vector<DWORD>{100}));
    EXPECT_EQ(std::count(sources.pdhCalls.begin(), sources.pdhCalls.end(), "PdhCollectQueryData"), 2);
    EXPECT_EQ(sources.system->CallCount("GetTickCount"), 0);
}

TEST(LastBootTime, FallsBackToTheTickCountWhenTheCounterFails)
{
    const struct {
        const char* name;
        bool named;
        double upTime;
    } cases[] = {
        {"counter names unknown", false, 3600},
        {"value below one second", true, 0.5},
    };
    for (const auto& c : cases) {
        Sources sources;
        sources.counterNamed = c.named;
        sources.upTime = c.upTime;
        sources.system->tickCount = 5000 * 1000 + 500;
        std::int64_t boot = 0;
        ASSERT_TRUE(sources.Make()->DetermineBootTime(boot)) << c.name;
        EXPECT_EQ(boot, kNow - 5000) << c.name;
        EXPECT_EQ(sources.system->CallCount("GetTickCount"), 1) << c.name;
        EXPECT_EQ(Called(sources.pdhCalls, "PdhAddCounterW"), c.named) << c.name;
    }
}

TEST(LastBootTime, WmiAnswersWhenTheCounterFailsOrLogsWhyNot)
{
    ScopedTimeZone zone("UTC0");
    const std::int64_t kTickBoot = kNow - 5000;
    const struct {
        const char* name;
        bool hasClass;
        CWmiValue value;
        std::int64_t expected;
        const char* line;  // the source's failure line, if any
    } cases[] = {
        {"date", true, CWmiValue::String(u"20240715063000.000000+000"), kNow - 7200, nullptr},
        {"year only", true, CWmiValue::String(u"2024"), kTickBoot,
         "LastBootTimeUtils::DetermineBootTime: not all date parts scanned in datestring"},
        {"empty", true, CWmiValue::String(u""), kTickBoot,
         "CContext::DetermineBootTime: [LastBootUpTime] returned as null from WMI"},
        {"null", true, CWmiValue::Null(), kTickBoot, "CContext::DetermineBootTime: wmi GetProperty [LastBootUpTime] failed"},
        {"no class", false, CWmiValue::Null(), kTickBoot, "CContext::DetermineBootTime: wmi OpenQuery failed"},
    };
    for (const auto& c : cases) {
        Sources sources;
        ScopedDebugger scoped(&sources.log);
        sources.counterNamed = false;
        sources.system->tickCount = 5000 * 1000;
        if (c.hasClass)
            sources.wmi.AddRow(u"Win32_OperatingSystem", {{u"LastBootUpTime", c.value}});
        std::int64_t boot = 0;
        {
            ASSERT_TRUE(sources.Make()->DetermineBootTime(boot)) << c.name;
        }
        EXPECT_EQ(boot, c.expected) << c.name;
        EXPECT_EQ(sources.system->CallCount("GetTickCount"), c.line ? 1 : 0) << c.name;
        if (c.line)
            EXPECT_TRUE(sources.log.Contains(c.line)) << c.name;
        EXPECT_EQ(sources.wmi.LiveObjects(), 0) << c.name;
        EXPECT_EQ(sources.wmi.LiveStrings(), 0) << c.name;
    }
}

TEST(LastBootTime, FailsWhenEvenTheTickCountGivesNoTimeAfter1970)
{
    Sources sources;
    sources.counterNamed = false;
    sources.now = 100;
    sources.system->tickCount = 200 * 1000;
    std::int64_t boot = 42;
    EXPECT_FALSE(sources.Make()->DetermineBootTime(boot));
    EXPECT_EQ(boot, 42);
}

}  // namespace
