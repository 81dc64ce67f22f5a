#pragma once

#include <string>
#include <vector>

// Runs a test helper program and waits for it. On Linux fork and exec; on Windows CreateProcess.
struct ChildResult {
    bool started = false;
    bool timedOut = false;  // killed after the time limit
    bool exited = false;    // ended through exit (or the platform's process end), not by a signal
    int exitCode = -1;
};

ChildResult RunChild(const std::string& program, const std::vector<std::string>& arguments, int timeLimitSeconds);
