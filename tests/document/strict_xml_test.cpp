// The asset document read by a strict XML 1.0 parser (expat), as a server may read it: the golden
// document, and machines whose attribute values and texts hold what a registry or WMI may deliver.
#include <expat.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/CMachine.h"
#include "document/CScanDB.h"
#include "support/FakeMachineSteps.h"
#include "support/FakeTimeWrappers.h"
#include "support/LocalMachineFixture.h"
#include "support/TempDir.h"

namespace {

// What expat saw: whether the whole document is well-formed, and the attribute values and
// texts (UTF-8) in document order.
struct Parsed {
    bool wellFormed = false;
    std::string error;
    std::vector<std::string> values;
};

Parsed ParseStrictly(const std::string& document)
{
    struct Collector {
        std::vector<std::string> values;
        std::string text;
        void Flush()
        {
            if (text.find_first_not_of(" \r\n") != std::string::npos)
                values.push_back(text);
            text.clear();
        }
    } collector;
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &collector);
    XML_SetElementHandler(
        parser,
        [](void* data, const XML_Char*, const XML_Char** attributes) {
            auto& c = *static_cast<Collector*>(data);
            c.Flush();
            for (int i = 0; attributes[i]; i += 2)
                c.values.emplace_back(attributes[i + 1]);
        },
        [](void* data, const XML_Char*) { static_cast<Collector*>(data)->Flush(); });
    XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* text, int length) {
        static_cast<Collector*>(data)->text.append(text, static_cast<size_t>(length));
    });
    Parsed parsed;
    parsed.wellFormed = XML_Parse(parser, document.data(), static_cast<int>(document.size()), 1) == XML_STATUS_OK;
    if (!parsed.wellFormed) {
        parsed.error = std::string(XML_ErrorString(XML_GetErrorCode(parser))) + " at line " +
                       std::to_string(XML_GetCurrentLineNumber(parser));
    }
    XML_ParserFree(parser);
    parsed.values = std::move(collector.values);
    return parsed;
}

// The document of one machine that carries `value` as an attribute of the machine, as a hardware
// property and as a product's name and version.
std::string DocumentWith(const CWString& value)
{
    FakeMachineSteps::Script script;
    script.registry = [&value](CMachine& m) {
        m.SetMachineAttribute(CWString("OS"), value);
        m.AddHardwareItem(CWString("1"), 1000);
        m.AddItemProperty(CWString("Name"), value);
        m.GetSoftwareList().Add(SoftwareItem(value, value, CWString()));
        return true;
    };
    CMachine machine(CWString("127.0.0.1"), CWString(), CWString(), CMachine::kDocumentCodePage, nullptr, nullptr,
                     nullptr, nullptr, new FakeMachineSteps(script));
    EXPECT_TRUE(machine.Scan());
    TempDir dir;
    const std::string path = dir.File("assetscan.xml");
    auto* clock = new CFakeClock();
    clock->state->now = 1704200640;
    CScanDB db(clock, new CFakeTimeWrapper(), [] { return 1; });
    db.SetSaveFile(CWString(path), true, false);
    db.PrintMachine(&machine);
    db.Save();
    return TempDir::ReadFile(path);
}

TEST(StrictXml, GoldenDocumentIsWellFormed)
{
    for (const char* name : {"assetscan_golden.xml", "assetscan_strict.xml"}) {
        const Parsed parsed = ParseStrictly(TempDir::ReadFile(std::string(ASSETSCAN_TEST_DATA_DIR) + "/" + name));
        EXPECT_TRUE(parsed.wellFormed) << name << ": " << parsed.error;
    }
}

// Each hostile text reaches the parser whole; control characters other than tab, line feed and
// carriage return come out as "?", as characters outside Latin-1 do.
TEST(StrictXml, HostileTextsGiveWellFormedDocuments)
{
    ScopedLocalMachine local({"00:11:22:33:44:55"}, {"127.0.0.1", "192.168.1.20"});
    struct Case {
        const char* what;
        std::u16string text;
        std::string parsed;  // UTF-8
    };
    const std::vector<Case> cases = {
        {"C0 controls", u"a\u0001b\u0007c\u0008d\u000Be\u000Cf\u000Eg\u001Fh", "a?b?c?d?e?f?g?h"},
        {"DEL and C1 controls", u"a\u007Fb\u0080c\u0085d\u009Fe", "a?b?c?d?e"},
        {"tab, line feed and carriage return stay", u"a\tb\nc\rd\r\n", "a\tb\nc\rd\r\n"},
        {"the end of a CDATA section", u"x]]>y", "x]]>y"},
        {"markup", u"</item><item a=\"1\" b='2'>&amp;<!-- c --><?pi?>", "</item><item a=\"1\" b='2'>&amp;<!-- c --><?pi?>"},
        {"a character reference as text", u"&#x01;&#0;", "&#x01;&#0;"},
        {"100,000 characters", std::u16string(100000, u'x'), std::string(100000, 'x')},
        {"beyond the Basic Multilingual Plane", u"\U0001F600 \U00020000", "?? ??"},
        {"Latin-1 and beyond", u"Caf\u00e9 \u20ac", "Caf\xC3\xA9 ?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Parsed parsed = ParseStrictly(DocumentWith(CWString(c.text)));
        ASSERT_TRUE(parsed.wellFormed) << parsed.error;
        // The OS attribute, the version, the hardware property and the product's name.
        int seen = 0;
        for (const std::string& value : parsed.values)
            seen += value == c.parsed ? 1 : 0;
        EXPECT_EQ(seen, 4);
    }
}

}  // namespace
