// Cost of a package's names from its files, over the committed real packages: opening an index
// and resolving one name in it (what a display name costs once the file is read), and a whole
// ReadPackage of a folder held in memory (manifest, full name, indexes, language packs).
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "package/PackageReader.h"
#include "package/PriFile.h"

namespace {

std::string PackagesDir()
{
    return std::string(ASSETSCAN_PACKAGES_DIR);
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class MemoryFiles : public package::PackageFiles {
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
    std::vector<std::string> List(const std::string& folder) override
    {
        std::vector<std::string> names;
        for (const auto& file : files)
            if (file.first.rfind(folder + "/", 0) == 0)
                names.push_back(file.first.substr(folder.size() + 1));
        return names;
    }
};

// Open the index and resolve one name for {"de-DE", "en-US"}.
void ResolveName(benchmark::State& state, const char* file, const char* path)
{
    const std::string bytes = ReadFile(PackagesDir() + "/" + file);
    std::vector<package::PriCandidate> candidates;
    for (auto _ : state) {
        package::PriFile pri;
        std::string reason;
        if (!pri.Open(bytes, reason) || !pri.Candidates(size_t(pri.PrimaryMap()), path, candidates, reason)) {
            state.SkipWithError(reason.c_str());
            return;
        }
        const package::PriCandidate* chosen = package::ChooseCandidate(candidates, {"de-DE", "en-US"});
        if (!chosen) {
            state.SkipWithError("no name");
            return;
        }
        benchmark::DoNotOptimize(chosen->value.data());
    }
    state.counters["file_KB"] = double(bytes.size()) / 1024;
}

BENCHMARK_CAPTURE(ResolveName, notepad_49KB, "notepad/resources.pri", "Resources/AppDisplayName_Notepad")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ResolveName, cloudexperiencehost_en_US_pack_118KB,
                  "cloudexperiencehost-19041/pris/resources.en-US.pri", "Resources/appDescription")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ResolveName, smartpreviewer_20KB, "smartpreviewer/resources.pri", "Resources/Description")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ResolveName, cover_prif_196KB, "cover/resources.pri", "Resources/Manifest_AppDisplayName")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ResolveName, bitcoinminer_204KB, "bitcoinminer/resources.pri", "Resources/DisplayName")
    ->Unit(benchmark::kMicrosecond);

// A whole folder: the manifest parsed, the full name hashed, both names resolved.
void ReadWholePackage(benchmark::State& state, const char* folder, const char* language)
{
    MemoryFiles files;
    const std::string dir = PackagesDir() + "/" + folder + "/";
    for (const char* name : {"AppxManifest.xml", "resources.pri", "pris/resources.en-US.pri", "pris/resources.de-DE.pri"}) {
        std::ifstream probe(dir + name);
        if (probe)
            files.files[name] = ReadFile(dir + name);
    }
    for (auto _ : state) {
        const package::PackageInfo info = package::ReadPackage(files, {language});
        if (!info.whole) {
            state.SkipWithError(info.problem.c_str());
            return;
        }
        benchmark::DoNotOptimize(info.manifest.displayName.data());
    }
}

BENCHMARK_CAPTURE(ReadWholePackage, notepad, "notepad", "en-US")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ReadWholePackage, cloudexperiencehost_with_pack, "cloudexperiencehost-26100", "de-DE")
    ->Unit(benchmark::kMicrosecond);

}  // namespace
