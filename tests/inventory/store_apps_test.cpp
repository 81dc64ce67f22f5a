// Store and MSIX apps over a fake registry and fake package folders: which packages each source
// contributes, which kinds and accounts are left out, what a stale or foreign folder costs, how
// versions and names are chosen, and the switch in settings.ini.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "config/CSettings.h"
#include "document/CMachine.h"
#include "foundation/CodePages.h"
#include "inventory/CInventorySteps.h"
#include "inventory/CMachineIdentity.h"
#include "inventory/CSoftware.h"
#include "inventory/StoreApps.h"
#include "inventory/UserSoftware.h"
#include "package/PackageReader.h"
#include "platform/CWinBaseWrapper.h"
#include "support/CountingWatchDog.h"
#include "support/FakeNetworkSource.h"
#include "support/FakePackageFolders.h"
#include "support/FakeRegistry.h"
#include "support/FakeServerInfoSource.h"
#include "support/FakeServiceControl.h"
#include "support/LocalMachineFixture.h"
#include "support/RecordingDebugger.h"
#include "support/TempDir.h"

namespace {

constexpr char kCache[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\AppModel\\StateRepository\\Cache";
constexpr char kStore[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Appx\\AppxAllUserStore";
constexpr char kClasses[] =
    "_Classes\\Local Settings\\Software\\Microsoft\\Windows\\CurrentVersion\\AppModel\\Repository\\Packages\\";
constexpr char kAlice[] = "S-1-5-21-1004336348-1177238915-682003330-1001";
constexpr char kBob[] = "S-1-5-21-1004336348-1177238915-682003330-1002";
constexpr char kEntra[] = "S-1-12-1-2043266380-1220155915-2578297750-2371537437";
constexpr char kSystem[] = "S-1-5-18";
constexpr char kMicrosoft[] = "CN=Microsoft Corporation, O=Microsoft Corporation, L=Redmond, S=Washington, C=US";
constexpr char kLog[] = "CMachine::ScanStoreApps ";

// A package as its manifest declares it.
struct App {
    std::string name;
    std::string version;
    std::string displayName;
    std::string architecture = "x64";
    std::string publisher = kMicrosoft;
    std::string resourceId;
    bool framework = false;

    package::PackageIdentity Identity() const
    {
        package::PackageIdentity identity;
        identity.name = name;
        identity.publisher = publisher;
        identity.version = version;
        identity.architecture = architecture;
        identity.resourceId = resourceId;
        return identity;
    }
    std::string FullName() const { return package::FullName(Identity()); }
    std::string Folder(const std::string& root = "C:\\Program Files\\WindowsApps") const
    {
        return root + "\\" + FullName();
    }
    std::string Manifest() const
    {
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
               "<Package xmlns=\"http://schemas.microsoft.com/appx/manifest/foundation/windows10\">\r\n"
               "  <Identity Name=\"" + name + "\" Publisher=\"" + publisher + "\" Version=\"" + version +
               "\" ProcessorArchitecture=\"" + architecture + "\"" +
               (resourceId.empty() ? std::string() : " ResourceId=\"" + resourceId + "\"") + " />\r\n"
               "  <Properties>\r\n"
               "    <DisplayName>" + displayName + "</DisplayName>\r\n"
               "    <PublisherDisplayName>Microsoft Corporation</PublisherDisplayName>\r\n"
               "    <Logo>Assets\\StoreLogo.png</Logo>\r\n" +
               (framework ? "    <Framework>true</Framework>\r\n" : "") +
               (resourceId.compare(0, 6, "split.") == 0 ? "    <ResourcePackage>true</ResourcePackage>\r\n" : "") +
               "  </Properties>\r\n"
               "</Package>\r\n";
    }
};

const App kTerminal{"Microsoft.WindowsTerminal", "1.18.3181.0", "Windows Terminal"};
const App kTerminalNewer{"Microsoft.WindowsTerminal", "1.19.10573.0", "Windows Terminal"};
const App kTeams{"MSTeams", "24004.1307.2669.7070", "Microsoft Teams"};
const App kTeamsUpdate{"MSTeams", "24124.2315.2911.3357", "Microsoft Teams"};
const App kSpotify{"SpotifyAB.SpotifyMusic", "1.229.419.0", "Spotify Music", "x86",
                   "CN=5E6D9A4B-2B9C-4FE8-9A8F-2F5C0E1E8C39"};
const App kVCLibs{"Microsoft.VCLibs.140.00", "14.0.33519.0", "Microsoft Visual C++ 2015 UWP Runtime Package", "x64",
                  kMicrosoft, "", true};
const App kTerminalScale{"Microsoft.WindowsTerminal", "1.18.3181.0", "Windows Terminal", "neutral", kMicrosoft,
                         "split.scale-100"};
const App kUnresolved{"Microsoft.CompanyPortal", "11.2.1002.0", "ms-resource:AppStoreName"};

// One machine's registry, package folders and settings, and the step run over them.
class StoreMachine {
public:
    StoreMachine() : local({"00:11:22:33:44:55"}, {"192.168.1.20"}) {}

    // ---- The StateRepository cache (row ids in hexadecimal) ----
    void CachePackage(const std::string& id, const App& app, DWORD type = 1, DWORD origin = 3,
                      const std::string& location = std::string())
    {
        const std::string key = std::string(kCache) + "\\Package\\Data\\" + id;
        registry.SetString(kView64, HKEY_LOCAL_MACHINE, key, "PackageFullName", app.FullName());
        registry.SetDword(kView64, HKEY_LOCAL_MACHINE, key, "PackageType", type);
        registry.SetDword(kView64, HKEY_LOCAL_MACHINE, key, "PackageOrigin", origin);
        registry.SetString(kView64, HKEY_LOCAL_MACHINE, key, "InstalledLocation",
                           location.empty() ? app.Folder() : location);
    }
    void CacheUser(const std::string& sid, const std::string& id)
    {
        registry.CreateKey(kView64, HKEY_LOCAL_MACHINE, std::string(kCache) + "\\User\\Index\\UserSid\\" + sid + "\\" + id);
    }
    void CacheRegistration(const std::string& id, DWORD package, DWORD user)
    {
        const std::string key = std::string(kCache) + "\\PackageUser\\Data\\" + id;
        registry.SetDword(kView64, HKEY_LOCAL_MACHINE, key, "Package", package);
        registry.SetDword(kView64, HKEY_LOCAL_MACHINE, key, "User", user);
    }
    // ---- AppxAllUserStore ----
    void StoreEntry(const std::string& section, const App& app, bool withPath = true,
                    FakeRegView view = kView64)
    {
        const std::string key = std::string(kStore) + "\\" + section + "\\" + app.FullName();
        if (withPath)
            registry.SetString(view, HKEY_LOCAL_MACHINE, key, "Path", app.Folder() + "\\AppxManifest.xml");
        else
            registry.CreateKey(view, HKEY_LOCAL_MACHINE, key);
    }
    // ---- A loaded Classes hive ----
    void ClassesEntry(const std::string& sid, const App& app)
    {
        const std::string key = sid + kClasses + app.FullName();
        registry.SetString(kView64, HKEY_USERS, key, "DisplayName", "@{" + app.FullName() + "?ms-resource://x}");
        registry.SetString(kView64, HKEY_USERS, key, "PackageRootFolder", app.Folder());
    }
    // ---- Folders ----
    void Installed(const App& app, const std::string& folder = std::string())
    {
        folders.SetFile(folder.empty() ? app.Folder() : folder, "AppxManifest.xml", app.Manifest());
    }

    // The Store-apps step on a new machine record whose list holds `before`; the list as
    // "name version" lines.
    std::vector<std::string> Scan(const std::vector<SoftwareItem>& before = {})
    {
        log.Clear();
        CSettings* settings =
            settingsText.empty() ? nullptr : new CSettings(CWString(dir.Write("settings.ini", settingsText).c_str()));
        auto* steps = new CInventorySteps(
            new CMachineIdentity(new FakeNetworkSource(network), new FakeServerInfoSource(server),
                                 new FakeServiceControl(services), new CWinBaseWrapper(), registry.NewWrapper()),
            registry.NewWrapper(), nullptr, nullptr, new CUserSoftwareSources(nullptr, nullptr, nullptr),
            new CStoreAppSources(settings, new FakePackageFolders(folders.state)));
        CMachine machine(CWString("127.0.0.1"), CWString("PC1"), CWString(), CMachine::kDocumentCodePage, nullptr,
                         nullptr, nullptr, nullptr, steps);
        for (const SoftwareItem& item : before)
            machine.GetSoftwareList().Add(item);
        steps->ScanStoreApps(machine);
        TiXmlElement element("machine");
        machine.GetSoftwareList().WriteTo(&element);
        std::vector<std::string> listed;
        for (const TiXmlElement* item = element.FirstChildElement("software")->FirstChildElement("item"); item;
             item = item->NextSiblingElement("item"))
            listed.push_back(std::string(item->GetText() ? item->GetText() : "") + " " +
                             (item->Attribute("Version") ? item->Attribute("Version") : ""));
        return listed;
    }
    std::vector<std::string> StepLines() const
    {
        std::vector<std::string> lines;
        for (const std::string& line : log.Lines()) {
            if (line.rfind(kLog, 0) == 0)
                lines.push_back(line.substr(sizeof(kLog) - 1));
        }
        return lines;
    }

    ScopedLocalMachine local;
    FakeNetworkSource::State network;
    FakeServerInfoSource::State server;
    FakeServiceControl::State services;
    CFakeRegistry registry;
    FakePackageFolders folders;
    RecordingDebugger log;
    ScopedDebugger scopedLog{&log};
    CountingWatchDog watchDog;
    TempDir dir;
    std::string settingsText;
};

class StoreAppsTest : public testing::Test, public StoreMachine {};

struct Case {
    const char* what;
    std::function<void(StoreMachine&)> layout;
    std::vector<std::string> listed;
};

}  // namespace

TEST(StoreAppsSids, OnlyPeoplesAccountsCount)
{
    const struct {
        const char* sid;
        bool user;
    } cases[] = {
        {kAlice, true},        {kEntra, true},         {"s-1-5-21-1-2-3-500", true}, {kSystem, false},
        {"S-1-5-19", false},   {"S-1-5-20", false},    {"S-1-5-21-", false},         {"S-1-5-32-544", false},
        {"S-1-15-2-1", false}, {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HD_IsUserSid(CWString(c.sid).GetWideString()), c.user) << c.sid;
}

// Each rule of what is listed, one layout per case; Alice and Bob are real users.
TEST_F(StoreAppsTest, WhatIsListed)
{
    const Case cases[] = {
        {"the cache alone",
         [](StoreMachine& r) {
             r.CachePackage("1a", kTerminal);
             r.CacheUser(kAlice, "1");
             r.CacheRegistration("2b", 0x1a, 1);
             r.Installed(kTerminal);
         },
         {"Windows Terminal 1.18.3181.0"}},
        {"row ids are hexadecimal numbers, whatever their leading zeros or case",
         [](StoreMachine& r) {
             r.CachePackage("001A", kTerminal);
             r.CacheUser(kAlice, "0b");
             r.CacheRegistration("7", 0x1a, 0xb);
             r.Installed(kTerminal);
         },
         {"Windows Terminal 1.18.3181.0"}},
        {"AppxAllUserStore alone, the folder from Path",
         [](StoreMachine& r) {
             r.StoreEntry(kAlice, kTeams);
             r.Installed(kTeams);
         },
         {"Microsoft Teams 24004.1307.2669.7070"}},
        {"a loaded Classes hive alone, the folder from PackageRootFolder",
         [](StoreMachine& r) {
             r.ClassesEntry(kBob, kSpotify);
             r.Installed(kSpotify);
         },
         {"Spotify Music 1.229.419.0"}},
        {"the three sources together: one item",
         [](StoreMachine& r) {
             r.CachePackage("10", kTerminal);
             r.CacheUser(kAlice, "1");
             r.CacheRegistration("20", 0x10, 1);
             r.StoreEntry(kAlice, kTerminal);
             r.ClassesEntry(kAlice, kTerminal);
             r.Installed(kTerminal);
         },
         {"Windows Terminal 1.18.3181.0"}},
        {"a registration by one source, the folder from another",
         [](StoreMachine& r) {
             r.CachePackage("10", kTeams);  // no registration in the cache
             r.StoreEntry(kBob, kTeams, false);
             r.Installed(kTeams);
         },
         {"Microsoft Teams 24004.1307.2669.7070"}},
        {"frameworks, resource packages, bundles and optional packages by their cache type",
         [](StoreMachine& r) {
             r.CacheUser(kAlice, "1");
             const App packages[] = {kVCLibs, kTerminalScale, kTeams, kSpotify};
             const DWORD types[] = {2, 4, 8, 0x20};
             for (int i = 0; i < 4; ++i) {
                 r.CachePackage(std::to_string(i + 1), packages[i], types[i]);
                 r.CacheRegistration(std::to_string(i + 10), static_cast<DWORD>(i + 1), 1);
                 r.Installed(packages[i]);
             }
         },
         {}},
        {"a framework and a resource package known by their manifests only",
         [](StoreMachine& r) {
             r.StoreEntry(kAlice, kVCLibs);
             r.Installed(kVCLibs);
             r.StoreEntry(kAlice, kTerminalScale);
             r.Installed(kTerminalScale);
         },
         {}},
        {"system apps: inbox origin, under SystemApps, listed as inbox applications",
         [](StoreMachine& r) {
             r.registry.SetString(kView64, HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion",
                                  "SystemRoot", "D:\\WINNT");
             r.CacheUser(kAlice, "1");
             r.CachePackage("1", kTerminal, 1, 2);
             r.CachePackage("2", kTeams, 1, 3, "d:\\winnt\\SystemApps\\" + kTeams.FullName());
             r.Installed(kTeams, "D:\\WINNT\\SystemApps\\" + kTeams.FullName());
             r.CacheRegistration("a", 1, 1);
             r.CacheRegistration("b", 2, 1);
             r.Installed(kTerminal);
             r.StoreEntry(kAlice, kSpotify);
             r.StoreEntry("InboxApplications", kSpotify);
             r.Installed(kSpotify);
         },
         {}},
        {"a folder under C:\\Windows\\SystemApps is no system app where Windows lives elsewhere",
         [](StoreMachine& r) {
             r.registry.SetString(kView64, HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion",
                                  "SystemRoot", "D:\\WINNT");
             r.CachePackage("1", kTeams, 1, 3, "C:\\Windows\\SystemApps\\" + kTeams.FullName());
             r.Installed(kTeams, "C:\\Windows\\SystemApps\\" + kTeams.FullName());
             r.CacheUser(kAlice, "1");
             r.CacheRegistration("a", 1, 1);
         },
         {"Microsoft Teams 24004.1307.2669.7070"}},
        {"retired for its only user; retired for one of two users",
         [](StoreMachine& r) {
             r.StoreEntry(kAlice, kTeams);
             r.StoreEntry("EndOfLife\\" + std::string(kAlice), kTeams, false);
             r.Installed(kTeams);
             r.StoreEntry(kAlice, kSpotify);
             r.StoreEntry(kBob, kSpotify);
             r.StoreEntry("EndOfLife\\" + std::string(kBob), kSpotify, false);
             r.Installed(kSpotify);
         },
         {"Spotify Music 1.229.419.0"}},
        {"registered for the system account only; for an Entra ID account",
         [](StoreMachine& r) {
             r.StoreEntry(kSystem, kTeams);
             r.Installed(kTeams);
             r.CacheUser(kSystem, "3");
             r.CachePackage("5", kSpotify);
             r.CacheRegistration("6", 5, 3);
             r.Installed(kSpotify);
             r.ClassesEntry(kEntra, kTerminal);
             r.Installed(kTerminal);
         },
         {"Windows Terminal 1.18.3181.0"}},
        {"provisioned for new users only, and the sections that install nothing",
         [](StoreMachine& r) {
             r.StoreEntry("Applications", kTeams);
             r.Installed(kTeams);
             for (const char* section : {"Staged", "Deleted", "Upgrade", "Config", "Deprovisioned"})
                 r.StoreEntry(section, kSpotify);
             r.Installed(kSpotify);
         },
         {}},
        {"a stale registration whose folder is gone",
         [](StoreMachine& r) {
             r.StoreEntry(kAlice, kTeams);
         },
         {}},
        {"a folder whose manifest names another package",
         [](StoreMachine& r) {
             r.StoreEntry(kAlice, kTerminal);
             r.Installed(kTerminalNewer, kTerminal.Folder());
         },
         {}},
        {"only the 32-bit view holds the records",
         [](StoreMachine& r) {
             r.StoreEntry(kAlice, kTeams, true, kView32);
             r.Installed(kTeams);
         },
         {}},
        {"an app on another volume",
         [](StoreMachine& r) {
             r.CachePackage("1", kTeams, 1, 3, "E:\\WpSystem\\" + kTeams.FullName());
             r.Installed(kTeams, "E:\\WpSystem\\" + kTeams.FullName());
             r.CacheUser(kAlice, "1");
             r.CacheRegistration("2", 1, 1);
         },
         {"Microsoft Teams 24004.1307.2669.7070"}},
        {"two versions for two users: the newest, compared as numbers",
         [](StoreMachine& r) {
             r.StoreEntry(kAlice, kTerminalNewer);
             r.Installed(kTerminalNewer);
             r.StoreEntry(kBob, kTerminal);
             r.Installed(kTerminal);
         },
         {"Windows Terminal 1.19.10573.0"}},
        {"a name that cannot be resolved falls back to the identity name",
         [](StoreMachine& r) {
             r.StoreEntry(kAlice, kUnresolved);
             r.Installed(kUnresolved);
         },
         {"Microsoft CompanyPortal 11.2.1002.0"}},
        {"turned off in settings.ini",
         [](StoreMachine& r) {
             r.settingsText = "[GENERAL]\r\nASSETSCAN_STORE_APPS=0\r\n";
             r.StoreEntry(kAlice, kTeams);
             r.Installed(kTeams);
         },
         {}},
        {"on unless 0",
         [](StoreMachine& r) {
             r.settingsText = "[GENERAL]\r\nASSETSCAN_STORE_APPS=2\r\n";
             r.StoreEntry(kAlice, kTeams);
             r.Installed(kTeams);
         },
         {"Microsoft Teams 24004.1307.2669.7070"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoreMachine fresh;
        c.layout(fresh);
        EXPECT_EQ(fresh.Scan(), c.listed);
    }
}

TEST_F(StoreAppsTest, AnAppWithAnUninstallEntryOfItsNameIsListedOnce)
{
    StoreEntry(kAlice, kTeams);
    Installed(kTeams);
    const std::vector<std::string> listed =
        Scan({SoftwareItem(CWString("microsoft teams"), CWString("24.1"), CWString("20240102000000.000000-000"))});
    EXPECT_EQ(listed, (std::vector<std::string>{"microsoft teams 24.1"}));
}

TEST_F(StoreAppsTest, LogsEachSourceAndEachPackageSkipped)
{
    CacheUser(kAlice, "1");
    CachePackage("1", kTeams);
    CacheRegistration("2", 1, 1);
    Installed(kTeams);
    CachePackage("3", kVCLibs, 2);
    CacheRegistration("4", 3, 1);
    StoreEntry(kBob, kTerminal);
    Installed(kTerminalNewer, kTerminal.Folder());
    StoreEntry(kBob, kSpotify);  // no folder
    StoreEntry("Applications", kUnresolved);
    StoreEntry(kBob, kTerminalScale);
    Installed(kTerminalScale);
    const std::string broken = "<Package><Identity Name=\"MSTeams\"><Properties>";  // cut short
    StoreEntry(kAlice, kTeamsUpdate);
    folders.SetFile(kTeamsUpdate.Folder(), "AppxManifest.xml", broken);
    package::PackageManifest manifest;
    std::string reason;
    ASSERT_FALSE(package::ParseManifest(broken, manifest, reason));

    Scan();

    EXPECT_EQ(StepLines(), (std::vector<std::string>{
                               "StateRepository cache: 2 packages, 1 user",
                               "AppxAllUserStore: 4 packages, 2 users",
                               "loaded Classes hives: 0 packages, 0 users",
                               "skipped " + kTerminal.FullName() + ": manifest names " + kTerminalNewer.FullName(),
                               "skipped " + kSpotify.FullName() + ": install folder missing",
                               "skipped " + kTeamsUpdate.FullName() + ": manifest unreadable (AppxManifest.xml: " + reason + ")",
                               "listed 1 app",
                               "left out: 1 frameworks, 1 resource packages, 0 system apps, 1 provisioned only",
                           }));
}

TEST_F(StoreAppsTest, AnUnexpectedCacheCostsOneLineAndTheOtherSourcesStand)
{
    CachePackage("1", kTeams);
    registry.SetString(kView64, HKEY_LOCAL_MACHINE, std::string(kCache) + "\\Package\\Data\\zz", "PackageFullName",
                       kSpotify.FullName());
    registry.SetString(kView64, HKEY_LOCAL_MACHINE, std::string(kCache) + "\\PackageUser\\Data\\5", "Package", "1");
    StoreEntry(kAlice, kTeams, false);
    Installed(kTeams);

    EXPECT_EQ(Scan(), (std::vector<std::string>{"Microsoft Teams 24004.1307.2669.7070"}));
    const std::vector<std::string> lines = StepLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "StateRepository cache: 0 packages, 0 users");
    EXPECT_EQ(lines[1], "StateRepository cache: unexpected shape (a Package\\Data key that is no row id), relying on "
                        "the other sources");
}

TEST_F(StoreAppsTest, NoSourceNoLinesButAbsence)
{
    EXPECT_TRUE(Scan().empty());
    EXPECT_EQ(StepLines(), (std::vector<std::string>{"StateRepository cache: absent", "AppxAllUserStore: absent",
                                                     "loaded Classes hives: 0 packages, 0 users"}));
    EXPECT_EQ(folders.state->opens, 0);
}

TEST_F(StoreAppsTest, LoggingOnOrOffChangesNothing)
{
    CacheUser(kAlice, "1");
    CachePackage("1", kTeams);
    CacheRegistration("2", 1, 1);
    Installed(kTeams);
    const std::vector<std::string> loggedOff = Scan();
    ClassesEntry(kAlice, kTeams);
    EXPECT_EQ(Scan(), loggedOff);
    ASSERT_EQ(loggedOff.size(), 1u);
}

// The machine's UI language first, English next.
TEST_F(StoreAppsTest, NamesAreAskedInTheMachinesLanguageThenEnglish)
{
    const char kMui[] = "SYSTEM\\CurrentControlSet\\Control\\MUI\\Settings";
    const char kNls[] = "SYSTEM\\CurrentControlSet\\Control\\Nls\\Language";
    const struct {
        const char* what;
        std::function<void(CFakeRegistry&)> layout;
        std::vector<std::string> languages;
    } cases[] = {
        {"nothing recorded", [](CFakeRegistry&) {}, {"en-US"}},
        {"installed in German",
         [&](CFakeRegistry& r) {
             r.SetString(kView64, HKEY_LOCAL_MACHINE, kNls, "InstallLanguage", "0407");
             r.SetString(kView64, HKEY_LOCAL_MACHINE, kNls, "Default", "040c");
         },
         {"de-DE", "en-US"}},
        {"the default when the install language is unknown",
         [&](CFakeRegistry& r) { r.SetString(kView64, HKEY_LOCAL_MACHINE, kNls, "Default", "0c0a"); },
         {"es-ES", "en-US"}},
        {"a machine-wide display language wins",
         [&](CFakeRegistry& r) {
             r.SetString(kView64, HKEY_LOCAL_MACHINE, kNls, "InstallLanguage", "0409");
             r.SetValue(kView64, HKEY_LOCAL_MACHINE, kMui, "PreferredUILanguages", REG_MULTI_SZ,
                        std::string("fr-FR\0de-DE\0\0", 13));  // the fake keeps text narrow
         },
         {"fr-FR", "en-US"}},
        {"English installed", [&](CFakeRegistry& r) { r.SetString(kView64, HKEY_LOCAL_MACHINE, kNls, "InstallLanguage", "0409"); },
         {"en-US"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CFakeRegistry fresh;
        c.layout(fresh);
        std::unique_ptr<CWinRegWrapper> wrapper(fresh.NewWrapper());
        EXPECT_EQ(HD_StoreAppLanguages(*wrapper), c.languages);
    }
}

// A real index holding Japanese and English texts (Smart Previewer's resources.pri, see
// tests/data/packages/SOURCES.md) behind a manifest naming one of them: the machine's language
// picks the name.
TEST_F(StoreAppsTest, NamesInTheMachinesLanguage)
{
    std::ifstream in(std::string(ASSETSCAN_TEST_DATA_DIR) + "/packages/smartpreviewer/resources.pri", std::ios::binary);
    const std::string index((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(index.empty());
    const App previewer{"SoushiAtsumi.SmartPreviewer", "1.4.0.0", "ms-resource:Description", "neutral", "CN=C"};
    const struct {
        const char* installLanguage;
        const char* nameStarts;
    } cases[] = {
        {"0411", "\xE3\x81\x93\xE3\x81\xAE"},  // Japanese
        {"0409", "This extension"},
        {"0407", "This extension"},  // no German: English next
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.installLanguage);
        StoreMachine machine;
        machine.registry.SetString(kView64, HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Nls\\Language",
                                   "InstallLanguage", c.installLanguage);
        machine.StoreEntry(kAlice, previewer);
        machine.Installed(previewer);
        machine.folders.SetFile(previewer.Folder(), "resources.pri", index);
        // The items themselves: the document's code page has no Japanese.
        std::unique_ptr<CWinRegWrapper> wrapper(machine.registry.NewWrapper());
        CStoreAppSources sources(nullptr, new FakePackageFolders(machine.folders.state));
        const std::vector<SoftwareItem> items =
            HD_ListStoreApps(HD_ReadStorePackages(*wrapper, machine.log), sources, HD_StoreAppLanguages(*wrapper),
                             HD_WindowsDirectory(*wrapper), machine.log);
        ASSERT_EQ(items.size(), 1u);
        std::string name;
        HD_PortableWideToMultiByte(HD_CP_UTF8, items[0].GetName().GetWideString(), '?', name);
        EXPECT_EQ(name.rfind(c.nameStarts, 0), 0u) << name;
    }
}
