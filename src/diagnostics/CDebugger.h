#pragma once

#include <cstdint>
#include <string>

#include "diagnostics/CLogger.h"

class CWinBaseWrapper;

// The program's debug log: CLogger plus the settings (DEBUG / VERBOSE, DEBUG / TESTMODE), the
// line prefix "<program>(<thread id>): " and the write operations. Every part may be null or
// empty and then adds nothing. Wide parts are converted to the ANSI code page.
class CDebugger : public CLogger {
public:
    static constexpr int kDebugLogSizeLimit = 2097152;
    static constexpr int kTestModeSizeLimit = 10485760;

    // Writes fileName in the executable's directory; reads the settings from settings.ini there.
    CDebugger(const char* fileName, int sizeLimit);
    // The same for a given application directory (ending in its separator). Takes ownership of
    // dateAndTime and winBase (program name and the thread's last error come from winBase).
    CDebugger(const char* fileName, int sizeLimit, const char* appDirectory, CDateAndTime* dateAndTime,
              CWinBaseWrapper* winBase);
    ~CDebugger() override;

    virtual void WriteNumberVerbose(const char* message, const char* text, int number);
    virtual void WriteVerbose(const char* part1, const char* part2 = nullptr, const char* part3 = nullptr,
                              const char* part4 = nullptr);
    virtual void WriteNumberVerboseW(const char16_t* message, const char16_t* text, int number);
    virtual void WriteVerboseW(const char16_t* part1, const char16_t* part2 = nullptr,
                               const char16_t* part3 = nullptr, const char16_t* part4 = nullptr);
    virtual void WriteW(const char16_t* part1, const char16_t* part2 = nullptr, const char16_t* part3 = nullptr,
                        const char16_t* part4 = nullptr);
    virtual void Write(const char* part1, const char* part2 = nullptr, const char* part3 = nullptr,
                       const char* part4 = nullptr);
    // A Win32 error code, shown as ": 0x%08hx <system text>" after the parts.
    virtual void WriteErrorW(std::uint32_t code, const char16_t* part1, const char16_t* part2 = nullptr,
                             const char16_t* part3 = nullptr);
    virtual void WriteError(std::uint32_t code, const char* part1, const char* part2 = nullptr,
                            const char* part3 = nullptr);
    // As WriteError with the calling thread's last Win32 error.
    virtual void WriteLastErrorW(const char16_t* part1, const char16_t* part2 = nullptr,
                                 const char16_t* part3 = nullptr);
    virtual void WriteLastError(const char* part1, const char* part2 = nullptr, const char* part3 = nullptr);

    bool IsVerbose() const { return verbose_; }
    const std::string& GetProgramName() const { return programName_; }

    // The error suffix for a code and its system text (trailing line breaks already cut or not).
    static std::string FormatErrorSuffix(std::uint32_t code, const std::string& systemText);

protected:
    // A debugger without a log file: it writes nothing. For loggers that capture lines elsewhere.
    CDebugger();
    void SetVerbose(bool verbose) { verbose_ = verbose; }

private:
    void Configure(const char* fileName, int sizeLimit, const std::string& appDirectory);
    std::string Prefix() const;

    std::string programName_;
    bool verbose_ = true;
    CWinBaseWrapper* winBase_ = nullptr;
};

// The process-wide debugger for "debug.log" (2 MiB), created on first use and never destroyed,
// so that the watchdog's thread can still log while the process exits.
CDebugger& HD_GetDebugger();
// Replaces the process-wide debugger (tests capture log lines this way); returns the previous
// one, which the caller owns. Null restores the default on the next HD_GetDebugger.
CDebugger* HD_SetDebugger(CDebugger* debugger);
