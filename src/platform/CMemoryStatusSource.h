#pragma once

#include <cstdint>

// The computer's physical memory as the system reports it (GlobalMemoryStatusEx on Windows,
// the page count on POSIX). The default object is the real platform; tests substitute it.
class CMemoryStatusSource {
public:
    CMemoryStatusSource() = default;
    virtual ~CMemoryStatusSource();

    // The total physical memory in bytes; false (bytes 0) when it can't be read.
    virtual bool GetTotalPhysicalMemory(std::uint64_t& bytes);
};
