#include "inventory/InventoryLog.h"

#include <mutex>

#include "diagnostics/CDebugger.h"
#include "foundation/CWString.h"
#include "platform/win_types.h"

namespace {

std::mutex g_mutex;
InventoryLogSink g_sink;

void Emit(InventoryLogKind kind, const std::u16string& line, unsigned lastError)
{
    InventoryLogSink sink;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        sink = g_sink;
    }
    if (sink) {
        sink(kind, line, lastError);
        return;
    }
    CDebugger& debugger = HD_GetDebugger();
    switch (kind) {
    case InventoryLogKind::kWrite:
        debugger.WriteW(line.c_str());
        break;
    case InventoryLogKind::kVerbose:
        debugger.WriteVerboseW(line.c_str());
        break;
    case InventoryLogKind::kLastError:
        debugger.WriteErrorW(lastError, line.c_str());
        break;
    }
}

std::u16string JoinNarrow(std::initializer_list<const char*> parts)
{
    std::u16string line;
    for (const char* part : parts) {
        if (part)
            line += CWString(part).GetWideString();
    }
    return line;
}

std::u16string JoinWide(std::initializer_list<const char16_t*> parts)
{
    std::u16string line;
    for (const char16_t* part : parts) {
        if (part)
            line += part;
    }
    return line;
}

}  // namespace

InventoryLogSink HD_SetInventoryLogSink(InventoryLogSink sink)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    std::swap(sink, g_sink);
    return sink;
}

void HD_InventoryWrite(const char* part1, const char* part2, const char* part3, const char* part4)
{
    Emit(InventoryLogKind::kWrite, JoinNarrow({part1, part2, part3, part4}), 0);
}

void HD_InventoryWriteW(const char16_t* part1, const char16_t* part2, const char16_t* part3, const char16_t* part4)
{
    Emit(InventoryLogKind::kWrite, JoinWide({part1, part2, part3, part4}), 0);
}

void HD_InventoryWriteVerboseW(const char16_t* part1, const char16_t* part2, const char16_t* part3,
                               const char16_t* part4)
{
    Emit(InventoryLogKind::kVerbose, JoinWide({part1, part2, part3, part4}), 0);
}

void HD_InventoryWriteLastError(const char* part1, const char* part2, const char* part3)
{
    const unsigned lastError = GetLastError();
    Emit(InventoryLogKind::kLastError, JoinNarrow({part1, part2, part3}), lastError);
}
