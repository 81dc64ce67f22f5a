// The asset document: exact bytes of a printed machine (a fixture shared by both builds), the
// header and footer, and the machines the database refuses.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "document/CMachine.h"
#include "document/CScanDB.h"
#include "platform/CClock.h"
#include "platform/CTimeWrapper.h"
#include "support/FakeMachineSteps.h"
#include "support/LocalMachineFixture.h"
#include "support/NothrowNewFailure.h"
#include "support/RecordingDebugger.h"
#include "support/TempDir.h"

namespace {

class FixedClock : public CClock {
public:
    std::int64_t time() override { return 1704200640; }
};

// 2024-01-02 13:04 local time, whatever the machine's time zone.
class FixedLocalTime : public CTimeWrapper {
public:
    int localtime64_s(struct tm* result, const std::int64_t*) override
    {
        *result = {};
        result->tm_year = 124;
        result->tm_mon = 0;
        result->tm_mday = 2;
        result->tm_hour = 13;
        result->tm_min = 4;
        result->tm_sec = 59;
        return 0;
    }
};

std::unique_ptr<CScanDB> NewDatabase(std::int32_t deviceId = 4711)
{
    auto db = std::make_unique<CScanDB>(new FixedClock(), new FixedLocalTime(), [deviceId] { return deviceId; });
    db->SetMachineFactory(NewMachineWithoutCollection);
    return db;
}

// The machine of the fixture files: fixed identity, two hardware items and three software items
// whose texts hold markup, quotes, a character outside Latin-1 and, unless `strict`, a control
// character.
std::unique_ptr<CMachine> GoldenMachine(FakeMachineSteps::Script& script, bool strict)
{
    script.lookupName = [](CMachine& m) { m.SetMachineAttribute(CWString("Name"), CWString("PC-01")); };
    script.domainRole = [](CMachine& m) {
        m.SetMachineAttribute(CWString("DomainRole"), CWString("1"));
        m.SetMachineAttribute(CWString("Version"), CWString("6.1.7601"));
    };
    script.registry = [](CMachine& m) {
        m.SetMachineAttribute(CWString("OS"), CWString("Windows 7"));
        m.SetMachineAttribute(CWString("UserName"), CWString("O'Brien"));
        return true;
    };
    script.wmi = [strict](CMachine& m) {
        m.SetMachineAttribute(CWString("OS"), CWString("Windows 7 \"Pro\" & more"));
        m.AddHardwareItem(CWString("1"), 1000);
        m.AddItemProperty(CWString("Name"), CWString("Intel(R) Core(TM) i5"));
        m.AddItemProperty(CWString("Speed"), CWString("2400"));
        m.AddHardwareItem(CWString("4"), 4000);
        m.AddItemProperty(CWString("Capacity"), CWString("4294967296"));

        // Printed in ordinal order: "<" before "B" before "T".
        CSoftware& software = m.GetSoftwareList();
        SoftwareItem tools(CWString(u"Tools & \"Utilities\" <x64> 'beta'"), CWString("1.0"), CWString());
        tools.SetManufacturer(CWString(u"Caf\u00e9 & Co <EU>"));
        software.Add(tools);
        software.Add(SoftwareItem(CWString(strict ? u"Bell Ring \u20acuro" : u"Bell\u0007Ring \u20acuro"), CWString(),
                                  CWString("20240101")));
        software.Add(SoftwareItem(CWString("</item><item>"), CWString(), CWString()));
        return true;
    };
    auto machine = std::make_unique<CMachine>(CWString("127.0.0.1"), CWString(), CWString(),
                                              CMachine::kDocumentCodePage, nullptr, nullptr, nullptr, nullptr,
                                              new FakeMachineSteps(script));
    EXPECT_TRUE(machine->Scan());
    return machine;
}

std::string Fixture(const char* name)
{
    return TempDir::ReadFile(std::string(ASSETSCAN_TEST_DATA_DIR) + "/" + name);
}

const char* const kHeader =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n"
    "<assetscan runtime=\"202401021304\" deviceid=\"4711\" autoscan=\"true\" agentversion=\"10_12_5\" "
    "ForceVMAssetProcess=\"false\">\r\n";

TEST(ScanDB, PrintsTheGoldenDocument)
{
    ScopedLocalMachine local({"00:11:22:33:44:55", "00:0C:29:AA:BB:CC"}, {"127.0.0.1", "192.168.1.20"});
    for (bool strict : {false, true}) {
        FakeMachineSteps::Script script;
        auto machine = GoldenMachine(script, strict);
        TempDir dir;
        const std::string path = dir.File("assetscan.xml");
        auto db = NewDatabase();
        db->SetSaveFile(CWString(path), true, false);
        db->PrintMachine(machine.get());
        db->Save();

        const std::string document = TempDir::ReadFile(path);
        EXPECT_EQ(document, Fixture(strict ? "assetscan_strict.xml" : "assetscan_golden.xml")) << strict;
        EXPECT_EQ(document.compare(0, std::strlen(kHeader), kHeader), 0);
        EXPECT_EQ(document.substr(document.size() - 14), "\r\n</assetscan>");
        for (size_t at = document.find('\n'); at != std::string::npos; at = document.find('\n', at + 1))
            ASSERT_EQ(document[at - 1], '\r') << "bare line feed at " << at;

        // TinyXML reads it back: the hostile name stayed text, the control character became "?".
        TiXmlDocument parsed;
        parsed.Parse(document.c_str(), nullptr, TIXML_ENCODING_LEGACY);
        ASSERT_FALSE(parsed.Error()) << parsed.ErrorDesc();
        const TiXmlElement* software =
            parsed.RootElement()->FirstChildElement("machine")->FirstChildElement("software");
        ASSERT_NE(software, nullptr);
        const TiXmlElement* item = software->FirstChildElement("item");
        EXPECT_STREQ(item->GetText(), "</item><item>");
        item = item->NextSiblingElement();
        EXPECT_STREQ(item->GetText(), strict ? "Bell Ring ?uro" : "Bell?Ring ?uro");
        item = item->NextSiblingElement();
        EXPECT_STREQ(item->Attribute("Manufacturer"), "Caf\xE9 & Co <EU>");
        EXPECT_STREQ(item->GetText(), "Tools & \"Utilities\" <x64> 'beta'");
        EXPECT_EQ(item->NextSiblingElement(), nullptr);
        EXPECT_STREQ(parsed.RootElement()->FirstChildElement("machine")->Attribute("OS"),
                     "Windows 7 \"Pro\" & more");
    }
}

TEST(ScanDB, PrintsAsTinyXmlsFilePrinterDoes)
{
    ScopedLocalMachine local({"00:11:22:33:44:55", "00:0C:29:AA:BB:CC"}, {"127.0.0.1", "192.168.1.20"});
    FakeMachineSteps::Script script;
    auto machine = GoldenMachine(script, false);
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    machine->GetMachine()->Print(file, 1);
    const long size = std::ftell(file);
    std::rewind(file);
    std::string printed(static_cast<size_t>(size), '\0');
    printed.resize(std::fread(printed.data(), 1, printed.size(), file));
    std::fclose(file);

    std::string expected;
    for (char c : printed)
        expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(CScanDB::PrintElement(*machine->GetMachine(), 1), expected);
    EXPECT_EQ(CScanDB::PrintElement(TiXmlElement("empty"), 0), "<empty />");
    EXPECT_EQ(CScanDB::PrintElement(TiXmlElement("empty"), 2), "        <empty />");
}

TEST(ScanDB, RefusedMachineLeavesHeaderEmptyLineAndFooter)
{
    ScopedLocalMachine local({}, {"127.0.0.1"});
    TempDir dir;
    const std::string path = dir.File("assetscan.xml");
    auto db = NewDatabase();
    db->SetSaveFile(CWString(path), true, false);
    long error = 0;
    RecordingDebugger log;
    {
        ScopedDebugger installed(&log);
        EXPECT_EQ(db->AddMachine(CWString("127.0.0.1"), CWString(), CWString(), error), nullptr);
    }
    EXPECT_EQ(error, CScanDB::kErrorNoMacAddress);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"CScanDB::AddMachine pMachine->HasMacAddress()==FALSE"});
    db->Save();
    EXPECT_EQ(TempDir::ReadFile(path), std::string(kHeader) + "\r\n</assetscan>");
}

TEST(ScanDB, HeaderCarriesTheCallersFlagsAndTheDeviceId)
{
    const struct {
        std::int32_t deviceId;
        bool autoscan;
        bool forceVm;
        const char* rootTag;
    } cases[] = {
        {0, true, false,
         "<assetscan runtime=\"202401021304\" deviceid=\"0\" autoscan=\"true\" agentversion=\"10_12_5\" "
         "ForceVMAssetProcess=\"false\">"},
        {-7, false, true,
         "<assetscan runtime=\"202401021304\" deviceid=\"-7\" autoscan=\"false\" agentversion=\"10_12_5\" "
         "ForceVMAssetProcess=\"true\">"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string path = dir.File("assetscan.xml");
        {
            auto db = NewDatabase(c.deviceId);
            EXPECT_EQ(db->GetRunTime().GetNarrowString(), "202401021304");
            db->SetSaveFile(CWString(path), c.autoscan, c.forceVm);
            EXPECT_TRUE(db->IsOpen());
        }  // destruction saves
        EXPECT_EQ(TempDir::ReadFile(path), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n" +
                                               std::string(c.rootTag) + "\r\n\r\n</assetscan>");
    }
}

TEST(ScanDB, RunTimeIsTwelveDigitsOfLocalTime)
{
    CScanDB db;
    const std::string runTime = db.GetRunTime().GetNarrowString();
    ASSERT_EQ(runTime.size(), 12u);
    EXPECT_EQ(runTime.find_first_not_of("0123456789"), std::string::npos);

    char expected[16];
    const std::time_t now = std::time(nullptr);
    std::strftime(expected, sizeof expected, "%Y%m%d", std::localtime(&now));
    EXPECT_EQ(runTime.substr(0, 8), expected);  // a run across midnight would need a retry
}

TEST(ScanDB, SecondMachineWithAKnownMacIsRefused)
{
    ScopedLocalMachine local({"00:11:22:33:44:55", "00:0C:29:AA:BB:CC"}, {"127.0.0.1"});
    auto db = NewDatabase();
    long error = 0;
    std::unique_ptr<CMachine> first(db->AddMachine(CWString("127.0.0.1"), CWString(), CWString(), error));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(error, 0);

    // Not printed yet: the index knows nothing of it.
    std::unique_ptr<CMachine> unprinted(db->AddMachine(CWString("127.0.0.1"), CWString(), CWString(), error));
    EXPECT_NE(unprinted, nullptr);

    db->PrintMachine(first.get());  // no document open: only the index learns it
    const TiXmlElement* entry = db->GetMachineIndex()->FirstChildElement("machine");
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->Attribute("mac1"), "00:11:22:33:44:55");
    EXPECT_STREQ(entry->Attribute("mac2"), "00:0C:29:AA:BB:CC");
    EXPECT_EQ(entry->Attribute("mac3"), nullptr);

    error = 0;
    RecordingDebugger log;
    {
        ScopedDebugger installed(&log);
        EXPECT_EQ(db->AddMachine(CWString("127.0.0.1"), CWString(), CWString(), error), nullptr);
    }
    EXPECT_EQ(error, CScanDB::kErrorDuplicateMacAddress);
    // A repeated machine is no fault worth a line; the machine's own making still logs its
    // virtual-machine address.
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"VirtualMacAddress: 00:0C:29:AA:BB:CC"});
}

TEST(ScanDB, OnlyTheFirstThreeMacsOfAPrintedMachineAreKnown)
{
    auto db = NewDatabase();
    {
        ScopedLocalMachine local({"00:00:00:00:00:01", "00:00:00:00:00:02", "00:00:00:00:00:03"}, {"127.0.0.1"});
        long error = 0;
        std::unique_ptr<CMachine> first(db->AddMachine(CWString("127.0.0.1"), CWString(), CWString(), error));
        ASSERT_NE(first, nullptr);
        first->AddMacAddress(CWString("00:00:00:00:00:04"));  // as a WMI network-adapter row adds it
        db->PrintMachine(first.get());
    }
    const struct {
        const char* mac;
        bool refused;
    } cases[] = {
        {"00:00:00:00:00:04", false},
        {"00:00:00:00:00:03", true},
    };
    for (const auto& c : cases) {
        ScopedLocalMachine local({c.mac}, {"127.0.0.1"});
        long error = 0;
        std::unique_ptr<CMachine> next(db->AddMachine(CWString("127.0.0.1"), CWString(), CWString(), error));
        EXPECT_EQ(next == nullptr, c.refused) << c.mac;
        EXPECT_EQ(error, c.refused ? CScanDB::kErrorDuplicateMacAddress : 0) << c.mac;
    }
}

TEST(ScanDB, MachineWithoutElementIsRefused)
{
    ScopedLocalMachine local({"00:11:22:33:44:55"}, {"127.0.0.1"});
    auto db = NewDatabase();
    long error = 0;
    CMachine* machine = nullptr;
    RecordingDebugger log;
    {
        ScopedDebugger installed(&log);
        ScopedNothrowNewFailure failure;
        machine = db->AddMachine(CWString("127.0.0.1"), CWString(), CWString(), error);
    }
    EXPECT_EQ(machine, nullptr);
    EXPECT_EQ(error, CScanDB::kErrorNoMachineElement);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"CScanDB::AddMachine pMachine->GetMachine()==nullptr"});
}

TEST(ScanDB, UnopenableDocumentWritesNothing)
{
    ScopedLocalMachine local({"00:11:22:33:44:55"}, {"127.0.0.1"});
    TempDir dir;
    auto db = NewDatabase();
    RecordingDebugger log;
    {
        ScopedDebugger installed(&log);
        db->SetSaveFile(CWString(dir.File("missing-directory/assetscan.xml")), true, false);
    }
    EXPECT_FALSE(db->IsOpen());
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"CScanDB::SetSaveFile fopen w failed"});
    FakeMachineSteps::Script script;
    auto machine = GoldenMachine(script, true);
    db->PrintMachine(machine.get());
    db->Save();
    EXPECT_FALSE(dir.Exists("missing-directory"));
    EXPECT_NE(db->GetMachineIndex()->FirstChildElement("machine"), nullptr);
}

}  // namespace
