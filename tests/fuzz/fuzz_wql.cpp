// Any query text over recorded machines' real dumps (an operating system, its disks, network
// adapters with NULLs): it is answered or refused with a reason, never otherwise, and answered rows
// come from the class with their properties in WMI's order. A condition also runs negated and
// doubled: NOT splits the instances in two, and "(c) OR (c)" and "(c) AND (c)" answer as c does.
//
// The first byte picks the form: even, the rest is a whole query; odd, it is the condition of a
// query on the class that byte picks.
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "fuzz/RecordedDumps.h"
#include "platform/posix/snapshot/ExportText.h"
#include "platform/posix/snapshot/SnapshotWmi.h"

namespace {

const RecordedDump kDumps[] = {
    {"win7-sp1-x64/win7-sp1-x64-Win32_OperatingSystem.wmi", u"Win32_OperatingSystem"},
    {"win7-sp1-x64/win7-sp1-x64-Win32_DiskDrive.wmi", u"Win32_DiskDrive"},
    {"vpn-up/vpn-up-Win32_NetworkAdapter.wmi", u"Win32_NetworkAdapter"},
};

CSnapshotWmi* g_wmi = nullptr;

bool FoldedLess(const std::u16string& a, const std::u16string& b)
{
    const std::u16string x = FoldName(a), y = FoldName(b);
    return x < y;
}

// What holds of every answer; the number of rows, or -1 for a refusal.
long Check(const std::u16string& query)
{
    const CWqlResult result = ExecuteWql(query, *g_wmi);
    if (result.status != 0) {
        FUZZ_CHECK(result.status == CWqlResult::kInvalidQuery);
        FUZZ_CHECK(result.rows.empty() && !result.reason.empty());
        return -1;
    }
    for (const CWqlInstance& row : result.rows) {
        for (std::size_t i = 1; i < row.size(); ++i)
            FUZZ_CHECK(!FoldedLess(row[i].first, row[i - 1].first));
    }
    return long(result.rows.size());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InstallSilentDebugger();
    g_wmi = LoadRecordedDumps(kDumps);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::u16string text;
    for (std::size_t i = 1; i < size; ++i)
        text += static_cast<char16_t>(data[i]);  // Latin-1
    if (data[0] % 2 == 0) {
        (void)Check(text);
        return 0;
    }
    const RecordedDump& dump = kDumps[(data[0] >> 1) % (sizeof kDumps / sizeof *kDumps)];
    const std::u16string select = u"SELECT * FROM " + std::u16string(dump.className) + u" WHERE ";
    const long matching = Check(select + text);
    if (matching < 0)
        return 0;
    const long total = long(g_wmi->Instances(dump.className)->size());
    FUZZ_CHECK(matching <= total);
    FUZZ_CHECK(Check(select + u"NOT (" + text + u")") == total - matching);
    FUZZ_CHECK(Check(select + u"(" + text + u") OR (" + text + u")") == matching);
    FUZZ_CHECK(Check(select + u"(" + text + u") AND (" + text + u")") == matching);
    return 0;
}
