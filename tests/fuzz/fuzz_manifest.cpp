// A package folder's AppxManifest.xml as the package reader reads it, beside a real resource
// index: whatever the text, parsing stays within its bounds (no deep recursion in the XML
// parser), the full name has its fixed shape, and no name comes out as a raw reference.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "package/PackageReader.h"

namespace {

class Files : public package::PackageFiles {
public:
    std::map<std::string, std::string> files;

    bool Read(const std::string& path, size_t limit, std::string& bytes, std::string& reason) override
    {
        const auto found = files.find(path);
        if (found == files.end() || found->second.size() > limit) {
            reason = "missing";
            return false;
        }
        bytes = found->second;
        return true;
    }
    std::vector<std::string> List(const std::string&) override { return {}; }
};

std::string Index()
{
    std::ifstream in(FUZZ_PACKAGES_DIR "/notepad/resources.pri", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool StartsWith(const std::string& text, const char* start)
{
    return text.rfind(start, 0) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string index = Index();
    FUZZ_CHECK(!index.empty());
    const std::string text(reinterpret_cast<const char*>(data), size);
    package::PackageManifest manifest;
    std::string reason;
    if (package::ParseManifest(text, manifest, reason)) {
        FUZZ_CHECK(!manifest.identity.name.empty());
        const std::string id = package::PublisherId(manifest.identity.publisher);
        FUZZ_CHECK(id.size() == 13 && id.find_first_not_of("0123456789abcdefghjkmnpqrstvwxyz") == std::string::npos);
    } else {
        FUZZ_CHECK(!reason.empty());
    }
    Files files;
    files.files["AppxManifest.xml"] = text;
    files.files["resources.pri"] = index;
    const package::PackageInfo info = package::ReadPackage(files, {"en-US"});
    FUZZ_CHECK(info.whole || !info.problem.empty());
    if (info.manifestRead) {
        FUZZ_CHECK(!info.manifest.displayName.empty());
        for (const std::string* name : {&info.manifest.displayName, &info.manifest.publisherDisplayName})
            FUZZ_CHECK(!StartsWith(*name, "ms-resource:") && !StartsWith(*name, "@{"));
    }
    return 0;
}
