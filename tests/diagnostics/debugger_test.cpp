#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DiagnosticsFakes.h"
#include "diagnostics/CDebugger.h"
#include "diagnostics/LogFile.h"
#include "foundation/TextPlatform.h"
#include "support/TempDir.h"

namespace {

constexpr const char* kStamp = "05-03-2024 07:08:09: ";

std::string Dir(const TempDir& dir)
{
    return (dir.Path() / "").string();
}

// "assetscan(<this thread>): "
std::string Prefix()
{
    return "assetscan(" + std::to_string(HD_CurrentThreadId()) + "): ";
}

std::string Line(const std::string& message)
{
    return kStamp + Prefix() + message + "\r\n";
}

class DebuggerTest : public ::testing::Test {
protected:
    CDebugger* NewDebugger(const char* fileName = "debug.log", int limit = CDebugger::kDebugLogSizeLimit,
                           CFakeWinBaseWrapper* winBase = nullptr)
    {
        return new CDebugger(fileName, limit, Dir(dir).c_str(), NewFixedDateAndTime(),
                             winBase != nullptr ? winBase : NewWinBase());
    }

    std::string Log(const char* name = "debug.log") const { return TempDir::ReadFile(dir.File(name)); }

    TempDir dir;
};

TEST_F(DebuggerTest, WritesOneStampedLinePerCall)
{
    std::unique_ptr<CDebugger> log(NewDebugger());
    EXPECT_EQ(log->GetLogPath(), dir.File("debug.log"));
    log->Write("CScanDB::Save fwrite failed");
    log->Write("second");
    EXPECT_EQ(Log(), Line("CScanDB::Save fwrite failed") + Line("second"));
}

struct PartsCase {
    const char* name;
    const char* parts[4];
    const char* message;
};

const PartsCase kPartsCases[] = {
    {"four parts, no separator", {"a", "b", "c", "d"}, "abcd"},
    {"absent and empty parts add nothing", {"a", nullptr, "", "d"}, "ad"},
    {"first part absent", {nullptr, "b", nullptr, nullptr}, "b"},
    {"nothing at all", {nullptr, nullptr, nullptr, nullptr}, ""},
    {"line breaks and tabs become blanks", {"one\r\ntwo\tthree", "\x01\x1f", nullptr, nullptr}, "one  two three  "},
    {"bytes of 128 and above stay", {"caf\xe9 \x80\xff", nullptr, nullptr, nullptr}, "caf\xe9 \x80\xff"},
};

TEST_F(DebuggerTest, JoinsAndSanitizesParts)
{
    for (const auto& c : kPartsCases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CDebugger> log(NewDebugger(c.name));
        log->Write(c.parts[0], c.parts[1], c.parts[2], c.parts[3]);
        EXPECT_EQ(Log(c.name), Line(c.message));
    }
}

TEST_F(DebuggerTest, WideTextGoesOutInTheAnsiCodePage)
{
    std::unique_ptr<CDebugger> log(NewDebugger());
    log->WriteW(u"CScan::Process ", u"caf\u00e9 \u20ac", nullptr, u"\u4e2d\n");
    // The euro sign is in the default ANSI code page (1252), the CJK character is not.
    EXPECT_EQ(Log(), Line("CScan::Process caf\xe9 \x80? "));
}

TEST_F(DebuggerTest, WritesAHundredKilobyteMessageWhole)
{
    std::string message(100 * 1024, 'x');
    for (std::size_t i = 0; i < message.size(); i += 1000)
        message[i] = '\n';
    std::unique_ptr<CDebugger> log(NewDebugger());
    log->Write(message.c_str());
    std::string expected = message;
    for (std::size_t i = 0; i < expected.size(); i += 1000)
        expected[i] = ' ';
    EXPECT_EQ(Log(), Line(expected));
}

TEST_F(DebuggerTest, NumberOperationsAddTheDecimalNumberAsThirdPart)
{
    std::unique_ptr<CDebugger> log(NewDebugger());
    log->WriteNumberVerbose("CWMI::GetNextRecord ", "records=", -42);
    log->WriteNumberVerboseW(u"CWMI::Open ", u"retry ", 3);
    EXPECT_EQ(Log(), Line("CWMI::GetNextRecord records=-42") + Line("CWMI::Open retry 3"));
}

struct SettingsCase {
    const char* name;
    const char* settings;  // settings.ini beside the log; null: no file
    bool verbose;
    int sizeLimit;  // with 2 MiB given to the constructor
};

const SettingsCase kSettingsCases[] = {
    {"no settings file", nullptr, true, 2097152},
    {"empty DEBUG section", "[DEBUG]\r\n", true, 2097152},
    {"VERBOSE=0", "[DEBUG]\r\nVERBOSE=0\r\n", false, 2097152},
    {"VERBOSE=2 is on", "[DEBUG]\r\nVERBOSE=2\r\n", true, 2097152},
    {"TESTMODE=1", "[DEBUG]\r\nTESTMODE=1\r\n", true, 10485760},
    {"TESTMODE=0", "[DEBUG]\r\nTESTMODE=0\r\n", true, 2097152},
    {"keys of another section", "[GENERAL]\r\nVERBOSE=0\r\nTESTMODE=1\r\n", true, 2097152},
};

TEST_F(DebuggerTest, ReadsVerboseAndTestModeFromTheSettingsBesideTheLog)
{
    for (const auto& c : kSettingsCases) {
        SCOPED_TRACE(c.name);
        TempDir caseDir;
        if (c.settings != nullptr)
            caseDir.Write("settings.ini", c.settings);
        CDebugger log("debug.log", CDebugger::kDebugLogSizeLimit, (caseDir.Path() / "").string().c_str(),
                      NewFixedDateAndTime(), NewWinBase());
        EXPECT_EQ(log.IsVerbose(), c.verbose);
        EXPECT_EQ(log.GetSizeLimit(), c.sizeLimit);
    }
}

TEST_F(DebuggerTest, TestModeRaisesTheLimitOfEveryLog)
{
    dir.Write("settings.ini", "[DEBUG]\r\nTESTMODE=1\r\n");
    std::unique_ptr<CDebugger> other(NewDebugger("other.log", CLogger::kDefaultSizeLimit));
    EXPECT_EQ(other->GetSizeLimit(), CDebugger::kTestModeSizeLimit);
}

TEST_F(DebuggerTest, VerboseOffSuppressesOnlyTheVerboseOperations)
{
    dir.Write("settings.ini", "[DEBUG]\r\nVERBOSE=0\r\n");
    std::unique_ptr<CDebugger> log(NewDebugger());
    log->WriteVerbose("verbose");
    log->WriteVerboseW(u"verbose wide");
    log->WriteNumberVerbose("number ", "", 1);
    log->WriteNumberVerboseW(u"number wide ", u"", 2);
    log->Write("always");
    log->WriteW(u"always wide");
    EXPECT_EQ(Log(), Line("always") + Line("always wide"));
}

struct ProgramNameCase {
    const char* modulePath;
    const char* name;
};

const ProgramNameCase kProgramNames[] = {
    {"C:\\Program Files\\Agent\\assetscan.exe", "assetscan"},
    {"C:\\Agent v1.2\\asset.scan.exe", "asset.scan"},
    {"C:\\Agent\\noextension", "noextension"},
    {"assetscan.exe", "assetscan"},
    {"/opt/agent/assetscan", "assetscan"},
};

TEST_F(DebuggerTest, ProgramNameIsTheModuleFileWithoutDirectoryAndExtension)
{
    for (const auto& c : kProgramNames) {
        std::unique_ptr<CDebugger> log(NewDebugger("debug.log", 1000, NewWinBase(c.modulePath)));
        EXPECT_EQ(log->GetProgramName(), c.name) << c.modulePath;
    }
}

struct SuffixCase {
    std::uint32_t code;
    const char* systemText;
    const char* suffix;
};

const SuffixCase kSuffixes[] = {
    {1208, "", ": 0x000004b8"},
    {1208, "An extended error has occurred.\r\n", ": 0x000004b8 An extended error has occurred."},
    {0x800704B8u, "text", ": 0x000004b8 text"},  // only the low 16 bits
    {0, "The operation completed successfully.\r\n", ": 0x00000000 The operation completed successfully."},
    {0xFFFF, "\r\n", ": 0x0000ffff"},
    {5, "Zugriff verweigert\xe4\xe4", ": 0x00000005 Zugriff verweigert"},  // high bytes at the end go too
    {5, "Zugriff verweigert. \r\n", ": 0x00000005 Zugriff verweigert. "},  // a blank is no control character
    {5, "line one\r\nline two\r\n", ": 0x00000005 line one\r\nline two"},    // the line's sanitizing blanks these
};

TEST_F(DebuggerTest, ErrorSuffixShowsTheLow16BitsAndTheTrimmedText)
{
    for (const auto& c : kSuffixes)
        EXPECT_EQ(CDebugger::FormatErrorSuffix(c.code, c.systemText), c.suffix) << c.code << " " << c.systemText;
}

TEST_F(DebuggerTest, ErrorOperationsEndTheLineWithTheSuffix)
{
    auto* winBase = NewWinBase();
    std::unique_ptr<CDebugger> log(NewDebugger("debug.log", 1000000, winBase));
    winBase->state->lastError = 0x00050002;
    log->WriteError(1208, "CRegistry::OpenKey ", "Software");
    log->WriteLastError("CWMI::Open");
    log->WriteLastErrorW(u"CWMI::Open", u" W");
    log->WriteErrorW(1208, u"a", u"b", u"c");

    auto suffix = [](std::uint32_t code) { return CDebugger::FormatErrorSuffix(code, HD_SystemErrorText(code)); };
    // The system text is looked up for the whole code; only the printed number is cut to 16 bits.
    std::string expected = Line("CRegistry::OpenKey Software" + suffix(1208)) + Line("CWMI::Open" + suffix(0x00050002)) +
                           Line("CWMI::Open W" + suffix(0x00050002)) + Line("abc" + suffix(1208));
    for (char& c : expected) {
        if (c != '\r' && c != '\n' && static_cast<unsigned char>(c) < 32)
            c = ' ';
    }
    EXPECT_EQ(Log(), expected);
}

TEST_F(DebuggerTest, DisabledLoggerWritesNothing)
{
    std::unique_ptr<CDebugger> log(NewDebugger());
    log->SetEnabled(false);
    log->Write("a");
    log->WriteError(5, "b");
    log->SetEnabled(true);
    log->Write("c");
    EXPECT_EQ(Log(), Line("c"));
}

// A debugger that was never given a file.
class UnconfiguredDebugger : public CDebugger {
public:
    UnconfiguredDebugger() = default;
};

TEST_F(DebuggerTest, LoggerWithoutPathWritesNothingAndDoesNotFail)
{
    UnconfiguredDebugger log;
    EXPECT_TRUE(log.GetLogPath().empty());
    log.Write("a");
    log.WriteW(u"b");
    log.WriteLastError("c");
    log.WriteErrorW(5, u"d");
}

TEST_F(DebuggerTest, FailedOpenSkipsTheLine)
{
    // The log path is a directory: every open fails, nothing throws, later lines still work.
    std::filesystem::create_directory(dir.Path() / "debug.log");
    std::unique_ptr<CDebugger> log(NewDebugger());
    log->Write("lost");
    std::filesystem::remove(dir.Path() / "debug.log");
    log->Write("kept");
    EXPECT_EQ(Log(), Line("kept"));
}

}  // namespace
