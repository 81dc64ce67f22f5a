#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "document/CMachineSteps.h"
#include "foundation/CWString.h"
#include "platform/win_types.h"

class CMachine;
class CMachineIdentity;
class CStoreAppSources;
class CUserSoftwareSources;
class SoftwareItem;
struct UserSoftwareList;
class CMemoryStatusSource;
class CUser;
class CWinRegWrapper;
class CWMI;

// The numeric section key of the WMI catalogue row being read; the hardware callback names items
// by it. It keeps the last numbered row's value after a scan.
extern int32_t g_currentHardwareType;

// The inventory's collection steps for a machine record: the registry passes with the installed
// software, the WMI query catalogue with the hardware items and hot fixes, and the Windows
// Installer products. The identity details, the agent checks and the product keys come from a
// CMachineIdentity at their places in these passes.
class CInventorySteps : public CMachineSteps {
public:
    static constexpr REGSAM kRead32 = KEY_READ | KEY_WOW64_32KEY;
    static constexpr REGSAM kRead64 = KEY_READ | KEY_WOW64_64KEY;

    // The platform's own objects.
    CInventorySteps();
    // The caller's objects, owned from here on; a null one is replaced by the platform's own.
    // `registry` serves the keys the software passes open by root and access mask; `user` opens
    // the WMI connection (the default one carries no credentials, as the scan's does);
    // `userSoftware` serves the per-user software step, `storeApps` the Store-apps step.
    CInventorySteps(CMachineIdentity* identity, CWinRegWrapper* registry, CUser* user = nullptr,
                    CMemoryStatusSource* memory = nullptr, CUserSoftwareSources* userSoftware = nullptr,
                    CStoreAppSources* storeApps = nullptr);
    ~CInventorySteps() override;

    CInventorySteps(const CInventorySteps&) = delete;
    CInventorySteps& operator=(const CInventorySteps&) = delete;

    void LookupName(CMachine& machine) override;
    void GetDomainRoleAndOSVersion(CMachine& machine) override;

    // ---- Registry passes ----
    // HKEY_LOCAL_MACHINE, then HKEY_CURRENT_USER, each in the 32-bit view and then in the 64-bit
    // view; then the other users' software (ScanUserProfiles), the Store apps (ScanStoreApps) and
    // the Office product key. True
    // when each of the four passes added something.
    bool ScanRegistry(CMachine& machine) override;
    // One pass: agent key, operating-system details, Internet Explorer, uninstall entries. False
    // (and the software list marked incomplete) when the pass added no product.
    virtual bool ScanRegistryView(CMachine& machine, HKEY root, REGSAM access);
    virtual void AddInternetExplorer(CMachine& machine, HKEY root, REGSAM access);
    // True when at least one uninstall entry was new to the software list.
    virtual bool ProcessUninstallKeys(CMachine& machine, HKEY root, REGSAM access);
    // Lists one uninstall entry; true when it was new.
    virtual bool ProcessUninstallKey(CMachine& machine, HKEY root, const CWString& path, REGSAM access);
    // The item of one uninstall entry (name, version, install date); false when the key doesn't
    // open or has no usable name.
    bool ReadUninstallEntry(HKEY root, const CWString& path, REGSAM access, SoftwareItem& item);
    // Calls visit with the path of each subkey of the uninstall key under root in that view,
    // each after a watchdog heartbeat. The registry error of the open (opened false) or of an
    // enumeration that stopped early; ERROR_SUCCESS when every subkey was visited.
    LONG ForEachUninstallKey(HKEY root, REGSAM access, bool& opened, const std::function<void(const CWString&)>& visit);

    // ---- Software installed for each user ----
    // The uninstall entries of the user profiles of ProfileList other than the system's service
    // accounts and the user of HKEY_CURRENT_USER: read from HKEY_USERS\<SID> while that hive is
    // loaded, else the entries remembered from the last time it was; listed as the
    // HKEY_CURRENT_USER entries are, profile by profile in ProfileList order. The remembered
    // lists are rewritten when they changed; profiles no longer in ProfileList are forgotten. No
    // hive is ever loaded. Nothing happens without a ProfileList or when settings.ini turns the
    // step off.
    virtual void ScanUserProfiles(CMachine& machine);
    // The profile's entries, both views, each name once: ERROR_SUCCESS when its hive is loaded
    // and was read to the end (a hive without uninstall key has no entries), else the error.
    LONG ReadUserProfile(const std::u16string& sid, std::vector<SoftwareItem>& items);

    // ---- Store and MSIX apps ----
    // Every user's apps from the package records of the registry (see StoreApps.h), each listed
    // unless a product of its name is listed already. Nothing when settings.ini turns it off.
    virtual void ScanStoreApps(CMachine& machine);

    // Value readers of an open uninstall key; empty when the value is missing or unreadable.
    CWString GetSoftwareItemName(HKEY key);
    CWString GetSoftwareItemVersion(HKEY key);
    // "InstallDate" with the time-of-day suffix, else the date of the key's last write.
    CWString GetSoftwareItemInstallDate(HKEY key);
    // The UTC date of the key's last write as "yyyymmdd000000.000000-000"; "0" when the key's
    // information can't be read.
    CWString GetSoftwareItemInstallDateFromRegModificationTime(HKEY key);

    // A FILETIME (100 ns since 1601-01-01 UTC) as the date "yyyymmdd000000.000000-000".
    static CWString InstallDateFromFileTime(const FILETIME& time);

    // ---- WMI catalogue ----
    // Connects the machine's WMI object, runs the catalogue's rows in order, writes
    // TotalPhysicalMemory and lists the Windows Installer products. True when a record of a
    // GENERAL or GENERAL2 row was read; otherwise the machine is marked as lacking general data.
    bool ScanWMI(CMachine& machine) override;
    // OpenQuery, retried at once up to twice while it times out.
    virtual bool OpenWMIQueryWithRetries(CWMI& wmi, const CWString& query, DWORD timeoutMs);
    // GetNextRecord, retried the same way.
    virtual bool GetNextWMIRecordWithRetries(CWMI& wmi, DWORD timeoutMs);
    // The computer's memory as the fallback for TotalPhysicalMemory: whole KiB (as a 32-bit
    // count) times 1024; 0 when it can't be read.
    std::uint64_t GetFallbackMemory();

    // Property callbacks of the catalogue rows; the context is the machine. Always true.
    static bool GeneralCallback(const CWString& name, const CWString& value, void* machine);
    static bool SystemSerialCallback(const CWString& name, const CWString& value, void* machine);
    static bool HardwareItemCallback(const CWString& name, const CWString& value, void* machine);

    // `OS` and the operating system as an installed product.
    static void SetOperatingSystemName(CMachine& machine, const CWString& name);

protected:
    CMachineIdentity& Identity() { return *m_identity; }

private:
    // Opens a key of a pass: the access mask as given, then once more with the 64-bit view added
    // (a mask naming the 32-bit view is then refused, so that pass stays in its view).
    LONG OpenKey(HKEY root, const char* path, REGSAM access, HKEY& key);

    CMachineIdentity* m_identity;
    CWinRegWrapper* m_registry;
    CUser* m_user;
    CMemoryStatusSource* m_memory;
    CUserSoftwareSources* m_userSoftware;
    CStoreAppSources* m_storeApps;
};
