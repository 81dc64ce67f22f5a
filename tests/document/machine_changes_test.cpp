// What changed between the last uploaded document and the new one, and its report: tables of
// document pairs made from real documents, with the report expected word for word.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "document/MachineChanges.h"
#include "foundation/CodePages.h"
#include "support/TempDir.h"

namespace {

std::string Fixture(const char* name)
{
    return TempDir::ReadFile(std::string(ASSETSCAN_TEST_DATA_DIR) + "/" + name);
}

// The document with each (text, replacement) applied to the first occurrence of the text.
std::string Edited(std::string document, const std::vector<std::pair<std::string, std::string>>& edits)
{
    for (const auto& [text, replacement] : edits) {
        const size_t at = document.find(text);
        EXPECT_NE(at, std::string::npos) << "not in the document: " << text;
        if (at != std::string::npos)
            document.replace(at, text.size(), replacement);
    }
    return document;
}

std::string Utf8(const std::u16string& line)
{
    std::string text;
    HD_PortableWideToMultiByte(HD_CP_UTF8, line, '?', text);
    return text;
}

// The summary, then the change lines, as UTF-8.
std::vector<std::string> Report(const std::string& before, const std::string& after)
{
    const CInventoryDocument old = CInventoryDocument::Parse(before);
    const CInventoryDocument now = CInventoryDocument::Parse(after);
    EXPECT_NE(old.GetMachine(), nullptr) << old.GetError();
    EXPECT_NE(now.GetMachine(), nullptr) << now.GetError();
    if (!old.GetMachine() || !now.GetMachine())
        return {};
    const MachineChanges changes = HD_CompareMachines(*old.GetMachine(), *now.GetMachine());
    std::vector<std::string> report{Utf8(HD_ChangeSummary(changes))};
    for (const std::u16string& line : HD_ChangeLines(changes))
        report.push_back(Utf8(line));
    return report;
}

const char kNothing[] = "software +0 -0 ~0, hardware +0 -0 ~0, attributes ~0";

struct PairCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> before;  // edits of the fixture
    std::vector<std::pair<std::string, std::string>> after;
    std::vector<std::string> report;
};

void RunCases(const std::string& fixture, const std::vector<PairCase>& cases)
{
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Report(Edited(fixture, c.before), Edited(fixture, c.after)), c.report);
    }
}

const char kSqlServer[] =
    "<item Manufacturer=\"Microsoft\" Version=\"17.77.6700.34\">SQL Server Database Engine Services</item>";
const char kHotFix[] = "<item kb=\"KB980232\">Security Update for Windows XP (KB980232) for Windows (KB980232)</item>";
const char kBank1[] =
    "<item type=\"11\" id=\"BANK1\" name=\"M\xE9moire physique\" status=\"\">\r\n"
    "                <SKU />\r\n"
    "                <SerialNumber>0000000</SerialNumber>\r\n"
    "                <Capacity>2147483648</Capacity>\r\n"
    "            </item>";

TEST(MachineChanges, SoftwareByNameAsTheListMatchesIt)
{
    RunCases(Fixture("machines/win7_upload.xml"), {
        {"the same inventory", {}, {}, {kNothing}},
        {"only the run time and the boot time", {},
         {{"runtime=\"202407150830\"", "runtime=\"202407160915\""},
          {"LastBootUpTime=\"20240715063000.000000+120\"", "LastBootUpTime=\"20240716071500.000000+120\""}},
         {kNothing}},
        {"a new product", {},
         {{"<item>Microsoft", "<item Manufacturer=\"Igor Pavlov\" Version=\"19.00\">7-Zip 19.00</item><item>Microsoft"}},
         {"software +1 -0 ~0, hardware +0 -0 ~0, attributes ~0",
          "software added: \"7-Zip 19.00\" Manufacturer=\"Igor Pavlov\" Version=\"19.00\""}},
        {"a product and a hot fix removed", {},
         {{kSqlServer, ""}, {kHotFix, ""}},
         {"software +0 -2 ~0, hardware +0 -0 ~0, attributes ~0",
          "software removed: \"SQL Server Database Engine Services\" Manufacturer=\"Microsoft\" Version=\"17.77.6700.34\"",
          "hot fix removed: \"Security Update for Windows XP (KB980232) for Windows (KB980232)\" kb=\"KB980232\""}},
        {"a new version and a publisher that went away", {},
         {{kSqlServer, "<item Version=\"17.77.6800.1\">SQL Server Database Engine Services</item>"}},
         {"software +0 -0 ~1, hardware +0 -0 ~0, attributes ~0",
          "software \"SQL Server Database Engine Services\": Version \"17.77.6700.34\" -> \"17.77.6800.1\"",
          "software \"SQL Server Database Engine Services\": Manufacturer \"Microsoft\" -> (none)"}},
        // The list keeps one product per name ignoring case: the same product, spelt anew.
        {"a name in other letter case", {},
         {{">SQL Server Database", ">SQL SERVER Database"}},
         {"software +0 -0 ~1, hardware +0 -0 ~0, attributes ~0",
          "software \"SQL SERVER Database Engine Services\": name \"SQL Server Database Engine Services\" -> "
          "\"SQL SERVER Database Engine Services\""}},
        // The operating system's caption ends with a blank on this machine: blanks are part of a name.
        {"a trailing blank dropped", {},
         {{"Professionnel </item>", "Professionnel</item>"}},
         {"software +1 -1 ~0, hardware +0 -0 ~0, attributes ~0",
          "software added: \"Microsoft Windows 7 Professionnel\"",
          "software removed: \"Microsoft Windows 7 Professionnel \""}},
        {"a hot fix without an id", {},
         {{"</software>", "<item />\r\n        </software>"}},
         {"software +1 -0 ~0, hardware +0 -0 ~0, attributes ~0", "hot fix added: \"\""}},
        {"products, hot fixes and their attributes in another order",
         {},
         {{kSqlServer, ""},
          {"<item>Microsoft",
           "<item Version=\"17.77.6700.34\" Manufacturer=\"Microsoft\">SQL Server Database Engine Services</item>"
           "<item>Microsoft"},
          {kHotFix, ""},
          {"<item kb=\"KB980195\">", std::string(kHotFix) + "<item kb=\"KB980195\">"}},
         {kNothing}},
    });
}

TEST(MachineChanges, HardwareByTypeAndIdWithAttributesAndChildValues)
{
    const std::string fixture = Fixture("machines/win7_upload.xml");
    RunCases(fixture, {
        {"a memory module replaced by a larger one", {},
         {{"<Capacity>2147483648</Capacity>\r\n            </item>\r\n            <item type=\"13\"",
           "<Capacity>4294967296</Capacity>\r\n            </item>\r\n            <item type=\"13\""},
          {"TotalPhysicalMemory=\"4294967296\"", "TotalPhysicalMemory=\"6442450944\""}},
         {"software +0 -0 ~0, hardware +0 -0 ~1, attributes ~1 (TotalPhysicalMemory)",
          "hardware type 11 id \"BANK3\": Capacity \"2147483648\" -> \"4294967296\"",
          "attribute TotalPhysicalMemory \"4294967296\" -> \"6442450944\""}},
        {"a memory module removed", {},
         {{kBank1, ""}},
         {"software +0 -0 ~0, hardware +0 -1 ~0, attributes ~0",
          "hardware removed: type 11 id \"BANK1\" name=\"M\xC3\xA9moire physique\" status=\"\""}},
        {"a processor's status and its cache values", {},
         {{"status=\"OK\"", "status=\"Degraded\""},
          {"<L2CacheSize>1024</L2CacheSize>", "<L3CacheSize>6144</L3CacheSize>"}},
         {"software +0 -0 ~0, hardware +0 -0 ~1, attributes ~0",
          "hardware type 13 id \"CPU0\": status \"OK\" -> \"Degraded\"",
          "hardware type 13 id \"CPU0\": L3CacheSize (none) -> \"6144\"",
          "hardware type 13 id \"CPU0\": L2CacheSize \"1024\" -> (none)"}},
        {"the same id under another type is another device", {},
         {{"type=\"13\" id=\"CPU0\"", "type=\"12\" id=\"CPU0\""}},
         {"software +0 -0 ~0, hardware +1 -1 ~0, attributes ~0",
          "hardware added: type 12 id \"CPU0\" name=\"Intel(R) Core(TM) i5-2300 CPU @ 2.80GHz\" "
          "manufacturer=\"GenuineIntel\" status=\"OK\"",
          "hardware removed: type 13 id \"CPU0\" name=\"Intel(R) Core(TM) i5-2300 CPU @ 2.80GHz\" "
          "manufacturer=\"GenuineIntel\" status=\"OK\""}},
        // Boards may label two modules alike: the second is matched with the second.
        {"a repeated id", {{"id=\"BANK3\"", "id=\"BANK1\""}},
         {{"id=\"BANK3\"", "id=\"BANK1\""},
          {"<Capacity>2147483648</Capacity>\r\n            </item>\r\n            <item type=\"13\"",
           "<Capacity>1073741824</Capacity>\r\n            </item>\r\n            <item type=\"13\""}},
         {"software +0 -0 ~0, hardware +0 -0 ~1, attributes ~0",
          "hardware type 11 id \"BANK1\": Capacity \"2147483648\" -> \"1073741824\""}},
        {"devices and their values in another order",
         {},
         {{kBank1, ""},
          {"</hardware>", std::string(kBank1) + "\r\n        </hardware>"},
          {"<MaxClockSpeed>2801</MaxClockSpeed>", ""},
          {"<L2CacheSize>1024</L2CacheSize>", "<L2CacheSize>1024</L2CacheSize><MaxClockSpeed>2801</MaxClockSpeed>"}},
         {kNothing}},
        {"a previous upload without a hardware section", {{"<hardware>", "<old>"}, {"</hardware>", "</old>"}}, {},
         {"software +0 -0 ~0, hardware +3 -0 ~0, attributes ~0",
          "hardware added: type 11 id \"BANK1\" name=\"M\xC3\xA9moire physique\" status=\"\"",
          "hardware added: type 11 id \"BANK3\" name=\"M\xC3\xA9moire physique\" status=\"\"",
          "hardware added: type 13 id \"CPU0\" name=\"Intel(R) Core(TM) i5-2300 CPU @ 2.80GHz\" "
          "manufacturer=\"GenuineIntel\" status=\"OK\""}},
    });
}

TEST(MachineChanges, MachineAttributesByName)
{
    const std::string fixture = Fixture("machines/win7_upload.xml");
    RunCases(fixture, {
        {"added, changed and removed", {},
         {{" IsAgentPC=\"true\"", ""},
          {"Version=\"6.1.7601\"", "Version=\"6.1.7601\" Domain=\"CORP\""},
          {"Name=\"PC-WIN7\"", "Name=\"PC-WIN7-NEW\""}},
         {"software +0 -0 ~0, hardware +0 -0 ~0, attributes ~3 (Name, Domain, IsAgentPC)",
          "attribute Name \"PC-WIN7\" -> \"PC-WIN7-NEW\"", "attribute Domain (none) -> \"CORP\"",
          "attribute IsAgentPC \"true\" -> (none)"}},
        // An older version wrote the same attributes in another order.
        {"an older version's attribute order",
         {{"ip=\"192.168.1.20\" mac1=\"00:1A:2B:3C:4D:5E\" Name=\"PC-WIN7\"",
           "Name=\"PC-WIN7\" mac1=\"00:1A:2B:3C:4D:5E\" ip=\"192.168.1.20\""}},
         {},
         {kNothing}},
        {"an empty value is not an absent one", {}, {{"status=\"\"", "status=\"\" manufacturer=\"\""}},
         {"software +0 -0 ~0, hardware +0 -0 ~1, attributes ~0",
          "hardware type 11 id \"BANK1\": manufacturer (none) -> \"\""}},
    });
}

TEST(MachineChanges, ProductKeysAreNamedNeverShown)
{
    const std::string fixture = Fixture("machines/win7_upload.xml");
    const std::string before = Edited(fixture, {});
    const std::string after = Edited(fixture, {{"XXXXX-XXXXX-XXXXX-XXXXX-WE9H9", "XXXXX-XXXXX-XXXXX-XXXXX-8DVGQ"},
                                               {" MSOfficeKey=\"BBBBB-CCCCC-DDDDD-FFFFF-GGGGG\"", ""}});
    const std::vector<std::string> report = Report(before, after);
    EXPECT_EQ(report, (std::vector<std::string>{
                          "software +0 -0 ~0, hardware +0 -0 ~0, attributes ~2 (ProductKey, MSOfficeKey)",
                          "attribute ProductKey changed (value not shown)",
                          "attribute MSOfficeKey removed (value not shown)"}));

    // Not even the struct keeps them, whatever renders it later; a key that appears is named too.
    const CInventoryDocument old = CInventoryDocument::Parse(Edited(fixture, {{" MSOfficeKey=\"BBBBB-CCCCC-DDDDD-FFFFF-GGGGG\"", ""}}));
    const CInventoryDocument now = CInventoryDocument::Parse(after);
    ASSERT_TRUE(old.GetMachine() && now.GetMachine());
    const MachineChanges changes = HD_CompareMachines(*now.GetMachine(), *old.GetMachine());
    ASSERT_EQ(changes.attributes.size(), 1u);
    EXPECT_TRUE(changes.attributes[0].secret);
    EXPECT_EQ(changes.attributes[0].before, "");
    EXPECT_EQ(changes.attributes[0].after, "");
    EXPECT_EQ(Utf8(HD_ChangeLines(changes).at(0)), "attribute ProductKey changed (value not shown)");

    const MachineChanges added = HD_CompareMachines(*old.GetMachine(), *CInventoryDocument::Parse(before).GetMachine());
    EXPECT_EQ(Utf8(HD_ChangeLines(added).at(0)), "attribute MSOfficeKey added (value not shown)");
}

TEST(MachineChanges, HostileNamesStayOnOneLine)
{
    // The golden document: markup in a name, Latin-1 letters, quotes; control characters as an
    // older document may hold them.
    RunCases(Fixture("assetscan_golden.xml"), {
        {"names and values as the document holds them", {},
         {{"<item>&lt;/item&gt;&lt;item&gt;</item>", "<item>&lt;/item&gt;&lt;item&gt;&#x0A;injected</item>"},
          {"Bell?Ring", "BELL?Ring"},
          {"Version=\"1.0\"", "Version=\"1.0 &quot;final&quot;\""},
          {"OS='Windows 7 &quot;Pro&quot; &amp; more'", "OS=\"Windows&#x0D;&#x0A;10\""}},
         {"software +1 -1 ~2, hardware +0 -0 ~0, attributes ~1 (OS)",
          "software added: \"</item><item> injected\"",
          "software \"BELL?Ring ?uro\": name \"Bell?Ring ?uro\" -> \"BELL?Ring ?uro\"",
          "software \"Tools & \"Utilities\" <x64> 'beta'\": Version \"1.0\" -> \"1.0 \"final\"\"",
          "software removed: \"</item><item>\"",
          "attribute OS \"Windows 7 \"Pro\" & more\" -> \"Windows  10\""}},
    });
}

std::string Repeated(const std::string& text, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += text;
    return out;
}

TEST(InventoryDocument, OnlyAWellFormedAssetDocumentWithAMachineIsRead)
{
    const std::string golden = Fixture("assetscan_golden.xml");
    const std::string header = golden.substr(0, golden.find("    <machine"));
    const struct {
        const char* name;
        std::string text;
        const char* error;  // start of the reason; none: read
    } cases[] = {
        {"the golden document", golden, nullptr},
        {"a truncated previous copy", golden.substr(0, golden.size() / 2), "not well-formed XML (line "},
        {"cut before the closing tag", golden.substr(0, golden.size() - 12), "not well-formed XML"},
        {"empty", "", "not well-formed XML"},
        {"not XML", "stale upload", "not well-formed XML"},
        {"a run whose machine was refused", header + "\r\n</assetscan>", "the document holds no machine element"},
        {"another root", "<inventory><machine /></inventory>", "not an asset document"},
        {"two machine elements", header + "    <machine />\r\n    <machine />\r\n</assetscan>",
         "the document holds more than one machine element"},
        // The parser recurses once a level; nesting is bounded before it starts.
        {"nested 17 levels", header + "<machine>" + Repeated("<a>", 15) + Repeated("</a>", 15) + "</machine></assetscan>",
         "elements nested deeper than 16 levels"},
        {"nested 50,000 levels", header + "<machine>" + Repeated("<a>", 50000), "elements nested deeper than 16 levels"},
        // The parser compares each attribute with all before it: 20,000 took seconds.
        {"257 attributes", header + "<machine" + Repeated(" a=''", 257) + "/></assetscan>",
         "an element with more than 256 attributes"},
        {"256 attributes", header + "    <machine" + Repeated(" a='='", 256) + "/>\r\n</assetscan>",
         "not well-formed XML"},
        // What is not a tag does not count: 16 levels, with look-alikes in values, comments and CDATA.
        {"nested 16 levels", header + "<machine>" + Repeated("<a x='>'/><a y=\"/>\"><!-- <b> --><![CDATA[<c>]]>", 14) +
                                 "<?pi <d>?>" + Repeated("</a>", 14) + "</machine></assetscan>",
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CInventoryDocument document = CInventoryDocument::Parse(c.text);
        if (!c.error) {
            EXPECT_NE(document.GetMachine(), nullptr) << document.GetError();
            EXPECT_EQ(document.GetError(), "");
        } else {
            EXPECT_EQ(document.GetMachine(), nullptr);
            EXPECT_EQ(document.GetError().rfind(c.error, 0), 0u) << document.GetError();
        }
    }
}

TEST(InventoryDocument, ReadingKeepsBlanksAndLeavesTinyXmlAsItWas)
{
    ASSERT_TRUE(TiXmlBase::IsWhiteSpaceCondensed());
    TempDir dir;
    const std::string path = dir.Write("localhost.xml", Fixture("machines/win7_upload.xml"));
    const CInventoryDocument document = CInventoryDocument::Read(path.c_str());
    ASSERT_NE(document.GetMachine(), nullptr) << document.GetError();
    EXPECT_STREQ(document.GetMachine()->FirstChildElement("software")->FirstChildElement("item")->GetText(),
                 "Microsoft Windows 7 Professionnel ");
    EXPECT_TRUE(TiXmlBase::IsWhiteSpaceCondensed());

    const struct {
        const char* name;
        std::string path;
        const char* error;
    } unread[] = {
        {"missing", dir.File("missing.xml"), "cannot be read"},
        {"empty", dir.Write("empty.xml", ""), "is empty"},
        {"a folder", (std::filesystem::create_directory(dir.Path("folder.xml")), dir.File("folder.xml")),
         "cannot be read"},
        {"larger than any document", dir.Write("large.xml", std::string(CInventoryDocument::kMaxBytes + 1, ' ')),
         "is larger than 4194304 bytes"},
    };
    for (const auto& c : unread) {
        SCOPED_TRACE(c.name);
        const CInventoryDocument read = CInventoryDocument::Read(c.path.c_str());
        EXPECT_EQ(read.GetMachine(), nullptr);
        EXPECT_EQ(read.GetError(), c.error);
    }
}

}  // namespace
