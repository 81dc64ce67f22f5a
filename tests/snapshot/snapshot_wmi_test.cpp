#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "inventory/AgentService.h"
#include "inventory/LicensingAnswers.h"
#include "inventory/WmiQueryCatalogue.h"
#include "platform/CWMI.h"
#include "platform/posix/snapshot/ExportText.h"
#include "platform/posix/snapshot/Snapshot.h"
#include "platform/posix/wql/CimTypes.h"
#include "platform/posix/wql/Wql.h"
#include "support/CapturingDebugger.h"

namespace {

const std::string kMachines = std::string(ASSETSCAN_TEST_DATA_DIR) + "/machines/";

// ---- CIM typing ----------------------------------------------------------------------------

TEST(CimTypes, ValuesAreTypedAsWmiDeliversThem)
{
    struct Case {
        const char16_t* className;
        const char16_t* property;
        const char16_t* text;
        std::uint16_t type;
        bool isArray;
        std::int64_t integer;  // integer types and booleans
        const char16_t* string;  // strings, or the first element of an array
    };
    const Case cases[] = {
        {u"Win32_PhysicalMemory", u"MemoryType", u"17", CWmiValue::kI4, false, 17, u""},
        {u"win32_physicalmemory", u"capacity", u"2147483648", CWmiValue::kBstr, false, 0, u"2147483648"},
        {u"SoftwareLicensingProduct", u"LicenseStatus", u"4294967295", CWmiValue::kI4, false, -1, u""},
        {u"Win32_OperatingSystem", u"LastBootUpTime", u"20130822204218.500000+120", CWmiValue::kBstr, false, 0,
         u"20130822204218.500000+120"},
        {u"Win32_PointingDevice", u"NumberOfButtons", u"3", CWmiValue::kUI1, false, 3, u""},
        {u"Win32_BIOS", u"PrimaryBIOS", u"TRUE", CWmiValue::kBool, false, -1, u""},
        {u"Win32_SystemEnclosure", u"ChassisTypes", u"{10,3}", CWmiValue::kI4, true, 0, u""},
        {u"Win32_BIOS", u"BIOSVersion", u"{\"BOCHS  - 1\",\"b,c\"}", CWmiValue::kBstr, true, 0, u"BOCHS  - 1"},
        {u"Win32_Processor", u"MaxClockSpeed", u"", CWmiValue::kNull, false, 0, u""},
        {u"Win32_BIOS", u"Manufacturer", u"Undefined    ", CWmiValue::kBstr, false, 0, u"Undefined    "},
    };
    for (const Case& c : cases) {
        CWmiValue value;
        const auto type = CimTypeOf(c.className, c.property);
        if (type)
            ASSERT_TRUE(CimValueFromText(*type, c.text, value)) << Utf8(c.property);
        else
            value = UntypedValueFromText(c.text);
        EXPECT_EQ(value.type, c.type) << Utf8(c.property);
        EXPECT_EQ(value.isArray, c.isArray) << Utf8(c.property);
        if (c.isArray) {
            ASSERT_EQ(value.elements.size(), 2u);
            if (c.type == CWmiValue::kBstr) {
                EXPECT_EQ(value.elements[0].text, c.string);
                EXPECT_EQ(value.elements[1].text, u"b,c");
            } else {
                EXPECT_EQ(value.elements[0].integer, 10);
            }
        } else if (c.type == CWmiValue::kBstr) {
            EXPECT_EQ(value.text, c.string);
        } else if (c.type != CWmiValue::kNull) {
            EXPECT_EQ(value.integer, c.integer) << Utf8(c.property);
        }
    }
}

TEST(CimTypes, TextThatIsNoValueOfItsTypeIsRefused)
{
    struct Case {
        CimType type;
        bool array;
        const char16_t* text;
    };
    const Case cases[] = {
        {CimType::UInt16, false, u"abc"},  {CimType::UInt16, false, u"70000"}, {CimType::UInt32, false, u"-1"},
        {CimType::UInt64, false, u"12x"},  {CimType::Boolean, false, u"yes"},  {CimType::UInt16, true, u"{1,2"},
        {CimType::UInt16, true, u"{1,x}"},
        // Found by fuzzing: a character beyond ASCII was cut to its low byte, so this read as 1.
        {CimType::Real64, false, u"1\u0100"}, {CimType::Real32, false, u" 2.5"}, {CimType::Real64, false, u"nan"},
        {CimType::SInt64, true, u"{1,}"},      {CimType::SInt64, false, u"-"},
    };
    for (const Case& c : cases) {
        CWmiValue value;
        EXPECT_FALSE(CimValueFromText(CimPropertyType{c.type, c.array}, c.text, value)) << Utf8(c.text);
    }
}

// ---- The dump loader -----------------------------------------------------------------------

TEST(WmiDump, MalformedDumpsNameTheFileAndLine)
{
    struct Case {
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"\r\n\r\nName=a\r\nno equals sign\r\n", "x.wmi:4: not a Property=Value line"},
        {"Name=a\r\n=b\r\n", "x.wmi:2: not a Property=Value line"},
        {"Name=a\r\nname=b\r\n", "x.wmi:2: the property name twice"},
        // wmic writes every property of every instance, in one order: anything else was cut.
        {"\r\nName=a\r\nTag=1\r\n\r\nName=b\r\n\r\n", "x.wmi:6: an instance cut off after 1 of the class's 2"},
        {"Name=a\r\nTag=1\r\n\r\nName=b\r\n", "x.wmi:5: an instance cut off after 1"},
        {"Name=a\r\nTag=1\r\n\r\nTag=2\r\nName=b\r\n", "x.wmi:4: the property Tag where the class's first instance has Name"},
        {"Name=a\r\n\r\nName=b\r\nTag=2\r\n", "x.wmi:4: the property Tag where the class's first instance has no more"},
        {std::string("\xFF\xFE\xFF\xFE\r\0\n\0x\0\r\0\n\0", 14), "x.wmi:2: not a Property=Value line"},
    };
    for (const Case& c : cases) {
        CSnapshotWmi wmi;
        try {
            wmi.Load(c.text, "x.wmi", u"Win32_PhysicalMemory");
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const CSnapshotError& error) {
            EXPECT_EQ(std::string(error.what()).rfind(c.error, 0), 0u) << error.what();
        }
    }
    CSnapshotWmi wmi;
    wmi.Load("Name=a\r\n", "a-Win32_BIOS.wmi", u"Win32_BIOS");
    EXPECT_THROW(wmi.Load("Name=b\r\n", "b-Win32_BIOS.wmi", u"win32_bios"), CSnapshotError);
    EXPECT_EQ(DumpClassName("intel+nvidia-Win32_VideoController.wmi"), u"Win32_VideoController");
    EXPECT_EQ(DumpClassName("11-AzureAD-Win32_ComputerSystem.wmi"), u"Win32_ComputerSystem");
    EXPECT_EQ(DumpClassName("machine.ini"), u"");
}

// What wmic and the collectors really write, read as WMI would answer it.
TEST(WmiDump, ReadsEscapedTextNotesGarbledValuesAndDumpsOfSomeProperties)
{
    CSnapshotWmi wmi;
    // The same dump in the forms it arrives in: UTF-16 with one mark or two (a tool that added
    // its own), UTF-8.
    const std::u16string text =
        u"\r\r\n# wmic path Win32_CDROMDrive get Name,DeviceID,LastErrorCode /format:list\r\r\n\r\r\n"
        u"DeviceID=SCSI\\CDROM&amp;VEN_VBOX&amp;PROD_CD-ROM\\4&amp;2617AEAE&amp;0&amp;010000\r\r\n"
        u"LastErrorCode=Hyper-V Virtual Etherne\r\r\n"
        u"Name=&lt;a&gt; &quot;b&quot; &apos;c&apos; & d &amp;amp; &#38; &AMP;\r\r\n\r\r\n"
        u"#a note between instances\r\r\n"
        u"DeviceID=IDE\\2\r\r\nLastErrorCode=0\r\r\nName=Drive 2\r\r\n";
    std::string utf16;
    for (char16_t c : text) {
        utf16 += static_cast<char>(c & 0xFF);
        utf16 += static_cast<char>(c >> 8);
    }
    struct Form {
        std::string bytes;
        const char16_t* className;
    };
    const Form forms[] = {{"\xFF\xFE" + utf16, u"Win32_CDROMDrive"},
                          {"\xFF\xFE\xFF\xFE" + utf16, u"Win32_DiskDrive"},
                          {"\xEF\xBB\xBF\xEF\xBB\xBF" + Utf8(text), u"Win32_TapeDrive"}};
    for (const Form& form : forms) {
        wmi.Load(form.bytes, "pc.wmi", form.className);
        const CWqlResult result =
            ExecuteWql(u"SELECT DeviceID, LastErrorCode, Name, Status FROM " + std::u16string(form.className), wmi);
        ASSERT_EQ(result.status, 0) << result.reason;
        ASSERT_EQ(result.rows.size(), 2u);
        const CWqlInstance& first = result.rows[0];
        ASSERT_EQ(first.size(), 4u);
        EXPECT_EQ(first[0].second.text, u"SCSI\\CDROM&VEN_VBOX&PROD_CD-ROM\\4&2617AEAE&0&010000");
        EXPECT_EQ(first[1].second.type, CWmiValue::kNull);  // the garbled number
        EXPECT_EQ(first[2].second.text, u"<a> \"b\" 'c' & d &amp; &#38; &AMP;");
        EXPECT_EQ(first[3].second.type, CWmiValue::kNull);  // a property of the class the dump lacks
        EXPECT_EQ(result.rows[1][1].second.integer, 0);
        // A property the class does not have is still no query WMI answers.
        EXPECT_EQ(ExecuteWql(u"SELECT Colour FROM " + std::u16string(form.className), wmi).status,
                  CWqlResult::kInvalidQuery);
    }
    // An array's elements are split at their own quotes before a quote inside one is decoded.
    wmi.Load("Name=a\r\nBIOSVersion={\"A &quot;1&quot;, B\",\"C &amp; D\"}\r\n", "bios.wmi", u"Win32_BIOS");
    const CWqlResult bios = ExecuteWql(u"SELECT BIOSVersion FROM Win32_BIOS", wmi);
    ASSERT_EQ(bios.rows.size(), 1u);
    ASSERT_EQ(bios.rows[0][0].second.elements.size(), 2u);
    EXPECT_EQ(bios.rows[0][0].second.elements[0].text, u"A \"1\", B");
    EXPECT_EQ(bios.rows[0][0].second.elements[1].text, u"C & D");

    // One note per garbled value (file, line, property), and one per class a dump lacks some of.
    std::vector<std::string> expected;
    for (const char* className : {"Win32_CDROMDrive", "Win32_DiskDrive", "Win32_TapeDrive"}) {
        expected.push_back("pc.wmi:5: LastErrorCode is no value of its type; read as NULL");
        expected.push_back(std::string("pc.wmi: the dump of ") + className + " lacks ");
    }
    expected.push_back("bios.wmi: the dump of Win32_BIOS lacks SerialNumber, Caption, Manufacturer, SMBIOSBIOSVersion, "
                       "Version, Status, BiosCharacteristics, ReleaseDate, PrimaryBIOS, SMBIOSPresent; read as NULL");
    ASSERT_EQ(wmi.Notes().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(wmi.Notes()[i].rfind(expected[i], 0), 0u) << wmi.Notes()[i];
    EXPECT_NE(wmi.Notes()[1].find("Caption, Manufacturer, Status; read as NULL"), std::string::npos) << wmi.Notes()[1];
}

// ---- The WQL subset ------------------------------------------------------------------------

class AdapterDumps : public CWqlProvider {
public:
    AdapterDumps()
    {
        m_wmi.Load("AdapterType=Ethernet 802.3\r\nName=Intel(R) PRO/1000\r\nProductName=Intel(R) PRO/1000\r\n"
                   "MACAddress=00:11:22:33:44:55\r\nIndex=1\r\nNetEnabled=TRUE\r\n\r\n"
                   "AdapterType=ethernet 802.3\r\nName=WAN Miniport (IP)\r\nProductName=WAN Miniport (IP)\r\n"
                   "MACAddress=\r\nIndex=4294967295\r\nNetEnabled=FALSE\r\n\r\n"
                   "AdapterType=\r\nName=Teredo\r\nProductName=\r\nMACAddress=\r\nIndex=7\r\nNetEnabled=\r\n",
                   "test.wmi", u"Win32_NetworkAdapter");
        m_wmi.Load("HotFixID=KB1\r\nDescription=Update\r\n\r\nHotFixID=File 1\r\nDescription=\r\n", "test.wmi",
                   u"Win32_QuickFixEngineering");
    }
    const std::vector<CWqlInstance>* Instances(const std::u16string& className) const override
    {
        return m_wmi.Instances(className);
    }

private:
    CSnapshotWmi m_wmi;
};

// The Name (or first property) of each row, joined by "|".
std::string Names(const CWqlResult& result)
{
    std::string names;
    for (const CWqlInstance& row : result.rows) {
        if (!names.empty())
            names += "|";
        names += row.empty() ? "" : Utf8(row.front().second.text);
    }
    return names;
}

// wmic path CIM_LogicalDevice lists the instances of every device class, each with its own
// properties: the dump is read whole, each instance answering its own properties and reading
// those of the other classes as NULL. A cut instance is still refused.
TEST(WmiDump, ADumpOfAnAbstractClassMixesItsSubclasses)
{
    CSnapshotWmi wmi;
    wmi.Load(ReadSnapshotFile(kMachines + "windows-7/7-CIM_LogicalDevice.wmi"), "7-CIM_LogicalDevice.wmi",
             u"CIM_LogicalDevice");
    EXPECT_EQ(ExecuteWql(u"SELECT DeviceID FROM CIM_LogicalDevice", wmi).rows.size(), 258u);
    const CWqlResult processor = ExecuteWql(
        u"SELECT Name, MaxClockSpeed, PrinterStatus FROM CIM_LogicalDevice WHERE CreationClassName = 'Win32_Processor'",
        wmi);
    ASSERT_EQ(processor.status, 0) << processor.reason;
    ASSERT_EQ(processor.rows.size(), 1u);
    ASSERT_EQ(processor.rows[0].size(), 3u);
    EXPECT_NE(processor.rows[0][0].second.type, CWmiValue::kNull);                     // MaxClockSpeed
    EXPECT_EQ(processor.rows[0][1].second.text, u"Intel(R) Core(TM) i5-2300 CPU @ 2.80GHz");
    EXPECT_EQ(processor.rows[0][2].second.type, CWmiValue::kNull);                     // a printer's
    const CWqlResult printers = ExecuteWql(
        u"SELECT Name FROM CIM_LogicalDevice WHERE CreationClassName = 'Win32_Printer' AND NOT PrinterStatus IS NULL",
        wmi);
    ASSERT_EQ(printers.status, 0) << printers.reason;
    EXPECT_EQ(Names(printers), "Microsoft XPS Document Writer|hp deskjet 5550 series (HPA)|Fax");
    ASSERT_EQ(wmi.Notes().size(), 1u);
    EXPECT_EQ(wmi.Notes()[0], "7-CIM_LogicalDevice.wmi: the dump of CIM_LogicalDevice mixes 28 classes; the "
                              "properties of one that another lacks read as NULL there");

    struct Case {
        const char* what;
        const char16_t* className;
        std::string text;
        std::string error;  // empty: read
    };
    const std::string mixed = "CreationClassName=Win32_Bus\r\nName=a\r\n\r\n"
                              "CreationClassName=Win32_Fan\r\nName=b\r\nSpeed=1\r\n\r\n"
                              "CreationClassName=Win32_Bus\r\nName=c\r\n";
    const Case cases[] = {
        {"two classes, each in its own order", u"CIM_LogicalDevice", mixed, ""},
        {"an instance cut off", u"CIM_LogicalDevice", mixed + "\r\nCreationClassName=Win32_Fan\r\nName=d\r\n",
         "x.wmi:13: an instance cut off after 2 of the class's 3"},
        {"an instance out of its class's order", u"CIM_LogicalDevice",
         mixed + "\r\nCreationClassName=Win32_Fan\r\nSpeed=2\r\nName=d\r\n",
         "x.wmi:12: the property Speed where the first Win32_Fan instance has Name"},
        {"an instance cut before its class's name", u"CIM_LogicalDevice", mixed + "\r\nAvailability=3\r\n",
         "x.wmi:11: the property Availability where the class's first instance has CreationClassName"},
        {"a dump of one class: a cut class name makes no other class", u"Win32_Processor",
         "CreationClassName=Win32_Processor\r\nName=a\r\n\r\nCreationClassName=Win32_Pro\r\n",
         "x.wmi:5: an instance cut off after 1 of the class's 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSnapshotWmi dump;
        try {
            dump.Load(c.text, "x.wmi", c.className);
            EXPECT_EQ(c.error, "");
        } catch (const CSnapshotError& error) {
            EXPECT_EQ(std::string(error.what()).rfind(c.error, 0), 0u) << error.what();
            EXPECT_NE(c.error, "");
        }
    }
    CSnapshotWmi dump;
    dump.Load(mixed, "x.wmi", u"CIM_LogicalDevice");
    const CWqlResult speeds = ExecuteWql(u"SELECT Name, Speed FROM CIM_LogicalDevice", dump);
    ASSERT_EQ(speeds.rows.size(), 3u);
    EXPECT_EQ(speeds.rows[0][1].second.type, CWmiValue::kNull);
    EXPECT_NE(speeds.rows[1][1].second.type, CWmiValue::kNull);
    EXPECT_EQ(speeds.rows[2][1].second.type, CWmiValue::kNull);
}

TEST(Wql, ConditionsSelectTheInstancesWmiWould)
{
    struct Case {
        const char16_t* where;
        const char* names;
    };
    const Case cases[] = {
        {u"", "Intel(R) PRO/1000|WAN Miniport (IP)|Teredo"},
        {u"WHERE AdapterType='Ethernet 802.3'", "Intel(R) PRO/1000|WAN Miniport (IP)"},
        {u"WHERE AdapterType=\"ETHERNET 802.3\"", "Intel(R) PRO/1000|WAN Miniport (IP)"},
        {u"WHERE AdapterType='Ethernet 802.3' AND NOT ProductName like '%Miniport%'", "Intel(R) PRO/1000"},
        {u"where NOT ProductName LIKE '%miniport%'", "Intel(R) PRO/1000|Teredo"},
        {u"WHERE ProductName NOT LIKE 'Intel_R_%'", "WAN Miniport (IP)|Teredo"},
        {u"WHERE AdapterType <> 'Ethernet 802.3'", ""},
        {u"WHERE AdapterType != ''", "Intel(R) PRO/1000|WAN Miniport (IP)"},
        {u"WHERE AdapterType <> null", "Intel(R) PRO/1000|WAN Miniport (IP)"},
        {u"WHERE AdapterType = NULL", "Teredo"},
        {u"WHERE AdapterType IS NOT NULL AND Index = 4294967295", "WAN Miniport (IP)"},
        {u"WHERE Index = 1 OR (Index = 7 AND NOT NetEnabled = TRUE)", "Intel(R) PRO/1000|Teredo"},
        {u"WHERE NetEnabled = FALSE", "WAN Miniport (IP)"},
        {u"WHERE Index = '7'", "Teredo"},
    };
    AdapterDumps provider;
    for (const Case& c : cases) {
        const std::u16string query = std::u16string(u"SELECT Name FROM Win32_NetworkAdapter ") + c.where;
        const CWqlResult result = ExecuteWql(query, provider);
        EXPECT_EQ(result.status, 0) << Utf8(query) << ": " << result.reason;
        EXPECT_EQ(Names(result), c.names) << Utf8(query);
    }
}

TEST(Wql, RowsHoldTheSelectedPropertiesInWmisOrder)
{
    AdapterDumps provider;
    const CWqlResult result = ExecuteWql(
        u"SELECT Name, ProductName, AdapterType, name, MACAddress FROM Win32_NetworkAdapter WHERE Index = 1", provider);
    ASSERT_EQ(result.rows.size(), 1u);
    std::vector<std::u16string> names;
    for (const auto& [name, value] : result.rows[0])
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::u16string>{u"AdapterType", u"MACAddress", u"Name", u"ProductName"}));
    // The dump's six, and the eight more the schema gives the class, NULL.
    EXPECT_EQ(ExecuteWql(u"SELECT * FROM Win32_NetworkAdapter", provider).rows[0].size(), 14u);
}

TEST(Wql, InvalidAndUnsupportedQueriesFailInsteadOfAnswering)
{
    struct Case {
        const char16_t* query;
        bool unsupported;
        const char* reason;
    };
    const Case cases[] = {
        {u"SELECT Name, ProductKey FROM Win32_NetworkAdapter", false, "the class Win32_NetworkAdapter has no property ProductKey"},
        {u"SELECT Name FROM Win32_NetworkAdapter WHERE Colour = 1", false, "the class Win32_NetworkAdapter has no property Colour"},
        {u"SELECT Name FROM Win32_NetworkAdapter WHERE Index = 'one'", false, "text compared with the number property Index"},
        {u"SELECT Name FROM Win32_NetworkAdapter WHERE Index > 1", true, "operator \">\""},
        {u"SELECT Name FROM Win32_NetworkAdapter WHERE Name LIKE '[A-Z]%'", true, "LIKE pattern with a [set]"},
        {u"SELECT Name FROM Win32_NetworkAdapter WHERE Index LIKE '1%'", true, "LIKE on the property Index, which is not text"},
        {u"SELECT COUNT(*) FROM Win32_NetworkAdapter", true, "expected FROM at \"(\""},
        {u"SELECT Name FROM Win32_NetworkAdapter GROUP WITHIN 10", true, "\"GROUP\" after the query"},
        {u"ASSOCIATORS OF {Win32_NetworkAdapter.DeviceID=\"1\"}", true, "ASSOCIATORS OF queries"},
        {u"SELECT Name FROM Win32_NetworkAdapter WHERE __CLASS ISA 'CIM_LogicalDevice'", true, "operator \"ISA\""},
        {u"SELECT Name FROM Win32_NetworkAdapter WHERE Index = 1.5", true, "number \"1\" that is not a whole decimal"},
    };
    // Found by fuzzing: 2,400 open parentheses overflowed the stack. NOTs and a long AND chain
    // nest as deeply; the deepest condition allowed still answers.
    auto repeat = [](const std::u16string& text, int times) {
        std::u16string out;
        for (int i = 0; i < times; ++i)
            out += text;
        return out;
    };
    const std::u16string where = u"SELECT Name FROM Win32_NetworkAdapter WHERE ";
    AdapterDumps provider;
    for (const std::u16string& condition : {repeat(u"(", 100000), repeat(u"NOT ", 101) + u"Index = 1",
                                            u"Index = 1" + repeat(u" AND Index = 1", 100000)}) {
        const CWqlResult result = ExecuteWql(where + condition, provider);
        EXPECT_TRUE(result.unsupported) << result.reason;
        EXPECT_EQ(result.reason, "conditions nested deeper than 100 levels");
    }
    EXPECT_EQ(ExecuteWql(where + repeat(u"NOT ", 99) + u"Index = 1", provider).status, 0);
    for (const Case& c : cases) {
        const CWqlResult result = ExecuteWql(c.query, provider);
        EXPECT_EQ(result.status, CWqlResult::kInvalidQuery) << Utf8(c.query);
        EXPECT_TRUE(result.rows.empty());
        EXPECT_EQ(result.unsupported, c.unsupported) << Utf8(c.query);
        EXPECT_EQ(result.reason, c.reason) << Utf8(c.query);
    }
    // A class without instances answers with none, whatever it is asked.
    const CWqlResult empty = ExecuteWql(u"SELECT Anything FROM Win32_TapeDrive WHERE Other = 1", provider);
    EXPECT_EQ(empty.status, 0);
    EXPECT_TRUE(empty.rows.empty());
}

// ---- Every query of the inventory against every recorded machine ---------------------------

std::vector<std::u16string> InventoryQueries()
{
    std::vector<std::u16string> queries;
    for (const WmiQueryDefinition* row = g_wmiQueries; row->section[0]; ++row)
        queries.push_back(Utf16(row->query));
    queries.push_back(kAgentServiceQuery);
    queries.push_back(u"SELECT Caption FROM Win32_OperatingSystem");
    queries.push_back(kWindowsPartialKeyQuery);
    for (const char16_t* application : {kOffice15ApplicationId, kOffice14ApplicationId}) {
        for (const char16_t* className : {u"OfficeSoftwareProtectionProduct", u"SoftwareLicensingProduct"})
            queries.push_back(LicensingRecordsQuery(className, CWString(application)).GetWideString());
    }
    return queries;
}

TEST(Wql, EveryInventoryQueryRunsOnEveryRecordedMachine)
{
    const std::vector<std::u16string> queries = InventoryQueries();
    int machines = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kMachines)) {
        if (!entry.is_directory())
            continue;
        ++machines;
        const CSnapshot snapshot = CSnapshot::Load(entry.path().string());
        for (const std::u16string& query : queries) {
            const CWqlResult result = ExecuteWql(query, *snapshot.wmi);
            EXPECT_FALSE(result.unsupported) << entry.path() << ": " << Utf8(query) << ": " << result.reason;
            // The one failure WMI gives too: a dump that lacks a selected property.
            if (result.status) {
                EXPECT_NE(result.reason.find(" has no property "), std::string::npos) << result.reason;
            }
        }
    }
    EXPECT_GE(machines, 10);
}

// What the recorded machines' published facts look like through the queries.
CWqlResult RunOn(const char* machine, const std::u16string& query)
{
    const CSnapshot snapshot = CSnapshot::Load(kMachines + machine);
    return ExecuteWql(query, *snapshot.wmi);
}

TEST(Wql, RecordedMachinesAnswerWithTheirPublishedValues)
{
    CWqlResult result = RunOn("office-2016-kms", u"SELECT PartialProductKey FROM SoftwareLicensingProduct WHERE "
                                               u"ApplicationId = '0ff1ce15-a989-479d-af46-f275c6370663'");
    ASSERT_EQ(result.rows.size(), 1u);
    EXPECT_EQ(result.rows[0][0].second.text, u"WE9H9");

    result = RunOn("win7-sp1-x64", u"SELECT Caption FROM Win32_OperatingSystem");
    ASSERT_EQ(result.rows.size(), 1u);
    EXPECT_EQ(result.rows[0][0].second.text, u"Microsoft Windows 7 Professionnel ");

    result = RunOn("server-2008-two-cpus", u"SELECT Name FROM Win32_Processor");
    ASSERT_EQ(result.rows.size(), 2u);
    EXPECT_NE(result.rows[0][0].second.text, result.rows[1][0].second.text);

    // A dump of two properties answers the catalogue's row with eight: the six it lacks are NULL.
    result = RunOn("proxmox-vm", Utf16(g_wmiQueries[2].query));
    ASSERT_EQ(result.status, 0) << result.reason;
    ASSERT_EQ(result.rows.size(), 1u);
    EXPECT_EQ(result.rows[0].size(), 8u);
}

// ---- Through the WMI client ----------------------------------------------------------------

TEST(SnapshotWbemApi, TheWmiClientReadsTypedRecordsAndLogsRefusals)
{
    auto wmi = std::make_shared<CSnapshotWmi>();
    wmi->Load("ChassisTypes={10,3}\r\nSerialNumber= 123 \r\n", "e.wmi", u"Win32_SystemEnclosure");
    wmi->Load("Capacity=4294967296\r\nMemoryType=17\r\nSKU=\r\n", "m.wmi", u"Win32_PhysicalMemory");
    CCapturingDebugger log;
    CWMI client(CSnapshotWmi::NewApi(wmi, log), log);
    ASSERT_TRUE(client.Open(u"\\\\127.0.0.1\\ROOT\\CIMV2", nullptr, nullptr, true));

    std::vector<std::string> seen;
    auto collect = [](const CWString& name, const CWString& value, void* context) {
        static_cast<std::vector<std::string>*>(context)->push_back(name.GetNarrowString() + "=" +
                                                                   value.GetNarrowString());
        return true;
    };
    ASSERT_TRUE(client.OpenQuery(CWString(g_wmiQueries[4].query), 30000));
    client.EnumerateProperties(collect, &seen);
    ASSERT_TRUE(client.OpenQuery(CWString("SELECT SKU, Capacity, MemoryType FROM Win32_PhysicalMemory"), 30000));
    client.EnumerateProperties(collect, &seen);
    EXPECT_FALSE(client.GetNextRecord(30000));
    EXPECT_EQ(seen, (std::vector<std::string>{"ChassisTypes=10,3", "SerialNumber= 123 ", "Capacity=4294967296",
                                              "MemoryType=17"}));

    HRESULT status = 0;
    EXPECT_FALSE(client.OpenQuery(CWString("SELECT Capacity FROM Win32_PhysicalMemory WHERE Capacity > 1"), 30000,
                                  &status));
    ASSERT_EQ(wmi->Refusals().size(), 1u);
    EXPECT_EQ(wmi->Refusals()[0], "operator \">\": SELECT Capacity FROM Win32_PhysicalMemory WHERE Capacity > 1");
    bool logged = false;
    for (const auto& entry : log.entries)
        logged |= entry.text.find("CSnapshotWbemApi::ExecQuery refused an unsupported query") == 0;
    EXPECT_TRUE(logged);
}

} // namespace
