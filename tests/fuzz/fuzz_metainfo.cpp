// An app's AppStream metainfo as any flatpak may ship it: any bytes, however deep or large. The
// reader refuses what it cannot read with a reason and never keeps a name or version it did not
// find whole.
#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "platform/posix/host/HostFlatpaks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    Metainfo info;
    std::string error;
    const bool parsed = ParseMetainfo(text, info, error);
    FUZZ_CHECK(parsed == error.empty());
    if (!parsed)
        FUZZ_CHECK(info.id.empty() && info.name.empty() && info.version.empty());
    for (const std::string* field : {&info.id, &info.name, &info.version, &info.developer}) {
        // Values are trimmed: no blank at either end.
        FUZZ_CHECK(field->empty() || (field->front() != ' ' && field->back() != ' '));
    }
    return 0;
}
