// A recorded machine's machine.ini of any bytes, beside real dumps of its operating system and
// computer (first byte odd) or beside no dumps at all: the facts resolve or the file is refused
// with its line, never otherwise, and resolved facts are whole: a product type of 1 to 3, at
// least one adapter, a processor count within bounds.
#include <cstring>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "fuzz/RecordedDumps.h"
#include "platform/posix/snapshot/ExportText.h"
#include "platform/posix/snapshot/MachineIni.h"
#include "platform/posix/snapshot/SnapshotRegistry.h"
#include "platform/posix/snapshot/SnapshotWmi.h"

namespace {

CSnapshotWmi* g_dumped = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InstallSilentDebugger();
    const RecordedDump dumps[] = {
        {"win7-sp1-x64/win7-sp1-x64-Win32_OperatingSystem.wmi", u"Win32_OperatingSystem"},
        {"windows-11-azure-ad/11-AzureAD-Win32_ComputerSystem.wmi", u"Win32_ComputerSystem"}};
    g_dumped = LoadRecordedDumps(dumps);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static const CSnapshotWmi kNoDumps;
    static const CSnapshotRegistry kNoKeys;
    const CSnapshotWmi& wmi = data[0] % 2 ? *g_dumped : kNoDumps;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    CMachineFacts facts;
    try {
        facts = CMachineFacts::Resolve(bytes, "machine.ini", wmi, kNoKeys);
    } catch (const CSnapshotError& error) {
        FUZZ_CHECK(std::strncmp(error.what(), "machine.ini:", 12) == 0);
        return 0;
    }
    FUZZ_CHECK(facts.productType >= 1 && facts.productType <= 3);
    FUZZ_CHECK(!facts.adapters.empty());
    // Without dumps the count comes from the file (at most 4096) or is 1.
    FUZZ_CHECK(&wmi == g_dumped || facts.processors <= 4096);
    return 0;
}
