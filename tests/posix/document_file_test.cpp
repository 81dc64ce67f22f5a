// The asset document on a device that takes no bytes: the loss shows in the debug log and in
// what Save reports, so that the run does not take a cut document for a good one.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "document/CMachine.h"
#include "document/CScanDB.h"
#include "support/FakeMachineSteps.h"
#include "support/LocalMachineFixture.h"
#include "support/RecordingDebugger.h"
#include "support/TempDir.h"

namespace {

// A scanned machine whose printed element is `size` bytes or more.
std::unique_ptr<CMachine> MachineOfSize(FakeMachineSteps::Script& script, std::size_t size)
{
    script.wmi = [size](CMachine& m) {
        m.SetMachineAttribute(CWString("Model"), CWString(std::string(size, 'm')));
        return true;
    };
    auto machine = std::make_unique<CMachine>(CWString("127.0.0.1"), CWString(), CWString(),
                                              CMachine::kDocumentCodePage, nullptr, nullptr, nullptr, nullptr,
                                              new FakeMachineSteps(script));
    EXPECT_TRUE(machine->Scan());
    return machine;
}

// A document file whose close fails after every byte was handed over, as a network share or a
// quota reports a delayed write error.
class CloseFailingScanDB : public CScanDB {
public:
    explicit CloseFailingScanDB(bool closeFails) : m_closeFails(closeFails) {}

protected:
    std::FILE* OpenDocument(const std::string& path) override
    {
        std::FILE* file = CScanDB::OpenDocument(path);
        if (!file || !m_closeFails)
            return file;
        cookie_io_functions_t io{};
        io.write = [](void* cookie, const char* bytes, size_t size) -> ssize_t {
            return static_cast<ssize_t>(std::fwrite(bytes, 1, size, static_cast<std::FILE*>(cookie)));
        };
        io.close = [](void* cookie) {
            std::fclose(static_cast<std::FILE*>(cookie));
            errno = EIO;
            return -1;
        };
        return fopencookie(file, "wb", io);
    }

private:
    bool m_closeFails;
};

TEST(PosixDocumentFile, SaveReportsWhetherTheWholeDocumentWasWritten)
{
    std::FILE* probe = std::fopen("/dev/full", "wb");
    if (!probe)
        GTEST_SKIP() << "no /dev/full here";
    std::fclose(probe);

    ScopedLocalMachine local({"00:11:22:33:44:55"}, {"127.0.0.1"});
    TempDir dir;
    const struct {
        const char* name;
        std::string path;
        std::size_t machineSize;  // 0: no machine printed
        std::vector<std::string> lines;
        bool closeFails = false;
    } cases[] = {
        {"a file that takes every byte", dir.File("assetscan.xml"), 100000, {}},
        {"every byte written, the close fails", dir.File("assetscan.xml"), 100000, {"CScanDB::Save fclose failed"},
         true},
        // The header fits the stream's buffer; the bytes meet the device when the end is flushed.
        {"header only: the end's flush fails", "/dev/full", 0, {"CScanDB::Save fwrite failed"}},
        // A machine larger than the stream's buffer meets the device while it is printed.
        {"a machine fails while it is printed", "/dev/full", 100000,
         {"CScanDB::PrintMachine fwrite failed", "CScanDB::Save fwrite failed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingDebugger log;
        ScopedDebugger installed(&log);
        FakeMachineSteps::Script script;
        auto machine = c.machineSize ? MachineOfSize(script, c.machineSize) : nullptr;
        CloseFailingScanDB db(c.closeFails);
        db.SetSaveFile(CWString(c.path.c_str()), true, false);
        ASSERT_TRUE(db.IsOpen());
        if (machine)
            db.PrintMachine(machine.get());
        EXPECT_EQ(db.Save(), c.lines.empty());
        EXPECT_FALSE(db.IsOpen());
        EXPECT_EQ(log.Lines(), c.lines);
    }
}

}  // namespace
