#pragma once

// Store and MSIX apps of every user of the machine, from the registry's package records (read in
// the 64-bit view, no hive loaded) and each package's own AppxManifest.xml.
//
// Debug-log lines, each after "CMachine::ScanStoreApps ":
//   "StateRepository cache: <n> packages, <m> users" or "StateRepository cache: absent"
//   "StateRepository cache: unexpected shape (<what>), relying on the other sources"
//   "AppxAllUserStore: <n> packages, <m> users" or "AppxAllUserStore: absent"
//   "loaded Classes hives: <n> packages, <m> users"
//   "skipped <full name>: <why>"       (no install folder, manifest unreadable, names another package)
//   "listed <n> apps"
//   "stopped: out of resources"
//   verbose: "left out: <f> frameworks, <r> resource packages, <s> system apps, <p> provisioned only"
//   verbose: "turned off (GENERAL / ASSETSCAN_STORE_APPS)"

#include <memory>
#include <string>
#include <vector>

#include "foundation/CWString.h"
#include "package/PackageReader.h"
#include "platform/win_types.h"

class CDebugger;
class CPackageFolders;
class CSettings;
class CWinRegWrapper;
class SoftwareItem;

// What the Store-apps step needs besides the registry: its switch in settings.ini, the package
// folders' files and the package reader.
class CStoreAppSources {
public:
    // The process-wide agent context's settings and the platform's folders.
    CStoreAppSources();
    // The caller's objects, owned from here on. No settings: the step is on. No folders: the
    // platform's.
    CStoreAppSources(CSettings* settings, CPackageFolders* folders);
    virtual ~CStoreAppSources();

    CStoreAppSources(const CStoreAppSources&) = delete;
    CStoreAppSources& operator=(const CStoreAppSources&) = delete;

    // GENERAL / ASSETSCAN_STORE_APPS, on unless 0.
    virtual bool IsEnabled();
    virtual CPackageFolders& GetFolders();
    // package::ReadPackage.
    virtual package::PackageInfo ReadPackage(package::PackageFiles& files, const std::vector<std::string>& languages);

private:
    bool m_fromContext;
    std::unique_ptr<CSettings> m_settings;
    std::unique_ptr<CPackageFolders> m_folders;
};

// One package as the registry records it, all sources joined by full name.
struct StorePackageRecord {
    // PackageType of the StateRepository cache.
    static constexpr DWORD kMain = 0x1, kFramework = 0x2, kResource = 0x4, kBundle = 0x8, kOptional = 0x20;
    // PackageOrigin of the StateRepository cache.
    static constexpr DWORD kOriginInbox = 2;

    std::u16string fullName;
    bool typeKnown = false;
    DWORD type = 0;
    bool originKnown = false;
    DWORD origin = 0;
    // The first found of InstalledLocation, PackageRootFolder, the folder of Path.
    std::u16string location;
    std::vector<std::u16string> users;    // SIDs with a registration, any account
    std::vector<std::u16string> retired;  // SIDs with an EndOfLife entry
    bool inbox = false;                   // InboxApplications
    bool provisioned = false;             // Applications (provisioned for new users)
};

// Reads the three sources: the StateRepository cache and AppxAllUserStore under HKLM in the 64-bit
// view, and the package repository of each Classes hive loaded under HKEY_USERS. One log line per
// source. Never fails: a source that can't be read adds nothing.
std::vector<StorePackageRecord> HD_ReadStorePackages(CWinRegWrapper& registry, CDebugger& log);

// The languages package names are resolved for: the machine's UI language (the multilingual
// user interface's preferred language, else the system's default UI language), then English.
std::vector<std::string> HD_StoreAppLanguages(CWinRegWrapper& registry);

// %windir% as the registry records it (SystemRoot); "C:\Windows" when it can't be read.
std::u16string HD_WindowsDirectory(CWinRegWrapper& registry);

// A real person's account: S-1-5-21-... (local and domain) or S-1-12-1-... (Entra ID).
bool HD_IsUserSid(const std::u16string& sid);

// The apps a user sees in Settings' installed apps: one item per app (name from its manifest,
// version the package's), the newest version when users have different ones. Packages are read
// through sources; log lines as listed above.
std::vector<SoftwareItem> HD_ListStoreApps(const std::vector<StorePackageRecord>& packages, CStoreAppSources& sources,
                                           const std::vector<std::string>& languages,
                                           const std::u16string& windowsDirectory, CDebugger& log);
