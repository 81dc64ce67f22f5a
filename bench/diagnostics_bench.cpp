// Cost of the debug log's per-line open/append/close and of the change fingerprint of a large
// asset document.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "diagnostics/CDateAndTime.h"
#include "diagnostics/CDebugger.h"
#include "foundation/MD5.h"
#include "platform/CWinBaseWrapper.h"
#include "scan/CScan.h"
#include "support/RecordingDebugger.h"

namespace {

// A directory of this benchmark's own under the system's temporary directory.
class BenchDir {
public:
    BenchDir() : path_(std::filesystem::temp_directory_path() / ("assetscan-bench-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(path_);
    }
    ~BenchDir() { std::filesystem::remove_all(path_); }
    std::string Slash() const { return (path_ / "").string(); }
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(path_ / name, std::ios::binary) << bytes;
        return (path_ / name).string();
    }

private:
    std::filesystem::path path_;
};

void BM_DebugLogLine(benchmark::State& state)
{
    BenchDir dir;
    CDebugger log("debug.log", CDebugger::kDebugLogSizeLimit, dir.Slash().c_str(),
                  new CDateAndTime(), new CWinBaseWrapper());
    const std::string message(static_cast<std::size_t>(state.range(0)), 'm');
    for (auto _ : state)
        log.Write("CBench::Line ", message.c_str());
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DebugLogLine)->Arg(64)->Arg(4096);

void BM_MD5(benchmark::State& state)
{
    const std::string data(static_cast<std::size_t>(state.range(0)), 'd');
    for (auto _ : state)
        benchmark::DoNotOptimize(MD5::HexDigest(data.data(), data.size()));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MD5)->Arg(1 << 20);

void BM_UploadFingerprint(benchmark::State& state)
{
    BenchDir dir;
    std::string document = "<?xml version=\"1.0\" ?>\r\n<assetscan runtime=\"200403121530\">\r\n<machine "
                           "LastBootUpTime=\"20240305070809.123456+060\">\r\n";
    while (document.size() < static_cast<std::size_t>(state.range(0)))
        document += "    <software name=\"Some Product\" version=\"1.2.3.4\" publisher=\"Vendor\" />\r\n";
    document += "</machine>\r\n</assetscan>\r\n";
    const std::string path = dir.Write("assetscan.xml", document);
    RecordingDebugger log;
    ScopedDebugger installed(&log);
    CScan scan;
    for (auto _ : state) {
        CWString hash;
        benchmark::DoNotOptimize(scan.GetMD5OfUploadFile(path.c_str(), hash));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(document.size()));
}
BENCHMARK(BM_UploadFingerprint)->Arg(1 << 20);

}  // namespace
