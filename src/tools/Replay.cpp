#include "tools/Replay.h"

#include <algorithm>
#include <chrono>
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
#include "inventory/StoreApps.h"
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

const char kUsage[] = "usage: assetscan-replay SNAPSHOT_DIR [-o FILE] [--time yyyymmddHHMM] [--always-print]\n"
                      "       assetscan-replay SNAPSHOT_DIR... | --each DIR [-o OUTPUT_DIR] [--time yyyymmddHHMM] "
                      "[--always-print]\n";

const char kHelp[] =
    "Reads a recorded Windows machine from SNAPSHOT_DIR (regedit exports *.reg, wmic dumps\n"
    "*-<Class>.wmi, optional machine.ini) and runs the scanner's inventory steps over it.\n"
    "Writes the asset document to FILE (default assetscan.xml), with debug.log beside it, and\n"
    "prints the document's path.\n"
    "Several SNAPSHOT_DIRs, or with --each every folder in DIR, are replayed one after the other:\n"
    "each machine's document is <folder>.xml and its log <folder>.debug.log in OUTPUT_DIR (default\n"
    "the current directory), and one line per machine tells its exit code, products, hardware items,\n"
    "refused queries and time. One machine's failure never costs the others.\n"
    "--time fixes the document's run time. --always-print prints the machine even when the scanner\n"
    "would print none for it (a partial recording: no registry pass added software and no WMI\n"
    "general data was read).\n"
    "Exit codes (the worst machine's for several): 0 written; 1 bad arguments; 2 malformed input\n"
    "(file and line on standard error, nothing written); 3 the document could not be written;\n"
    "4 written, but a query fell outside the supported WQL.\n";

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
    CReplayProcess(const CSnapshot& snapshot, const std::string& directory, const char* logName)
    {
        m_previousDebugger =
            HD_SetDebugger(new CDebugger(logName, CDebugger::kDebugLogSizeLimit, directory.c_str(),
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
    // Store apps from the recorded package records and the recording's copies of their folders.
    auto* steps = new CInventorySteps(identity, registry(), nullptr, new CSnapshotMemory(snapshot.facts),
                                      new CUserSoftwareSources(nullptr, nullptr, nullptr),
                                      new CStoreAppSources(nullptr, new CSnapshotPackageFolders(snapshot.files)));
    return new CMachine(ip, name, domain, CMachine::kDocumentCodePage,
                        new CRegistry(HKEY_LOCAL_MACHINE, log, registry()), wmi(),
                        new CSnapshotInstaller(snapshot.registry), osInfo, steps,
                        new CComms(new CSnapshotNetworkSource(snapshot.facts)));
}

// What one machine's replay gave.
struct MachineResult {
    int status = kReplayOk;
    std::size_t products = 0, hardware = 0, refused = 0;
    std::string unprinted;  // why the scanner would print no machine; empty when it was printed
};

// The <item> elements between a document's <section> and </section>.
std::size_t ItemsIn(const std::string& document, const std::string& section)
{
    const std::size_t begin = document.find("<" + section + ">");
    const std::size_t end = document.find("</" + section + ">", begin);
    std::size_t count = 0;
    if (begin == std::string::npos || end == std::string::npos)
        return 0;
    for (std::size_t at = document.find("<item", begin); at < end; at = document.find("<item", at + 1))
        ++count;
    return count;
}

struct ReplayOptions {
    std::optional<std::tm> runTime;
    bool alwaysPrint = false;
};

// Replays one recorded machine into `output`, its debug log named `logName` beside it; messages
// go to `err`, prefixed with `prefix`.
MachineResult ReplayMachine(const std::string& snapshotDirectory, const std::string& output, const char* logName,
                            const ReplayOptions& options, std::ostream& err, const std::string& prefix)
{
    MachineResult result;
    CSnapshot snapshot;
    try {
        snapshot = CSnapshot::Load(snapshotDirectory);
    } catch (const CSnapshotError& error) {
        err << prefix << error.what() << "\n";
        result.status = kReplayBadSnapshot;
        return result;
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
        CReplayProcess process(snapshot, directory, logName);
        CDebugger& log = HD_GetDebugger();
        for (const std::string& line : snapshot.facts->defaults)
            log.Write("CSnapshot::Load ", line.c_str());
        for (const std::string& line : snapshot.wmi->Notes())
            log.Write("CSnapshot::Load ", line.c_str());

        CClock* clock = new CClock();
        CTimeWrapper* time = options.runTime ? new CFixedRunTime(*options.runTime) : new CTimeWrapper();
        CScanDB db(clock, time, [] { return 0; });
        db.SetMachineFactory([&](const CWString& ip, const CWString& name, const CWString& domain) {
            return NewMachine(snapshot, ip, name, domain);
        });
        db.SetSaveFile(CWString(temporary.string()), true, false);
        written = db.IsOpen();
        if (written) {
            std::unique_ptr<CMachine> machine(db.AddMachine(CWString("127.0.0.1"), CWString(), CWString(), refusedReason));
            scanned = machine && machine->Scan();
            if (machine && (scanned || options.alwaysPrint)) {
                db.PrintMachine(machine.get());
                printed = true;
            }
        }
        db.Save();
    }
    // The document writer logs a failed write and goes on; only a document that ends with its
    // closing tag is complete.
    std::string document;
    if (written) {
        std::ifstream in(temporary, std::ios::binary);
        document.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        const std::string closing = "</assetscan>";
        written = in && document.size() >= closing.size() &&
                  document.compare(document.size() - closing.size(), closing.size(), closing) == 0;
    }
    if (!written) {
        err << prefix << "cannot write " << temporary.string() << "\n";
        fs::remove(temporary, ignored);
        result.status = kReplayNotWritten;
        return result;
    }
    if (!scanned) {
        const std::string why = refusedReason ? "refused, reason " + std::to_string(refusedReason)
                                              : "neither every registry pass nor the WMI general data succeeded";
        err << prefix << "the scanner would print no machine for " << snapshotDirectory << " (" << why << ")"
            << (printed ? "; printed as asked" : "") << "\n";
        if (!printed)
            result.unprinted = why;
    }
    std::error_code renamed;
    fs::rename(temporary, target, renamed);
    if (renamed) {
        err << prefix << "cannot write " << target.string() << ": " << renamed.message() << "\n";
        fs::remove(temporary, ignored);
        result.status = kReplayNotWritten;
        return result;
    }
    result.products = ItemsIn(document, "software");
    result.hardware = ItemsIn(document, "hardware");
    result.refused = snapshot.wmi->Refusals().size();
    for (const std::string& refusal : snapshot.wmi->Refusals())
        err << prefix << "query outside the supported WQL: " << refusal << "\n";
    if (result.refused)
        result.status = kReplayRefusedQuery;
    return result;
}

// How bad an exit status is: a machine without a document is worse than one with a refused query.
int Severity(int status)
{
    switch (status) {
    case kReplayOk: return 0;
    case kReplayRefusedQuery: return 1;
    case kReplayNotWritten: return 2;
    default: return 3;
    }
}

} // namespace

int RunReplay(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    namespace fs = std::filesystem;
    std::vector<std::string> directories;
    std::optional<std::string> output, each;
    ReplayOptions options;
    if (arguments.size() == 1 && arguments[0] == "--help") {
        out << kUsage << kHelp;
        return kReplayOk;
    }
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if ((argument == "-o" || argument == "--time" || argument == "--each") && i + 1 < arguments.size()) {
            const std::string& value = arguments[++i];
            if (argument == "-o") {
                output = value;
            } else if (argument == "--each") {
                if (each) {
                    err << kUsage;
                    return kReplayUsage;
                }
                each = value;
            } else {
                std::tm time{};
                if (!ParseRunTime(value, time)) {
                    err << "assetscan-replay: --time " << value << " is not yyyymmddHHMM\n" << kUsage;
                    return kReplayUsage;
                }
                options.runTime = time;
            }
        } else if (argument == "--always-print") {
            options.alwaysPrint = true;
        } else if (argument.empty() || argument[0] == '-') {
            err << kUsage;
            return kReplayUsage;
        } else {
            directories.push_back(argument);
        }
    }
    if (directories.empty() && !each) {
        err << kUsage;
        return kReplayUsage;
    }
    if (directories.size() == 1 && !each) {
        const std::string target = output.value_or("assetscan.xml");
        const MachineResult result =
            ReplayMachine(directories[0], target, "debug.log", options, err, "assetscan-replay: ");
        if (result.status != kReplayNotWritten && result.status != kReplayBadSnapshot)
            out << fs::absolute(target).string() << "\n";
        return result.status;
    }

    // Many machines: each one's document and debug log are named after its directory in the
    // output directory.
    if (each) {
        std::error_code error;
        std::vector<std::string> found;
        for (fs::directory_iterator it(*each, error), end; !error && it != end; it.increment(error)) {
            if (it->is_directory(error))
                found.push_back(it->path().string());
        }
        if (error) {
            err << "assetscan-replay: " << *each << ": cannot be read: " << error.message() << "\n";
            return kReplayBadSnapshot;
        }
        std::sort(found.begin(), found.end());
        directories.insert(directories.end(), found.begin(), found.end());
    }
    const fs::path outputDirectory = output.value_or(".");
    std::vector<std::string> names;
    for (const std::string& directory : directories) {
        const std::string name = fs::path(directory).lexically_normal().filename().string();
        const std::string shown = name.empty() ? fs::path(directory).lexically_normal().parent_path().filename().string() : name;
        if (shown.empty() || std::find(names.begin(), names.end(), shown) != names.end()) {
            err << "assetscan-replay: two machines named \"" << shown << "\" would write one document\n" << kUsage;
            return kReplayUsage;
        }
        names.push_back(shown);
    }
    int worst = kReplayOk;
    for (std::size_t i = 0; i < directories.size(); ++i) {
        const std::string& name = names[i];
        const auto started = std::chrono::steady_clock::now();
        MachineResult result;
        // One machine's failure, even an unforeseen one, never costs the others.
        try {
            result = ReplayMachine(directories[i], (outputDirectory / (name + ".xml")).string(),
                                   (name + ".debug.log").c_str(), options, err, "assetscan-replay: " + name + ": ");
        } catch (const std::exception& error) {
            err << "assetscan-replay: " << name << ": " << error.what() << "\n";
            result = MachineResult{kReplayNotWritten};
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        char time[32];
        std::snprintf(time, sizeof time, "%.3f s", seconds);
        out << name << ": exit " << result.status << ", ";
        // An empty document is no empty machine: say why nothing was printed.
        if (!result.unprinted.empty())
            out << "no machine printed (" << result.unprinted << "; --always-print prints it), ";
        else
            out << result.products << " products, " << result.hardware << " hardware items, ";
        out << result.refused << " refused queries, " << time << "\n";
        if (Severity(result.status) > Severity(worst))
            worst = result.status;
    }
    return worst;
}
