#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "DiagnosticsFakes.h"
#include "diagnostics/CDebugger.h"
#include "diagnostics/LogFile.h"
#include "support/TempDir.h"

namespace {

constexpr const char* kStamp = "05-03-2024 07:08:09: ";
constexpr int kLimit = 1000;

std::string Line(const std::string& message)
{
    return kStamp + ("assetscan(" + std::to_string(HD_CurrentThreadId()) + "): ") + message + "\r\n";
}

const std::string kVersionLine = std::string(kStamp) + "Agent Version Agent v10.12.5\r\n";
const std::string kDroppedLine = std::string(kStamp) +
                                 "CLogger::RotateIfNeeded the log could not be copied to its .old file and reached twice "
                                 "its size limit: its earlier lines were dropped\r\n";

// Reads "<stamp>assetscan(<id>): thread <t> line <n> <padding>" (without its CR LF).
bool ParseLine(const std::string& line, const std::string& padding, int* thread, int* number)
{
    std::size_t at = 0;
    auto literal = [&](const std::string& text) {
        if (line.compare(at, text.size(), text) != 0)
            return false;
        at += text.size();
        return true;
    };
    auto digits = [&](int* value) {
        const std::size_t start = at;
        *value = 0;
        while (at < line.size() && line[at] >= '0' && line[at] <= '9' && at - start < 9)
            *value = *value * 10 + (line[at++] - '0');
        return at > start;
    };
    int id = 0;
    return literal(kStamp) && literal("assetscan(") && digits(&id) && literal("): thread ") && digits(thread) &&
           (*thread == 1 || *thread == 2) && literal(" line ") && digits(number) && literal(" " + padding) &&
           at == line.size();
}

class LogRotationTest : public ::testing::Test {
protected:
    std::unique_ptr<CDebugger> NewDebugger(const char* fileName, int limit = kLimit)
    {
        return std::make_unique<CDebugger>(fileName, limit, (dir.Path() / "").string().c_str(),
                                           NewFixedDateAndTime(), NewWinBase());
    }

    TempDir dir;
};

struct RotationCase {
    const char* name;
    const char* fileName;
    std::size_t existing;   // bytes already in the log before the debugger starts (0: no file)
    bool rotates;           // on the first line
    bool versionLine;
};

const RotationCase kRotationCases[] = {
    {"below the limit", "debug.log", kLimit - 1, false, false},
    {"exactly at the limit", "debug.log", kLimit, false, false},
    {"one byte over the limit", "debug.log", kLimit + 1, true, true},
    {"far over the limit", "debug.log", 5 * kLimit, true, true},
    {"no file yet", "debug.log", 0, false, false},
    {"another log rotates without the version line", "scan.log", kLimit + 1, true, false},
    {"the version line needs the exact lower-case name", "Debug.log", kLimit + 1, true, false},
};

TEST_F(LogRotationTest, RotatesOnlyPastTheLimit)
{
    for (const auto& c : kRotationCases) {
        SCOPED_TRACE(c.name);
        TempDir caseDir;
        const std::string path = caseDir.File(c.fileName);
        const std::string old = path + ".old";
        const std::string existing(c.existing, 'e');
        if (c.existing > 0)
            caseDir.Write(c.fileName, existing);
        caseDir.Write(std::string(c.fileName) + ".old", "older generation");

        CDebugger log(c.fileName, kLimit, (caseDir.Path() / "").string().c_str(), NewFixedDateAndTime(),
                      NewWinBase());
        log.Write("first");
        if (c.rotates) {
            EXPECT_EQ(TempDir::ReadFile(old), existing);
            EXPECT_EQ(TempDir::ReadFile(path), (c.versionLine ? kVersionLine : "") + Line("first"));
        } else {
            EXPECT_EQ(TempDir::ReadFile(old), "older generation");
            EXPECT_EQ(TempDir::ReadFile(path), existing + Line("first"));
        }
    }
}

TEST_F(LogRotationTest, CachedSizeTracksTheLinesWritten)
{
    // Lines of a known length fill the file to exactly the limit: it stays; the next line
    // pushes it one byte over, and the line after that rotates.
    auto log = NewDebugger("debug.log");
    const std::size_t overhead = Line("").size();
    const std::string message(kLimit / 4 - overhead, 'm');
    for (int i = 0; i < 4; ++i)
        log->Write(message.c_str());
    ASSERT_EQ(TempDir::ReadFile(dir.File("debug.log")).size(), std::size_t(kLimit));
    log->Write("x");
    const std::string full = TempDir::ReadFile(dir.File("debug.log"));
    ASSERT_EQ(full.size(), std::size_t(kLimit) + overhead + 1);
    EXPECT_FALSE(HD_LogFileExists(dir.File("debug.log.old").c_str()));
    log->Write("next");
    EXPECT_EQ(TempDir::ReadFile(dir.File("debug.log.old")), full);
    EXPECT_EQ(TempDir::ReadFile(dir.File("debug.log")), kVersionLine + Line("next"));
}

// A directory where the copy belongs stands for an .old file that cannot be written (read-only,
// locked, or no room for it).
TEST_F(LogRotationTest, FailedCopyKeepsTheLogAndTriesAgainLater)
{
    const std::string path = dir.File("debug.log");
    const std::string existing(kLimit + 1, 'e');
    dir.Write("debug.log", existing);
    std::filesystem::create_directory(dir.Path("debug.log.old"));
    auto log = NewDebugger("debug.log");

    log->Write("first");
    EXPECT_EQ(TempDir::ReadFile(path), existing + Line("first"));

    // Once the copy can be written it is tried again, within an eighth of the limit.
    std::filesystem::remove(dir.Path("debug.log.old"));
    std::string written = existing + Line("first");
    while (!HD_LogFileExists(dir.File("debug.log.old").c_str())) {
        ASSERT_LE(written.size(), std::size_t(kLimit + 1 + kLimit / 8 + Line("second").size())) << "no new attempt";
        log->Write("second");
        written += Line("second");
    }
    written.resize(written.size() - Line("second").size());
    EXPECT_EQ(TempDir::ReadFile(dir.File("debug.log.old")), written) << "every line kept";
    EXPECT_EQ(TempDir::ReadFile(path), kVersionLine + Line("second"));
}

TEST_F(LogRotationTest, LogThatCannotBeCopiedNeverGrowsPastTwiceTheLimit)
{
    const std::string path = dir.File("debug.log");
    std::filesystem::create_directory(dir.Path("debug.log.old"));
    auto log = NewDebugger("debug.log");

    std::size_t previous = 0;
    int startedAnew = 0;
    for (int i = 0; i < 200; ++i) {
        log->Write("line ", std::to_string(i).c_str());
        const std::string content = TempDir::ReadFile(path);
        ASSERT_LE(content.size(), std::size_t(2 * kLimit)) << "after line " << i;
        if (content.size() < previous) {
            ++startedAnew;
            EXPECT_EQ(content, kDroppedLine + kVersionLine + Line("line " + std::to_string(i)));
        }
        previous = content.size();
    }
    EXPECT_GE(startedAnew, 2);
}

// Two threads write 20,000 lines each while the log rotates: no line is torn or mixed with
// another, and none is lost (the limit lets exactly one rotation happen).
TEST_F(LogRotationTest, ConcurrentWritersKeepEveryLineWhole)
{
    constexpr int kLinesPerThread = 20000;
    const std::string padding(40, 'p');
    // Lines are about 100 bytes: the limit lets exactly one rotation happen.
    auto log = NewDebugger("debug.log", kLinesPerThread * 2 * 100 * 2 / 3);

    auto writer = [&](int thread) {
        for (int i = 0; i < kLinesPerThread; ++i) {
            const std::string message = "thread " + std::to_string(thread) + " line " + std::to_string(i) + " ";
            log->Write(message.c_str(), padding.c_str());
        }
    };
    std::thread first(writer, 1);
    std::thread second(writer, 2);
    first.join();
    second.join();

    const std::string old = TempDir::ReadFile(dir.File("debug.log.old"));
    const std::string current = TempDir::ReadFile(dir.File("debug.log"));
    ASSERT_TRUE(dir.Exists("debug.log.old")) << "no rotation happened";
    ASSERT_EQ(current.rfind(kVersionLine, 0), 0u) << "the new file starts with the version line";

    std::map<int, int> nextLine = {{1, 0}, {2, 0}};
    int torn = 0;
    for (const std::string* file : {&old, &current}) {
        std::istringstream in(*file);
        std::string line;
        while (std::getline(in, line, '\n')) {
            ASSERT_FALSE(line.empty() || line.back() != '\r') << "a line without CR LF";
            line.pop_back();
            if (line + "\r\n" == kVersionLine)
                continue;
            int thread = 0;
            int number = 0;
            if (!ParseLine(line, padding, &thread, &number)) {
                ++torn;
                continue;
            }
            EXPECT_EQ(number, nextLine[thread]) << "thread " << thread << " lost or reordered a line";
            nextLine[thread] = number + 1;
        }
    }
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(nextLine[1], kLinesPerThread);
    EXPECT_EQ(nextLine[2], kLinesPerThread);
}

}  // namespace
