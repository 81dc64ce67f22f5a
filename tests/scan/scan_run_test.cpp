// One scan run of the driver over a temporary installation: the document, the scan-log record,
// the change decision and the upload copy.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "config/CSettings.h"
#include "document/CMachine.h"
#include "document/CScanDB.h"
#include "inventory/CSoftware.h"
#include "platform/CMSIWrapper.h"
#include "platform/ScanFiles.h"
#include "scan/CScan.h"
#include "support/FakeMachineSteps.h"
#include "support/FakeTimeWrappers.h"
#include "support/LocalMachineFixture.h"
#include "support/RecordingDebugger.h"
#include "support/TempDir.h"

namespace {

const std::string kUploaded = "CScan::Process ProcessMachine localhost assetscan will be uploaded";
const std::string kNoChange = "CScan::Process ProcessMachine localhost assetscan no change";
const std::string kFailed = "CScan::Process ProcessMachine localhost failed";
const std::string kChanges = "CScan::Process changes: ";
const std::string kOldMd5 = "CScan::Process - Old MD5 = ";
const std::string kNewMd5 = "CScan::Process - New MD5 = ";

constexpr std::int64_t kFirstRun = 1721032200;  // 2024-07-15 08:30:00 UTC

// A scan database with a fixed clock and device identifier whose machines run the test's steps
// (none: machines that collect nothing).
class TestScanDB : public CScanDB {
public:
    TestScanDB(std::int64_t now, FakeMachineSteps::Script* script, const std::string* cutDocument = nullptr)
        : CScanDB(NewClock(now), new CFakeTimeWrapper(), [] { return 4711; }), m_script(script),
          m_cutDocument(cutDocument)
    {
        SetMachineFactory(NewMachineWithoutCollection);
    }

    // With a document to cut: the disk filled up while the document was written, and the
    // database reports it.
    bool Save() override
    {
        const bool open = IsOpen();
        const bool written = CScanDB::Save();
        if (!open || !m_cutDocument || m_cutDocument->empty())
            return written;
        std::filesystem::resize_file(*m_cutDocument, std::filesystem::file_size(*m_cutDocument) / 2);
        return false;
    }

    CMachine* AddMachine(const CWString& ip, const CWString& name, const CWString& domain, long& errorCode) override
    {
        if (!m_script)
            return CScanDB::AddMachine(ip, name, domain, errorCode);
        // The test's machines always have the fixture's MAC address; refusals are the real
        // database's (above).
        return new CMachine(ip, name, domain, CMachine::kDocumentCodePage, nullptr, nullptr, new CMSIWrapper(),
                            nullptr, new FakeMachineSteps(*m_script));
    }

private:
    static CFakeClock* NewClock(std::int64_t now)
    {
        auto* clock = new CFakeClock();
        clock->state->now = now;
        return clock;
    }
    FakeMachineSteps::Script* m_script;
    const std::string* m_cutDocument;
};

class TestScan : public CScan {
public:
    TestScan(const std::string& appDirectory, CSettings& settings, std::int64_t now,
             FakeMachineSteps::Script* script, const std::string* cutDocument = nullptr)
        : CScan(appDirectory, settings), m_now(now), m_script(script), m_cutDocument(cutDocument)
    {
    }

protected:
    CScanDB* CreateScanDB() override { return new TestScanDB(m_now, m_script, m_cutDocument); }

private:
    std::int64_t m_now;
    FakeMachineSteps::Script* m_script;
    const std::string* m_cutDocument;
};

class ScanRunTest : public ::testing::Test {
public:
    ScanRunTest()
        : appDirectory(dir.Dir() + std::string(1, static_cast<char>(std::filesystem::path::preferred_separator))),
          settings(CWString(dir.File("settings.ini").c_str())), script(Steps()), installed(&log)
    {
    }

    // Steps that collect what every real machine has: the boot time, one of the two values that
    // differ on every run.
    static FakeMachineSteps::Script Steps()
    {
        FakeMachineSteps::Script steps;
        steps.wmi = [](CMachine& m) {
            m.SetMachineAttribute(CWString("LastBootUpTime"), CWString("20240715063000.000000+120"));
            return true;
        };
        return steps;
    }

    // One run at `now` minutes after the first; returns Process's result.
    bool Run(int minutes, FakeMachineSteps::Script* steps = nullptr)
    {
        TestScan scan(appDirectory, settings, kFirstRun + minutes * 60, steps ? steps : &script, &cutDocument);
        return scan.Process();
    }

    std::string Document() const { return dir.Read("assetscan.xml"); }
    std::string Upload() const { return TempDir::ReadFile(UploadPath()); }
    std::string UploadPath() const { return (dir.Path() / "scans" / "localhost.xml").string(); }
    std::string ScanLog() const { return TempDir::ReadFile((dir.Path() / "scans" / "scan.log").string()); }
    CScanLogRecord Record(size_t index = 0) const
    {
        const std::string bytes = ScanLog();
        EXPECT_GE(bytes.size(), (index + 1) * CScanLogRecord::kSize);
        return CScanLogRecord::Parse(reinterpret_cast<const std::uint8_t*>(bytes.data()) +
                                     index * CScanLogRecord::kSize);
    }
    // The log's lines that start with `start`.
    std::vector<std::string> LinesStartingWith(const std::string& start) const
    {
        std::vector<std::string> found;
        for (const auto& line : log.Lines()) {
            if (line.rfind(start, 0) == 0)
                found.push_back(line);
        }
        return found;
    }

    TempDir dir;
    std::string appDirectory;
    CSettings settings;
    ScopedLocalMachine local{{"00:1A:2B:3C:4D:5E"}, {"127.0.0.1", "192.168.1.20"}};
    FakeMachineSteps::Script script;
    std::string cutDocument;  // a document the scan database fails to write whole
    RecordingDebugger log;
    ScopedDebugger installed;
};

TEST_F(ScanRunTest, FirstRunWritesTheDocumentTheRecordAndTheUploadCopy)
{
    script.lookupName = [](CMachine& m) { m.SetMachineAttribute(CWString("Name"), CWString("PC1")); };

    EXPECT_TRUE(Run(0));

    const std::string document = Document();
    EXPECT_EQ(document.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n"
                             "<assetscan runtime=\"202407150830\" deviceid=\"4711\" autoscan=\"true\" "
                             "agentversion=\"10_12_5\" ForceVMAssetProcess=\"false\">\r\n    <machine ip=\"192.168.1.20\" "
                             "mac1=\"00:1A:2B:3C:4D:5E\" Name=\"PC1\"",
                             0),
              0u)
        << document;
    EXPECT_NE(document.find("IsAgentPC=\"true\""), std::string::npos);
    EXPECT_EQ(document.substr(document.size() - 14), "\r\n</assetscan>");
    EXPECT_EQ(Upload(), document);
    EXPECT_FALSE(HD_FileExists((UploadPath() + ".tmp").c_str()));

    ASSERT_EQ(ScanLog().size(), CScanLogRecord::kSize);
    const CScanLogRecord record = Record();
    EXPECT_EQ(record.flags, CScanLogRecord::kByAssetScan | CScanLogRecord::kWorkstation);
    EXPECT_EQ(record.macs[0], "00:1A:2B:3C:4D:5E");
    EXPECT_EQ(record.name, "PC1");
    EXPECT_EQ(record.result, 0);

    EXPECT_TRUE(LinesStartingWith(kOldMd5).empty()) << "no previous document";
    EXPECT_EQ(LinesStartingWith(kNewMd5).size(), 1u);
    EXPECT_TRUE(log.Contains(kUploaded));
    EXPECT_TRUE(log.Contains(kChanges + "first upload"));
    EXPECT_FALSE(log.Contains(kFailed));
}

TEST_F(ScanRunTest, UnchangedInventoryLeavesTheUploadCopyAlone)
{
    ASSERT_TRUE(Run(0));
    const std::string firstUpload = Upload();
    // A stamp in the past shows whether the copy is written again.
    const auto stamp = std::filesystem::last_write_time(UploadPath()) - std::chrono::hours(1);
    std::filesystem::last_write_time(UploadPath(), stamp);
    log.Clear();

    ASSERT_TRUE(Run(1));

    EXPECT_NE(Document(), firstUpload) << "the run time moved on";
    EXPECT_EQ(Upload(), firstUpload);
    EXPECT_EQ(std::filesystem::last_write_time(UploadPath()), stamp);
    EXPECT_TRUE(log.Contains(kNoChange));
    EXPECT_FALSE(log.Contains(kUploaded));
    EXPECT_TRUE(LinesStartingWith(kChanges).empty());
    EXPECT_EQ(ScanLog().size(), CScanLogRecord::kSize) << "the device's record is updated in place";
    const auto oldHash = LinesStartingWith(kOldMd5);
    const auto newHash = LinesStartingWith(kNewMd5);
    ASSERT_EQ(oldHash.size(), 1u);
    ASSERT_EQ(newHash.size(), 1u);
    EXPECT_EQ(oldHash[0].substr(kOldMd5.size()), newHash[0].substr(kNewMd5.size()));
}

TEST_F(ScanRunTest, ChangedOrLostPreviousDocumentUploadsAgain)
{
    const struct {
        const char* name;
        std::function<void(ScanRunTest&)> between;  // what happens between the two runs
    } cases[] = {
        {"one more program", [](ScanRunTest& t) {
             t.script.registry = [](CMachine& m) {
                 m.GetSoftwareList().Add(SoftwareItem(CWString("Editor"), CWString("1.0"), CWString("20240101")));
                 return true;
             };
         }},
        {"another attribute value", [](ScanRunTest& t) {
             t.script.domainRole = [](CMachine& m) { m.SetMachineAttribute(CWString("Domain"), CWString("CORP")); };
         }},
        {"document deleted by hand", [](ScanRunTest& t) { std::filesystem::remove(t.dir.Path("assetscan.xml")); }},
        {"document emptied by hand", [](ScanRunTest& t) { t.dir.Write("assetscan.xml", ""); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        script = Steps();
        std::filesystem::remove(UploadPath());
        ASSERT_TRUE(Run(0));
        dir.Write("scans/localhost.xml", "stale upload");
        c.between(*this);
        log.Clear();

        ASSERT_TRUE(Run(1));

        EXPECT_TRUE(log.Contains(kUploaded));
        EXPECT_EQ(LinesStartingWith(kChanges + "no readable previous upload: not well-formed XML").size(), 1u);
        EXPECT_EQ(Upload(), Document());
    }
}

TEST_F(ScanRunTest, UploadCopyThatCannotBeWrittenIsTriedAgainByTheNextRun)
{
    // A directory where the upload copy belongs: the copy cannot replace it.
    std::filesystem::create_directories(UploadPath());

    ASSERT_TRUE(Run(0));

    EXPECT_EQ(LinesStartingWith("CScan::Process cannot write the upload copy").size(), 1u);
    EXPECT_FALSE(log.Contains(kUploaded));
    EXPECT_FALSE(HD_FileExists((UploadPath() + ".tmp").c_str()));
    EXPECT_FALSE(dir.Exists("assetscan.xml")) << "so that the next run counts as a change";
    EXPECT_FALSE(dir.Exists("assetscan.xml.tmp"));

    std::filesystem::remove(UploadPath());
    log.Clear();
    ASSERT_TRUE(Run(1));  // the same inventory

    EXPECT_TRUE(log.Contains(kUploaded));
    EXPECT_EQ(Upload(), Document());
}

TEST_F(ScanRunTest, DocumentThatFailedToWriteIsNotUploadedAndTheNextRunUploads)
{
    ASSERT_TRUE(Run(0));
    const std::string goodUpload = Upload();
    script.registry = [](CMachine& m) {
        m.GetSoftwareList().Add(SoftwareItem(CWString("Editor"), CWString("1.0"), CWString("20240101")));
        return true;
    };
    cutDocument = dir.File("assetscan.xml.tmp");
    log.Clear();

    EXPECT_TRUE(Run(1));

    EXPECT_TRUE(log.Contains("CScan::Process ProcessMachine localhost failed to produce output file"));
    EXPECT_FALSE(log.Contains(kUploaded));
    EXPECT_FALSE(log.Contains(kNoChange));
    EXPECT_EQ(Upload(), goodUpload);
    EXPECT_EQ(Document(), goodUpload) << "the previous document stays the upload copy's";
    EXPECT_FALSE(dir.Exists("assetscan.xml.tmp"));

    cutDocument.clear();
    log.Clear();
    ASSERT_TRUE(Run(2));  // the same inventory, written whole

    EXPECT_TRUE(log.Contains(kUploaded));
    EXPECT_EQ(Upload(), Document());
    EXPECT_NE(Upload(), goodUpload);
}

TEST_F(ScanRunTest, FailedMachineGivesAnEmptyDocumentAndNoUpload)
{
    const struct {
        const char* name;
        std::vector<std::string> macs;
        bool scanFails;
        std::int32_t result;  // of the scan-log record
        std::uint32_t flags;
    } cases[] = {
        // The database refuses a machine it cannot tell apart: a failure record with its reason.
        {"no MAC address", {}, false, CScanDB::kErrorNoMacAddress, CScanLogRecord::kByAssetScan},
        // A scanned machine is recorded whether or not its scan succeeded.
        {"registry and WMI fail", {"00:1A:2B:3C:4D:5E"}, true, CMachine::kNoWmiGeneralData,
         CScanLogRecord::kByAssetScan | CScanLogRecord::kWorkstation},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedLocalMachine machine(c.macs, {"127.0.0.1"});
        FakeMachineSteps::Script steps;
        steps.registry = [](CMachine&) { return false; };
        steps.wmi = [](CMachine& m) {
            m.statusFlags |= CMachine::kNoWmiGeneralData;
            return false;
        };
        std::filesystem::create_directories(dir.Path("scans"));
        dir.Write("scans/localhost.xml", "previous upload");
        std::filesystem::remove(dir.Path("scans") / "scan.log");
        log.Clear();

        // Without scripted steps the database makes (and refuses) its own machine.
        TestScan scan(appDirectory, settings, kFirstRun, c.scanFails ? &steps : nullptr);
        EXPECT_FALSE(scan.Process());

        EXPECT_EQ(Document(), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n"
                              "<assetscan runtime=\"202407150830\" deviceid=\"4711\" autoscan=\"true\" "
                              "agentversion=\"10_12_5\" ForceVMAssetProcess=\"false\">\r\n\r\n</assetscan>");
        EXPECT_TRUE(log.Contains(kFailed));
        EXPECT_FALSE(log.Contains(kUploaded));
        EXPECT_FALSE(log.Contains(kNoChange));
        EXPECT_TRUE(LinesStartingWith(kNewMd5).empty());
        EXPECT_EQ(Upload(), "previous upload");
        ASSERT_EQ(ScanLog().size(), CScanLogRecord::kSize);
        const CScanLogRecord record = Record();
        EXPECT_EQ(record.result, c.result);
        EXPECT_EQ(record.flags, c.flags);
        EXPECT_EQ(record.ip, "127.0.0.1");
    }
}

TEST_F(ScanRunTest, HashLinesOnlyWhenVerboseDecisionLinesAlways)
{
    RecordingDebugger quiet(false);
    ScopedDebugger replaced(&quiet);
    ASSERT_TRUE(Run(0));
    ASSERT_TRUE(Run(1));
    EXPECT_EQ(quiet.Lines(), (std::vector<std::string>{kUploaded, kChanges + "first upload", kNoChange}));
}

TEST_F(ScanRunTest, UploadIsExplainedAgainstTheLastUploadCopy)
{
    script.registry = [](CMachine& m) {
        m.GetSoftwareList().Add(SoftwareItem(CWString("Editor"), CWString("1.0"), CWString("20240101")));
        m.GetSoftwareList().Add(SoftwareItem(CWString("Viewer"), CWString("2.0"), CWString()));
        return true;
    };
    script.domainRole = [](CMachine& m) { m.SetMachineAttribute(CWString("ProductKey"), CWString("AAAAA-11111")); };
    ASSERT_TRUE(Run(0));
    const std::string previous = Upload();
    script.registry = [](CMachine& m) {
        m.GetSoftwareList().Add(SoftwareItem(CWString("Editor"), CWString("1.1"), CWString("20240101")));
        m.GetSoftwareList().Add(SoftwareItem(CWString("Sketch"), CWString("3.0"), CWString()));
        return true;
    };
    script.domainRole = [](CMachine& m) { m.SetMachineAttribute(CWString("ProductKey"), CWString("BBBBB-22222")); };
    const std::vector<std::string> changeLines = {
        "CScan::Process change: software \"Editor\": Version \"1.0\" -> \"1.1\"",
        "CScan::Process change: software added: \"Sketch\" Version=\"3.0\"",
        "CScan::Process change: software removed: \"Viewer\" Version=\"2.0\"",
        "CScan::Process change: attribute ProductKey changed (value not shown)",
    };
    for (bool verbose : {true, false}) {
        SCOPED_TRACE(verbose ? "VERBOSE on" : "VERBOSE off");
        // The explanation comes from the last upload, whatever became of the previous document.
        dir.Write("assetscan.xml", "");
        dir.Write("scans/localhost.xml", previous);
        RecordingDebugger runLog(verbose);
        ScopedDebugger replaced(&runLog);
        ASSERT_TRUE(Run(1));

        std::vector<std::string> explained;
        for (const auto& line : runLog.Lines()) {
            if (line.rfind("CScan::Process change", 0) == 0 || line == kUploaded)
                explained.push_back(line);
        }
        std::vector<std::string> expected = {
            kUploaded, kChanges + "software +1 -1 ~1, hardware +0 -0 ~0, attributes ~1 (ProductKey)"};
        if (verbose)
            expected.insert(expected.end(), changeLines.begin(), changeLines.end());
        EXPECT_EQ(explained, expected);
        for (const auto& line : runLog.Lines())
            EXPECT_EQ(line.find("AAAAA"), std::string::npos) << line;
        EXPECT_EQ(Upload(), Document());
    }
}

// Whatever the last upload copy holds, the change report says so in one line and the upload goes
// on: the report never stands between a changed inventory and its upload copy.
TEST_F(ScanRunTest, HostilePreviousUploadCopyCostsOnlyTheReport)
{
    ASSERT_TRUE(Run(0));
    const std::string good = Upload();
    const std::string header = good.substr(0, good.find("    <machine"));
    const std::string machine = good.substr(header.size(), good.rfind("\r\n</assetscan>") - header.size());
    std::string nested;
    for (int i = 0; i < 200000; ++i)
        nested += "<a>";
    const struct {
        const char* name;
        std::function<void(ScanRunTest&)> make;  // puts the previous upload copy in place
        std::string reason;
    } cases[] = {
        {"empty", [](ScanRunTest& t) { t.dir.Write("scans/localhost.xml", ""); }, "is empty"},
        {"truncated", [&](ScanRunTest& t) { t.dir.Write("scans/localhost.xml", good.substr(0, good.size() / 2)); },
         "not well-formed XML (line "},
        {"larger than any document", [&](ScanRunTest& t) {
             t.dir.Write("scans/localhost.xml", header + machine + std::string(5 << 20, ' ') + "\r\n</assetscan>");
         }, "is larger than 4194304 bytes"},
        // The parser recurses once a level: this depth overflowed the stack.
        {"200,000 nested elements", [&](ScanRunTest& t) {
             t.dir.Write("scans/localhost.xml", header + "<machine>" + nested);
         }, "elements nested deeper than 16 levels"},
        {"two machine elements", [&](ScanRunTest& t) {
             t.dir.Write("scans/localhost.xml", header + machine + "\r\n" + machine + "\r\n</assetscan>");
         }, "the document holds more than one machine element"},
#ifndef _WIN32
        // Opened without O_NONBLOCK, a FIFO holds the run until a writer comes.
        {"a FIFO", [](ScanRunTest& t) {
             ASSERT_EQ(mkfifo(t.UploadPath().c_str(), 0600), 0);
         }, "cannot be read"},
#endif
    };
    int minutes = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(UploadPath());
        c.make(*this);
        script.domainRole = [minutes](CMachine& m) {
            m.SetMachineAttribute(CWString("Domain"), CWString(std::to_string(minutes).c_str()));
        };
        log.Clear();

        ASSERT_TRUE(Run(minutes++));

        EXPECT_TRUE(log.Contains(kUploaded));
        const auto explained = LinesStartingWith(kChanges);
        ASSERT_EQ(explained.size(), 1u);
        EXPECT_EQ(explained[0].rfind(kChanges + "no readable previous upload: " + c.reason, 0), 0u) << explained[0];
        EXPECT_EQ(Upload(), Document());
    }
}

#ifndef _WIN32
// A run that ends at any step, killed or out of power, leaves the next run to upload its change,
// and no temporary file survives that next run.
class StoppedScan : public TestScan {
public:
    using CScan::Step;
    StoppedScan(const std::string& appDirectory, CSettings& settings, std::int64_t now,
                FakeMachineSteps::Script* script, Step stop, bool midCopy)
        : TestScan(appDirectory, settings, now, script), m_stop(stop), m_midCopy(midCopy),
          m_document(appDirectory + "assetscan.xml.tmp")
    {
    }

protected:
    void Reached(Step step) override
    {
        if (step != m_stop)
            return;
        if (!m_midCopy)
            std::raise(SIGKILL);
        // The copy's writes stop halfway: the file-size limit ends the process inside the copy.
        const rlim_t half = static_cast<rlim_t>(std::filesystem::file_size(m_document) / 2);
        const rlimit limit{half, half};
        setrlimit(RLIMIT_FSIZE, &limit);
    }

private:
    Step m_stop;
    bool m_midCopy;
    std::string m_document;
};

TEST_F(ScanRunTest, RunKilledAtAnyStepLeavesTheChangeToTheNextRun)
{
    using Step = StoppedScan::Step;
    const struct {
        const char* name;
        Step stop;
        bool midCopy;
        bool inventoryGoesBack;  // the next run finds the inventory of the last upload again
        bool nextUploads;
    } cases[] = {
        {"after the document is written", Step::kDocumentWritten, false, false, true},
        {"after the fingerprint", Step::kFingerprinted, false, false, true},
        {"during the copy", Step::kCopying, true, false, true},
        {"during the copy, inventory back as before", Step::kCopying, true, true, false},
        {"before the rename", Step::kCopied, false, false, true},
        // The upload copy already holds the killed run's inventory, not the previous document's.
        {"before the rename, inventory back as before", Step::kCopied, false, true, true},
        {"after the document is written, inventory back as before", Step::kDocumentWritten, false, true, false},
    };
    auto editor = [](const char* version) {
        return [version](CMachine& m) {
            m.GetSoftwareList().Add(SoftwareItem(CWString("Editor"), CWString(version), CWString("20240101")));
            return true;
        };
    };
    int minutes = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(UploadPath());
        std::filesystem::remove(dir.Path("assetscan.xml"));
        script.registry = editor("17.1");
        ASSERT_TRUE(Run(minutes++));
        const std::string before = Upload();
        ASSERT_EQ(Document(), before);

        script.registry = editor("29.4");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            signal(SIGXFSZ, SIG_DFL);
            const rlimit noCore{0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
            StoppedScan scan(appDirectory, settings, kFirstRun + minutes * 60, &script, c.stop, c.midCopy);
            scan.Process();
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the run went to its end";
        EXPECT_EQ(WTERMSIG(status), c.midCopy ? SIGXFSZ : SIGKILL);
        EXPECT_TRUE(dir.Exists("assetscan.xml.tmp"));
        EXPECT_EQ(Document(), before) << "the previous document waits for the upload copy";
        if (c.midCopy)
            EXPECT_TRUE(dir.Exists("scans/localhost.xml.tmp"));

        if (c.inventoryGoesBack)
            script.registry = editor("17.1");
        log.Clear();
        ASSERT_TRUE(Run(++minutes));
        ++minutes;

        EXPECT_EQ(log.Contains(kUploaded), c.nextUploads);
        EXPECT_EQ(log.Contains(kNoChange), !c.nextUploads);
        EXPECT_EQ(Upload(), c.nextUploads ? Document() : before);
        EXPECT_NE(Upload().find(c.inventoryGoesBack ? "17.1" : "29.4"), std::string::npos);
        EXPECT_FALSE(dir.Exists("assetscan.xml.tmp"));
        EXPECT_FALSE(dir.Exists("scans/localhost.xml.tmp"));
    }
}
#endif

TEST_F(ScanRunTest, VirtualMacSettingReachesTheHeader)
{
    const struct {
        const char* value;  // NETWORKMONITORING / ALLOWVIRTUALMACS; none: missing
        bool allowed;
    } cases[] = {{nullptr, false}, {"0", false}, {"1", true}, {"7", true}, {"no", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(missing)");
        settings.WriteStringA("NETWORKMONITORING", "ALLOWVIRTUALMACS", c.value);
        ASSERT_TRUE(Run(0));
        const std::string expected = std::string("ForceVMAssetProcess=\"") + (c.allowed ? "true" : "false") + "\">";
        EXPECT_NE(Document().find(expected), std::string::npos) << Document().substr(0, 200);
    }
}

TEST_F(ScanRunTest, PathsLieUnderTheApplicationDirectory)
{
    TestScan scan(appDirectory, settings, kFirstRun, nullptr);
    const std::string sep(1, static_cast<char>(std::filesystem::path::preferred_separator));
    EXPECT_EQ(scan.GetScansDirectory(), appDirectory + "scans");
    EXPECT_EQ(scan.GetDocumentPath(), appDirectory + "assetscan.xml");
    EXPECT_EQ(scan.GetUploadPath(), appDirectory + "scans" + sep + "localhost.xml");
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path("scans"))) << "made by the constructor";
    EXPECT_TRUE(scan.IsAutoscan());
}

TEST(ReplaceWithCopy, TargetIsReplacedWholeOrNotAtAll)
{
    TempDir dir;
    const std::string source = dir.Write("source.xml", std::string(200000, 'x') + "end");
    const std::string target = dir.Write("target.xml", "old upload");

    EXPECT_TRUE(HD_ReplaceWithCopy(source.c_str(), target.c_str()));
    EXPECT_EQ(TempDir::ReadFile(target), TempDir::ReadFile(source));
    EXPECT_FALSE(dir.Exists("target.xml.tmp"));
    EXPECT_EQ(std::filesystem::last_write_time(target), std::filesystem::last_write_time(source));

    // A missing source leaves the target as it was, and no temporary file behind.
    dir.Write("target.xml", "old upload");
    EXPECT_FALSE(HD_ReplaceWithCopy(dir.File("missing.xml").c_str(), target.c_str()));
    EXPECT_EQ(TempDir::ReadFile(target), "old upload");
    EXPECT_FALSE(dir.Exists("target.xml.tmp"));

    // A target that cannot be replaced (a directory in its place) keeps what it holds.
    std::filesystem::create_directory(dir.Path("folder"));
    dir.Write("folder/inside", "kept");
    EXPECT_FALSE(HD_ReplaceWithCopy(source.c_str(), dir.File("folder").c_str()));
    EXPECT_EQ(dir.Read("folder/inside"), "kept");
    EXPECT_FALSE(dir.Exists("folder.tmp"));
}

TEST(FileExists, OnlyFilesCount)
{
    TempDir dir;
    dir.Write("file", "x");
    std::filesystem::create_directory(dir.Path("folder"));
    EXPECT_TRUE(HD_FileExists(dir.File("file").c_str()));
    EXPECT_FALSE(HD_FileExists(dir.File("folder").c_str()));
    EXPECT_FALSE(HD_FileExists(dir.File("missing").c_str()));
}

}  // namespace
