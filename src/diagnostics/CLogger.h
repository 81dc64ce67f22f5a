#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

class CDateAndTime;

// Writes lines to one log file, opening, appending and closing it for every line, and keeps it
// bounded: once the file grows past the size limit it is copied to "<path>.old" (one generation)
// and a new file is started. When the copy fails the file is kept and the copy tried again later;
// a file that would grow past twice the limit is started anew with a line saying why. Any thread
// may write; one lock covers the rotation check, the cached size and the line, so lines of
// different threads never interleave. File errors are silent.
class CLogger {
public:
    static constexpr int kDefaultSizeLimit = 524288;

    // A logger without a path: it writes nothing until SetLogPath.
    CLogger();
    // Takes ownership of dateAndTime, which supplies the line's date stamp.
    explicit CLogger(CDateAndTime* dateAndTime);
    virtual ~CLogger();

    CLogger(const CLogger&) = delete;
    CLogger& operator=(const CLogger&) = delete;

    // Turns every byte below 32 of a NUL-terminated text into a blank; bytes of 128 and above stay.
    virtual void Sanitize(char* text);

    const std::string& GetLogPath() const { return logPath_; }
    int GetSizeLimit() const { return sizeLimit_; }
    bool IsEnabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }

protected:
    void SetLogPath(const std::string& path);
    void SetSizeLimit(int limit) { sizeLimit_ = limit; }

    // The common writer: date stamp, leading text, the present parts, CR LF. Writes nothing when
    // leading is null, the path is empty or the logger is disabled. Parts may be null or empty.
    virtual void WriteLine(const char* leading, const char* part1, const char* part2 = nullptr,
                           const char* part3 = nullptr, const char* part4 = nullptr);

private:
    void WriteLineLocked(const char* leading, const char* const* parts, int count);
    // `pending`: the bytes of the line about to be written. True when a new file was started.
    bool RotateIfNeeded(std::size_t pending);
    void AppendSanitized(std::string& line, const char* text);

    std::mutex mutex_;
    int sizeLimit_ = kDefaultSizeLimit;
    std::string logPath_;
    bool enabled_ = true;
    std::int64_t cachedSize_ = -1;  // -1: ask the file system
    std::int64_t retryAbove_ = -1;  // after a failed rotation, the size of the next attempt
    CDateAndTime* dateAndTime_;
};
