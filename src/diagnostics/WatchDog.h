#pragma once

#include <atomic>
#include <cstdint>

class CDebugger;
class CWatchDogPlatform;

// Ends the process when the scan stops making progress: code that makes progress calls
// Heartbeat; when none arrives for longer than the timeout the monitor thread logs the hang and
// ends the process with exit code 0. Also counts structured exceptions and upload errors against
// their limits, and logs each new whole-MiB peak of the working set.
//
// A watchdog with a running monitor thread must outlive it: the process-wide one
// (HD_GetWatchDog) is never destroyed.
class WatchDog {
public:
    // The real platform layer; logs to the process-wide debugger.
    WatchDog();
    // Takes ownership of platform. log may be null (the process-wide debugger) and is not owned.
    WatchDog(CWatchDogPlatform* platform, CDebugger* log);
    virtual ~WatchDog();

    WatchDog(const WatchDog&) = delete;
    WatchDog& operator=(const WatchDog&) = delete;

    // Sets the hang timeout in milliseconds; 0 stops all watching.
    virtual void Activate(std::uint32_t timeoutMs);
    virtual void Heartbeat();
    // False when no limit is reached (always false while inactive); a reached limit ends the process.
    virtual bool CheckLimits();
    virtual void SetUploadErrorLimit(int limit);
    virtual void SetExceptionLimit(int limit);
    virtual void CountException();
    virtual void CountUploadError();
    // Sets the exception and upload-error counters to 0.
    virtual void ClearCounters();

    std::uint32_t GetTimeout() const { return timeout_.load(); }
    int GetExceptionCount() const { return exceptions_.load(); }
    std::uint32_t GetPeakWorkingSetKiB() const { return peakWorkingSetKiB_.load(); }

    // One round of the monitor loop: waits for a wake-up or the timeout, then decides. Returns
    // true when it found a hang (and ended the process).
    bool MonitorOnce();

private:
    static void MonitorThread(void* self);
    void Write(const char* text);
    void Terminate();

    CWatchDogPlatform* platform_;
    CDebugger* log_;
    std::atomic<std::uint32_t> lastHeartbeat_;
    std::atomic<std::uint32_t> timeout_{0};
    std::atomic<int> uploadErrors_{0};
    std::atomic<int> uploadErrorLimit_{3};
    std::atomic<int> exceptions_{0};
    std::atomic<int> exceptionLimit_{1};
    std::atomic<std::uint32_t> peakWorkingSetKiB_{0};
};

// The process-wide watchdog, created with its monitor thread on first use and never destroyed.
WatchDog& HD_GetWatchDog();
// Replaces the process-wide watchdog (tests use one on a fake platform); returns the previous one,
// which the caller owns. Null brings back a real one on the next HD_GetWatchDog.
WatchDog* HD_SetWatchDog(WatchDog* watchDog);
