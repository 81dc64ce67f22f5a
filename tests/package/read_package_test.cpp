#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PackageFixtures.h"
#include "package/PackageReader.h"
#include "package/PriFile.h"

namespace {

using package_test::MemoryFiles;
using package_test::RealPackage;

// The real folders' names for the languages asked for. How each is known is said per case; see
// also tests/data/packages/SOURCES.md.
TEST(ReadPackage, ResolvesRealPackagesNames)
{
    struct Case {
        const char* folder;
        std::vector<std::string> languages;
        const char* displayName;
        const char* publisherDisplayName;
        const char* how;
    };
    const Case cases[] = {
        {"notepad", {"en-US"}, "Notepad", "Microsoft Corporation",
         "the only text of the key; the map is named Microsoft.WindowsNotepad, the package ...NotepadFluent"},
        {"notepad", {"ja-JP"}, "Notepad", "Microsoft Corporation", "no Japanese: the default (en-US)"},
        {"bitcoinminer", {"en-US"}, "Bitcoin Miner", "GroupFabric Inc.", "the only text of the key"},
        {"cover", {"en-US"}, "Cover - Comic reader", "French Fry", "stored for EN only: the parent of en-US"},
        {"cover", {"de-DE"}, "Cover - Comic reader", "French Fry", "no German: the only candidate"},
        {"cloudexperiencehost-19041", {"en-US"}, "Your account", "Email, phone, or Skype",
         "only the en-US language pack holds the keys"},
        {"cloudexperiencehost-19041", {"de-DE", "en-US"}, "Your account", "Email, phone, or Skype",
         "no German: the second language"},
        {"cloudexperiencehost-26100", {"de-DE"}, "Ihr Konto", "E-Mail, Telefon oder Skype",
         "only the de-DE language pack holds the keys"},
        {"cloudexperiencehost-26100", {"de-AT"}, "Ihr Konto", "E-Mail, Telefon oder Skype",
         "German of another region"},
        {"aethersx2", {"en-US"}, "AetherSX2", "ZaxoGames", "plain names in the manifest"},
        {"windbg", {"en-US"}, "WinDbg", "Microsoft Corporation", "plain names in the manifest"},
        {"smartiptv", {"en-US"}, "Smart IPTV for Windows (Local)", "LocalDev", "plain names, no index needed"},
        {"smartpreviewer", {"ja-JP"}, "Smart Previewer", "Soushi Atsumi", "plain names; AppXManifest.xml spelled so"},
        {"inkpad", {"en-US"}, "InkPad", "Microsoft Corporation", "plain names"},
        {"wptweaker", {"en-US"}, "WPTweaker", "Sergey", "plain names"},
    };
    for (const Case& c : cases) {
        MemoryFiles files = RealPackage(c.folder);
        const package::PackageInfo info = package::ReadPackage(files, c.languages);
        ASSERT_TRUE(info.manifestRead) << c.folder << ": " << info.problem;
        EXPECT_TRUE(info.whole) << c.folder << " (" << c.how << "): " << info.problem;
        EXPECT_EQ(info.manifest.displayName, c.displayName) << c.folder << " (" << c.how << ")";
        EXPECT_EQ(info.manifest.publisherDisplayName, c.publisherDisplayName) << c.folder << " (" << c.how << ")";
    }
}

// References in every form against a real index (notepad's): the manifest is ours, the index
// and its texts are the package's.
TEST(ReadPackage, ResolvesEveryFormOfReference)
{
    struct Case {
        const char* reference;
        const char* name;  // null: falls back
    };
    const Case cases[] = {
        {"ms-resource:AppDisplayName_Notepad", "Notepad"},
        {"ms-resource:Resources/FileTypeDisplayName_Txtfile", "Text Document"},
        {"ms-resource:/Resources/FileTypeDisplayName_Txtfile", "Text Document"},
        {"ms-resource:///Resources/AppDisplayName_Notepad", "Notepad"},
        {"ms-resource://Microsoft.WindowsNotepad/Resources/AppDisplayName_Notepad", "Notepad"},
        {"ms-resource://microsoft.windowsnotepad/resources/appdisplayname_notepad", "Notepad"},
        {"ms-resource://Microsoft.Other/Resources/AppDisplayName_Notepad", nullptr},
        {"ms-resource:DisplayName_Notepad", nullptr},
        {"ms-resource:Notepad", nullptr},
        {"ms-resource:", nullptr},
    };
    for (const Case& c : cases) {
        MemoryFiles files = RealPackage("notepad");
        files.files["AppxManifest.xml"] =
            std::string("<Package><Identity Name=\"Contoso.Pad\" Publisher=\"CN=C\" Version=\"1.0.0.0\"/><Properties>"
                        "<DisplayName>") +
            c.reference + "</DisplayName></Properties></Package>";
        const package::PackageInfo info = package::ReadPackage(files, {"en-US"});
        ASSERT_TRUE(info.manifestRead) << c.reference;
        EXPECT_EQ(info.whole, c.name != nullptr) << c.reference << ": " << info.problem;
        EXPECT_EQ(info.manifest.displayName, c.name ? c.name : "Contoso Pad") << c.reference;
        if (!c.name) {
            EXPECT_NE(info.problem.find("DisplayName"), std::string::npos) << info.problem;
        }
    }
}

// One real index holding two languages (Smart Previewer's, "ja-jp" and "en-us" in lower case,
// en-us the default); the manifest naming its Description is ours.
TEST(ReadPackage, PicksTheLanguageFromOneIndex)
{
    struct Case {
        std::vector<std::string> languages;
        const char* starts;
    };
    const Case cases[] = {
        {{"ja-JP"}, "\xE3\x81\x93\xE3\x81\xAE"},
        {{"ja"}, "\xE3\x81\x93\xE3\x81\xAE"},
        {{"en-US"}, "This extension"},
        {{"en-GB"}, "This extension"},
        {{"fr-FR"}, "This extension"},
        {{"fr-FR", "ja-JP"}, "\xE3\x81\x93\xE3\x81\xAE"},
    };
    for (const Case& c : cases) {
        MemoryFiles files = RealPackage("smartpreviewer");
        files.files["AppxManifest.xml"] =
            "<Package><Identity Name=\"A\" Publisher=\"CN=C\" Version=\"1.0.0.0\"/><Properties>"
            "<DisplayName>ms-resource:Description</DisplayName></Properties></Package>";
        const package::PackageInfo info = package::ReadPackage(files, c.languages);
        EXPECT_TRUE(info.whole) << c.languages[0] << ": " << info.problem;
        EXPECT_EQ(info.manifest.displayName.rfind(c.starts, 0), 0u) << c.languages[0] << ": " << info.manifest.displayName;
    }
}

// A real text stored for four regions of English, en-GB's without the trailing blank the others
// have: the region asked for decides, and the blank is kept.
TEST(ReadPackage, KeepsTheRegionsTextAsStored)
{
    struct Case {
        const char* language;
        const char* name;
    };
    const Case cases[] = {{"en-GB", "{0} hours ago"}, {"en-US", "{0} hours ago "}, {"en-IE", "{0} hours ago "}};
    for (const Case& c : cases) {
        MemoryFiles files = RealPackage("cover");
        files.files["AppxManifest.xml"] =
            "<Package><Identity Name=\"A\" Publisher=\"CN=C\" Version=\"1.0.0.0\"/><Properties>"
            "<DisplayName>ms-resource:Callisto/Resources/XHoursAgo_2To4</DisplayName></Properties></Package>";
        const package::PackageInfo info = package::ReadPackage(files, {c.language});
        EXPECT_TRUE(info.whole) << c.language << ": " << info.problem;
        EXPECT_EQ(info.manifest.displayName, c.name) << c.language;
    }
}

TEST(ReadPackage, AMissingIndexCostsOnlyTheNames)
{
    MemoryFiles files = RealPackage("msedge");  // its manifest only: AppName is in language packs
    const package::PackageInfo info = package::ReadPackage(files, {"en-US"});
    ASSERT_TRUE(info.manifestRead);
    EXPECT_FALSE(info.whole);
    EXPECT_NE(info.problem.find("resources.pri"), std::string::npos) << info.problem;
    EXPECT_EQ(info.fullName, "Microsoft.MicrosoftEdge_44.18362.449.0_neutral__8wekyb3d8bbwe");
    EXPECT_EQ(info.manifest.displayName, "Microsoft MicrosoftEdge");
    EXPECT_EQ(info.manifest.publisherDisplayName, "Microsoft Corporation");
}

}  // namespace
