// Cost of the asset document and the scan log as inventories and record files grow: printing a
// machine element (per byte of output, which should stay flat), explaining an upload (the
// comparison with the last upload, which should grow linearly) and storing a record in a scan
// log of n devices (one read per stored record, so it grows with n).
#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "document/CScanDB.h"
#include "document/MachineChanges.h"
#include "platform/CClock.h"
#include "platform/CRecordFile.h"
#include "platform/CWinBaseWrapper.h"
#include "scan/CLog.h"
#include "support/TempDir.h"

namespace {

// A machine element with `products` software items and a tenth as many hardware items. A revised
// one has lost the first hundredth of the products, gained as many new ones and has a new version
// of every hundredth.
TiXmlElement BuildMachine(int64_t products, bool revised = false)
{
    TiXmlElement machine("machine");
    machine.SetAttribute("ip", "192.168.1.20");
    machine.SetAttribute("mac1", "00:11:22:33:44:55");
    auto* hardware = new TiXmlElement("hardware");
    for (int64_t i = 0; i < products / 10; ++i) {
        auto* item = new TiXmlElement("item");
        item->SetAttribute("type", "4");
        item->SetAttribute("id", std::to_string(4000 + i).c_str());
        auto* capacity = new TiXmlElement("Capacity");
        capacity->LinkEndChild(new TiXmlText("4294967296"));
        item->LinkEndChild(capacity);
        hardware->LinkEndChild(item);
    }
    machine.LinkEndChild(hardware);
    auto* software = new TiXmlElement("software");
    const int64_t first = revised ? products / 100 : 0;
    for (int64_t i = first; i < first + products; ++i) {
        auto* item = new TiXmlElement("item");
        item->SetAttribute("Manufacturer", "Vendor & Sons <Ltd>");
        item->SetAttribute("Version", revised && i % 100 == 50 ? "10.2.4" : "10.2.3");
        item->LinkEndChild(new TiXmlText(("Product " + std::to_string(i) + " \"Suite\"").c_str()));
        software->LinkEndChild(item);
    }
    machine.LinkEndChild(software);
    return machine;
}

void PrintMachineElement(benchmark::State& state)
{
    const TiXmlElement machine = BuildMachine(state.range(0));
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = CScanDB::PrintElement(machine, 1);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(PrintMachineElement)->RangeMultiplier(10)->Range(10, 100000);

// The comparison alone, over parsed elements: the same inventory, and one with about 3% changes.
void CompareMachines(benchmark::State& state)
{
    const TiXmlElement before = BuildMachine(state.range(0));
    const TiXmlElement after = BuildMachine(state.range(0), state.range(1) != 0);
    size_t changed = 0;
    for (auto _ : state) {
        const MachineChanges changes = HD_CompareMachines(before, after);
        changed = changes.software.size();
        benchmark::DoNotOptimize(changes.software.data());
    }
    state.counters["software_changes"] = static_cast<double>(changed);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(CompareMachines)->ArgsProduct({{2000, 20000}, {0, 1}})->Unit(benchmark::kMillisecond);

// What a run that uploads adds: reading and parsing the last upload and the new document,
// comparing them and rendering the summary and every change line.
void ExplainUpload(benchmark::State& state)
{
    TempDir dir;
    auto write = [&](const char* name, bool revised) {
        const std::string path = (dir.Path() / name).string();
        std::ofstream(path, std::ios::binary)
            << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n<assetscan runtime=\"202401021304\">\r\n"
            << CScanDB::PrintElement(BuildMachine(state.range(0), revised), 1) << "\r\n</assetscan>";
        return path;
    };
    const std::string previous = write("localhost.xml", false);
    const std::string document = write("assetscan.xml", true);
    size_t lines = 0;
    for (auto _ : state) {
        const CInventoryDocument before = CInventoryDocument::Read(previous.c_str());
        const CInventoryDocument after = CInventoryDocument::Read(document.c_str());
        const MachineChanges changes = HD_CompareMachines(*before.GetMachine(), *after.GetMachine());
        benchmark::DoNotOptimize(HD_ChangeSummary(changes).data());
        lines = HD_ChangeLines(changes).size();
    }
    state.counters["change_lines"] = static_cast<double>(lines);
}
BENCHMARK(ExplainUpload)->Arg(20000)->Unit(benchmark::kMillisecond);

class NoWait : public CWinBaseWrapper {
public:
    void Sleep(DWORD) override {}
};

// Updates the record of the last of n stored devices: the walk reads every record before it.
void StoreRecordAmongDevices(benchmark::State& state)
{
    TempDir dir;
    const std::string installDirectory = dir.Path().string() + "/";
    CLog log(installDirectory, new CRecordFile(), new NoWait(), new CClock());
    {
        std::ofstream out(log.GetPath(), std::ios::binary);
        for (int64_t i = 0; i < state.range(0); ++i) {
            CScanLogRecord record;
            record.macs[0] = "00:00:" + std::to_string(1000000 + i);
            record.name = "DEVICE-" + std::to_string(i);
            const CScanLogRecord::Bytes bytes = record.Serialize();
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
    }
    CScanLogRecord last = log.NewRecord(0);
    last.macs[0] = "00:00:" + std::to_string(1000000 + state.range(0) - 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(log.Store(last));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(StoreRecordAmongDevices)->RangeMultiplier(10)->Range(1, 10000)->Complexity();

}  // namespace
