#pragma once

// Real wmic dumps of the recorded machines under tests/data/machines, for the targets that answer
// over them (FUZZ_MACHINES_DIR names that folder).

#include <cstddef>
#include <string>

#include "platform/posix/snapshot/ExportText.h"
#include "platform/posix/snapshot/SnapshotWmi.h"

struct RecordedDump {
    const char* file;  // below tests/data/machines
    const char16_t* className;
};

// Loaded once, at a target's start-up; a dump that does not load stops the target.
template <std::size_t N>
CSnapshotWmi* LoadRecordedDumps(const RecordedDump (&dumps)[N])
{
    auto* wmi = new CSnapshotWmi;
    for (const RecordedDump& dump : dumps) {
        const std::string file = std::string(FUZZ_MACHINES_DIR "/") + dump.file;
        wmi->Load(ReadSnapshotFile(file), file, dump.className);
    }
    return wmi;
}
