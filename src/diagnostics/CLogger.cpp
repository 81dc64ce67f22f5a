#include "diagnostics/CLogger.h"

#include <cstring>

#include "diagnostics/CDateAndTime.h"
#include "diagnostics/LogFile.h"

namespace {

constexpr const char* kVersionLeading = "Agent Version ";
constexpr const char* kVersion = "Agent v10.12.5";
constexpr const char* kDroppedLeading = "CLogger::RotateIfNeeded ";
constexpr const char* kDropped = "the log could not be copied to its .old file and reached twice its size limit: "
                                 "its earlier lines were dropped";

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

    // The whole line goes out in one append, so other processes appending meanwhile cannot split it.
    const std::string stamp = dateAndTime_->GetDateStamp();
    std::string line = stamp;
    AppendSanitized(line, leading);
    for (int i = 0; i < count; ++i) {
        if (parts[i] != nullptr)
            AppendSanitized(line, parts[i]);
    }
    line += "\r\n";
    // The new file's first lines are stamped after this one was; it must not look older.
    if (RotateIfNeeded(line.size()))
        line.replace(0, stamp.size(), dateAndTime_->GetDateStamp());
    const std::int64_t size = HD_LogFileAppend(logPath_.c_str(), line.data(), line.size());
    if (size >= 0)
        cachedSize_ = size;
}

bool CLogger::RotateIfNeeded(std::size_t pending)
{
    if (!HD_LogFileExists(logPath_.c_str()))
        return false;
    std::int64_t size = cachedSize_;
    if (size < 0) {
        size = HD_LogFileSizeOnDisk(logPath_.c_str());
        if (size < 0)
            return false;
        cachedSize_ = size;
    }
    if (size <= sizeLimit_)
        return false;
    const bool tooLarge = size + static_cast<std::int64_t>(pending) > 2 * static_cast<std::int64_t>(sizeLimit_);
    // After a failure the next copy waits for the file to grow an eighth of the limit, rather
    // than copying the whole file for every line.
    const bool due = retryAbove_ < 0 || size > retryAbove_;
    if (!due && !tooLarge)
        return false;

    // The lines go only once their copy is safe, or when keeping them would let the file grow
    // without bound.
    const std::string old = logPath_ + ".old";
    const bool copied = due && HD_LogFileCopy(logPath_.c_str(), old.c_str());
    if (!(copied || tooLarge) || !HD_LogFileDelete(logPath_.c_str())) {
        if (due)
            retryAbove_ = size + sizeLimit_ / 8;
        return false;
    }
    retryAbove_ = -1;
    cachedSize_ = 0;
    if (!copied) {
        const char* const parts[] = {kDropped};
        WriteLineLocked(kDroppedLeading, parts, 1);
    }
    if (logPath_.find("debug.log") != std::string::npos) {
        const char* const parts[] = {kVersion};
        WriteLineLocked(kVersionLeading, parts, 1);
    }
    return true;
}
