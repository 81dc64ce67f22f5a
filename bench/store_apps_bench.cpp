// The Store-apps step on a machine with 150 packages registered for five users in all three
// registry sources (two of the users logged on), manifests served from memory: what the step
// adds to a scan besides the disk reads of the manifests themselves.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "diagnostics/CDebugger.h"
#include "document/CMachine.h"
#include "inventory/CInventorySteps.h"
#include "inventory/CMachineIdentity.h"
#include "inventory/CSoftware.h"
#include "inventory/StoreApps.h"
#include "inventory/UserSoftware.h"
#include "package/PackageReader.h"
#include "platform/CWinBaseWrapper.h"
#include "platform/CWinRegWrapper.h"
#include "support/FakeNetworkSource.h"
#include "support/FakePackageFolders.h"
#include "support/FakeRegistry.h"
#include "support/FakeServerInfoSource.h"
#include "support/FakeServiceControl.h"
#include "support/LocalMachineFixture.h"

namespace {

constexpr char kCache[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\AppModel\\StateRepository\\Cache";
constexpr char kStore[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Appx\\AppxAllUserStore";
constexpr char kClasses[] =
    "_Classes\\Local Settings\\Software\\Microsoft\\Windows\\CurrentVersion\\AppModel\\Repository\\Packages\\";
constexpr char kPublisher[] = "CN=Microsoft Corporation, O=Microsoft Corporation, L=Redmond, S=Washington, C=US";

std::string Hex(int value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%x", value);
    return text;
}

// 150 packages: 110 apps, 25 resource packages, 15 frameworks; each registered for five users.
void LayOut(CFakeRegistry& registry, FakePackageFolders& folders, int packages, int users)
{
    for (int u = 0; u < users; ++u)
        registry.CreateKey(kView64, HKEY_LOCAL_MACHINE,
                           std::string(kCache) + "\\User\\Index\\UserSid\\S-1-5-21-1-2-3-" + std::to_string(1001 + u) +
                               "\\" + Hex(u + 1));
    int row = 0x100;
    for (int p = 0; p < packages; ++p) {
        package::PackageIdentity identity;
        identity.name = "Vendor.App" + std::to_string(p);
        identity.publisher = kPublisher;
        identity.version = "1." + std::to_string(p) + ".0.0";
        identity.architecture = "x64";
        const bool resource = p % 6 == 5, framework = p % 10 == 9 && !resource;
        if (resource) {
            identity.architecture = "neutral";
            identity.resourceId = "split.scale-100";
        }
        const std::string fullName = package::FullName(identity);
        const std::string folder = "C:\\Program Files\\WindowsApps\\" + fullName;
        const std::string data = std::string(kCache) + "\\Package\\Data\\" + Hex(p + 1);
        registry.SetString(kView64, HKEY_LOCAL_MACHINE, data, "PackageFullName", fullName);
        registry.SetDword(kView64, HKEY_LOCAL_MACHINE, data, "PackageType", resource ? 4 : framework ? 2 : 1);
        registry.SetDword(kView64, HKEY_LOCAL_MACHINE, data, "PackageOrigin", 3);
        registry.SetString(kView64, HKEY_LOCAL_MACHINE, data, "InstalledLocation", folder);
        for (int u = 0; u < users; ++u) {
            const std::string sid = "S-1-5-21-1-2-3-" + std::to_string(1001 + u);
            const std::string registration = std::string(kCache) + "\\PackageUser\\Data\\" + Hex(row++);
            registry.SetDword(kView64, HKEY_LOCAL_MACHINE, registration, "Package", static_cast<DWORD>(p + 1));
            registry.SetDword(kView64, HKEY_LOCAL_MACHINE, registration, "User", static_cast<DWORD>(u + 1));
            registry.SetString(kView64, HKEY_LOCAL_MACHINE, std::string(kStore) + "\\" + sid + "\\" + fullName, "Path",
                               folder + "\\AppxManifest.xml");
            if (u < 2)
                registry.SetString(kView64, HKEY_USERS, sid + kClasses + fullName, "PackageRootFolder", folder);
        }
        folders.SetFile(folder, "AppxManifest.xml",
                        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Package xmlns=\"http://schemas.microsoft.com/"
                        "appx/manifest/foundation/windows10\">\r\n  <Identity Name=\"" + identity.name +
                            "\" Publisher=\"" + kPublisher + "\" Version=\"" + identity.version +
                            "\" ProcessorArchitecture=\"" + identity.architecture + "\"" +
                            (resource ? " ResourceId=\"split.scale-100\"" : "") +
                            " />\r\n  <Properties>\r\n    <DisplayName>App number " + std::to_string(p) +
                            "</DisplayName>\r\n    <PublisherDisplayName>Vendor</PublisherDisplayName>\r\n"
                            "    <Logo>Assets\\StoreLogo.png</Logo>\r\n" +
                            (framework ? "    <Framework>true</Framework>\r\n" : "") +
                            "  </Properties>\r\n</Package>\r\n");
    }
}

void ScanStoreApps(benchmark::State& state)
{
    CFakeRegistry registry;
    FakePackageFolders folders;
    LayOut(registry, folders, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    ScopedLocalMachine local({"00:11:22:33:44:55"}, {"192.168.1.20"});
    FakeNetworkSource::State network;
    FakeServerInfoSource::State server;
    FakeServiceControl::State services;
    size_t listed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto* steps = new CInventorySteps(
            new CMachineIdentity(new FakeNetworkSource(network), new FakeServerInfoSource(server),
                                 new FakeServiceControl(services), new CWinBaseWrapper(), registry.NewWrapper()),
            registry.NewWrapper(), nullptr, nullptr, new CUserSoftwareSources(nullptr, nullptr, nullptr),
            new CStoreAppSources(nullptr, new FakePackageFolders(folders.state)));
        auto machine = std::make_unique<CMachine>(CWString("127.0.0.1"), CWString("PC1"), CWString(),
                                                  CMachine::kDocumentCodePage, nullptr, nullptr, nullptr, nullptr,
                                                  steps);
        state.ResumeTiming();
        steps->ScanStoreApps(*machine);
        listed = machine->GetSoftwareList().GetProductCount();
    }
    state.counters["apps"] = static_cast<double>(listed);
}

// The registry part alone: the three sources read and joined.
void ReadStorePackageRecords(benchmark::State& state)
{
    CFakeRegistry registry;
    FakePackageFolders folders;
    LayOut(registry, folders, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::unique_ptr<CWinRegWrapper> wrapper(registry.NewWrapper());
    size_t records = 0;
    for (auto _ : state)
        records = HD_ReadStorePackages(*wrapper, HD_GetDebugger()).size();
    state.counters["packages"] = static_cast<double>(records);
}

}  // namespace

BENCHMARK(ScanStoreApps)->Args({150, 5})->Unit(benchmark::kMillisecond);
BENCHMARK(ReadStorePackageRecords)->Args({150, 5})->Unit(benchmark::kMillisecond);
