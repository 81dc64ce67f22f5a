#pragma once

// assetscan-replay: the inventory of a recorded machine (see platform/posix/snapshot/) through
// the scanner's own steps, written as the document the scanner would have written there.
//
//   assetscan-replay SNAPSHOT_DIR [-o FILE] [--time yyyymmddHHMM] [--always-print]
//   assetscan-replay SNAPSHOT_DIR... | --each DIR [-o OUTPUT_DIR] [--time ...] [--always-print]
//
// FILE defaults to assetscan.xml in the current directory; the debug log is debug.log beside it.
// --time fixes the document's run time, so that the output is reproducible. The document is
// written to a temporary file beside FILE and renamed over it only when complete.
//
// Several snapshot directories, or every directory in DIR (--each), are replayed one after the
// other: each machine's document is <name>.xml and its debug log <name>.debug.log in OUTPUT_DIR
// (default: the current directory), <name> being its directory's name. stdout gets one line per
// machine: "<name>: exit N, P products, H hardware items, R refused queries, T s", or for a
// machine the scanner would not print "<name>: exit N, no machine printed (why; --always-print
// prints it), R refused queries, T s". A machine that fails costs only its own document; the
// exit code is the worst of the machines' (malformed input, then an unwritten document, then a
// refused query). --help alone prints the usage and what it means.
//
// As the scanner, the replay prints no machine element when the scan fails (no registry pass
// added software and no WMI general data was read), which is common for a partial recording;
// --always-print prints what was collected all the same. Either way stderr says so.

#include <ostream>
#include <string>
#include <vector>

// Exit codes.
constexpr int kReplayOk = 0;
constexpr int kReplayUsage = 1;
constexpr int kReplayBadSnapshot = 2;   // malformed input: the message names file and line
constexpr int kReplayNotWritten = 3;    // the document could not be written
constexpr int kReplayRefusedQuery = 4;  // written, but a query was outside the WQL subset

int RunReplay(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);
