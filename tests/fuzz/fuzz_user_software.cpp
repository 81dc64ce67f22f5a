// The remembered per-user software lists as a damaged or tampered file may hold them. The input is
// the body between the header and the end line, sealed with its correct digest, so that the line
// parser is reached; what reads writes back to a file that reads the same. The raw input is also
// read as a whole file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/MD5.h"
#include "fuzz/FuzzCheck.h"
#include "inventory/UserSoftwareFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string raw(reinterpret_cast<const char*>(data), size);
    const std::string text = "assetscan user software\t1\r\n" + raw;
    const std::string sealed = text + "end\t" + MD5::HexDigest(text.data(), text.size()) + "\r\n";
    std::vector<UserSoftwareList> lists;
    if (CUserSoftwareFile::Decode(sealed, lists) == UserSoftwareFileState::kRead) {
        const std::string written = CUserSoftwareFile::Encode(lists);
        std::vector<UserSoftwareList> again;
        FUZZ_CHECK(CUserSoftwareFile::Decode(written, again) == UserSoftwareFileState::kRead);
        FUZZ_CHECK(CUserSoftwareFile::Encode(again) == written);
    } else {
        FUZZ_CHECK(lists.empty());
    }
    CUserSoftwareFile::Decode(raw, lists);
    return 0;
}
