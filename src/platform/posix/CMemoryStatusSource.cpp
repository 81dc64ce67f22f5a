#include "platform/CMemoryStatusSource.h"

#include <unistd.h>

CMemoryStatusSource::~CMemoryStatusSource() = default;

bool CMemoryStatusSource::GetTotalPhysicalMemory(std::uint64_t& bytes)
{
    bytes = 0;
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return false;
    bytes = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
    return true;
}
