#pragma once

#include <cstdint>

class CLocalMachine;
class CSettings;
class WatchDog;

// One run of the program over its process-wide objects: the watchdog armed from the settings,
// the local network identity loaded, one scan in a section that catches everything, the
// watchdog disarmed. The exit code is 0 on every path; what went wrong is in the debug log.
class CAssetScanRun {
public:
    static constexpr std::int32_t kDefaultHangTimeoutMs = 600000;

    CAssetScanRun(CSettings& settings, WatchDog& watchDog, CLocalMachine& localMachine);
    virtual ~CAssetScanRun();
    CAssetScanRun(const CAssetScanRun&) = delete;
    CAssetScanRun& operator=(const CAssetScanRun&) = delete;

    // A command line holding "-MINIMODE" anywhere (case-sensitive) ends the run at once.
    int Run(const char* commandLine);

    static bool IsMiniMode(const char* commandLine);

protected:
    // Fault reporting for the main thread and the run-time's invalid-parameter hook.
    virtual void InstallFailureHooks();
    // One CScan: construct, Process, destroy.
    virtual void Scan();

private:
    CSettings& m_settings;
    WatchDog& m_watchDog;
    CLocalMachine& m_localMachine;
};

// The program's run: the platform entry points (WinMain, main) build the process-wide objects,
// hand this the command line as narrow text and return what it returns as the exit code.
int AssetScanMain(const char* commandLine);
