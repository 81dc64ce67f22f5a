#pragma once

#include <functional>
#include <string>

// The debug-log lines of the identity and product-key steps, in one place. Parts that are none or
// empty add nothing; the parts of one line are joined without a separator, as the debug log
// joins them. Nothing secret is ever passed here: product keys are left out of every line but
// the one partial-key line, which carries only the masked form.
//
// Lines go to the process-wide debug log unless a sink is set below (tests read them that way).
enum class InventoryLogKind {
    kWrite,      // always written
    kVerbose,    // written when verbose logging is on
    kLastError,  // always written, with the calling thread's last error appended by the log
};

using InventoryLogSink = std::function<void(InventoryLogKind kind, const std::u16string& line, unsigned lastError)>;

// Replaces the sink; returns the previous one.
InventoryLogSink HD_SetInventoryLogSink(InventoryLogSink sink);

void HD_InventoryWrite(const char* part1, const char* part2 = nullptr, const char* part3 = nullptr,
                       const char* part4 = nullptr);
void HD_InventoryWriteW(const char16_t* part1, const char16_t* part2 = nullptr, const char16_t* part3 = nullptr,
                        const char16_t* part4 = nullptr);
void HD_InventoryWriteVerboseW(const char16_t* part1, const char16_t* part2 = nullptr,
                               const char16_t* part3 = nullptr, const char16_t* part4 = nullptr);
void HD_InventoryWriteLastError(const char* part1, const char* part2 = nullptr, const char* part3 = nullptr);
