#include "diagnostics/CDebugger.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "config/CAppPath.h"
#include "config/CSettings.h"
#include "diagnostics/CDateAndTime.h"
#include "diagnostics/LogFile.h"
#include "foundation/CWString.h"
#include "foundation/ProcessWide.h"
#include "foundation/TextPlatform.h"
#include "platform/CWinBaseWrapper.h"

namespace {

constexpr int kPrefixSize = 256;
constexpr int kSuffixSize = 1024;

// Narrow forms of up to four wide parts; absent parts stay absent.
struct NarrowParts {
    NarrowParts(const char16_t* p1, const char16_t* p2, const char16_t* p3, const char16_t* p4)
    {
        const char16_t* wide[] = {p1, p2, p3, p4};
        for (int i = 0; i < 4; ++i) {
            if (wide[i] != nullptr) {
                text[i] = CWString(wide[i]).ToNarrowString();
                part[i] = text[i].c_str();
            }
        }
    }
    std::string text[4];
    const char* part[4] = {nullptr, nullptr, nullptr, nullptr};
};

std::string ProgramNameOf(const char* modulePath)
{
    std::string name = modulePath;
    const std::size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

// The executable's directory, ending in its separator.
std::string AppDirectory()
{
    CAppPath appPath;
    return appPath.GetAppPath() + HD_PathSeparator();
}

int ReadDebugSetting(const std::string& settingsFile, const char16_t* key, int defaultValue)
{
    CSettings settings{CWString(settingsFile)};
    return settings.ReadInt(CWString(u"DEBUG"), CWString(key), defaultValue);
}

}  // namespace

CDebugger::CDebugger() = default;

CDebugger::CDebugger(const char* fileName, int sizeLimit)
    : winBase_(new CWinBaseWrapper())
{
    Configure(fileName, sizeLimit, AppDirectory());
}

CDebugger::CDebugger(const char* fileName, int sizeLimit, const char* appDirectory, CDateAndTime* dateAndTime,
                     CWinBaseWrapper* winBase)
    : CLogger(dateAndTime), winBase_(winBase)
{
    Configure(fileName, sizeLimit, appDirectory != nullptr ? appDirectory : "");
}

CDebugger::~CDebugger()
{
    delete winBase_;
}

void CDebugger::Configure(const char* fileName, int sizeLimit, const std::string& appDirectory)
{
    const std::string settingsFile = appDirectory + "settings.ini";
    verbose_ = ReadDebugSetting(settingsFile, u"VERBOSE", 1) != 0;
    SetSizeLimit(ReadDebugSetting(settingsFile, u"TESTMODE", 0) != 0 ? kTestModeSizeLimit : sizeLimit);
    SetLogPath(appDirectory + (fileName != nullptr ? fileName : ""));

    char modulePath[MAX_PATH + 1] = {};
    const DWORD length = winBase_->GetModuleFileNameA(nullptr, modulePath, MAX_PATH);
    modulePath[length < MAX_PATH ? length : MAX_PATH] = '\0';
    programName_ = ProgramNameOf(modulePath);
}

std::string CDebugger::Prefix() const
{
    char prefix[kPrefixSize];
    std::snprintf(prefix, sizeof(prefix), "%s(%lu): ", programName_.c_str(), HD_CurrentThreadId());
    return prefix;
}

void CDebugger::Write(const char* part1, const char* part2, const char* part3, const char* part4)
{
    WriteLine(Prefix().c_str(), part1, part2, part3, part4);
}

void CDebugger::WriteW(const char16_t* part1, const char16_t* part2, const char16_t* part3, const char16_t* part4)
{
    const NarrowParts narrow(part1, part2, part3, part4);
    Write(narrow.part[0], narrow.part[1], narrow.part[2], narrow.part[3]);
}

void CDebugger::WriteVerbose(const char* part1, const char* part2, const char* part3, const char* part4)
{
    if (verbose_)
        Write(part1, part2, part3, part4);
}

void CDebugger::WriteVerboseW(const char16_t* part1, const char16_t* part2, const char16_t* part3,
                              const char16_t* part4)
{
    if (verbose_)
        WriteW(part1, part2, part3, part4);
}

void CDebugger::WriteNumberVerbose(const char* message, const char* text, int number)
{
    if (!verbose_)
        return;
    char digits[16];
    std::snprintf(digits, sizeof(digits), "%d", number);
    Write(message, text, digits);
}

void CDebugger::WriteNumberVerboseW(const char16_t* message, const char16_t* text, int number)
{
    if (!verbose_)
        return;
    char digits[16];
    std::snprintf(digits, sizeof(digits), "%d", number);
    const std::u16string wideDigits(digits, digits + std::strlen(digits));
    WriteW(message, text, wideDigits.c_str());
}

std::string CDebugger::FormatErrorSuffix(std::uint32_t code, const std::string& systemText)
{
    // Line breaks end the system's texts; bytes of 128 and above at the end go as well, since
    // they are below 32 as signed characters.
    std::string text = systemText;
    while (!text.empty() && static_cast<signed char>(text.back()) < 32)
        text.pop_back();
    char suffix[kSuffixSize];
    const unsigned low16 = code & 0xFFFFu;
    if (text.empty())
        std::snprintf(suffix, sizeof(suffix), ": 0x%08x", low16);
    else
        std::snprintf(suffix, sizeof(suffix), ": 0x%08x %s", low16, text.c_str());
    return suffix;
}

void CDebugger::WriteError(std::uint32_t code, const char* part1, const char* part2, const char* part3)
{
    if (!IsEnabled())
        return;
    const std::string suffix = FormatErrorSuffix(code, HD_SystemErrorText(code));
    WriteLine(Prefix().c_str(), part1, part2, part3, suffix.c_str());
}

void CDebugger::WriteErrorW(std::uint32_t code, const char16_t* part1, const char16_t* part2, const char16_t* part3)
{
    const NarrowParts narrow(part1, part2, part3, nullptr);
    WriteError(code, narrow.part[0], narrow.part[1], narrow.part[2]);
}

void CDebugger::WriteLastError(const char* part1, const char* part2, const char* part3)
{
    const DWORD code = winBase_ != nullptr ? winBase_->GetLastError() : 0;
    WriteError(code, part1, part2, part3);
}

void CDebugger::WriteLastErrorW(const char16_t* part1, const char16_t* part2, const char16_t* part3)
{
    const DWORD code = winBase_ != nullptr ? winBase_->GetLastError() : 0;
    WriteErrorW(code, part1, part2, part3);
}

namespace {

std::atomic<CDebugger*> g_debugger{nullptr};

}  // namespace

CDebugger& HD_GetDebugger()
{
    return HD_GetOrMakeProcessWide(g_debugger,
                                   [] { return new CDebugger("debug.log", CDebugger::kDebugLogSizeLimit); });
}

CDebugger* HD_SetDebugger(CDebugger* debugger)
{
    return g_debugger.exchange(debugger);
}
