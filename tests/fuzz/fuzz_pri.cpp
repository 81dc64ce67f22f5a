// A package's resource index (resources.pri or a language pack) as the package reader reads it:
// whatever the bytes, opening and every lookup end in bounded time and memory, within the bytes,
// and give no more than the file can hold.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "package/PriFile.h"

namespace {

// Names the seeds hold, a scope, a file and the root; and what the input's tail names.
const char* const kPaths[] = {
    "Resources/AppDisplayName", "Resources/DisplayName", "Resources/Description", "resources/Pivot/Title",
    "Files/Assets/StoreLogo.png", "Files", "",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    package::PriFile pri;
    std::string reason;
    if (!pri.Open(bytes, reason)) {
        FUZZ_CHECK(!reason.empty());
        return 0;
    }
    FUZZ_CHECK(pri.PrimaryMap() < static_cast<int>(pri.Maps().size()));
    std::vector<std::string> paths(std::begin(kPaths), std::end(kPaths));
    // The last bytes as a path of their own, so that the fuzzer can reach names the seeds lack.
    paths.push_back(bytes.substr(size > 48 ? size - 48 : 0));
    for (size_t map = 0; map < pri.Maps().size(); ++map) {
        FUZZ_CHECK(pri.FindMap(pri.Maps()[map].name) >= 0);
        for (const std::string& path : paths) {
            std::vector<package::PriCandidate> candidates;
            if (!pri.Candidates(map, path, candidates, reason)) {
                FUZZ_CHECK(!reason.empty());
                continue;
            }
            // Each candidate has its own 8-byte entry; a text is at most 3 bytes of UTF-8 per
            // 2 bytes of the file.
            FUZZ_CHECK(candidates.size() <= size / 8);
            for (const package::PriCandidate& candidate : candidates)
                FUZZ_CHECK(candidate.value.size() <= size * 2 && candidate.language.size() <= size * 2);
            const package::PriCandidate* chosen = package::ChooseCandidate(candidates, {"de-DE", "en-US"});
            FUZZ_CHECK(!chosen || chosen->text);
        }
    }
    return 0;
}
