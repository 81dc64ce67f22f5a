#pragma once

// assetscan-replay: the inventory of a recorded machine (see platform/posix/snapshot/) through
// the scanner's own steps, written as the document the scanner would have written there.
//
//   assetscan-replay SNAPSHOT_DIR [-o FILE] [--time yyyymmddHHMM]
//
// FILE defaults to assetscan.xml in the current directory; the debug log is debug.log beside it.
// --time fixes the document's run time, so that the output is reproducible. The document is
// written to a temporary file beside FILE and renamed over it only when complete.

#include <ostream>
#include <string>
#include <vector>

// Exit codes.
constexpr int kReplayOk = 0;
constexpr int kReplayUsage = 1;
constexpr int kReplayBadSnapshot = 2;   // malformed input: the message names file and line
constexpr int kReplayNotWritten = 3;    // the document could not be written or the machine was refused
constexpr int kReplayRefusedQuery = 4;  // written, but a query was outside the WQL subset

int RunReplay(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);
