#include <windows.h>
#include <psapi.h>

#include "diagnostics/WatchDogPlatform.h"

namespace {

struct ThreadStart {
    void (*entry)(void*);
    void* argument;
};

DWORD WINAPI RunThread(LPVOID parameter)
{
    const ThreadStart start = *static_cast<ThreadStart*>(parameter);
    delete static_cast<ThreadStart*>(parameter);
    start.entry(start.argument);
    return 0;
}

class WinWatchDogPlatform : public CWatchDogPlatform {
public:
    WinWatchDogPlatform()
        : event_(CreateEventA(nullptr, FALSE, FALSE, nullptr)),
          process_(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, GetCurrentProcessId()))
    {
    }

    ~WinWatchDogPlatform() override
    {
        // The monitor thread is not stopped: it ends with the process.
        if (process_ != nullptr)
            CloseHandle(process_);
        if (thread_ != nullptr)
            CloseHandle(thread_);
        if (event_ != nullptr)
            CloseHandle(event_);
    }

    std::uint32_t GetTickCount() override
    {
        return ::GetTickCount();
    }

    void SetWakeEvent() override
    {
        if (event_ != nullptr)
            SetEvent(event_);
    }

    WaitResult WaitForWakeEvent(std::uint32_t milliseconds) override
    {
        const DWORD result = event_ != nullptr ? WaitForSingleObject(event_, milliseconds) : WAIT_FAILED;
        if (result == WAIT_TIMEOUT)
            return WaitResult::TimedOut;
        if (result != WAIT_OBJECT_0) {
            // Without a usable event, poll: the caller then judges by the heartbeat's age alone.
            Sleep(milliseconds < 1000 ? milliseconds : 1000);
        }
        return WaitResult::Woken;
    }

    std::uint32_t GetWorkingSetKiB() override
    {
        PROCESS_MEMORY_COUNTERS counters{};
        counters.cb = sizeof(counters);
        if (process_ == nullptr || !GetProcessMemoryInfo(process_, &counters, sizeof(counters)))
            return 0;
        return static_cast<std::uint32_t>(counters.WorkingSetSize / 1024);
    }

    void StartMonitorThread(void (*entry)(void*), void* argument) override
    {
        auto* start = new ThreadStart{entry, argument};
        DWORD id = 0;
        thread_ = CreateThread(nullptr, 0, &RunThread, start, 0, &id);
        if (thread_ == nullptr)
            delete start;
    }

    void TerminateProcess() override
    {
        // Ends every thread at once; no exit processing runs under the main thread's feet.
        ::TerminateProcess(GetCurrentProcess(), 0);
    }

private:
    HANDLE event_;
    HANDLE process_;
    HANDLE thread_ = nullptr;
};

}  // namespace

CWatchDogPlatform* HD_CreateWatchDogPlatform()
{
    return new WinWatchDogPlatform();
}
