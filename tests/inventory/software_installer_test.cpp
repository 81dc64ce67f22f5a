// The Windows Installer's products in the software list: what each product contributes, how it
// merges into an uninstall entry of the same name, and what read failures leave.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "inventory/CSoftware.h"
#include "support/FakeInstaller.h"
#include "support/RecordingDebugger.h"

namespace {

const char16_t kCodeA[] = u"{11111111-1111-1111-1111-111111111111}";
const char16_t kCodeB[] = u"{22222222-2222-2222-2222-222222222222}";
const char16_t kCodeC[] = u"{33333333-3333-3333-3333-333333333333}";

FakeInstaller::Product Product(const char16_t* code, std::map<std::u16string, std::u16string> properties,
                               INSTALLSTATE state = INSTALLSTATE_DEFAULT)
{
    return {code, std::move(properties), {}, state};
}

struct Expected {
    const char16_t* name;
    const char16_t* manufacturer;
    const char16_t* version;
    const char16_t* date;
    const char16_t* state;
};

// The logged lines without their error-code suffix ": 0x<code> <system text>".
std::vector<std::string> LinesWithoutSuffix(const RecordingDebugger& log)
{
    std::vector<std::string> lines;
    for (std::string line : log.Lines()) {
        const size_t suffix = line.rfind(": 0x");
        if (suffix != std::string::npos)
            line.erase(suffix);
        lines.push_back(line);
    }
    return lines;
}

void ExpectItem(CSoftware& software, const Expected& e)
{
    const SoftwareItem* item = software.Find(e.name);
    ASSERT_NE(item, nullptr) << CWString(e.name).GetNarrowText();
    EXPECT_EQ(item->GetName(), CWString(e.name));
    EXPECT_EQ(item->GetManufacturer(), CWString(e.manufacturer)) << CWString(e.name).GetNarrowText();
    EXPECT_EQ(item->GetVersion(), CWString(e.version)) << CWString(e.name).GetNarrowText();
    EXPECT_EQ(item->GetInstallDate(), CWString(e.date)) << CWString(e.name).GetNarrowText();
    EXPECT_EQ(item->GetInstallState(), CWString(e.state)) << CWString(e.name).GetNarrowText();
}

}  // namespace

TEST(SoftwareInstaller, ListsEachProductWithItsProperties)
{
    CSoftware software(new FakeInstaller({
                           Product(kCodeA, {{u"InstalledProductName", u"Tool"},
                                            {u"Publisher", u"Maker"},
                                            {u"VersionString", u"1.2.3"},
                                            {u"InstallDate", u"20240131"}}),
                           Product(kCodeB, {{u"InstalledProductName", u"Advertised"}, {u"InstallDate", u""}},
                                   INSTALLSTATE_ADVERTISED),
                           Product(kCodeC, {{u"InstalledProductName", u"Broken"}}, INSTALLSTATE_UNKNOWN),
                       }),
                       CSoftware::kDocumentCodePage);
    EXPECT_TRUE(software.ScanMsiForSoftware());
    ExpectItem(software, {u"Tool", u"Maker", u"1.2.3", u"20240131000000.000000-000", u"5"});
    ExpectItem(software, {u"Advertised", u"", u"", u"", u"1"});
    ExpectItem(software, {u"Broken", u"", u"", u"", u"-1"});
}

TEST(SoftwareInstaller, MergesIntoTheUninstallEntryOfItsName)
{
    CSoftware software(new FakeInstaller({
                           Product(kCodeA, {{u"InstalledProductName", u"OFFICE SUITE"},
                                            {u"Publisher", u"Vendor Inc."},
                                            {u"VersionString", u"16.0.1"},
                                            {u"InstallDate", u"20230405"}}),
                           Product(kCodeB, {{u"InstalledProductName", u"Runtime"},
                                            {u"Publisher", u""},
                                            {u"VersionString", u"2.0"},
                                            {u"InstallDate", u""}}),
                       }),
                       CSoftware::kDocumentCodePage);
    SoftwareItem office(u"Office Suite", u"16.0", u"20230101000000.000000-000");
    office.SetManufacturer(u"vendor inc.");
    software.Add(office);
    SoftwareItem runtime(u"Runtime", u"1.0", u"20200202000000.000000-000");
    runtime.SetManufacturer(u"Runtime Corp");
    software.Add(runtime);

    EXPECT_TRUE(software.ScanMsiForSoftware());
    EXPECT_EQ(software.GetProductCount(), 2u);
    // The uninstall entry's name stays; installer values that differ (not only in case) replace.
    ExpectItem(software, {u"Office Suite", u"vendor inc.", u"16.0.1", u"20230405000000.000000-000", u"5"});
    // Empty installer values keep the registry's.
    ExpectItem(software, {u"Runtime", u"Runtime Corp", u"2.0", u"20200202000000.000000-000", u"5"});
}

TEST(SoftwareInstaller, ReadFailuresSkipOnlyWhatCouldNotBeRead)
{
    FakeInstaller::Product noName = Product(kCodeA, {{u"Publisher", u"Maker"}});
    noName.failures[u"InstalledProductName"] = ERROR_BAD_CONFIGURATION;
    FakeInstaller::Product partial = Product(kCodeB, {{u"InstalledProductName", u"Partial"},
                                                      {u"VersionString", u"3.0"},
                                                      {u"InstallDate", u"20220101"}});
    partial.failures[u"Publisher"] = ERROR_BAD_CONFIGURATION;
    partial.failures[u"InstallDate"] = ERROR_BAD_CONFIGURATION;
    // A value longer than the first buffer is read whole; one of a million characters is nobody's.
    FakeInstaller::Product longName = Product(u"{44444444-4444-4444-4444-444444444444}",
                                              {{u"InstalledProductName", std::u16string(1024, u'x')},
                                               {u"VersionString", u"1." + std::u16string(3000, u'9')},
                                               {u"Publisher", u"Maker"},
                                               {u"InstallDate", u""}});
    FakeInstaller::Product hugeName = Product(kCodeC, {{u"InstalledProductName", std::u16string(1 << 20, u'x')}});
    CSoftware software(new FakeInstaller({noName, partial, hugeName, longName}), CSoftware::kDocumentCodePage);
    RecordingDebugger log;
    ScopedDebugger scoped(&log);

    EXPECT_TRUE(software.ScanMsiForSoftware());
    EXPECT_EQ(software.GetProductCount(), 2u);
    ExpectItem(software, {u"Partial", u"", u"3.0", u"", u"5"});
    const std::u16string longText(1024, u'x'), longVersion = u"1." + std::u16string(3000, u'9');
    ExpectItem(software, {longText.c_str(), u"Maker", longVersion.c_str(), u"", u"5"});
    const std::string prefix = "CMachine::ScanMsiForSoftware MsiGetProductInfo failed when getting ";
    EXPECT_EQ(LinesWithoutSuffix(log),
              (std::vector<std::string>{
                  prefix + "product name for product: {11111111-1111-1111-1111-111111111111}",
                  prefix + "publisher for product: {22222222-2222-2222-2222-222222222222}",
                  prefix + "installdate for product: {22222222-2222-2222-2222-222222222222}",
                  prefix + "product name for product: {33333333-3333-3333-3333-333333333333}",
              }));
    // The code of the failure closes each line: 1610 is ERROR_BAD_CONFIGURATION, 234 ERROR_MORE_DATA.
    ASSERT_EQ(log.Lines().size(), 4u);
    EXPECT_NE(log.Lines()[0].find(": 0x0000064a"), std::string::npos) << log.Lines()[0];
    EXPECT_NE(log.Lines()[3].find(": 0x000000ea"), std::string::npos) << log.Lines()[3];
}

TEST(SoftwareInstaller, EnumerationErrorKeepsWhatWasListed)
{
    CSoftware software(new FakeInstaller({Product(kCodeA, {{u"InstalledProductName", u"Tool"}})},
                                         ERROR_BAD_CONFIGURATION),
                       CSoftware::kDocumentCodePage);
    RecordingDebugger log;
    ScopedDebugger scoped(&log);
    EXPECT_FALSE(software.ScanMsiForSoftware());
    EXPECT_NE(software.Find(u"Tool"), nullptr);
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_EQ(LinesWithoutSuffix(log).back(), "CMachine::ScanMsiForSoftware MsiEnumProducts failed");
}

TEST(SoftwareInstaller, ThePlatformsOwnInstallerEndsTheEnumeration)
{
    // On Linux: an installer database without products.
    CSoftware software(CSoftware::kDocumentCodePage);
    EXPECT_TRUE(software.ScanMsiForSoftware());
}
