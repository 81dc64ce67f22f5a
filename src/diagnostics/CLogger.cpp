#include "diagnostics/CLogger.h"

#include <cstring>

#include "diagnostics/CDateAndTime.h"
#include "diagnostics/LogFile.h"

namespace {

constexpr const char* kVersionLeading = "Agent Version ";
constexpr const char* kVersion = "Agent v10.12.5";

}  // namespace

CLogger::CLogger() : CLogger(new CDateAndTime()) {}

CLogger::CLogger(CDateAndTime* dateAndTime) : dateAndTime_(dateAndTime) {}

CLogger::~CLogger()
{
    delete dateAndTime_;
}

void CLogger::Sanitize(char* text)
{
    if (text == nullptr)
        return;
    for (; *text != '\0'; ++text) {
        if (static_cast<unsigned char>(*text) < 32)
            *text = ' ';
    }
}

void CLogger::SetLogPath(const std::string& path)
{
    std::lock_guard<std::mutex> lock(mutex_);
    logPath_ = path;
    cachedSize_ = -1;
}

void CLogger::WriteLine(const char* leading, const char* part1, const char* part2, const char* part3,
                        const char* part4)
{
    const char* const parts[] = {part1, part2, part3, part4};
    std::lock_guard<std::mutex> lock(mutex_);
    WriteLineLocked(leading, parts, 4);
}

void CLogger::AppendSanitized(std::string& line, const char* text)
{
    // Sanitize works in place on a NUL-terminated piece; a piece of the line's own buffer is one.
    const std::size_t start = line.size();
    line += text;
    Sanitize(line.data() + start);
}

void CLogger::WriteLineLocked(const char* leading, const char* const* parts, int count)
{
    if (leading == nullptr || logPath_.empty() || !enabled_)
        return;
    RotateIfNeeded();

    // The whole line goes out in one append, so other processes appending meanwhile cannot split it.
    std::string line = dateAndTime_->GetDateStamp();
    AppendSanitized(line, leading);
    for (int i = 0; i < count; ++i) {
        if (parts[i] != nullptr)
            AppendSanitized(line, parts[i]);
    }
    line += "\r\n";
    const std::int64_t size = HD_LogFileAppend(logPath_.c_str(), line.data(), line.size());
    if (size >= 0)
        cachedSize_ = size;
}

void CLogger::RotateIfNeeded()
{
    if (!HD_LogFileExists(logPath_.c_str()))
        return;
    std::int64_t size = cachedSize_;
    if (size < 0) {
        size = HD_LogFileSizeOnDisk(logPath_.c_str());
        if (size < 0)
            return;
        cachedSize_ = size;
    }
    if (size <= sizeLimit_)
        return;

    cachedSize_ = 0;
    const std::string old = logPath_ + ".old";
    // Errors are ignored on purpose: when the file cannot be removed the cached size of 0 lets it
    // grow by another limit before the next attempt, rather than retrying on every line.
    HD_LogFileCopy(logPath_.c_str(), old.c_str());
    HD_LogFileDelete(logPath_.c_str());
    if (logPath_.find("debug.log") != std::string::npos) {
        const char* const parts[] = {kVersion};
        WriteLineLocked(kVersionLeading, parts, 1);
    }
}
