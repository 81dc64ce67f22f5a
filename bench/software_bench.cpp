// Cost per product of building the software list: adding products that are all new, looking
// up products that are all listed already, and a registry pass over n uninstall entries of the
// fake registry. Each should stay flat per product as the list grows.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "document/CMachine.h"
#include "inventory/CInventorySteps.h"
#include "inventory/CMachineIdentity.h"
#include "inventory/CSoftware.h"
#include "platform/CWinBaseWrapper.h"
#include "support/FakeNetworkSource.h"
#include "support/FakeRegistry.h"
#include "support/FakeServerInfoSource.h"
#include "support/FakeServiceControl.h"
#include "support/LocalMachineFixture.h"

namespace {

std::vector<CWString> ProductNames(int64_t count)
{
    std::vector<CWString> names;
    names.reserve(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i)
        names.emplace_back(("Product " + std::to_string((i * 7919) % count) + " Suite").c_str());
    return names;
}

void AddNewProducts(benchmark::State& state)
{
    const std::vector<CWString> names = ProductNames(state.range(0));
    for (auto _ : state) {
        CSoftware software;
        for (const CWString& name : names)
            software.Add(SoftwareItem(name, u"1.0", u"20200101000000.000000-000"));
        benchmark::DoNotOptimize(software.GetProductCount());
    }
    state.counters["per_product"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(state.range(0)),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void AddDuplicateProducts(benchmark::State& state)
{
    const std::vector<CWString> names = ProductNames(state.range(0));
    CSoftware software;
    for (const CWString& name : names)
        software.Add(SoftwareItem(name, u"", u""));
    for (auto _ : state) {
        for (const CWString& name : names) {
            CWString upper(name);
            upper.MakeUpper();
            benchmark::DoNotOptimize(software.Add(SoftwareItem(upper, u"", u"")));
        }
    }
    state.counters["per_product"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(state.range(0)),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One pass over the uninstall key holding n entries with the values a real entry has; every
// entry is new, so each one is opened, read and listed.
void ScanUninstallEntries(benchmark::State& state)
{
    const int64_t count = state.range(0);
    const std::string uninstall = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
    CFakeRegistry registry;
    const std::vector<CWString> names = ProductNames(count);
    for (size_t i = 0; i < names.size(); ++i) {
        const CWString& name = names[i];
        const std::string key = uninstall + "\\{" + name.GetNarrowString() + "}";
        registry.SetString(kView32, HKEY_LOCAL_MACHINE, key, "DisplayName", name.GetNarrowString());
        registry.SetString(kView32, HKEY_LOCAL_MACHINE, key, "DisplayVersion", "10.2.3");
        registry.SetString(kView32, HKEY_LOCAL_MACHINE, key, "Publisher", "Vendor");
        if (i % 2 == 0)  // the others are dated by their key's last write
            registry.SetString(kView32, HKEY_LOCAL_MACHINE, key, "InstallDate", "20240101");
    }
    ScopedLocalMachine local({"00:11:22:33:44:55"}, {"192.168.1.20"});
    FakeNetworkSource::State network;
    FakeServerInfoSource::State server;
    FakeServiceControl::State services;
    size_t listed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto* steps = new CInventorySteps(new CMachineIdentity(new FakeNetworkSource(network),
                                                               new FakeServerInfoSource(server),
                                                               new FakeServiceControl(services),
                                                               new CWinBaseWrapper(), registry.NewWrapper()),
                                          registry.NewWrapper());
        auto machine = std::make_unique<CMachine>(CWString("127.0.0.1"), CWString("PC1"), CWString(),
                                                  CMachine::kDocumentCodePage, nullptr, nullptr, nullptr, nullptr,
                                                  steps);
        state.ResumeTiming();
        benchmark::DoNotOptimize(steps->ProcessUninstallKeys(*machine, HKEY_LOCAL_MACHINE, CInventorySteps::kRead32));
        listed = machine->GetSoftwareList().GetProductCount();
    }
    if (listed != static_cast<size_t>(count))
        state.SkipWithError("not every entry was listed");
    state.counters["per_entry"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(count),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(ScanUninstallEntries)->Arg(1000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(AddNewProducts)->Arg(1000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(AddDuplicateProducts)->Arg(1000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
