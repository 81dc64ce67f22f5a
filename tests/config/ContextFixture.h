#pragma once

// An agent context over a temporary installation directory, with fakes for the system.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "config/CContext.h"
#include "config/CContextSystem.h"
#include "config/CPerformanceCounter.h"
#include "config/CPerformanceQuery.h"
#include "config/CPerformanceUtils.h"
#include "config/LastBootTimeUtils.h"
#include "foundation/TextPlatform.h"
#include "platform/CVersionHelper.h"
#include "platform/SharedSection.h"
#include "diagnostics/CDebugger.h"
#include "platform/CWMI.h"
#include "support/FakeKeySource.h"
#include "support/FakePdhWrapper.h"
#include "support/FakeTimeWrappers.h"
#include "support/FakeWinBaseWrapper.h"
#include "support/FakeWmi.h"
#include "support/TempDir.h"

constexpr std::int64_t kContextNow = 1721032200;  // 2024-07-15 08:30:00 UTC

class TestContextSystem : public CContextSystem {
public:
    struct State {
        std::uint16_t langId = 0x0409;  // English (United States)
        std::optional<std::string> account = std::string("CORP\\agent");
        std::string appDirectory;
        bool key = true;
        std::int64_t now = kContextNow;
        std::string sharedMemoryName;
    };
    explicit TestContextSystem(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    std::uint16_t GetUserDefaultLangID() override { return m_state->langId; }
    bool GetAccountName(std::string& name) override
    {
        if (!m_state->account)
            return false;
        name = *m_state->account;
        return true;
    }
    std::int64_t Time() override { return m_state->now; }
    std::string GetApplicationDirectory(CWinBaseWrapper&) override { return m_state->appDirectory; }
    CCredentialKeySource* NewKeySource(const std::string&) override { return new FakeKeySource(m_state->key); }
    std::string SharedMemoryName() override { return m_state->sharedMemoryName; }

private:
    std::shared_ptr<State> m_state;
};

// Version predicates of a workstation or a server edition.
class EditionVersions : public CVersionHelper {
public:
    explicit EditionVersions(bool server) : m_server(server) {}
    bool IsWindowsServer() override { return m_server; }

private:
    bool m_server;
};

// Boot-time utilities that answer with a fixed time, or not at all.
class FixedBootTime : public LastBootTimeUtils {
public:
    explicit FixedBootTime(std::optional<std::int64_t> bootTime)
        : LastBootTimeUtils(new CFakeWinBaseWrapper, new CPerformanceUtils(new FakePdhWrapper),
                            new CWMI(CFakeWmiService().NewApi(), HD_GetDebugger()),
                            new CPerformanceQuery(new FakePdhWrapper), new CPerformanceCounter(new FakePdhWrapper),
                            new CFakeClock),
          m_bootTime(bootTime)
    {
    }
    bool DetermineBootTime(std::int64_t& bootTime) override
    {
        if (!m_bootTime)
            return false;
        bootTime = *m_bootTime;
        return true;
    }

private:
    std::optional<std::int64_t> m_bootTime;
};

class ContextTest : public testing::Test {
protected:
    ContextTest()
    {
        system->appDirectory = dir.Dir() + HD_PathSeparator();
        system->sharedMemoryName =
            "Local\\AssetscanContextTest" +
            std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    }
    ~ContextTest() override { HD_RemoveSharedSection(system->sharedMemoryName.c_str()); }

    std::unique_ptr<CContext> Load()
    {
        return std::make_unique<CContext>(new CFakeWinBaseWrapper(winBase), new EditionVersions(server),
                                          new FixedBootTime(bootTime), new TestContextSystem(system));
    }
    std::string Settings() const { return dir.Read("settings.ini"); }
    void WriteSettings(const std::string& content) { dir.Write("settings.ini", content); }
    std::string AppDir() const { return system->appDirectory; }

    TempDir dir;
    std::shared_ptr<TestContextSystem::State> system = std::make_shared<TestContextSystem::State>();
    std::shared_ptr<CFakeWinBaseWrapper::State> winBase = std::make_shared<CFakeWinBaseWrapper::State>();
    std::optional<std::int64_t> bootTime = kContextNow - 3600;
    bool server = false;
};
