#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "diagnostics/CDateAndTime.h"
#include "diagnostics/WatchDogPlatform.h"
#include "support/FakeTimeWrappers.h"
#include "support/FakeWinBaseWrapper.h"

// 2024-03-05 07:08:09 UTC, converted with no offset: the date stamp "05-03-2024 07:08:09: ".
constexpr std::int64_t kFixedNow = 1709622489;

inline CDateAndTime* NewFixedDateAndTime()
{
    auto* clock = new CFakeClock();
    clock->state->now = kFixedNow;
    return new CDateAndTime(clock, new CFakeTimeWrapper());
}

// A system wrapper whose module file name (and last error) the test sets.
inline CFakeWinBaseWrapper* NewWinBase(const std::string& moduleFileName = "C:\\Program Files\\Agent\\assetscan.exe")
{
    auto* winBase = new CFakeWinBaseWrapper();
    winBase->state->moduleFileName = moduleFileName;
    return winBase;
}

// A clock the test sets and a wake event whose waits return what the test scripts.
class FakeWatchDogPlatform : public CWatchDogPlatform {
public:
    std::uint32_t now = 1000;
    std::uint32_t workingSetKiB = 0;
    WaitResult nextWait = WaitResult::Woken;
    std::uint32_t advanceOnWait = 0;  // milliseconds that pass during each wait
    std::vector<std::uint32_t> waits;
    int signals = 0;
    int terminations = 0;
    bool monitorStarted = false;

    std::uint32_t GetTickCount() override { return now; }
    void SetWakeEvent() override { ++signals; }
    WaitResult WaitForWakeEvent(std::uint32_t milliseconds) override
    {
        waits.push_back(milliseconds);
        now += advanceOnWait;
        return nextWait;
    }
    std::uint32_t GetWorkingSetKiB() override { return workingSetKiB; }
    void StartMonitorThread(void (*)(void*), void*) override { monitorStarted = true; }
    void TerminateProcess() override { ++terminations; }
};
