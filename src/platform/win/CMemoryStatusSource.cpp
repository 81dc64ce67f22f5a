#include "platform/CMemoryStatusSource.h"

#include <windows.h>

CMemoryStatusSource::~CMemoryStatusSource() = default;

bool CMemoryStatusSource::GetTotalPhysicalMemory(std::uint64_t& bytes)
{
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof(status);
    bytes = 0;
    if (!::GlobalMemoryStatusEx(&status))
        return false;
    bytes = status.ullTotalPhys;
    return true;
}
