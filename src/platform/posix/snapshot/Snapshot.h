#pragma once

// A recorded machine: a directory of regedit exports (*.reg), wmic dumps (*-<Class>.wmi), an
// optional machine.ini for what neither export holds, and an optional files/ folder with copies of
// the machine's package folders at their drive paths (files/C/Program Files/WindowsApps/...).

#include <memory>
#include <string>

#include "platform/posix/snapshot/MachineIni.h"
#include "platform/posix/snapshot/SnapshotRegistry.h"
#include "platform/posix/snapshot/SnapshotWmi.h"

struct CSnapshot {
    std::shared_ptr<CSnapshotRegistry> registry = std::make_shared<CSnapshotRegistry>();
    std::shared_ptr<CSnapshotWmi> wmi = std::make_shared<CSnapshotWmi>();
    std::shared_ptr<CMachineFacts> facts = std::make_shared<CMachineFacts>();
    // The files/ folder; empty when the recording has none.
    std::string files;

    // Loads every export of the directory, files in name order, then machine.ini; CSnapshotError
    // names the file (and line) of malformed input, also a directory that can't be read.
    static CSnapshot Load(const std::string& directory);
};
