// Software installed for each user profile, over a fake registry: which profiles are read, which
// are remembered and which forgotten, how their entries join the software list, and what a
// damaged remembered-list file or an unreadable profile list costs.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "config/CSettings.h"
#include "document/CMachine.h"
#include "inventory/CInventorySteps.h"
#include "inventory/CMachineIdentity.h"
#include "inventory/UserSoftware.h"
#include "foundation/MD5.h"
#include "inventory/UserSoftwareFile.h"
#include "platform/CProcessAccount.h"
#include "platform/CWinBaseWrapper.h"
#include "support/CountingWatchDog.h"
#include "support/FakeNetworkSource.h"
#include "support/FakeRegistry.h"
#include "support/FakeServerInfoSource.h"
#include "support/FakeServiceControl.h"
#include "support/LocalMachineFixture.h"
#include "support/RecordingDebugger.h"
#include "support/TempDir.h"

namespace {

constexpr char kProfileList[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";
constexpr char kUninstall[] = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
constexpr char kAlice[] = "S-1-5-21-1004336348-1177238915-682003330-1001";
constexpr char kBob[] = "S-1-5-21-1004336348-1177238915-682003330-1002";
constexpr char kCarol[] = "S-1-5-21-1004336348-1177238915-682003330-1003";
constexpr char kScanner[] = "S-1-5-21-1004336348-1177238915-682003330-500";
constexpr char kLive[] = "CMachine::ScanUserProfiles read live: ";
constexpr char kRemembered[] = "CMachine::ScanUserProfiles remembered: ";

class FixedAccount : public CProcessAccount {
public:
    explicit FixedAccount(std::string sid) : m_sid(std::move(sid)) {}
    std::u16string GetUserSid() override { return CWString(m_sid.c_str()).GetWideString(); }

private:
    std::string m_sid;
};

class UserSoftwareTest : public testing::Test {
protected:
    UserSoftwareTest() : local({"00:11:22:33:44:55"}, {"192.168.1.20"}) {}

    // A profile of ProfileList (a key of the machine's own view).
    void Profile(const std::string& sid)
    {
        registry.SetString(kView64, HKEY_LOCAL_MACHINE, std::string(kProfileList) + "\\" + sid, "ProfileImagePath",
                           "C:\\Users\\" + sid);
    }
    void RemoveProfile(const std::string& sid)
    {
        std::unique_ptr<CWinRegWrapper> wrapper(registry.NewWrapper());
        HKEY list = nullptr;
        ASSERT_EQ(wrapper->RegOpenKeyExA(HKEY_LOCAL_MACHINE, kProfileList, 0, CInventorySteps::kRead64, &list), 0);
        const std::u16string name = CWString(sid.c_str()).GetWideString();
        EXPECT_EQ(wrapper->SHDeleteKeyW(list, reinterpret_cast<LPCWSTR>(name.c_str())), 0);
        wrapper->RegCloseKey(list);
    }
    // An uninstall entry in the loaded hive of a user (the user is logged on from then on).
    void Entry(const std::string& sid, const std::string& key, const std::string& name, const std::string& version)
    {
        const std::string path = sid + kUninstall + key;
        registry.SetString(kView64, HKEY_USERS, path, "DisplayName", name);
        registry.SetString(kView64, HKEY_USERS, path, "DisplayVersion", version);
        registry.SetString(kView64, HKEY_USERS, path, "InstallDate", "20240102");
    }
    void LogOff(const std::string& sid)
    {
        std::unique_ptr<CWinRegWrapper> wrapper(registry.NewWrapper());
        const std::u16string name = CWString(sid.c_str()).GetWideString();
        EXPECT_EQ(wrapper->SHDeleteKeyW(HKEY_USERS, reinterpret_cast<LPCWSTR>(name.c_str())), 0);
    }

    CInventorySteps* NewSteps()
    {
        CSettings* settings = settingsText.empty() ? nullptr : new CSettings(CWString(dir.Write("settings.ini", settingsText).c_str()));
        return new CInventorySteps(new CMachineIdentity(new FakeNetworkSource(network), new FakeServerInfoSource(server),
                                                        new FakeServiceControl(services), new CWinBaseWrapper(),
                                                        registry.NewWrapper()),
                                   registry.NewWrapper(), nullptr, nullptr,
                                   new CUserSoftwareSources(settings, new CUserSoftwareFile(FilePath()),
                                                            new FixedAccount(kScanner)));
    }

    // One run of the registry passes on a new machine record: its software element as printed.
    std::string Run()
    {
        log.Clear();
        CInventorySteps* steps = NewSteps();
        CMachine machine(CWString("127.0.0.1"), CWString("PC1"), CWString(), CMachine::kDocumentCodePage, nullptr,
                         nullptr, nullptr, nullptr, steps);
        registryResult = steps->ScanRegistry(machine);
        statusFlags = machine.statusFlags;
        TiXmlElement element("machine");
        TiXmlPrinter printer;
        printer.SetStreamPrinting();
        machine.GetSoftwareList().WriteTo(&element)->Accept(&printer);
        return printer.Str();
    }

    std::string FilePath() const { return dir.File("usersoftware.dat"); }
    std::vector<UserSoftwareList> Remembered()
    {
        std::vector<UserSoftwareList> lists;
        EXPECT_EQ(CUserSoftwareFile(FilePath()).Load(lists), UserSoftwareFileState::kRead);
        return lists;
    }
    // Alice (Zoom 5.17) and Bob (Teams) were both logged on in one run; Bob has logged off since.
    void BothUsersSeenThenBobLoggedOff()
    {
        Profile(kAlice);
        Profile(kBob);
        Entry(kAlice, "Zoom", "Zoom", "5.17");
        Entry(kBob, "Teams", "Microsoft Teams classic", "1.6");
        Run();
        LogOff(kBob);
    }
    void ExpectOnlyRemembered(const std::string& sid)
    {
        const auto lists = Remembered();
        ASSERT_EQ(lists.size(), 1u);
        EXPECT_EQ(lists[0].sid, CWString(sid.c_str()).GetWideString());
    }
    std::vector<std::string> LinesStartingWith(const std::string& prefix) const
    {
        std::vector<std::string> lines;
        for (const std::string& line : log.Lines()) {
            if (line.rfind(prefix, 0) == 0)
                lines.push_back(line);
        }
        return lines;
    }
    static std::string Item(const std::string& name, const std::string& version)
    {
        return "<item Version=\"" + version + "\" InstallDate=\"20240102000000.000000-000\">" + name + "</item>";
    }

    ScopedLocalMachine local;
    FakeNetworkSource::State network;
    FakeServerInfoSource::State server;
    FakeServiceControl::State services;
    CFakeRegistry registry;
    RecordingDebugger log;
    ScopedDebugger scopedLog{&log};
    CountingWatchDog watchDog;
    TempDir dir;
    std::string settingsText;
    bool registryResult = false;
    std::uint32_t statusFlags = 0;
};

TEST_F(UserSoftwareTest, EachProfileIsReadLiveRememberedOrLeftOut)
{
    // Alice is logged on, Bob was never seen logged on, the service accounts and the scanner's own
    // account have loaded hives that are not users' profiles to read here.
    Profile("S-1-5-18");
    Profile("S-1-5-19");
    Profile("S-1-5-20");
    Profile(kScanner);
    Profile(kAlice);
    Profile(kBob);
    Entry(kAlice, "Zoom", "Zoom", "5.17");
    Entry(kAlice, "VSCode", "Microsoft Visual Studio Code (User)", "1.85.1");
    Entry("S-1-5-18", "Agent", "Service Tool", "1.0");
    Entry("S-1-5-19", "Agent", "Local Service Tool", "1.0");
    Entry("S-1-5-20", "Agent", "Network Service Tool", "1.0");
    Entry(kScanner, "Own", "Scanner Account Tool", "1.0");

    const std::string software = Run();

    EXPECT_EQ(software, "<software>" + Item("Microsoft Visual Studio Code (User)", "1.85.1") + Item("Zoom", "5.17") +
                            "</software>");
    EXPECT_EQ(LinesStartingWith("CMachine::ScanUserProfiles"),
              (std::vector<std::string>{
                  "CMachine::ScanUserProfiles no remembered lists: " + FilePath() + " is missing",
                  kLive + std::string(kAlice) + " (2 entries)",
                  "CMachine::ScanUserProfiles not logged on, nothing remembered: " + std::string(kBob)}));
    const auto lists = Remembered();
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].sid, CWString(kAlice).GetWideString());
    EXPECT_EQ(lists[0].items.size(), 2u);
}

TEST_F(UserSoftwareTest, LoggingOffAndOnChangesNothing)
{
    Profile(kAlice);
    Profile(kBob);
    Entry(kAlice, "Spotify", "Spotify", "1.2.31");
    Entry(kAlice, "Shared", "Notepad++", "8.6.2");
    Entry(kBob, "Shared", "NOTEPAD++", "8.5.0");
    Entry(kBob, "Teams", "Microsoft Teams classic", "1.6");
    const std::string first = Run();
    // The same product installed for two users is listed once, as the first profile has it.
    EXPECT_EQ(first, "<software>" + Item("Microsoft Teams classic", "1.6") + Item("Notepad++", "8.6.2") +
                         Item("Spotify", "1.2.31") + "</software>");
    const auto written = std::filesystem::last_write_time(FilePath());

    LogOff(kAlice);
    EXPECT_EQ(Run(), first);
    EXPECT_EQ(LinesStartingWith("CMachine::ScanUserProfiles"),
              (std::vector<std::string>{kRemembered + std::string(kAlice) + " (2 entries)",
                                        kLive + std::string(kBob) + " (2 entries)"}));

    LogOff(kBob);
    EXPECT_EQ(Run(), first);
    Entry(kAlice, "Spotify", "Spotify", "1.2.31");
    Entry(kAlice, "Shared", "Notepad++", "8.6.2");
    EXPECT_EQ(Run(), first);
    // Nothing changed, so the file was never written again.
    EXPECT_EQ(std::filesystem::last_write_time(FilePath()), written);
}

TEST_F(UserSoftwareTest, ALoggedOnUsersChangeIsRememberedAndAProfileRemovedIsForgotten)
{
    BothUsersSeenThenBobLoggedOff();
    Entry(kAlice, "Zoom", "Zoom", "5.18");  // updated while logged on
    RemoveProfile(kBob);                    // and Bob's account deleted

    EXPECT_EQ(Run(), "<software>" + Item("Zoom", "5.18") + "</software>");
    EXPECT_TRUE(log.Contains("CMachine::ScanUserProfiles forgotten: " + std::string(kBob)));
    LogOff(kAlice);
    EXPECT_EQ(Run(), "<software>" + Item("Zoom", "5.18") + "</software>");
    ExpectOnlyRemembered(kAlice);
}

TEST_F(UserSoftwareTest, ADamagedRememberedListIsIgnoredWithOneLineAndFilledAgain)
{
    BothUsersSeenThenBobLoggedOff();
    const std::string good = TempDir::ReadFile(FilePath());
    std::string flipped = good;
    flipped[flipped.find("Teams")] = 'X';
    const struct {
        const char* what;
        std::string bytes;
        const char* described;
    } cases[] = {
        {"cut short", good.substr(0, good.size() / 2), "cut short or damaged"},
        {"without its end line", good.substr(0, good.rfind("end\t")), "cut short or damaged"},
        {"a changed byte", flipped, "cut short or damaged"},
        {"another program's file", "[GENERAL]\r\nDEVICEID=1\r\n", "not a list of this program"},
        {"a later version", "assetscan user software\t2\r\nend\t0\r\n", "of an unknown version"},
        {"empty", "", "cut short or damaged"},
        {"cut inside its first line", "assetscan user", "cut short or damaged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dir.Write("usersoftware.dat", c.bytes);
        // Bob is logged off: without a usable list his software is missing this time.
        EXPECT_EQ(Run(), "<software>" + Item("Zoom", "5.17") + "</software>");
        EXPECT_EQ(LinesStartingWith("CMachine::ScanUserProfiles no remembered"),
                  std::vector<std::string>{"CMachine::ScanUserProfiles no remembered lists: " + FilePath() + " is " +
                                           c.described});
        ExpectOnlyRemembered(kAlice);  // written again, whole
    }
    dir.Write("usersoftware.dat", good);
    EXPECT_EQ(Run(), "<software>" + Item("Microsoft Teams classic", "1.6") + Item("Zoom", "5.17") + "</software>");
}

TEST_F(UserSoftwareTest, WithoutAReadableProfileListTheRememberedListsStand)
{
    Profile(kAlice);
    Entry(kAlice, "Zoom", "Zoom", "5.17");
    Run();
    const std::string before = TempDir::ReadFile(FilePath());
    LogOff(kAlice);
    registry.Fail("RegEnumKeyExW", ERROR_ACCESS_DENIED);

    EXPECT_EQ(Run(), "<software>" + Item("Zoom", "5.17") + "</software>");
    EXPECT_TRUE(log.Contains(kRemembered + std::string(kAlice) + " (1 entry)"));
    EXPECT_EQ(TempDir::ReadFile(FilePath()), before);
}

TEST_F(UserSoftwareTest, NeitherTheRegistryResultNorTheStatusFlagsCount)
{
    Entry(kAlice, "Zoom", "Zoom", "5.17");
    Run();
    const bool withoutProfiles = registryResult;
    const std::uint32_t flagsWithoutProfiles = statusFlags;
    Profile(kAlice);
    EXPECT_NE(Run(), "<software />");
    EXPECT_EQ(registryResult, withoutProfiles);
    EXPECT_EQ(statusFlags, flagsWithoutProfiles);
}

TEST_F(UserSoftwareTest, EveryRememberedEntryCallsTheHeartbeat)
{
    Profile(kAlice);
    for (int i = 0; i < 5; ++i)
        Entry(kAlice, "Tool" + std::to_string(i), "Tool " + std::to_string(i), "1");
    Run();
    LogOff(kAlice);
    const int before = watchDog.heartbeats;
    Run();
    // One for the profile, one for each of its five remembered entries; no uninstall key is read.
    EXPECT_GE(watchDog.heartbeats - before, 6);
}

TEST_F(UserSoftwareTest, SettingsTurnTheStepOff)
{
    Profile(kAlice);
    Entry(kAlice, "Zoom", "Zoom", "5.17");
    settingsText = "[GENERAL]\r\nASSETSCAN_USER_SOFTWARE=0\r\n";
    EXPECT_EQ(Run(), "<software />");
    EXPECT_FALSE(dir.Exists("usersoftware.dat"));
    EXPECT_EQ(LinesStartingWith("CMachine::ScanUserProfiles"),
              std::vector<std::string>{"CMachine::ScanUserProfiles turned off (GENERAL / ASSETSCAN_USER_SOFTWARE)"});
    settingsText = "[GENERAL]\r\nASSETSCAN_USER_SOFTWARE=1\r\n";
    EXPECT_EQ(Run(), "<software>" + Item("Zoom", "5.17") + "</software>");
}

TEST_F(UserSoftwareTest, WithoutProfileListNothingHappens)
{
    Entry(kAlice, "Zoom", "Zoom", "5.17");
    EXPECT_EQ(Run(), "<software />");
    EXPECT_EQ(LinesStartingWith("CMachine::ScanUserProfiles"), std::vector<std::string>{});
    EXPECT_FALSE(dir.Exists("usersoftware.dat"));
}

TEST(UserSoftwareFile, AnyTextComesBackAsItWas)
{
    const std::vector<std::u16string> texts = {
        u"",
        u"Plain Name 1.0",
        u"Line\r\nbreak\tand tab",
        u"key=value; 100% done",
        u"Caf\u00e9 \u5fae\u4fe1 \U0001F600",
        std::u16string(u"lone \xD800 surrogate"),
        std::u16string(u"nul \0 inside", 13),
        // The edges of what is written raw: U+001F and U+007F escaped, space and ~ as they are.
        u"unit\u001Fseparator",
        u"del\u007F",
        u" ~",
    };
    std::vector<UserSoftwareList> lists(1);
    lists[0].sid = u"S-1-5-21-1-2-3-1001";
    for (const std::u16string& text : texts)
        lists[0].items.emplace_back(CWString(u"N" + text), CWString(text), CWString(text));
    lists.push_back({u"S-1-5-21-1-2-3-1002", {}});

    const std::string bytes = CUserSoftwareFile::Encode(lists);
    for (char c : bytes)
        ASSERT_TRUE(c == '\r' || c == '\n' || c == '\t' || (c >= 0x20 && c < 0x7F)) << int(c);
    std::vector<UserSoftwareList> read;
    ASSERT_EQ(CUserSoftwareFile::Decode(bytes, read), UserSoftwareFileState::kRead);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].sid, lists[0].sid);
    ASSERT_EQ(read[0].items.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(read[0].items[i].GetName().GetWideString(), u"N" + texts[i]);
        EXPECT_EQ(read[0].items[i].GetVersion().GetWideString(), texts[i]);
        EXPECT_EQ(read[0].items[i].GetInstallDate().GetWideString(), texts[i]);
    }
    EXPECT_EQ(read[1].sid, lists[1].sid);
    EXPECT_TRUE(read[1].items.empty());
}

TEST(UserSoftwareFile, TheFormatIsFixed)
{
    std::vector<UserSoftwareList> lists = {{u"S-1-5-21-9-1001", {}}};
    lists[0].items.emplace_back(CWString(u"A=B\n\u00e9%"), CWString(u"1.0"), CWString());
    const std::string body = "assetscan user software\t1\r\n"
                             "profile\tS-1-5-21-9-1001\r\n"
                             "item\tA=B%000A%00E9%0025\t1.0\t\r\n";
    const std::string bytes = CUserSoftwareFile::Encode(lists);
    ASSERT_EQ(bytes.substr(0, body.size()), body);
    EXPECT_EQ(bytes.substr(body.size()), "end\t" + MD5::HexDigest(body.data(), body.size()) + "\r\n");
}

TEST(UserSoftwareFile, WellDigestedNonsenseIsStillRefused)
{
    // Each body carries a correct digest: only its own lines can make it unusable.
    const struct {
        const char* what;
        std::string body;
    } cases[] = {
        {"an item before any profile", "item\tName\t1\t2\r\n"},
        {"an item without a name", "profile\tS-1\r\nitem\t\t1\t2\r\n"},
        {"too few fields", "profile\tS-1\r\nitem\tName\t1\r\n"},
        {"a profile without SID", "profile\t\r\n"},
        {"an unknown line", "profile\tS-1\r\nuser\tName\r\n"},
        {"a bad escape", "profile\tS-1\r\nitem\tNa%0Gme\t1\t2\r\n"},
        {"a short escape", "profile\tS-1\r\nitem\tName%00\t1\t2\r\n"},
        {"a raw byte beyond ASCII", "profile\tS-1\r\nitem\tN\xC3\xA9\t1\t2\r\n"},
        {"a raw DEL", "profile\tS-1\r\nitem\tNa\x7Fme\t1\t2\r\n"},
        {"a bare line feed", "profile\tS-1\nitem\tName\t1\t2\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = "assetscan user software\t1\r\n" + c.body;
        const std::string bytes = text + "end\t" + MD5::HexDigest(text.data(), text.size()) + "\r\n";
        std::vector<UserSoftwareList> lists{{u"S-9", {}}};
        EXPECT_EQ(CUserSoftwareFile::Decode(bytes, lists), UserSoftwareFileState::kDamaged);
        EXPECT_TRUE(lists.empty());
    }
}

}  // namespace
