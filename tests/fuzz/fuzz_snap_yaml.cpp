// A snap's meta/snap.yaml as a damaged disk or a hand-made snap may leave it: any bytes. What the
// reader accepts it reads back the same once written again in double quotes.
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "platform/posix/host/HostSnaps.h"

namespace {

std::string Quoted(const std::string& value)
{
    std::string out = "\"";
    for (const unsigned char c : value) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", c);
            out += escape;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    SnapYaml yaml;
    std::string error;
    if (!ParseSnapYaml(text, yaml, error)) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    FUZZ_CHECK(error.empty() && !yaml.name.empty());
    const std::string again = "name: " + Quoted(yaml.name) + "\nversion: " + Quoted(yaml.version) +
                              "\ntype: " + Quoted(yaml.type) + "\ntitle: " + Quoted(yaml.title) + "\n";
    SnapYaml reread;
    FUZZ_CHECK(ParseSnapYaml(again, reread, error));
    FUZZ_CHECK(reread.name == yaml.name && reread.version == yaml.version && reread.type == yaml.type &&
               reread.title == yaml.title);
    return 0;
}
