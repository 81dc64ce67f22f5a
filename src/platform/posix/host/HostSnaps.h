#pragma once

// The snaps installed on this Linux host, read from what snapd leaves on disk (never by running
// snap, and without snapd running): the mounts below /snap, snapd's state and sequence files.

#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/host/HostInstaller.h"

class CDebugger;

// The top-level keys of a snap's meta/snap.yaml the software list needs, each read as text
// ("1.10" stays "1.10"). Keys absent from the file are empty.
struct SnapYaml {
    std::string name;
    std::string version;
    std::string type;
    std::string title;
};

// Reads the top-level scalar keys of snap.yaml (plain, single- or double-quoted) and skips every
// nested block. False with the reason in `error` for text that is not such a mapping: a
// top-level line without a key, an unterminated quote, a key given twice, no name, or a block
// scalar where a needed key's value belongs.
bool ParseSnapYaml(std::string_view text, SnapYaml& yaml, std::string& error);

// A snap.yaml of the size of a few pages; more is not a snap's.
constexpr std::size_t kSnapYamlLimit = 1u << 20;

// The snaps of type app (no type: an app), gadget and kernel, named by their instance name with
// the current revision's version; bases, the old core (os) and snapd are not software of their
// own. A snap is installed when /snap/<name>/current names a revision or, where that link is
// missing (an offline disk, a container), snapd's state.json or sequence/<name>.json say so.
// What cannot be read costs that snap's version (or the snap) and one line in the debug log.
std::vector<CHostInstaller::Product> ReadSnapProducts(const std::string& root, CDebugger& log);
