#include "diagnostics/WatchDog.h"

#include <cstdio>
#include <string>

#include "diagnostics/CDebugger.h"
#include "diagnostics/WatchDogPlatform.h"
#include "foundation/ProcessWide.h"

namespace {

constexpr std::uint32_t kWholeMiB = ~std::uint32_t(1023);

}  // namespace

WatchDog::WatchDog() : WatchDog(HD_CreateWatchDogPlatform(), nullptr) {}

WatchDog::WatchDog(CWatchDogPlatform* platform, CDebugger* log)
    : platform_(platform), log_(log), lastHeartbeat_(platform->GetTickCount())
{
    platform_->StartMonitorThread(&WatchDog::MonitorThread, this);
}

WatchDog::~WatchDog()
{
    delete platform_;
}

void WatchDog::Write(const char* text)
{
    (log_ ? *log_ : HD_GetDebugger()).Write(text);
}

void WatchDog::Activate(std::uint32_t timeoutMs)
{
    // Time spent inactive is not a hang: without this a watchdog armed long after its
    // construction (or re-armed after a pause) would fire on its first wake-up.
    if (timeoutMs != 0 && timeout_.load() == 0)
        lastHeartbeat_.store(platform_->GetTickCount());
    timeout_.store(timeoutMs);
    platform_->SetWakeEvent();
    Write(timeoutMs != 0 ? "WatchDog activated" : "WatchDog deactivated");
}

void WatchDog::Heartbeat()
{
    lastHeartbeat_.store(platform_->GetTickCount());
    platform_->SetWakeEvent();

    const std::uint32_t current = platform_->GetWorkingSetKiB();
    if ((current & kWholeMiB) > (peakWorkingSetKiB_.load() & kWholeMiB)) {
        peakWorkingSetKiB_.store(current);
        char text[64];
        std::snprintf(text, sizeof(text), "Max Memory=%luMB", static_cast<unsigned long>(current / 1024));
        std::u16string wide(text, text + std::char_traits<char>::length(text));
        (log_ ? *log_ : HD_GetDebugger()).WriteW(wide.c_str());
    }
}

bool WatchDog::CheckLimits()
{
    if (timeout_.load() == 0)
        return false;
    if (uploadErrorLimit_.load() > 0 && uploadErrors_.load() >= uploadErrorLimit_.load()) {
        Write("WatchDog has detected too many upload errors");
        Terminate();
        return true;
    }
    if (exceptionLimit_.load() > 0 && exceptions_.load() >= exceptionLimit_.load()) {
        Write("WatchDog has detected too many exceptions");
        Terminate();
        return true;
    }
    return false;
}

void WatchDog::SetUploadErrorLimit(int limit)
{
    uploadErrorLimit_.store(limit);
    platform_->SetWakeEvent();
}

void WatchDog::SetExceptionLimit(int limit)
{
    exceptionLimit_.store(limit);
    platform_->SetWakeEvent();
}

void WatchDog::CountException()
{
    exceptions_.fetch_add(1);
}

void WatchDog::CountUploadError()
{
    uploadErrors_.fetch_add(1);
}

void WatchDog::ClearCounters()
{
    uploadErrors_.store(0);
    exceptions_.store(0);
}

bool WatchDog::MonitorOnce()
{
    const std::uint32_t waitTime = timeout_.load();
    const auto result =
        platform_->WaitForWakeEvent(waitTime != 0 ? waitTime : CWatchDogPlatform::kInfinite);
    const std::uint32_t timeout = timeout_.load();
    if (timeout == 0)
        return false;
    // Unsigned 32-bit difference: correct across the tick count's wrap-around.
    const std::uint32_t elapsed = platform_->GetTickCount() - lastHeartbeat_.load();
    if (result == CWatchDogPlatform::WaitResult::TimedOut || elapsed >= timeout) {
        Write("WatchDog has detected a hang");
        Terminate();
        return true;
    }
    return false;
}

void WatchDog::MonitorThread(void* self)
{
    auto* watchDog = static_cast<WatchDog*>(self);
    while (!watchDog->MonitorOnce()) {
    }
}

void WatchDog::Terminate()
{
    Write("WatchDog is terminating the application");
    platform_->TerminateProcess();
}

namespace {

std::atomic<WatchDog*> g_watchDog{nullptr};

}  // namespace

WatchDog& HD_GetWatchDog()
{
    // A beaten watchdog is kept: its monitor thread has started and uses it.
    return HD_GetOrMakeProcessWide(g_watchDog, [] { return new WatchDog(); }, false);
}

WatchDog* HD_SetWatchDog(WatchDog* watchDog)
{
    return g_watchDog.exchange(watchDog);
}
