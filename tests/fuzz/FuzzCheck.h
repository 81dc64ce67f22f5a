#pragma once

#include <cstdio>
#include <cstdlib>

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
