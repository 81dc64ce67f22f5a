// The scan log's file on Windows: share modes, the hidden attribute, and the wait for a holder
// that shares nothing, in this process or another.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/CClock.h"
#include "platform/CRecordFile.h"
#include "platform/CWinBaseWrapper.h"
#include "scan/CLog.h"
#include "support/TempDir.h"

namespace {

class ReleasingWinBase : public CWinBaseWrapper {
public:
    ReleasingWinBase(HANDLE& holder, int releaseAt, std::vector<DWORD>& sleeps)
        : m_holder(holder), m_releaseAt(releaseAt), m_sleeps(sleeps)
    {
    }
    void Sleep(DWORD milliseconds) override
    {
        m_sleeps.push_back(milliseconds);
        if (static_cast<int>(m_sleeps.size()) == m_releaseAt && m_holder != INVALID_HANDLE_VALUE) {
            CloseHandle(m_holder);
            m_holder = INVALID_HANDLE_VALUE;
        }
    }

private:
    HANDLE& m_holder;
    int m_releaseAt;
    std::vector<DWORD>& m_sleeps;
};

HANDLE OpenOther(const std::string& path, DWORD access, DWORD share)
{
    return CreateFileA(path.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

CScanLogRecord Device()
{
    CScanLogRecord record;
    record.macs[0] = "00:11:22:33:44:55";
    record.name = "PC1";
    return record;
}

TEST(WinRecordFile, UpdateOpenCreatesAHiddenFile)
{
    TempDir dir;
    const std::string path = dir.File("scan.log");
    CRecordFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CRecordFile::kUpdate)) << GetLastError();
    const DWORD attributes = GetFileAttributesA(path.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN);
}

TEST(WinScanLog, FirstStoreCreatesAHiddenFileOfOneRecord)
{
    TempDir dir;
    CLog log(dir.Path().string() + "\\");
    ASSERT_TRUE(log.Store(Device()));
    EXPECT_EQ(log.GetPath(), dir.Path().string() + "\\scans\\scan.log");
    const DWORD attributes = GetFileAttributesA(log.GetPath().c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(TempDir::ReadFile(log.GetPath()).size(), 138u);
}

TEST(WinRecordFile, ShareModesLetOthersReadDuringUpdateAndWriteDuringRead)
{
    const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE;
    const struct {
        const char* what;
        CRecordFile::Access held;
        DWORD access;
        DWORD share;
        bool opens;
    } cases[] = {
        {"reader beside an update", CRecordFile::kUpdate, GENERIC_READ, kShareAll, true},
        {"writer beside an update", CRecordFile::kUpdate, GENERIC_WRITE, kShareAll, false},
        {"writer beside a read", CRecordFile::kRead, GENERIC_WRITE, kShareAll, true},
        {"reader beside a read", CRecordFile::kRead, GENERIC_READ, kShareAll, false},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string path = dir.Write("scan.log", std::string(138, 'x'));
        CRecordFile file;
        ASSERT_TRUE(file.Open(path.c_str(), c.held)) << c.what;
        HANDLE other = OpenOther(path, c.access, c.share);
        EXPECT_EQ(other != INVALID_HANDLE_VALUE, c.opens) << c.what;
        if (other != INVALID_HANDLE_VALUE)
            CloseHandle(other);

        // Opens of the log itself exclude each other in either order.
        CRecordFile second;
        EXPECT_FALSE(second.Open(path.c_str(), CRecordFile::kUpdate)) << c.what;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION)) << c.what;
    }
}

TEST(WinRecordFile, ReadOpenNeedsAnExistingFile)
{
    TempDir dir;
    CRecordFile file;
    EXPECT_FALSE(file.Open(dir.File("scan.log").c_str(), CRecordFile::kRead));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(WinScanLog, WaitsWhileAnotherHandleSharesNothing)
{
    TempDir dir;
    std::vector<DWORD> sleeps;
    HANDLE holder = INVALID_HANDLE_VALUE;
    CLog log(dir.Path().string() + "\\", new CRecordFile(), new ReleasingWinBase(holder, 2, sleeps), new CClock());
    holder = CreateFileA(log.GetPath().c_str(), GENERIC_READ, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE) << GetLastError();

    ASSERT_TRUE(log.Store(Device()));
    EXPECT_EQ(sleeps, (std::vector<DWORD>{2000, 2000}));
    EXPECT_EQ(TempDir::ReadFile(log.GetPath()).size(), 138u);
}

// Another process holds a file open without sharing until Release; the process ends then.
class HoldingProcess {
public:
    explicit HoldingProcess(const std::string& path)
    {
        const std::string suffix = std::to_string(GetCurrentProcessId());
        const std::string readyName = "assetscan-holder-ready-" + suffix;
        const std::string releaseName = "assetscan-holder-release-" + suffix;
        m_ready = CreateEventA(nullptr, TRUE, FALSE, readyName.c_str());
        m_release = CreateEventA(nullptr, TRUE, FALSE, releaseName.c_str());

        // The build tree's path is a Unix path; Wine maps the Unix root to drive Z:.
        std::string program = "Z:" ASSETSCAN_SCAN_LOG_HOLDER;
        for (char& c : program) {
            if (c == '/')
                c = '\\';
        }
        std::string commandLine = "\"" + program + "\" \"" + path + "\" " + readyName + " " + releaseName;
        STARTUPINFOA startup{};
        startup.cb = sizeof(startup);
        if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                            &startup, &m_process))
            return;
        // A process start takes seconds here; the hold begins once the file is open.
        HANDLE waits[] = {m_ready, m_process.hProcess};
        m_holding = WaitForMultipleObjects(2, waits, FALSE, 60000) == WAIT_OBJECT_0;
    }
    ~HoldingProcess()
    {
        Release();
        if (m_process.hProcess) {
            CloseHandle(m_process.hProcess);
            CloseHandle(m_process.hThread);
        }
        CloseHandle(m_ready);
        CloseHandle(m_release);
    }
    bool Holding() const { return m_holding; }
    // Lets go of the file and waits for the process to end; true when it ended after a hold.
    bool Release()
    {
        if (!m_holding)
            return false;
        m_holding = false;
        SetEvent(m_release);
        DWORD code = 1;
        return WaitForSingleObject(m_process.hProcess, 60000) == WAIT_OBJECT_0 &&
               GetExitCodeProcess(m_process.hProcess, &code) && code == 0;
    }

private:
    HANDLE m_ready = nullptr;
    HANDLE m_release = nullptr;
    PROCESS_INFORMATION m_process{};
    bool m_holding = false;
};

class CallbackWinBase : public CWinBaseWrapper {
public:
    explicit CallbackWinBase(std::function<void(DWORD)> onSleep) : m_onSleep(std::move(onSleep)) {}
    void Sleep(DWORD milliseconds) override { m_onSleep(milliseconds); }

private:
    std::function<void(DWORD)> m_onSleep;
};

TEST(WinScanLog, AnotherProcessHoldingTheFileMakesTheWriteWaitOrGiveUp)
{
    TempDir dir;
    std::vector<DWORD> sleeps;
    int releaseAt = 0;  // the wait after which the holder lets go; 0: never
    HoldingProcess* holder = nullptr;
    CLog log(dir.Path().string() + "\\", new CRecordFile(), new CallbackWinBase([&](DWORD milliseconds) {
                 sleeps.push_back(milliseconds);
                 if (static_cast<int>(sleeps.size()) == releaseAt) {
                     EXPECT_TRUE(holder->Release());
                 }
             }),
             new CClock());
    HoldingProcess holding(log.GetPath());
    holder = &holding;
    ASSERT_TRUE(holding.Holding());

    // Held throughout: 31 attempts with 30 waits between them, then the write is given up.
    CScanLogRecord givenUp = Device();
    givenUp.macs[0] = "AA:BB:CC:DD:EE:FF";
    EXPECT_FALSE(log.Store(givenUp));
    EXPECT_EQ(sleeps, std::vector<DWORD>(30, 2000));

    // Released after the second wait: the third attempt opens and writes. The file holds this
    // record alone, so the given-up one never reached it.
    sleeps.clear();
    releaseAt = 2;
    ASSERT_TRUE(log.Store(Device()));
    EXPECT_EQ(sleeps, (std::vector<DWORD>{2000, 2000}));
    const std::string bytes = TempDir::ReadFile(log.GetPath());
    ASSERT_EQ(bytes.size(), 138u);
    EXPECT_EQ(CScanLogRecord::Parse(reinterpret_cast<const std::uint8_t*>(bytes.data())).macs[0],
              "00:11:22:33:44:55");
}

}  // namespace
