#pragma once

#include <cstdint>

// What the watchdog needs from the system: the millisecond tick count, its auto-reset wake-up
// event, the working set, its monitor thread and the way to end the process. Tests drive the
// watchdog's logic through a fake of this interface (a clock they set, scripted waits).
class CWatchDogPlatform {
public:
    static constexpr std::uint32_t kInfinite = 0xFFFFFFFFu;

    enum class WaitResult { Woken, TimedOut };

    virtual ~CWatchDogPlatform() = default;

    // Milliseconds since the system started, as a 32-bit value that wraps after about 49.7 days.
    virtual std::uint32_t GetTickCount() = 0;
    // Releases one wait on the wake event; signals made while nobody waits count as one.
    virtual void SetWakeEvent() = 0;
    // Waits until the wake event is signalled or the time runs out (kInfinite: no limit).
    virtual WaitResult WaitForWakeEvent(std::uint32_t milliseconds) = 0;
    // Working set of this process in KiB; 0 when it cannot be read.
    virtual std::uint32_t GetWorkingSetKiB() = 0;
    // Runs entry(argument) on a thread of its own, which is never joined.
    virtual void StartMonitorThread(void (*entry)(void*), void* argument) = 0;
    // Ends the whole process at once with exit code 0, without running the destructors of the
    // process-wide objects another thread may still be using. The real layers do not return.
    virtual void TerminateProcess() = 0;
};

// The real layer of this build (Windows or POSIX).
CWatchDogPlatform* HD_CreateWatchDogPlatform();
