#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <thread>

#include "diagnostics/WatchDogPlatform.h"

namespace {

class PosixWatchDogPlatform : public CWatchDogPlatform {
public:
    std::uint32_t GetTickCount() override
    {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<std::uint32_t>(std::uint64_t(now.tv_sec) * 1000u + std::uint64_t(now.tv_nsec) / 1000000u);
    }

    void SetWakeEvent() override
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            signalled_ = true;
        }
        wake_.notify_one();
    }

    WaitResult WaitForWakeEvent(std::uint32_t milliseconds) override
    {
        std::unique_lock<std::mutex> lock(mutex_);
        const auto isSignalled = [this] { return signalled_; };
        if (milliseconds == kInfinite)
            wake_.wait(lock, isSignalled);
        else if (!wake_.wait_for(lock, std::chrono::milliseconds(milliseconds), isSignalled))
            return WaitResult::TimedOut;
        signalled_ = false;  // auto-reset: one signal releases one wait
        return WaitResult::Woken;
    }

    std::uint32_t GetWorkingSetKiB() override
    {
        // The second field of statm is the resident set in pages.
        const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return 0;
        char text[128];
        const ssize_t got = ::read(fd, text, sizeof(text) - 1);
        ::close(fd);
        if (got <= 0)
            return 0;
        text[got] = '\0';
        char* end = nullptr;
        std::strtoul(text, &end, 10);
        const unsigned long pages = std::strtoul(end, nullptr, 10);
        const long pageSize = ::sysconf(_SC_PAGESIZE);
        if (pageSize <= 0)
            return 0;
        return static_cast<std::uint32_t>(std::uint64_t(pages) * std::uint64_t(pageSize) / 1024u);
    }

    void StartMonitorThread(void (*entry)(void*), void* argument) override
    {
        std::thread(entry, argument).detach();
    }

    void TerminateProcess() override
    {
        ::_exit(0);
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool signalled_ = false;
};

}  // namespace

CWatchDogPlatform* HD_CreateWatchDogPlatform()
{
    return new PosixWatchDogPlatform();
}
