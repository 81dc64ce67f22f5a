#include "tools/Replay.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <system_error>

#include "diagnostics/CDateAndTime.h"
#include "diagnostics/CDebugger.h"
#include "document/CMachine.h"
#include "document/CScanDB.h"
#include "inventory/CComms.h"
#include "inventory/CInventorySteps.h"
#include "inventory/CLocalMachine.h"
#include "inventory/CMachineIdentity.h"
#include "inventory/UserSoftware.h"
#include "platform/CClock.h"
#include "platform/COperatingSystemInfo.h"
#include "platform/CRegistry.h"
#include "platform/CTimeWrapper.h"
#include "platform/CWMI.h"
#include "platform/posix/snapshot/ExportText.h"
#include "platform/posix/snapshot/Snapshot.h"
#include "platform/posix/snapshot/SnapshotSources.h"

namespace {

const char kUsage[] = "usage: assetscan-replay SNAPSHOT_DIR [-o FILE] [--time yyyymmddHHMM] [--always-print]\n";

// The run time --time gives, whatever the clock says.
class CFixedRunTime : public CTimeWrapper {
public:
    explicit CFixedRunTime(const std::tm& time) : m_time(time) {}
    int localtime64_s(struct tm* result, const std::int64_t*) override
    {
        *result = m_time;
        return 0;
    }

private:
    std::tm m_time;
};

bool ParseRunTime(const std::string& text, std::tm& time)
{
    if (text.size() != 12 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    time = std::tm{};
    time.tm_year = std::stoi(text.substr(0, 4)) - 1900;
    time.tm_mon = std::stoi(text.substr(4, 2)) - 1;
    time.tm_mday = std::stoi(text.substr(6, 2));
    time.tm_hour = std::stoi(text.substr(8, 2));
    time.tm_min = std::stoi(text.substr(10, 2));
    return time.tm_mon >= 0 && time.tm_mon < 12 && time.tm_mday >= 1 && time.tm_mday <= 31 && time.tm_hour < 24 &&
           time.tm_min < 60;
}

// The process-wide objects a scan reads, pointed at the recording for the replay and put back
// afterwards.
class CReplayProcess {
public:
    CReplayProcess(const CSnapshot& snapshot, const std::string& directory)
    {
        m_previousDebugger =
            HD_SetDebugger(new CDebugger("debug.log", CDebugger::kDebugLogSizeLimit, directory.c_str(),
                                         new CDateAndTime(), new CWinBaseWrapper()));
        COperatingSystemInfo::ResetProcessState();
        auto* local = new CLocalMachine(new CSnapshotNetworkSource(snapshot.facts),
                                        new CSnapshotWinBase(snapshot.facts),
                                        new CSnapshotVersionHelper(snapshot.facts));
        m_previousLocal = HD_SetLocalMachine(local);
        local->LoadNetworkIdentity();
    }
    ~CReplayProcess()
    {
        delete HD_SetLocalMachine(m_previousLocal);
        COperatingSystemInfo::ResetProcessState();
        delete HD_SetDebugger(m_previousDebugger);
    }
    CReplayProcess(const CReplayProcess&) = delete;
    CReplayProcess& operator=(const CReplayProcess&) = delete;

private:
    CDebugger* m_previousDebugger;
    CLocalMachine* m_previousLocal;
};

// A machine record over the recording, with the inventory's real steps.
CMachine* NewMachine(const CSnapshot& snapshot, const CWString& ip, const CWString& name, const CWString& domain)
{
    CDebugger& log = HD_GetDebugger();
    auto registry = [&] { return CSnapshotRegistry::NewWrapper(snapshot.registry); };
    auto wmi = [&] { return new CWMI(CSnapshotWmi::NewApi(snapshot.wmi, log), log); };
    auto* osInfo = new COperatingSystemInfo(new CRegistry(HKEY_LOCAL_MACHINE, log, registry()),
                                            new CSnapshotWinBase(snapshot.facts), wmi(),
                                            new CSnapshotVersionHelper(snapshot.facts), nullptr);
    auto* identity = new CMachineIdentity(new CSnapshotNetworkSource(snapshot.facts),
                                          new CSnapshotServerInfo(snapshot.facts),
                                          new CSnapshotServices(snapshot.facts), new CSnapshotWinBase(snapshot.facts),
                                          registry());
    // Per-user software from the recorded hives; a replay remembers nothing from one run to the next.
    auto* steps = new CInventorySteps(identity, registry(), nullptr, new CSnapshotMemory(snapshot.facts),
                                      new CUserSoftwareSources(nullptr, nullptr, nullptr));
    return new CMachine(ip, name, domain, CMachine::kDocumentCodePage,
                        new CRegistry(HKEY_LOCAL_MACHINE, log, registry()), wmi(),
                        new CSnapshotInstaller(snapshot.registry), osInfo, steps,
                        new CComms(new CSnapshotNetworkSource(snapshot.facts)));
}

} // namespace

int RunReplay(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    std::string snapshotDirectory, output = "assetscan.xml";
    std::optional<std::tm> runTime;
    bool alwaysPrint = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if ((argument == "-o" || argument == "--time") && i + 1 < arguments.size()) {
            const std::string& value = arguments[++i];
            if (argument == "-o") {
                output = value;
            } else {
                std::tm time{};
                if (!ParseRunTime(value, time)) {
                    err << "assetscan-replay: --time " << value << " is not yyyymmddHHMM\n" << kUsage;
                    return kReplayUsage;
                }
                runTime = time;
            }
        } else if (argument == "--always-print") {
            alwaysPrint = true;
        } else if (argument.empty() || argument[0] == '-' || !snapshotDirectory.empty()) {
            err << kUsage;
            return kReplayUsage;
        } else {
            snapshotDirectory = argument;
        }
    }
    if (snapshotDirectory.empty()) {
        err << kUsage;
        return kReplayUsage;
    }

    CSnapshot snapshot;
    try {
        snapshot = CSnapshot::Load(snapshotDirectory);
    } catch (const CSnapshotError& error) {
        err << "assetscan-replay: " << error.what() << "\n";
        return kReplayBadSnapshot;
    }

    namespace fs = std::filesystem;
    const fs::path target = fs::absolute(output);
    std::string directory = target.parent_path().string();
    if (directory.empty() || directory.back() != '/')
        directory += '/';
    const fs::path temporary = target.parent_path() / ("." + target.filename().string() + ".partial");
    std::error_code ignored;

    bool written = false;
    bool printed = false, scanned = false;
    long refusedReason = 0;
    {
        CReplayProcess process(snapshot, directory);
        CDebugger& log = HD_GetDebugger();
        for (const std::string& line : snapshot.facts->defaults)
            log.Write("CSnapshot::Load ", line.c_str());

        CClock* clock = new CClock();
        CTimeWrapper* time = runTime ? new CFixedRunTime(*runTime) : new CTimeWrapper();
        CScanDB db(clock, time, [] { return 0; });
        db.SetMachineFactory([&](const CWString& ip, const CWString& name, const CWString& domain) {
            return NewMachine(snapshot, ip, name, domain);
        });
        db.SetSaveFile(CWString(temporary.string()), true, false);
        written = db.IsOpen();
        if (written) {
            std::unique_ptr<CMachine> machine(db.AddMachine(CWString("127.0.0.1"), CWString(), CWString(), refusedReason));
            scanned = machine && machine->Scan();
            if (machine && (scanned || alwaysPrint)) {
                db.PrintMachine(machine.get());
                printed = true;
            }
        }
        db.Save();
    }
    // The document writer logs a failed write and goes on; only a document that ends with its
    // closing tag is complete.
    if (written) {
        const std::string closing = "</assetscan>";
        std::ifstream document(temporary, std::ios::binary | std::ios::ate);
        const std::streamoff size = document ? std::streamoff(document.tellg()) : 0;
        std::string tail(closing.size(), '\0');
        written = size >= std::streamoff(closing.size()) &&
                  document.seekg(size - std::streamoff(closing.size())).read(tail.data(), tail.size()) &&
                  tail == closing;
    }
    if (!written) {
        err << "assetscan-replay: cannot write " << temporary.string() << "\n";
        fs::remove(temporary, ignored);
        return kReplayNotWritten;
    }
    if (!scanned) {
        err << "assetscan-replay: the scanner would print no machine for " << snapshotDirectory
            << (refusedReason ? " (refused, reason " + std::to_string(refusedReason) + ")"
                              : " (neither every registry pass nor the WMI general data succeeded)")
            << (printed ? "; printed as asked" : "") << "\n";
    }
    std::error_code renamed;
    fs::rename(temporary, target, renamed);
    if (renamed) {
        err << "assetscan-replay: cannot write " << target.string() << ": " << renamed.message() << "\n";
        fs::remove(temporary, ignored);
        return kReplayNotWritten;
    }
    out << target.string() << "\n";
    if (!snapshot.wmi->Refusals().empty()) {
        for (const std::string& refusal : snapshot.wmi->Refusals())
            err << "assetscan-replay: query outside the supported WQL: " << refusal << "\n";
        return kReplayRefusedQuery;
    }
    return kReplayOk;
}
