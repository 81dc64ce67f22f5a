// Helper program of the diagnostics tests: runs one watchdog or fault scenario with its debug log
// in a given directory. Exit code 3 means the scenario was not stopped the way it should have been.
//
//   diag_child hang <dir> <timeout ms> <block ms>
//   diag_child heartbeat <dir> <timeout ms> <interval ms> <duration ms>
//   diag_child fault <dir> null|divide
//   diag_child fault-thread <dir>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "diagnostics/CDateAndTime.h"
#include "diagnostics/CDebugger.h"
#include "diagnostics/FaultReporting.h"
#include "diagnostics/WatchDog.h"
#include "platform/CWinBaseWrapper.h"

namespace {

void Sleep(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Values the compiler cannot see through, so the faults happen at run time.
int* volatile g_null = nullptr;
volatile int g_zero = 0;
volatile int g_one = 1;
volatile int g_result = 0;

void Fault(const std::string& kind)
{
    if (kind == "null")
        *g_null = 1;
    else if (kind == "divide")
        g_result = g_one / g_zero;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const std::string mode = argv[1];
    const std::string directory = (std::filesystem::path(argv[2]) / "").string();
    auto number = [&](int index) { return index < argc ? std::atoi(argv[index]) : 0; };

    HD_SetDebugger(new CDebugger("debug.log", CDebugger::kDebugLogSizeLimit, directory.c_str(), new CDateAndTime(),
                                 new CWinBaseWrapper()));
    CDebugger& log = HD_GetDebugger();
    WatchDog& watchDog = HD_GetWatchDog();

    if (mode == "hang") {
        watchDog.Activate(static_cast<std::uint32_t>(number(3)));
        watchDog.Heartbeat();
        Sleep(number(4));
        log.Write("child: not stopped");
        return 3;
    }
    if (mode == "heartbeat") {
        watchDog.Activate(static_cast<std::uint32_t>(number(3)));
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(number(5));
        while (std::chrono::steady_clock::now() < end) {
            watchDog.Heartbeat();
            Sleep(number(4));
        }
        watchDog.Activate(0);
        log.Write("child: finished");
        return 0;
    }
    if (mode == "fault") {
        HD_InstallFaultReporting();
        watchDog.Activate(60000);
        Fault(argc > 3 ? argv[3] : "");
        log.Write("child: not stopped");
        return 3;
    }
    if (mode == "fault-thread") {
        HD_InstallFaultReporting();
        std::thread([] { Fault("null"); }).join();
        log.Write("child: not stopped");
        return 3;
    }
    return 2;
}
