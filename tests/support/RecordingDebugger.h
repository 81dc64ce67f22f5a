#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "diagnostics/CDebugger.h"

// A debugger that keeps each line's message (the parts after the "<program>(<thread>): "
// prefix, sanitized and joined) in memory instead of writing a file. Install it as the
// process-wide debugger with ScopedDebugger to see what code under test logs.
class RecordingDebugger : public CDebugger {
public:
    explicit RecordingDebugger(bool verbose = true) { SetVerbose(verbose); }

    std::vector<std::string> Lines() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }

    bool Contains(const std::string& line) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& l : lines_) {
            if (l == line)
                return true;
        }
        return false;
    }

    void Clear()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.clear();
    }

protected:
    void WriteLine(const char* leading, const char* part1, const char* part2, const char* part3,
                   const char* part4) override
    {
        if (leading == nullptr || !IsEnabled())
            return;
        std::string line;
        for (const char* part : {part1, part2, part3, part4}) {
            if (part != nullptr)
                line += part;
        }
        Sanitize(line.data());
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back(line);
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// Makes a debugger the process-wide one for the lifetime of this object.
class ScopedDebugger {
public:
    explicit ScopedDebugger(CDebugger* debugger) : previous_(HD_SetDebugger(debugger)) {}
    ~ScopedDebugger() { HD_SetDebugger(previous_); }

    ScopedDebugger(const ScopedDebugger&) = delete;
    ScopedDebugger& operator=(const ScopedDebugger&) = delete;

private:
    CDebugger* previous_;
};
