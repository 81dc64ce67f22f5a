#pragma once

#include <cstdint>

#include "diagnostics/WatchDog.h"
#include "diagnostics/WatchDogPlatform.h"

// A process-wide watchdog for the life of the object that counts heartbeats and starts no
// thread (so a test process under Wine stays single-threaded).
class CountingWatchDog : public WatchDog {
public:
    CountingWatchDog() : WatchDog(new Platform, nullptr), m_previous(HD_SetWatchDog(this)) {}
    ~CountingWatchDog() override { HD_SetWatchDog(m_previous); }
    CountingWatchDog(const CountingWatchDog&) = delete;
    CountingWatchDog& operator=(const CountingWatchDog&) = delete;

    void Heartbeat() override { ++heartbeats; }

    int heartbeats = 0;

private:
    class Platform : public CWatchDogPlatform {
    public:
        std::uint32_t GetTickCount() override { return 0; }
        void SetWakeEvent() override {}
        WaitResult WaitForWakeEvent(std::uint32_t) override { return WaitResult::Woken; }
        std::uint32_t GetWorkingSetKiB() override { return 0; }
        void StartMonitorThread(void (*)(void*), void*) override {}
        void TerminateProcess() override {}
    };

    WatchDog* m_previous;
};
