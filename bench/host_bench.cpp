// The software step of a Linux host: reading Debian's package database of n installed packages
// (status and one file list each) and listing them through the installer seam in the software
// list, then writing the software element. Should stay flat per package as the database grows.
#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "diagnostics/CDebugger.h"
#include "inventory/CSoftware.h"
#include "platform/posix/host/HostInstaller.h"
#include "support/CapturingDebugger.h"

namespace fs = std::filesystem;

namespace {

// A database of `count` installed packages in a fresh directory, removed afterwards.
class GeneratedDatabase {
public:
    explicit GeneratedDatabase(int64_t count)
        : m_root(fs::temp_directory_path() / ("assetscan-host-bench-" + std::to_string(count)))
    {
        const fs::path info = m_root / "var/lib/dpkg/info";
        fs::create_directories(info);
        std::ofstream status(m_root / "var/lib/dpkg/status", std::ios::binary);
        for (int64_t i = 0; i < count; ++i) {
            const std::string name = "package-" + std::to_string((i * 7919) % count);
            status << "Package: " << name << "\nStatus: install ok installed\nPriority: optional\nSection: libs\n"
                   << "Installed-Size: 1234\nMaintainer: Debian Maintainers <maint@example.org>\n"
                   << "Architecture: amd64\nMulti-Arch: same\nVersion: 1." << i << "-1\n"
                   << "Depends: libc6 (>= 2.34)\nDescription: generated package " << i << "\n"
                   << " A longer description of the package,\n over two lines.\n\n";
            std::ofstream(info / (name + ":amd64.list")) << "/.\n/usr\n/usr/lib\n";
        }
    }
    ~GeneratedDatabase()
    {
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }
    std::string Root() const { return m_root.string(); }

private:
    fs::path m_root;
};

void DpkgSoftwareStep(benchmark::State& state)
{
    const GeneratedDatabase database(state.range(0));
    CCapturingDebugger log;
    for (auto _ : state) {
        CSoftware software(new CHostInstaller(database.Root(), log), CSoftware::kDocumentCodePage);
        software.ScanMsiForSoftware();
        TiXmlElement machine("machine");
        benchmark::DoNotOptimize(software.WriteTo(&machine));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(DpkgSoftwareStep)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace
