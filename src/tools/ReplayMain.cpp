#include <iostream>

#include "tools/Replay.h"

namespace {

const char kHelp[] =
    "usage: assetscan-replay SNAPSHOT_DIR [-o FILE] [--time yyyymmddHHMM] [--always-print]\n"
    "Reads a recorded Windows machine from SNAPSHOT_DIR (regedit exports *.reg, wmic dumps\n"
    "*-<Class>.wmi, optional machine.ini) and runs the scanner's inventory steps over it.\n"
    "Writes the asset document to FILE (default assetscan.xml), with debug.log beside it, and\n"
    "prints the document's path.\n"
    "Exit codes: 0 written; 1 bad arguments; 2 malformed input (file and line on standard error,\n"
    "nothing written); 3 the document could not be written; 4 written, but a query fell outside\n"
    "the supported WQL.\n";

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::string(argv[1]) == "--help") {
        std::cout << kHelp;
        return 0;
    }
    return RunReplay(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
