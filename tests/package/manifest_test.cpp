#include <gtest/gtest.h>

#include <string>

#include "PackageFixtures.h"
#include "package/PackageReader.h"

namespace {

using package::PackageKind;
using package_test::MemoryFiles;
using package_test::RealPackage;

const char kMicrosoftCorporation[] = "CN=Microsoft Corporation, O=Microsoft Corporation, L=Redmond, S=Washington, C=US";
const char kMicrosoftWindows[] = "CN=Microsoft Windows, O=Microsoft Corporation, L=Redmond, S=Washington, C=US";

// Full names as Windows prints them for real packages (see tests/data/packages/SOURCES.md),
// with the publisher from the same package's manifest.
TEST(FullName, MatchesRealPackages)
{
    struct Case {
        package::PackageIdentity identity;
        const char* fullName;
    };
    const Case cases[] = {
        {{"Microsoft.MicrosoftEdge", kMicrosoftCorporation, "44.18362.449.0", "neutral", ""},
         "Microsoft.MicrosoftEdge_44.18362.449.0_neutral__8wekyb3d8bbwe"},
        {{"Microsoft.Windows.CloudExperienceHost", kMicrosoftWindows, "10.0.17763.1", "neutral", "neutral"},
         "Microsoft.Windows.CloudExperienceHost_10.0.17763.1_neutral_neutral_cw5n1h2txyewy"},
        {{"ZeptoLabUKLimited.CutTheRope", "CN=9F84FC0F-E616-49FF-9410-D8AC6DAE95F7", "1.1.0.31", "x86", ""},
         "ZeptoLabUKLimited.CutTheRope_1.1.0.31_x86__sq9zxnwrk84pj"},
        {{"FrenchFry.Cover", "CN=1757DE86-DE17-41EA-A432-8076A0823AA7", "3.17.1.0", "x64", ""},
         "FrenchFry.Cover_3.17.1.0_x64__a3mvwcjazefp4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(package::FullName(c.identity), c.fullName);
}

TEST(PublisherId, IsThirteenCrockfordCharactersOfTheUtf16Publisher)
{
    EXPECT_EQ(package::PublisherId(kMicrosoftCorporation), "8wekyb3d8bbwe");
    EXPECT_EQ(package::PublisherId(kMicrosoftWindows), "cw5n1h2txyewy");
    // Another publisher text gives another id; the text is hashed as UTF-16, so a non-ASCII
    // publisher must still give 13 characters of the alphabet (no i, l, o, u).
    const std::string id = package::PublisherId("CN=Zoë Müller");
    EXPECT_EQ(id.size(), 13u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdefghjkmnpqrstvwxyz"), std::string::npos);
    EXPECT_NE(id, package::PublisherId("CN=Zoe Muller"));
}

TEST(KindName, NamesEveryKind)
{
    EXPECT_STREQ(package::KindName(PackageKind::Main), "main");
    EXPECT_STREQ(package::KindName(PackageKind::Framework), "framework");
    EXPECT_STREQ(package::KindName(PackageKind::Resource), "resource");
    EXPECT_STREQ(package::KindName(PackageKind::Bundle), "bundle");
}

// The committed manifests as written: identity, kind and the names before any resolution.
TEST(ParseManifest, ReadsRealManifests)
{
    struct Case {
        const char* folder;
        const char* fullName;
        PackageKind kind;
        const char* displayName;
        const char* publisherDisplayName;
    };
    const Case cases[] = {
        {"msedge", "Microsoft.MicrosoftEdge_44.18362.449.0_neutral__8wekyb3d8bbwe", PackageKind::Main,
         "ms-resource:AppName", "Microsoft Corporation"},
        {"cloudexperiencehost-19041", "Microsoft.Windows.CloudExperienceHost_10.0.19041.4239_neutral_neutral_cw5n1h2txyewy",
         PackageKind::Main, "ms-resource:appDescription", "ms-resource:PublisherDisplayName"},
        {"cuttherope", "ZeptoLabUKLimited.CutTheRope_1.1.0.33_x86__sq9zxnwrk84pj", PackageKind::Main, "Cut The Rope",
         "ZeptoLab UK Limited"},
        {"3dbuilder", "Microsoft.3DBuilder_20.0.4.0_x64__8wekyb3d8bbwe", PackageKind::Main, "3D Builder",
         "Microsoft Corporation"},
        {"notepad", "Microsoft.WindowsNotepadFluent_11.2110.64.0_x64__8wekyb3d8bbwe", PackageKind::Main,
         "ms-resource:Resources/AppDisplayName_Notepad", "Microsoft Corporation"},
        {"cover", nullptr, PackageKind::Main, "ms-resource:Manifest_AppDisplayName", "French Fry"},
    };
    for (const Case& c : cases) {
        MemoryFiles files = RealPackage(c.folder);
        package::PackageManifest manifest;
        std::string reason;
        ASSERT_TRUE(package::ParseManifest(files.files["AppxManifest.xml"], manifest, reason)) << c.folder << ": " << reason;
        if (c.fullName) {
            EXPECT_EQ(package::FullName(manifest.identity), c.fullName) << c.folder;
        }
        EXPECT_EQ(manifest.kind, c.kind) << c.folder;
        EXPECT_EQ(manifest.displayName, c.displayName) << c.folder;
        EXPECT_EQ(manifest.publisherDisplayName, c.publisherDisplayName) << c.folder;
    }
}

TEST(ParseManifest, KindAndIdentityFromSmallManifests)
{
    struct Case {
        const char* text;
        PackageKind kind;
        const char* architecture;
        const char* resourceId;
    };
    const Case cases[] = {
        {R"(<Package><Identity Name="A" Publisher="CN=P" Version="1.0.0.0"/>
            <Properties><Framework>true</Framework></Properties></Package>)",
         PackageKind::Framework, "neutral", ""},
        {R"(<Package><Identity Name="A" Publisher="CN=P" Version="1.0.0.0" ProcessorArchitecture="X64" ResourceId="split.scale-100"/>
            <Properties><ResourcePackage> true </ResourcePackage></Properties></Package>)",
         PackageKind::Resource, "x64", "split.scale-100"},
        {R"(<?xml version="1.0" encoding="utf-8"?><b:Bundle xmlns:b="http://schemas.microsoft.com/appx/2013/bundle">
            <b:Identity Name="A" Publisher="CN=P" Version="1.0.0.0"/></b:Bundle>)",
         PackageKind::Bundle, "neutral", "~"},
        {R"(<Package><Identity Name="A" Publisher="CN=P" Version="1.0.0.0"/>
            <Properties><Framework>false</Framework></Properties></Package>)",
         PackageKind::Main, "neutral", ""},
    };
    for (const Case& c : cases) {
        package::PackageManifest manifest;
        std::string reason;
        ASSERT_TRUE(package::ParseManifest(c.text, manifest, reason)) << c.text << ": " << reason;
        EXPECT_EQ(manifest.kind, c.kind) << c.text;
        EXPECT_EQ(manifest.identity.architecture, c.architecture) << c.text;
        EXPECT_EQ(manifest.identity.resourceId, c.resourceId) << c.text;
    }
}

TEST(ParseManifest, ReadsAUtf16Manifest)
{
    // UTF-16LE with its byte order mark, one letter outside ASCII (U+00EB).
    std::string bytes = "\xFF\xFE";
    for (char c : std::string("<Package><Identity Name=\"Zoe\" Publisher=\"CN=Zo\xEB\" Version=\"1.0.0.0\"/></Package>"))
        bytes += c, bytes += '\0';
    package::PackageManifest manifest;
    std::string reason;
    ASSERT_TRUE(package::ParseManifest(bytes, manifest, reason)) << reason;
    EXPECT_EQ(manifest.identity.publisher, "CN=Zo\xC3\xAB");
}

TEST(ParseManifest, RefusesWhatIsNoManifest)
{
    struct Case {
        std::string text;
        const char* reasonHas;
    };
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    std::string attributes = "<Package";
    for (int i = 0; i < 5000; ++i)
        attributes += " a" + std::to_string(i) + "=\"\"";
    attributes += "/>";
    const Case cases[] = {
        {"", "well-formed"},
        {"not xml at all", "well-formed"},
        {"<Package><Identity Name=\"A\"", "well-formed"},
        {"<Other><Identity Name=\"A\" Publisher=\"P\" Version=\"1\"/></Other>", "root element"},
        {"<Package><Properties/></Package>", "no Identity"},
        {"<Package><Identity Name=\"A\" Version=\"1.0.0.0\"/></Package>", "lacks"},
        {"<Package><Identity Name=\"@{Other?ms-resource:x}\" Publisher=\"CN=P\" Version=\"1.0.0.0\"/></Package>",
         "letters, digits"},
        {"<Package><Identity Name=\"Contoso App\" Publisher=\"CN=P\" Version=\"1.0.0.0\"/></Package>", "letters, digits"},
        {"<Package>" + deep, "nested deeper"},
        {attributes, "attributes"},
        // A cut UTF-8 sequence at the end (found by the fuzzer: TinyXML read past the text).
        {"<es" + std::string(33, '\xFF') + ">C\xEF", "well-formed"},
        {"<Package>" + std::string(3 * 1024 * 1024, ' ') + "</Package>", "larger"},
    };
    for (const Case& c : cases) {
        package::PackageManifest manifest;
        std::string reason;
        EXPECT_FALSE(package::ParseManifest(c.text, manifest, reason)) << c.text.substr(0, 60);
        EXPECT_NE(reason.find(c.reasonHas), std::string::npos) << c.text.substr(0, 60) << ": " << reason;
    }
}

TEST(ReadPackage, PlainNamesNeedNoResources)
{
    MemoryFiles files = RealPackage("3dbuilder");
    const package::PackageInfo info = package::ReadPackage(files, {"en-US"});
    ASSERT_TRUE(info.manifestRead);
    EXPECT_TRUE(info.whole) << info.problem;
    EXPECT_EQ(info.fullName, "Microsoft.3DBuilder_20.0.4.0_x64__8wekyb3d8bbwe");
    EXPECT_EQ(info.manifest.displayName, "3D Builder");
    EXPECT_EQ(info.manifest.publisherDisplayName, "Microsoft Corporation");
}

TEST(ReadPackage, FallsBackOnTheIdentityName)
{
    struct Case {
        const char* displayName;
        const char* publisherDisplayName;
    };
    // Without resources.pri nothing resolves: the names fall back, never left as references.
    const Case cases[] = {
        {"ms-resource:AppName", "ms-resource:Publisher"},
        {"@{Other.Package_1.0.0.0_x64__8wekyb3d8bbwe?ms-resource://Other.Package/Resources/Name}", ""},
        {"MS-RESOURCE:AppName", "Contoso"},
    };
    for (const Case& c : cases) {
        MemoryFiles files;
        files.files["AppxManifest.xml"] = std::string("<Package><Identity Name=\"Contoso.Notes.App\" Publisher=\"CN=C\" "
                                                      "Version=\"1.2.3.4\"/><Properties><DisplayName>") +
                                          c.displayName + "</DisplayName><PublisherDisplayName>" +
                                          c.publisherDisplayName + "</PublisherDisplayName></Properties></Package>";
        const package::PackageInfo info = package::ReadPackage(files, {"en-US"});
        ASSERT_TRUE(info.manifestRead) << c.displayName;
        EXPECT_FALSE(info.whole) << c.displayName;
        EXPECT_FALSE(info.problem.empty()) << c.displayName;
        EXPECT_EQ(info.manifest.displayName, "Contoso Notes App") << c.displayName;
        const std::string publisher = c.publisherDisplayName;
        EXPECT_EQ(info.manifest.publisherDisplayName, publisher.rfind("ms-", 0) == 0 ? "" : publisher)
            << c.displayName;
    }
}

TEST(ReadPackage, WithoutAManifestNothingIsRead)
{
    MemoryFiles empty;
    package::PackageInfo info = package::ReadPackage(empty, {"en-US"});
    EXPECT_FALSE(info.manifestRead);
    EXPECT_FALSE(info.whole);
    EXPECT_NE(info.problem.find("AppxManifest.xml"), std::string::npos) << info.problem;

    MemoryFiles broken;
    broken.files["AppxManifest.xml"] = "<Package>";
    info = package::ReadPackage(broken, {"en-US"});
    EXPECT_FALSE(info.manifestRead);
    EXPECT_TRUE(info.fullName.empty());
    EXPECT_NE(info.problem.find("AppxManifest.xml: "), std::string::npos) << info.problem;
}

TEST(ReadPackage, ReadsABundleManifestWhenThereIsNoPackageManifest)
{
    MemoryFiles files;
    files.files["AppxMetadata/AppxBundleManifest.xml"] =
        R"(<Bundle><Identity Name="Microsoft.WindowsTerminal" Publisher="CN=Microsoft Corporation, O=Microsoft Corporation, L=Redmond, S=Washington, C=US" Version="1.0.0.0"/></Bundle>)";
    const package::PackageInfo info = package::ReadPackage(files, {"en-US"});
    ASSERT_TRUE(info.manifestRead) << info.problem;
    EXPECT_EQ(info.manifest.kind, PackageKind::Bundle);
    EXPECT_EQ(info.fullName, "Microsoft.WindowsTerminal_1.0.0.0_neutral_~_8wekyb3d8bbwe");
    EXPECT_EQ(info.manifest.displayName, "Microsoft WindowsTerminal");
}

}  // namespace
