// The program's run around the scan: the command line, the watchdog's configuration and order,
// the guarded section and the exit code.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "config/CSettings.h"
#include "diagnostics/CWin32Exception.h"
#include "diagnostics/WatchDog.h"
#include "inventory/CLocalMachine.h"
#include "scan/AssetScanMain.h"
#include "support/FakeNetworkSource.h"
#include "support/FakeWatchDogPlatform.h"
#include "support/RecordingDebugger.h"
#include "support/TempDir.h"

namespace {

using Calls = std::vector<std::string>;

class RecordingWatchDog : public WatchDog {
public:
    RecordingWatchDog(Calls& calls, CDebugger* log) : WatchDog(new FakeWatchDogPlatform(), log), m_calls(calls) {}

    void Activate(std::uint32_t timeoutMs) override
    {
        m_calls.push_back("Activate " + std::to_string(timeoutMs));
        WatchDog::Activate(timeoutMs);
    }
    void Heartbeat() override
    {
        m_calls.push_back("Heartbeat");
        WatchDog::Heartbeat();
    }
    bool CheckLimits() override
    {
        m_calls.push_back("CheckLimits");
        return WatchDog::CheckLimits();
    }
    void SetUploadErrorLimit(int limit) override
    {
        m_calls.push_back("SetUploadErrorLimit " + std::to_string(limit));
        WatchDog::SetUploadErrorLimit(limit);
    }
    void SetExceptionLimit(int limit) override
    {
        m_calls.push_back("SetExceptionLimit " + std::to_string(limit));
        WatchDog::SetExceptionLimit(limit);
    }
    void ClearCounters() override
    {
        m_calls.push_back("ClearCounters");
        WatchDog::ClearCounters();
    }

private:
    Calls& m_calls;
};

class RecordingLocalMachine : public CLocalMachine {
public:
    RecordingLocalMachine(Calls& calls, FakeNetworkSource::State& network)
        : CLocalMachine(new FakeNetworkSource(network), new FakeComputerName("PC1"), new FakeEdition(false)),
          m_calls(calls)
    {
    }
    void LoadNetworkIdentity() override
    {
        m_calls.push_back("LoadNetworkIdentity");
        CLocalMachine::LoadNetworkIdentity();
    }

private:
    Calls& m_calls;
};

class TestRun : public CAssetScanRun {
public:
    TestRun(CSettings& settings, WatchDog& watchDog, CLocalMachine& local, Calls& calls)
        : CAssetScanRun(settings, watchDog, local), m_calls(calls)
    {
    }
    std::function<void()> scan;

protected:
    void InstallFailureHooks() override { m_calls.push_back("InstallFailureHooks"); }
    void Scan() override
    {
        m_calls.push_back("Scan");
        if (scan)
            scan();
    }

private:
    Calls& m_calls;
};

class EntryRunTest : public ::testing::Test {
protected:
    EntryRunTest()
        : settings(CWString(dir.File("settings.ini").c_str())), installed(&log),
          watchDog(new RecordingWatchDog(calls, &log)), previousWatchDog(HD_SetWatchDog(watchDog)),
          local(calls, network), run(settings, *watchDog, local, calls)
    {
        network.adapters.push_back(FakeNetworkSource::Mac("00:1A:2B:3C:4D:5E"));
        network.addresses.push_back(CLocalMachine::PackDottedAddress("192.168.1.20"));
    }
    ~EntryRunTest() override { delete HD_SetWatchDog(previousWatchDog); }

    // The calls of a run without failures, with the watchdog's time-out and exception limit.
    static Calls FullRun(std::uint32_t timeout, int exceptionLimit)
    {
        return {"InstallFailureHooks",
                "SetUploadErrorLimit 0",
                "SetExceptionLimit " + std::to_string(exceptionLimit),
                "Activate " + std::to_string(timeout),
                "ClearCounters",
                "LoadNetworkIdentity",
                "Heartbeat",
                "CheckLimits",
                "Scan",
                "Activate 0"};
    }

    TempDir dir;
    CSettings settings;
    RecordingDebugger log;
    ScopedDebugger installed;
    Calls calls;
    RecordingWatchDog* watchDog;
    WatchDog* previousWatchDog;
    FakeNetworkSource::State network;
    RecordingLocalMachine local;
    TestRun run;
};

TEST_F(EntryRunTest, MiniModeAnywhereEndsTheRunAtOnce)
{
    const struct {
        const char* commandLine;
        bool miniMode;
    } cases[] = {
        {"-MINIMODE", true},
        {"/silent -MINIMODE /x", true},
        {"abc-MINIMODExyz", true},
        {"\"C:\\Program Files\\Agent\\assetscan.exe\" -MINIMODE", true},
        {"-minimode", false},
        {"-MiniMode", false},
        {"-MINI MODE", false},
        {"MINIMODE", false},
        {"", false},
        {nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commandLine ? c.commandLine : "(none)");
        calls.clear();
        log.Clear();
        EXPECT_EQ(run.Run(c.commandLine), 0);
        if (c.miniMode) {
            EXPECT_TRUE(calls.empty());
            EXPECT_TRUE(log.Lines().empty());
        } else {
            EXPECT_EQ(calls, FullRun(600000, 0));
        }
    }
}

TEST_F(EntryRunTest, WatchDogIsConfiguredFromTheSettings)
{
    const struct {
        const char* timeout;  // GENERAL / ASSETSCAN_HANG_TIMEOUT; none: missing
        const char* factor;   // GENERAL / EXCEPTION_ERROR_FACTOR; none: missing
        std::uint32_t expectedTimeout;
        int expectedLimit;
        std::vector<std::string> lines;
    } cases[] = {
        {nullptr, nullptr, 600000, 0, {"WatchDog activated", "WatchDog deactivated"}},
        {"30000", "5", 30000, 5, {"WatchDog activated", "WatchDog deactivated"}},
        {"0", "0", 0, 0, {"WatchDog deactivated", "WatchDog deactivated"}},
        {"", "-2", 600000, -2, {"WatchDog activated", "WatchDog deactivated"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.timeout ? c.timeout : "(missing)") + " / " + (c.factor ? c.factor : "(missing)"));
        settings.WriteStringA("GENERAL", "ASSETSCAN_HANG_TIMEOUT", c.timeout);
        settings.WriteStringA("GENERAL", "EXCEPTION_ERROR_FACTOR", c.factor);
        calls.clear();
        log.Clear();
        EXPECT_EQ(run.Run("/scan"), 0);
        EXPECT_EQ(calls, FullRun(c.expectedTimeout, c.expectedLimit));
        EXPECT_EQ(log.Lines(), c.lines);
        EXPECT_EQ(watchDog->GetTimeout(), 0u) << "disarmed at the end";
    }
}

TEST_F(EntryRunTest, EveryExceptionIsCaughtAndTheRunEndsNormally)
{
    const CWin32Exception fault(0xC0000005, 0x401000);
    char description[512];
    fault.Describe(description, sizeof(description));

    const struct {
        const char* name;
        std::function<void()> scan;
        std::string line;
        int exceptionsCounted;
    } cases[] = {
        {"structured exception", [] { throw new CWin32Exception(0xC0000005, 0x401000); }, description, 1},
        {"standard exception", [] { throw std::runtime_error("boom"); }, "Unknown exception.", 0},
        {"anything else", [] { throw 42; }, "Unknown exception.", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        log.Clear();
        run.scan = c.scan;
        EXPECT_EQ(run.Run(""), 0);
        EXPECT_EQ(calls, FullRun(600000, 0)) << "the watchdog is disarmed after the exception";
        EXPECT_EQ(log.Lines(), (std::vector<std::string>{"WatchDog activated", c.line, "WatchDog deactivated"}));
        EXPECT_EQ(watchDog->GetExceptionCount(), c.exceptionsCounted);
    }
}

}  // namespace
