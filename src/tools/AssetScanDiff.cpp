// assetscan-diff OLD.xml NEW.xml: the change between two asset documents as a scan that uploads
// NEW after OLD explains it: the summary line, then one line per change. Output is UTF-8.
#include <cstdio>
#include <string>

#include "document/MachineChanges.h"
#include "foundation/CodePages.h"

namespace {

void PrintLine(const std::u16string& line)
{
    std::string text;
    HD_PortableWideToMultiByte(HD_CP_UTF8, line, '?', text);
    std::printf("%s\n", text.c_str());
}

const char kHelp[] =
    "usage: assetscan-diff OLD.xml NEW.xml\n"
    "Reads two asset documents and prints, in UTF-8 on standard output, what changed from OLD to\n"
    "NEW as a scan that uploads NEW after OLD tells it: its summary line, then one line per change\n"
    "(product keys named, never shown). Writes no file.\n"
    "Exit codes: 0 compared (whether or not anything changed); 1 a document could not be read;\n"
    "2 bad arguments.\n";

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::string(argv[1]) == "--help") {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: assetscan-diff OLD.xml NEW.xml\n");
        return 2;
    }
    CInventoryDocument before = CInventoryDocument::Read(argv[1]);
    CInventoryDocument after = CInventoryDocument::Read(argv[2]);
    for (const auto& [path, document] : {std::make_pair(argv[1], &before), std::make_pair(argv[2], &after)}) {
        if (!document->GetMachine()) {
            std::fprintf(stderr, "assetscan-diff: %s: %s\n", path, document->GetError().c_str());
            return 1;
        }
    }
    const MachineChanges changes = HD_CompareMachines(*before.GetMachine(), *after.GetMachine());
    PrintLine(HD_ChangeSummary(changes));
    for (const std::u16string& line : HD_ChangeLines(changes))
        PrintLine(line);
    return 0;
}
