#pragma once

#include <cstdint>
#include <vector>

#include "diagnostics/WatchDogPlatform.h"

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
