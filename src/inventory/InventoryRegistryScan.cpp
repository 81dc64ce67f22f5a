// The registry passes of a machine scan: per root and view the agent key, the operating-system
// details, Internet Explorer and the uninstall entries.

#include <cstdio>
#include <functional>
#include <string>

#include "diagnostics/CDebugger.h"
#include "diagnostics/WatchDog.h"
#include "document/CMachine.h"
#include "inventory/CInventorySteps.h"
#include "inventory/CMachineIdentity.h"
#include "platform/CRegistry.h"
#include "platform/CWinRegWrapper.h"

namespace {

constexpr char kInternetExplorerPath[] = "SOFTWARE\\Microsoft\\Internet Explorer";
constexpr char kUninstallPath[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr char16_t kDateSuffix[] = u"000000.000000-000";
// The subkey name buffer: 1024 characters, of which 1023 are offered.
constexpr DWORD kSubKeyBufferSize = 1024;
constexpr DWORD kSubKeyNameLength = kSubKeyBufferSize - 1;

// Closes the key when it goes out of scope.
class KeyCloser {
public:
    KeyCloser(CWinRegWrapper& registry, HKEY key) : m_registry(registry), m_key(key) {}
    ~KeyCloser() { m_registry.RegCloseKey(m_key); }
    KeyCloser(const KeyCloser&) = delete;
    KeyCloser& operator=(const KeyCloser&) = delete;

private:
    CWinRegWrapper& m_registry;
    HKEY m_key;
};

}  // namespace

bool CInventorySteps::ScanRegistry(CMachine& machine)
{
    CDebugger& log = HD_GetDebugger();
    // Both views of each root are read whatever the first gave: a 64-bit Windows keeps its native
    // programs only in the 64-bit view, and its 32-bit key may be missing or hold only duplicates.
    log.WriteVerboseW(u"CMachine::ScanRegistry: Starting HKLM Registry Scan");
    const bool localMachine32 = ScanRegistryView(machine, HKEY_LOCAL_MACHINE, kRead32);
    const bool localMachine64 = ScanRegistryView(machine, HKEY_LOCAL_MACHINE, kRead64);
    log.WriteVerboseW(u"CMachine::ScanRegistry: Starting HCU Registry Scan");
    const bool currentUser32 = ScanRegistryView(machine, HKEY_CURRENT_USER, kRead32);
    const bool currentUser64 = ScanRegistryView(machine, HKEY_CURRENT_USER, kRead64);
    // Software users installed for themselves; neither the result nor the status flags count it.
    ScanUserProfiles(machine);
    // Store and MSIX apps of every user; not counted either.
    ScanStoreApps(machine);
    m_identity->RetrieveMsOfficeKey(machine);  // its result does not count
    return localMachine32 && localMachine64 && currentUser32 && currentUser64;
}

bool CInventorySteps::ScanRegistryView(CMachine& machine, HKEY root, REGSAM access)
{
    m_identity->CheckAgentKey(machine, root, access);
    m_identity->AddDeviceOSDetails(machine, root, access);
    AddInternetExplorer(machine, root, access);
    const bool added = ProcessUninstallKeys(machine, root, access);
    if (!added)
        machine.statusFlags |= CMachine::kSoftwareIncomplete;
    return added;
}

void CInventorySteps::AddInternetExplorer(CMachine& machine, HKEY root, REGSAM access)
{
    HKEY key = nullptr;
    if (OpenKey(root, kInternetExplorerPath, access, key) != ERROR_SUCCESS)
        return;
    KeyCloser closer(*m_registry, key);
    const CWString name("Windows Internet Explorer");
    CWString version;
    if (m_identity->GetRegistryValue(key, CWString("svcVersion"), version)) {
        machine.GetSoftwareList().Add(SoftwareItem(name, version, CWString()));
        return;
    }
    // Without svcVersion only Internet Explorer 6 names itself here; later versions keep their
    // real version in svcVersion and list themselves as uninstall entries as well.
    if (m_identity->GetRegistryValue(key, CWString("Version"), version) && version.ToInt() == 6)
        machine.GetSoftwareList().Add(SoftwareItem(name, version, CWString()));
}

bool CInventorySteps::ProcessUninstallKeys(CMachine& machine, HKEY root, REGSAM access)
{
    bool opened = false;
    bool added = false;
    const LONG result = ForEachUninstallKey(root, access, opened, [&](const CWString& path) {
        if (ProcessUninstallKey(machine, root, path, access))
            added = true;
    });
    if (!opened)
        HD_GetDebugger().WriteError(static_cast<DWORD>(result), "CMachine::ScanRegistry HD_RegOpenKeyEx failed, Uninstall");
    return added;
}

LONG CInventorySteps::ForEachUninstallKey(HKEY root, REGSAM access, bool& opened,
                                          const std::function<void(const CWString&)>& visit)
{
    CDebugger& log = HD_GetDebugger();
    HKEY key = nullptr;
    const LONG openResult = OpenKey(root, kUninstallPath, access, key);
    opened = openResult == ERROR_SUCCESS;
    if (!opened)
        return openResult;
    KeyCloser closer(*m_registry, key);
    const std::u16string prefix = CWString(kUninstallPath).GetWideString() + u"\\";
    for (DWORD index = 0;; ++index) {
        // By the UTF-16 name: a name outside the ANSI code page would come back with "?" and not open.
        WCHAR name[kSubKeyBufferSize] = {};
        DWORD length = kSubKeyNameLength;
        const LONG result = m_registry->RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS)
            return ERROR_SUCCESS;
        if (result != ERROR_SUCCESS && result != ERROR_MORE_DATA) {
            log.WriteError(static_cast<DWORD>(result), "CMachine::ScanRegistry RegEnumKeyEx failed");
            return result;
        }
        HD_GetWatchDog().Heartbeat();
        name[kSubKeyNameLength] = 0;
        const CWString subKey(reinterpret_cast<const char16_t*>(name));
        if (result == ERROR_MORE_DATA) {
            log.WriteError(static_cast<DWORD>(result), "CMachine::ProcessUninstallKeys HD_RegOpenKeyEx failed, Uninstall\\",
                           subKey.GetNarrowString().c_str());
            continue;
        }
        visit(CWString(prefix + subKey.GetWideString()));
    }
}

bool CInventorySteps::ProcessUninstallKey(CMachine& machine, HKEY root, const CWString& path, REGSAM access)
{
    SoftwareItem item;
    if (!ReadUninstallEntry(root, path, access, item))
        return false;
    CSoftware& software = machine.GetSoftwareList();
    if (software.Contains(item))
        return false;
    return software.Add(item);
}

bool CInventorySteps::ReadUninstallEntry(HKEY root, const CWString& path, REGSAM access, SoftwareItem& item)
{
    HKEY key = nullptr;
    if (HD_RegOpenKeyExW(*m_registry, root, path, 0, access, &key) != ERROR_SUCCESS)
        return false;
    KeyCloser closer(*m_registry, key);
    const CWString name = GetSoftwareItemName(key);
    if (name.IsBlank())
        return false;
    item = SoftwareItem(name, GetSoftwareItemVersion(key), GetSoftwareItemInstallDate(key));
    return true;
}

CWString CInventorySteps::GetSoftwareItemName(HKEY key)
{
    CWString name;
    if (m_identity->GetRegistryValue(key, CWString("DisplayName"), name) && !name.IsEmpty())
        return name;
    m_identity->GetRegistryValue(key, CWString("QuietDisplayName"), name);
    return name;
}

CWString CInventorySteps::GetSoftwareItemVersion(HKEY key)
{
    CWString version;
    m_identity->GetRegistryValue(key, CWString("DisplayVersion"), version);
    return version;
}

CWString CInventorySteps::GetSoftwareItemInstallDate(HKEY key)
{
    CWString date;
    // An empty InstallDate says no more than a missing one; the suffix alone is no date.
    if (m_identity->GetRegistryValue(key, CWString("InstallDate"), date) && !date.IsEmpty()) {
        date.GetWideString() += kDateSuffix;
        return date;
    }
    return GetSoftwareItemInstallDateFromRegModificationTime(key);
}

CWString CInventorySteps::GetSoftwareItemInstallDateFromRegModificationTime(HKEY key)
{
    FILETIME lastWrite{};
    const LONG result = m_registry->RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                     nullptr, nullptr, nullptr, nullptr, &lastWrite);
    if (result != ERROR_SUCCESS) {
        const std::u16string code = CWString(static_cast<long>(result)).GetWideString();
        HD_GetDebugger().WriteVerboseW(
            u"Machine::GetSoftwareItemInstallDateFromRegModificationTime: failed to retrieve install date, error code: ",
            code.c_str());
        return CWString("0");
    }
    return InstallDateFromFileTime(lastWrite);
}

CWString CInventorySteps::InstallDateFromFileTime(const FILETIME& time)
{
    constexpr std::uint64_t kTicksPerDay = 864000000000ULL;
    // Days from 1601-01-01 to 1970-01-01.
    constexpr std::int64_t kDaysTo1970 = 134774;
    const std::uint64_t ticks = (std::uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    // The civil date of a day count since 1970-01-01 (proleptic Gregorian calendar, as the
    // system's conversion uses).
    const std::int64_t z = static_cast<std::int64_t>(ticks / kTicksPerDay) - kDaysTo1970 + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t dayOfEra = z - era * 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    const int month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    const int year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
    char text[32];
    std::snprintf(text, sizeof(text), "%04d%02d%02d000000.000000-000", year, month, day);
    return CWString(text);
}

LONG CInventorySteps::OpenKey(HKEY root, const char* path, REGSAM access, HKEY& key)
{
    key = nullptr;
    return HD_RegOpenKeyEx(*m_registry, root, path, 0, access, &key);
}
