#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

// A broken invariant is a finding: say which and stop, so that libFuzzer keeps the input.
#define FUZZ_CHECK(condition)                                                                   \
    do {                                                                                        \
        if (!(condition)) {                                                                     \
            std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                       \
        }                                                                                       \
    } while (0)

#include "diagnostics/CDebugger.h"

// The code under test logs as it goes; a fuzz run keeps no debug.log.
class SilentDebugger : public CDebugger {
public:
    SilentDebugger() = default;
};

inline void InstallSilentDebugger()
{
    static SilentDebugger debugger;
    HD_SetDebugger(&debugger);
}

// UTF-16 LE units from raw bytes (an odd last byte is dropped): any unit, surrogates alone too.
inline std::u16string Utf16FromBytes(const std::string& bytes)
{
    std::u16string wide;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                             (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    return wide;
}
