#include "config/ConfigLog.h"

#include "diagnostics/CDebugger.h"

void HD_ConfigLog(const char* part1, const char* part2, const char* part3, const char* part4)
{
    HD_GetDebugger().Write(part1, part2, part3, part4);
}

void HD_ConfigLogW(const char16_t* part1, const char16_t* part2, const char16_t* part3, const char16_t* part4)
{
    HD_GetDebugger().WriteW(part1, part2, part3, part4);
}

void HD_ConfigLogError(std::uint32_t errorCode, const char* part1, const char* part2, const char* part3)
{
    HD_GetDebugger().WriteError(errorCode, part1, part2, part3);
}
