#include <windows.h>

#include "diagnostics/CDateAndTime.h"

BOOL HD_FileTimeToLocalFileTime(const FILETIME* fileTime, LPFILETIME localFileTime)
{
    return ::FileTimeToLocalFileTime(fileTime, localFileTime);
}
