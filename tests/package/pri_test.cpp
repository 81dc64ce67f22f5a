#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PackageFixtures.h"
#include "package/PriFile.h"

namespace {

using package::PriCandidate;
using package::PriFile;
using package_test::PackagesDir;
using package_test::ReadDataFile;

std::string Pri(const std::string& path)
{
    return ReadDataFile(PackagesDir() + "/" + path);
}

// Every committed index opens, whatever its version, and names its primary map.
TEST(PriFile, OpensEveryRealVersion)
{
    struct Case {
        const char* path;
        const char* version;
        const char* map;
    };
    const Case cases[] = {
        {"cuttherope/resources.pri", "mrm_pri0", "ZeptoLabUKLimited.CutTheRope"},
        {"notepad/resources.pri", "mrm_pri2", "Microsoft.WindowsNotepad"},
        {"cover/resources.pri", "mrm_prif", "FrenchFry.Cover"},
        {"aethersx2/resources.pri", "mrm_pri2", "AetherSX2.UWP"},
        {"bitcoinminer/resources.pri", "mrm_pri2", "7475BEDA.BitcoinMiner"},
        {"windbg/resources.pri", "mrm_pri2", "Microsoft.WinDbg"},
        {"cloudexperiencehost-19041/resources.pri", "mrm_pri2", "Microsoft.Windows.CloudExperienceHost"},
        {"cloudexperiencehost-19041/pris/resources.en-US.pri", "mrm_pri2", "Microsoft.Windows.CloudExperienceHost"},
        {"cloudexperiencehost-26100/pris/resources.de-DE.pri", "mrm_pri2", "Microsoft.Windows.CloudExperienceHost"},
        {"inkpad/resources.pri", "mrm_pri0", "Microsoft.InkPad"},  // its unique name is ":Microsoft.InkPad"
        {"wptweaker/resources.pri", "mrm_prif", "4c046267-44fc-47cc-8d9d-4c758dd1fde7"},
        {"smartpreviewer/resources.pri", "mrm_pri2", "33879SoushiAtsumi.SmartPreviewer"},
    };
    for (const Case& c : cases) {
        const std::string bytes = Pri(c.path);
        ASSERT_EQ(bytes.substr(0, 8), c.version) << c.path;
        PriFile pri;
        std::string reason;
        ASSERT_TRUE(pri.Open(bytes, reason)) << c.path << ": " << reason;
        ASSERT_GE(pri.PrimaryMap(), 0) << c.path;
        EXPECT_EQ(pri.Maps()[size_t(pri.PrimaryMap())].name, c.map) << c.path;
        EXPECT_EQ(pri.FindMap(c.map), pri.PrimaryMap()) << c.path;
        EXPECT_EQ(pri.FindMap(std::string("ms-appx://") + c.map + "/"), -1) << c.path;
    }
}

// Resources of the real files by their whole path, with every candidate. How each is known:
// the text is the only one stored for the key (checked by eye in the file's UTF-16 strings), and
// a neighbouring key under the same scope holds a different text, so a path that stops one scope
// early or matches a suffix cannot give it.
TEST(PriFile, FindsCandidatesByTheirWholePath)
{
    struct Case {
        const char* path;
        const char* resource;
        std::vector<std::pair<std::string, std::string>> candidates;  // language, text
    };
    const Case cases[] = {
        {"notepad/resources.pri", "Resources/AppDisplayName_Notepad", {{"EN-US", "Notepad"}, {"EN-GB", "Notepad"}}},
        {"notepad/resources.pri", "resources/filetypedisplayname_txtfile",
         {{"EN-US", "Text Document"}, {"EN-GB", "Text Document"}}},
        {"cover/resources.pri", "resources/Pivot/Title", {{"EN", "COVER"}}},
        {"cover/resources.pri", "Resources/Settings_Pivot/Title", {{"EN", "SETTINGS"}}},
        {"cover/resources.pri", "Microsoft.Xaml.Interactions/Strings/CannotAttachBehaviorMultipleTimesExceptionMessage",
         {{"EN-US", "An instance of a behavior cannot be attached to more than one object at a time."}}},
        // Only the whole path: a suffix, a scope, a longer path and an unknown scope name nothing.
        {"cover/resources.pri", "Strings/CannotAttachBehaviorMultipleTimesExceptionMessage", {}},
        {"cover/resources.pri", "Title", {}},
        {"cover/resources.pri", "resources/Pivot", {}},
        {"cover/resources.pri", "resources/Pivot/Title/More", {}},
        {"notepad/resources.pri", "Nowhere/AppDisplayName_Notepad", {}},
        {"bitcoinminer/resources.pri", "Resources/DisplayName", {{"EN-US", "Bitcoin Miner"}}},
        {"cloudexperiencehost-19041/pris/resources.en-US.pri", "Resources/appDescription", {{"EN-US", "Your account"}}},
        {"cloudexperiencehost-26100/pris/resources.de-DE.pri", "Resources/appDescription", {{"DE-DE", "Ihr Konto"}}},
        {"cloudexperiencehost-26100/pris/resources.de-DE.pri", "Resources/PublisherDisplayName",
         {{"DE-DE", "E-Mail, Telefon oder Skype"}}},
        // Four regions of English; whitespace as stored (only en-GB's text lacks the trailing blank).
        {"cover/resources.pri", "Callisto/Resources/XHoursAgo_2To4",
         {{"EN-ZA", "{0} hours ago "}, {"EN-US", "{0} hours ago "}, {"EN-GB", "{0} hours ago"}, {"EN", "{0} hours ago "}}},
        // Languages stored in lower case, the default's score highest.
        {"smartpreviewer/resources.pri", "Resources/Description",
         {{"ja-jp", "\xE3\x81\x93\xE3\x81\xAE\xE6\x8B\xA1\xE5\xBC\xB5\xE6\xA9\x9F\xE8\x83\xBD\xE3\x81\xAF"
                    "\xE3\x83\xAA\xE3\x83\xB3\xE3\x82\xAF\xE3\x81\xAE\xE5\x86\x85\xE5\xAE\xB9\xE3\x82\x92"
                    "\xE5\x8D\xB3\xE5\xBA\xA7\xE3\x81\xAB\xE8\xA1\xA8\xE7\xA4\xBA\xE3\x81\x97\xE3\x81\xBE"
                    "\xE3\x81\x99\xE3\x80\x82"},
          {"en-us", "This extension checks a content of a link instantly."}}},
        // The language pack holds the language's strings; the main file none of them.
        {"cloudexperiencehost-26100/resources.pri", "Resources/appDescription", {}},
    };
    for (const Case& c : cases) {
        const std::string bytes = Pri(c.path);
        PriFile pri;
        std::string reason;
        ASSERT_TRUE(pri.Open(bytes, reason)) << c.path << ": " << reason;
        std::vector<PriCandidate> candidates;
        ASSERT_TRUE(pri.Candidates(size_t(pri.PrimaryMap()), c.resource, candidates, reason))
            << c.resource << ": " << reason;
        ASSERT_EQ(candidates.size(), c.candidates.size()) << c.resource;
        for (size_t i = 0; i < candidates.size(); ++i) {
            EXPECT_TRUE(candidates[i].text) << c.resource;
            EXPECT_EQ(candidates[i].language, c.candidates[i].first) << c.resource;
            EXPECT_EQ(candidates[i].value, c.candidates[i].second) << c.resource;
        }
    }
}

TEST(PriFile, AFileIsNoText)
{
    // A Windows 8 index keeps its files' paths in the map itself: they are no names.
    const std::string bytes = Pri("cuttherope/resources.pri");
    PriFile pri;
    std::string reason;
    ASSERT_TRUE(pri.Open(bytes, reason)) << reason;
    std::vector<PriCandidate> candidates;
    ASSERT_TRUE(pri.Candidates(0, "Files/default.html", candidates, reason)) << reason;
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_FALSE(candidates[0].text);
    EXPECT_EQ(package::ChooseCandidate(candidates, {"en-US"}), nullptr);
}

TEST(ParseReference, SplitsTheForms)
{
    struct Case {
        const char* text;
        bool ok;
        bool ownMap;
        const char* map;
        const char* path;
    };
    const Case cases[] = {
        {"ms-resource:AppName", true, true, "", "Resources/AppName"},
        {"MS-RESOURCE:AppName", true, true, "", "Resources/AppName"},
        {"ms-resource:Resources/AppName", true, true, "", "Resources/AppName"},
        {"ms-resource:/Resources/AppName", true, true, "", "Resources/AppName"},
        {"ms-resource:Strings/Nested/Key", true, true, "", "Strings/Nested/Key"},
        {"ms-resource:///Resources/AppName", true, true, "", "Resources/AppName"},
        {"ms-resource://Microsoft.Edge/Resources/AppName", true, false, "Microsoft.Edge", "Resources/AppName"},
        {"ms-resource:", false, true, "", ""},
        {"ms-resource:///", false, true, "", ""},
        {"ms-resource://Name", false, false, "Name", ""},
        {"AppName", false, true, "", ""},
        {"@{Package?ms-resource://Name/Key}", false, true, "", ""},
    };
    for (const Case& c : cases) {
        package::ResourceReference reference;
        EXPECT_EQ(package::ParseReference(c.text, reference), c.ok) << c.text;
        if (!c.ok)
            continue;
        EXPECT_EQ(reference.ownMap, c.ownMap) << c.text;
        EXPECT_EQ(reference.map, c.map) << c.text;
        EXPECT_EQ(reference.path, c.path) << c.text;
    }
}

// The order of languages over candidates as the real files hold them (language as stored, the
// fallback scores makepri gives: 1000 for the default language, less for the others).
TEST(ChooseCandidate, FollowsTheLanguageOrder)
{
    const std::vector<PriCandidate> candidates = {
        {"EN-US", 1000, true, "en-US"}, {"EN-GB", 976, true, "en-GB"}, {"DE", 0, true, "de"},
        {"DE-AT", 0, true, "de-AT"},    {"FR-FR", 0, true, "fr-FR"},   {"ZH-HANT", 0, true, "zh-Hant"},
        {"PT-BR", 0, false, ""},
    };
    struct Case {
        std::vector<std::string> languages;
        const char* chosen;
        const char* why;
    };
    const Case cases[] = {
        {{"en-GB"}, "en-GB", "the exact tag"},
        {{"en-gb"}, "en-GB", "tags compare without case"},
        {{"de-CH"}, "de", "the parent before another region"},
        {{"de-AT"}, "de-AT", "the exact tag before the parent"},
        {{"fr-CA"}, "fr-FR", "the same language in another region"},
        {{"zh-Hant-TW"}, "zh-Hant", "the parent of a three-part tag"},
        {{"it-IT", "fr-FR"}, "fr-FR", "the next language of the list when the first has none"},
        {{"fr-CA", "en-GB"}, "fr-FR", "a region of the first language before the second language"},
        {{"it-IT"}, "en-US", "the file's default: the highest fallback score"},
        {{"pt-BR"}, "en-US", "a path candidate is no text"},
        {{}, "en-US", "no language asked"},
    };
    for (const Case& c : cases) {
        const PriCandidate* chosen = package::ChooseCandidate(candidates, c.languages);
        ASSERT_NE(chosen, nullptr) << c.why;
        EXPECT_EQ(chosen->value, c.chosen) << c.why;
    }
    const std::vector<PriCandidate> withNeutral = {{"EN-US", 1000, true, "en-US"}, {"", 0, true, "neutral"}};
    EXPECT_EQ(package::ChooseCandidate(withNeutral, {"de-DE"})->value, "neutral");
    EXPECT_EQ(package::ChooseCandidate(withNeutral, {"en-GB"})->value, "en-US");
    const std::vector<PriCandidate> noScores = {{"JA-JP", 0, true, "ja"}, {"KO-KR", 0, true, "ko"}};
    EXPECT_EQ(package::ChooseCandidate(noScores, {"de-DE"})->value, "ja");
    EXPECT_EQ(package::ChooseCandidate({}, {"de-DE"}), nullptr);
}

}  // namespace
