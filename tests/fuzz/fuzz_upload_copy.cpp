// The last upload copy as the change report reads it: whatever the file holds, reading it, the
// comparison and the report end in bounded time and stack, and the report's lines stay lines.
#include <cstdint>
#include <string>

#include "document/MachineChanges.h"
#include "fuzz/FuzzCheck.h"

namespace {

const char kNewDocument[] =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n<assetscan runtime=\"202407150830\">\r\n"
    "    <machine ip=\"10.1.2.3\" mac1=\"00:1A:2B:3C:4D:5E\" Name=\"PC1\" ProductKey=\"XXXXX-WE9H9\">\r\n"
    "        <software>\r\n            <item Version=\"1.0\">Editor</item>\r\n        </software>\r\n"
    "        <hardware>\r\n            <item type=\"11\" id=\"BANK1\"><size>4096</size></item>\r\n"
    "        </hardware>\r\n    </machine>\r\n</assetscan>";

bool OneLine(const std::u16string& line)
{
    return line.find(u'\n') == std::u16string::npos && line.find(u'\r') == std::u16string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const CInventoryDocument now = CInventoryDocument::Parse(kNewDocument);
    FUZZ_CHECK(now.GetMachine() != nullptr);
    const CInventoryDocument previous =
        CInventoryDocument::Parse(std::string(reinterpret_cast<const char*>(data), size));
    FUZZ_CHECK((previous.GetMachine() == nullptr) != previous.GetError().empty());
    if (!previous.GetMachine())
        return 0;
    for (const MachineChanges& changes : {HD_CompareMachines(*previous.GetMachine(), *now.GetMachine()),
                                          HD_CompareMachines(*now.GetMachine(), *previous.GetMachine())}) {
        FUZZ_CHECK(OneLine(HD_ChangeSummary(changes)));
        for (const std::u16string& line : HD_ChangeLines(changes))
            FUZZ_CHECK(OneLine(line));
    }
    return 0;
}
