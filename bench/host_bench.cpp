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
#include "platform/posix/host/HostFlatpaks.h"
#include "platform/posix/host/HostSnaps.h"
#include "support/CapturingDebugger.h"

#include "host/HostTrees.h"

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

// What snaps and flatpak apps add to the scan: a host of n snaps (each with an older revision
// beside the current one) and n flatpak apps in the system installation, with the real snap.yaml
// and metainfo files of the tests (translated and long ones among them); the software list of
// them, as DpkgSoftwareStep makes it. n = 0 is a host without snapd or flatpak.
class GeneratedApps {
public:
    explicit GeneratedApps(int64_t count)
        : m_root(fs::temp_directory_path() / ("assetscan-apps-bench-" + std::to_string(count)))
    {
        const fs::path data = fs::path(ASSETSCAN_TEST_DATA_DIR) / "hosts/apps";
        const char* snaps[] = {"firefox", "code", "http", "hello-classic", "gtk-common-themes", "core22", "snapd"};
        const char* metainfos[] = {"com.spotify.Client.appdata.xml", "org.signal.Signal.metainfo.xml",
                                   "com.visualstudio.code.metainfo.xml", "org.kde.kcalc.appdata.xml"};
        WriteFile(m_root / "etc/passwd", "root:x:0:0:root:/root:/bin/bash\nuser:x:1000:1000::/home/user:/bin/bash\n");
        for (int64_t i = 0; i < count; ++i) {
            const std::string yaml = ReadText(data / "snap" / (std::string(snaps[i % 7]) + ".yaml"));
            const std::string name = "snap-" + std::to_string(i);
            AddSnap(m_root, name, "100", yaml, false);
            AddSnap(m_root, name, "101", yaml);
            const std::string id = "org.example.App" + std::to_string(i);
            std::string metainfo = ReadText(data / "flatpak" / metainfos[i % 4]);
            const std::size_t start = metainfo.find("<id>") + 4;
            metainfo.replace(start, metainfo.find("</id>") - start, id);
            AddFlatpak(m_root / "var/lib/flatpak", id, "Application", "metainfo/" + id + ".metainfo.xml", metainfo);
        }
    }
    ~GeneratedApps()
    {
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }
    std::string Root() const { return m_root.string(); }

private:
    fs::path m_root;
};

void SnapAndFlatpakSoftware(benchmark::State& state)
{
    const GeneratedApps apps(state.range(0));
    CCapturingDebugger log;
    for (auto _ : state) {
        std::vector<CHostInstaller::Product> products;
        if (state.range(1) & 1)
            products = ReadSnapProducts(apps.Root(), log);
        std::vector<CHostInstaller::Product> flatpaks;
        if (state.range(1) & 2)
            flatpaks = ReadFlatpakProducts(apps.Root(), log);
        products.insert(products.end(), flatpaks.begin(), flatpaks.end());
        CSoftware software(new CHostInstaller(std::move(products)), CSoftware::kDocumentCodePage);
        software.ScanMsiForSoftware();
        TiXmlElement machine("machine");
        benchmark::DoNotOptimize(software.WriteTo(&machine));
    }
    state.counters["snaps"] = double(state.range(1) & 1 ? state.range(0) : 0);
    state.counters["flatpaks"] = double(state.range(1) & 2 ? state.range(0) : 0);
}
// n, then which: 1 snaps, 2 flatpaks, 3 both.
BENCHMARK(SnapAndFlatpakSoftware)->Args({0, 3})->Args({20, 1})->Args({20, 2})->Args({20, 3})->Unit(benchmark::kMillisecond);

// The readers alone, on the real files: a short and a long (translated) metainfo, a snap.yaml.
void MetainfoReader(benchmark::State& state, const char* file)
{
    const std::string text = ReadText(fs::path(ASSETSCAN_TEST_DATA_DIR) / "hosts/apps/flatpak" / file);
    for (auto _ : state) {
        Metainfo info;
        std::string error;
        benchmark::DoNotOptimize(ParseMetainfo(text, info, error));
    }
    state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}
BENCHMARK_CAPTURE(MetainfoReader, spotify, "com.spotify.Client.appdata.xml")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(MetainfoReader, kcalc, "org.kde.kcalc.appdata.xml")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(MetainfoReader, signal, "org.signal.Signal.metainfo.xml")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(MetainfoReader, vscode, "com.visualstudio.code.metainfo.xml")->Unit(benchmark::kMicrosecond);

void SnapYamlReader(benchmark::State& state)
{
    const std::string text = ReadText(fs::path(ASSETSCAN_TEST_DATA_DIR) / "hosts/apps/snap/firefox.yaml");
    for (auto _ : state) {
        SnapYaml yaml;
        std::string error;
        benchmark::DoNotOptimize(ParseSnapYaml(text, yaml, error));
    }
}
BENCHMARK(SnapYamlReader)->Unit(benchmark::kMicrosecond);

} // namespace
