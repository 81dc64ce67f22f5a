#pragma once

// A debug logger that keeps its entries in memory instead of writing a file: one entry per call,
// with the operation, the parts joined as the line would show them (wide parts converted to
// narrow text, characters above U+00FF as "?") and the error code of the error operations.

#include <cstdint>
#include <string>
#include <vector>

#include "diagnostics/CDebugger.h"

class CCapturingDebugger : public CDebugger {
public:
    struct Entry {
        std::string operation;  // "Write", "WriteW", "WriteError", ...
        std::string text;
        std::uint32_t code = 0;  // the error operations' code; the thread's last error for the
                                 // last-error operations
    };

    CCapturingDebugger() = default;

    void WriteNumberVerbose(const char* message, const char* text, int number) override;
    void WriteVerbose(const char* part1, const char* part2 = nullptr, const char* part3 = nullptr,
                      const char* part4 = nullptr) override;
    void WriteNumberVerboseW(const char16_t* message, const char16_t* text, int number) override;
    void WriteVerboseW(const char16_t* part1, const char16_t* part2 = nullptr, const char16_t* part3 = nullptr,
                       const char16_t* part4 = nullptr) override;
    void WriteW(const char16_t* part1, const char16_t* part2 = nullptr, const char16_t* part3 = nullptr,
                const char16_t* part4 = nullptr) override;
    void Write(const char* part1, const char* part2 = nullptr, const char* part3 = nullptr,
               const char* part4 = nullptr) override;
    void WriteErrorW(std::uint32_t code, const char16_t* part1, const char16_t* part2 = nullptr,
                     const char16_t* part3 = nullptr) override;
    void WriteError(std::uint32_t code, const char* part1, const char* part2 = nullptr,
                    const char* part3 = nullptr) override;
    void WriteLastErrorW(const char16_t* part1, const char16_t* part2 = nullptr,
                         const char16_t* part3 = nullptr) override;
    void WriteLastError(const char* part1, const char* part2 = nullptr, const char* part3 = nullptr) override;

    // Texts of all entries, in order.
    std::vector<std::string> Texts() const;
    // Whether an entry of the operation has exactly this text.
    bool Has(const std::string& operation, const std::string& text) const;

    std::vector<Entry> entries;
    bool verbose = true;
};
