#include <time.h>

#include "diagnostics/CDateAndTime.h"

BOOL HD_FileTimeToLocalFileTime(const FILETIME* fileTime, LPFILETIME localFileTime)
{
    if (fileTime == nullptr || localFileTime == nullptr)
        return FALSE;
    // As on Windows, the current offset from UTC applies, whatever the file time's own date.
    const time_t now = ::time(nullptr);
    struct tm local;
    if (::localtime_r(&now, &local) == nullptr)
        return FALSE;
    const std::int64_t bias = CDateAndTime::SecondsOfUtcFields(local) - std::int64_t(now);
    const std::uint64_t ticks = (std::uint64_t(fileTime->dwHighDateTime) << 32) | fileTime->dwLowDateTime;
    const std::uint64_t shifted = ticks + std::uint64_t(bias * 10000000);
    localFileTime->dwLowDateTime = static_cast<DWORD>(shifted);
    localFileTime->dwHighDateTime = static_cast<DWORD>(shifted >> 32);
    return TRUE;
}
