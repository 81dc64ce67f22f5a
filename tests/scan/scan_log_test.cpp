// The scan log against real files: where records go, what an update keeps, and how the open
// waits for other holders of the file.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/CWString.h"
#include "platform/CClock.h"
#include "platform/CRecordFile.h"
#include "platform/CWinBaseWrapper.h"
#include "scan/CLog.h"
#include "support/FakeMachineSteps.h"
#include "support/LocalMachineFixture.h"
#include "support/RecordingDebugger.h"
#include "support/TempDir.h"

namespace {

constexpr std::int64_t kNow = 0x1'6A5B4C3DLL;  // beyond 32 bits: the record keeps the low part

class FixedClock : public CClock {
public:
    std::int64_t time() override { return kNow; }
};

// Records the waits between open attempts instead of sleeping; can act on each wait.
class PacedWinBase : public CWinBaseWrapper {
public:
    explicit PacedWinBase(std::vector<DWORD>& sleeps, std::function<void(size_t)> onSleep = {})
        : m_sleeps(sleeps), m_onSleep(std::move(onSleep))
    {
    }
    void Sleep(DWORD milliseconds) override
    {
        m_sleeps.push_back(milliseconds);
        if (m_onSleep)
            m_onSleep(m_sleeps.size());
    }

private:
    std::vector<DWORD>& m_sleeps;
    std::function<void(size_t)> m_onSleep;
};

// The real file, with a count of open attempts and failures to order.
class CountingFile : public CRecordFile {
public:
    int opens = 0;
    bool failReads = false;
    bool failWrites = false;

    bool Open(const char* path, Access access) override
    {
        ++opens;
        return CRecordFile::Open(path, access);
    }
    bool ReadAt(std::uint64_t offset, void* buffer, DWORD size, DWORD& done) override
    {
        if (failReads) {
            done = 0;
            return false;
        }
        return CRecordFile::ReadAt(offset, buffer, size, done);
    }
    bool WriteAt(std::uint64_t offset, const void* data, DWORD size, DWORD& done) override
    {
        if (failWrites) {
            done = 0;
            return false;
        }
        return CRecordFile::WriteAt(offset, data, size, done);
    }
};

std::string Separator()
{
    return std::string(1, static_cast<char>(std::filesystem::path::preferred_separator));
}

struct LogFixture {
    TempDir dir;
    std::vector<DWORD> sleeps;
    CountingFile* file = nullptr;
    std::unique_ptr<CLog> log;

    explicit LogFixture(std::function<void(size_t)> onSleep = {})
    {
        file = new CountingFile();
        log = std::make_unique<CLog>(dir.Path().string() + Separator(), file, new PacedWinBase(sleeps, onSleep),
                                     new FixedClock());
    }
    std::string Path() const { return log->GetPath(); }
    std::string Bytes() const { return TempDir::ReadFile(Path()); }
    std::vector<CScanLogRecord> Records() const
    {
        const std::string bytes = Bytes();
        std::vector<CScanLogRecord> records;
        for (size_t at = 0; at + CScanLogRecord::kSize <= bytes.size(); at += CScanLogRecord::kSize)
            records.push_back(CScanLogRecord::Parse(reinterpret_cast<const std::uint8_t*>(bytes.data()) + at));
        return records;
    }
    void WriteRaw(const std::string& bytes) const
    {
        std::ofstream out(Path(), std::ios::binary | std::ios::trunc);
        out << bytes;
    }
};

std::string Serialized(const CScanLogRecord& record)
{
    const CScanLogRecord::Bytes bytes = record.Serialize();
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

CScanLogRecord Device(std::string mac, std::string name)
{
    CScanLogRecord record;
    record.macs[0] = mac;
    record.ip = "10.0.0.5";
    record.name = name;
    record.flags = CScanLogRecord::kByAssetScan | CScanLogRecord::kWorkstation;
    record.time = static_cast<std::uint32_t>(kNow);
    record.hardwareCount = 4;
    record.softwareCount = 9;
    return record;
}

TEST(ScanLog, ConstructionCreatesTheScansDirectoryButNotTheFile)
{
    LogFixture f;
    EXPECT_TRUE(std::filesystem::is_directory(f.dir.Path() / "scans"));
    EXPECT_EQ(f.Path(), (f.dir.Path() / "scans" / "scan.log").string());
    EXPECT_FALSE(std::filesystem::exists(f.Path()));

    // An existing directory is no obstacle.
    LogFixture again;
    CLog second(again.dir.Path().string() + Separator());
    EXPECT_EQ(second.GetPath(), again.Path());
}

TEST(ScanLog, FirstStoreCreatesTheFileWithOneRecord)
{
    LogFixture f;
    const CScanLogRecord record = Device("00:11:22:33:44:55", "PC1");
    ASSERT_TRUE(f.log->Store(record));
    EXPECT_EQ(f.Bytes(), Serialized(record));
    EXPECT_EQ(f.file->opens, 1);
    EXPECT_TRUE(f.sleeps.empty());
}

TEST(ScanLog, NewRecordIsStampedAndMarkedAsTheAssetScans)
{
    LogFixture f;
    const CScanLogRecord record = f.log->NewRecord(16);
    EXPECT_EQ(record.time, 0x6A5B4C3Du);
    EXPECT_EQ(record.result, 16);
    EXPECT_EQ(record.flags, CScanLogRecord::kByAssetScan);
    EXPECT_TRUE(record.IsEmpty());
    EXPECT_EQ(record.reserved, (std::array<std::uint32_t, 3>{}));
}

TEST(ScanLog, UpdateInPlaceKeepsWhatOtherWritersOwn)
{
    LogFixture f;
    CScanLogRecord other = Device("AA:BB:CC:DD:EE:FF", "OTHER");
    CScanLogRecord stored = Device("00:11:22:33:44:55", "PC1");
    stored.flags = CScanLogRecord::kByWorkMonitor | CScanLogRecord::kLocalMachine | CScanLogRecord::kRunsAgent | 1;
    stored.reserved = {0xA1, 0xB2, 0xC3};
    f.WriteRaw(Serialized(other) + Serialized(stored));

    CScanLogRecord fresh = Device("00:11:22:33:44:55", "");
    fresh.ip = "";
    ASSERT_TRUE(f.log->Store(fresh));

    const auto records = f.Records();
    ASSERT_EQ(f.Bytes().size(), 2 * CScanLogRecord::kSize);
    EXPECT_EQ(Serialized(records[0]), Serialized(other));
    EXPECT_EQ(records[1].flags, CScanLogRecord::kByWorkMonitor | CScanLogRecord::kByAssetScan |
                                    CScanLogRecord::kWorkstation);
    EXPECT_EQ(records[1].reserved, stored.reserved);
    EXPECT_EQ(records[1].name, "PC1");
    EXPECT_EQ(records[1].ip, "10.0.0.5");
    EXPECT_EQ(records[1].hardwareCount, 4);
}

TEST(ScanLog, ChangedMacsAppendUnlessOneSideHasNone)
{
    const struct {
        const char* what;
        CScanLogRecord stored;
        CScanLogRecord fresh;
        size_t records;
    } cases[] = {
        {"both have MACs", Device("00:11:22:33:44:55", "PC1"), Device("AA:BB:CC:DD:EE:FF", "PC1"), 2},
        {"new has none", Device("00:11:22:33:44:55", "PC1"), Device("", "pc1"), 1},
        {"stored has none", Device("", "PC1"), Device("AA:BB:CC:DD:EE:FF", "PC1"), 1},
        {"neither has one, other name", Device("", "PC1"), Device("", "PC2"), 2},
    };
    for (const auto& c : cases) {
        LogFixture f;
        f.WriteRaw(Serialized(c.stored));
        ASSERT_TRUE(f.log->Store(c.fresh)) << c.what;
        EXPECT_EQ(f.Records().size(), c.records) << c.what;
        // The new record stands as it is; only names, IPs, flags and reserved words carry over.
        EXPECT_EQ(f.Records().back().macs[0], c.fresh.macs[0]) << c.what;
    }
}

TEST(ScanLog, FailureRecordsCarryTheReasonAndCutTexts)
{
    LogFixture f;
    const std::string forty(40, 'N');
    ASSERT_TRUE(f.log->RecordFailure(32, CWString("127.0.0.1"), CWString(forty)));
    const auto records = f.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].result, 32);
    EXPECT_EQ(records[0].name, std::string(29, 'N'));
    EXPECT_EQ(records[0].ip, "127.0.0.1");
    EXPECT_EQ(records[0].flags, CScanLogRecord::kByAssetScan);
    EXPECT_EQ(records[0].hardwareCount, 0);
    EXPECT_EQ(records[0].macs[0], "");
}

TEST(ScanLog, MachineRecordIsReadThroughTheAccessors)
{
    ScopedLocalMachine local({"00:11:22:33:44:55", "00:50:56:AA:BB:CC", "00:00:00:00:00:03"}, {"10.1.2.3"});
    const struct {
        const char* what;
        const char* chassis;  // null: absent
        bool agent;
        std::uint32_t status;
        std::uint32_t flags;
        std::int32_t hardware;
        std::int32_t software;
    } cases[] = {
        {"workstation with everything", nullptr, true, 0, 0x800 | 0x100 | 2, 1, 0},
        {"laptop without WMI data", "10", false, 0x1, 0x800 | 3, -1, 0},
        {"incomplete software list", "3", false, 0x2, 0x800 | 2, 1, -1},
    };
    for (const auto& c : cases) {
        FakeMachineSteps::Script script;
        script.lookupName = [](CMachine& m) {
            m.SetMachineAttribute(CWString("Name"), CWString("NAME-OF-FORTY-CHARACTERS-0123456789abcde"));
        };
        CMachine machine(CWString("127.0.0.1"), CWString(), CWString(), CMachine::kDocumentCodePage, nullptr, nullptr,
                         nullptr, nullptr, new FakeMachineSteps(script));
        machine.Scan();
        machine.AddMacAddress(CWString("00:00:00:00:00:04"));
        machine.AddHardwareItem(CWString("1"), 1000);
        if (c.chassis)
            machine.SetMachineAttribute(CWString("ChassisTypes"), CWString(c.chassis));
        machine.agentInstalled = c.agent;
        machine.statusFlags = c.status;

        LogFixture f;
        ASSERT_TRUE(f.log->RecordMachine(static_cast<std::int32_t>(c.status), &machine)) << c.what;
        CScanLogRecord expected;
        expected.macs = {"00:11:22:33:44:55", "00:50:56:AA:BB:CC", "00:00:00:00:00:03"};
        expected.ip = "10.1.2.3";
        expected.name = "NAME-OF-FORTY-CHARACTERS-0123";  // the first 29 of 40
        expected.flags = c.flags;
        expected.time = static_cast<std::uint32_t>(kNow);
        expected.result = static_cast<std::int32_t>(c.status);
        expected.hardwareCount = c.hardware;
        expected.softwareCount = c.software;
        EXPECT_EQ(f.Bytes(), Serialized(expected)) << c.what;
    }

    LogFixture f;
    EXPECT_FALSE(f.log->RecordMachine(0, nullptr));
}

TEST(ScanLog, ServersAreServersWhateverTheirChassis)
{
    ScopedLocalMachine local({"00:11:22:33:44:55"}, {"10.1.2.3"}, true, /*server=*/true);
    FakeMachineSteps::Script script;
    CMachine machine(CWString("127.0.0.1"), CWString(), CWString(), CMachine::kDocumentCodePage, nullptr, nullptr,
                     nullptr, nullptr, new FakeMachineSteps(script));
    machine.SetMachineAttribute(CWString("ChassisTypes"), CWString("9"));
    LogFixture f;
    const CScanLogRecord record = f.log->BuildMachineRecord(0, machine);
    EXPECT_EQ(record.flags & CScanLogRecord::kDeviceTypeMask, CScanLogRecord::kServer);
    EXPECT_EQ(record.name, "");
    EXPECT_EQ(record.macs[1], "");
}

TEST(ScanLog, RecordWithoutMacIpOrNameIsNotWritten)
{
    LogFixture f;
    EXPECT_FALSE(f.log->RecordFailure(16, CWString(), CWString()));
    EXPECT_FALSE(std::filesystem::exists(f.Path()));

    const CScanLogRecord stored = Device("00:11:22:33:44:55", "PC1");
    f.WriteRaw(Serialized(stored));
    EXPECT_FALSE(f.log->RecordFailure(128, CWString(), CWString()));
    EXPECT_EQ(f.Bytes(), Serialized(stored));
}

TEST(ScanLog, TornTailNeverMisalignsRecords)
{
    const CScanLogRecord first = Device("00:11:22:33:44:55", "PC1");
    const CScanLogRecord second = Device("AA:BB:CC:DD:EE:FF", "PC2");
    const std::string torn = Serialized(Device("01:02:03:04:05:06", "PC3")).substr(0, 50);

    {
        // A new device replaces the torn tail at the next record boundary.
        RecordingDebugger log;
        ScopedDebugger installed(&log);
        LogFixture f;
        f.WriteRaw(Serialized(first) + torn);
        ASSERT_TRUE(f.log->Store(second));
        EXPECT_EQ(f.Bytes(), Serialized(first) + Serialized(second));
        EXPECT_EQ(log.Lines(),
                  std::vector<std::string>{"CLog::ReadRecord partial record at the end of " + f.Path() + " ignored"});
    }
    {
        // An update in place leaves the tail for a later append to take over.
        LogFixture f;
        f.WriteRaw(Serialized(first) + Serialized(second) + torn);
        CScanLogRecord again = Device("00:11:22:33:44:55", "PC1-NEW");
        ASSERT_TRUE(f.log->Store(again));
        const std::string bytes = f.Bytes();
        ASSERT_EQ(bytes.size(), 2 * CScanLogRecord::kSize + torn.size());
        EXPECT_EQ(f.Records()[0].name, "PC1-NEW");
        EXPECT_EQ(bytes.substr(CScanLogRecord::kSize), Serialized(second) + torn);
    }
}

TEST(ScanLog, WaitsForAnotherHolderOfTheFile)
{
    auto holder = std::make_unique<CRecordFile>();
    LogFixture f([&](size_t sleeps) {
        if (sleeps == 3)
            holder->Close();
    });
    ASSERT_TRUE(holder->Open(f.Path().c_str(), CRecordFile::kUpdate));

    ASSERT_TRUE(f.log->Store(Device("00:11:22:33:44:55", "PC1")));
    EXPECT_EQ(f.file->opens, 4);
    EXPECT_EQ(f.sleeps, (std::vector<DWORD>{2000, 2000, 2000}));
    EXPECT_EQ(f.Records().size(), 1u);
}

TEST(ScanLog, GivesUpAfterThirtyOneAttempts)
{
    LogFixture f;
    const CScanLogRecord stored = Device("00:11:22:33:44:55", "PC1");
    f.WriteRaw(Serialized(stored));
    CRecordFile holder;
    ASSERT_TRUE(holder.Open(f.Path().c_str(), CRecordFile::kUpdate));

    RecordingDebugger log;
    {
        ScopedDebugger installed(&log);
        EXPECT_FALSE(f.log->Store(Device("AA:BB:CC:DD:EE:FF", "PC2")));
    }
    const std::string line = "CLog::OpenForUpdate cannot open " + f.Path() + ", record not written";
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].substr(0, line.size()), line);
    EXPECT_EQ(f.file->opens, 31);
    EXPECT_EQ(f.sleeps, std::vector<DWORD>(30, 2000));
    holder.Close();
    EXPECT_EQ(f.Bytes(), Serialized(stored));

    // The log stays usable once the file is free again.
    EXPECT_TRUE(f.log->Store(Device("AA:BB:CC:DD:EE:FF", "PC2")));
    EXPECT_EQ(f.Records().size(), 2u);
}

TEST(ScanLog, ReadAndWriteErrorsWriteNothingAndReleaseTheFile)
{
    for (bool failReads : {true, false}) {
        LogFixture f;
        const CScanLogRecord stored = Device("00:11:22:33:44:55", "PC1");
        f.WriteRaw(Serialized(stored));
        f.file->failReads = failReads;
        f.file->failWrites = !failReads;
        RecordingDebugger log;
        {
            ScopedDebugger installed(&log);
            EXPECT_FALSE(f.log->Store(Device("AA:BB:CC:DD:EE:FF", "PC2"))) << failReads;
        }
        EXPECT_EQ(log.Lines(), std::vector<std::string>{failReads ? "CLog::ReadRecord ReadFile failed"
                                                                  : "CLog::WriteRecord WriteFile failed"});
        EXPECT_EQ(f.Bytes(), Serialized(stored));
        EXPECT_FALSE(f.file->IsOpen());
        CRecordFile next;
        EXPECT_TRUE(next.Open(f.Path().c_str(), CRecordFile::kUpdate));
    }
}

}  // namespace
