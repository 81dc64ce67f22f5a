// The WMI catalogue's property callbacks on a machine record: identity attributes, the machine
// serial number and chassis type, and hardware items with their type-specific names.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/CMachine.h"
#include "inventory/CInventorySteps.h"
#include "support/LocalMachineFixture.h"

namespace {

using Properties = std::vector<std::pair<const char16_t*, const char16_t*>>;
using Attributes = std::vector<std::pair<std::string, std::string>>;
using Callback = bool (*)(const CWString&, const CWString&, void*);

Attributes AttributesOf(const TiXmlElement* element)
{
    Attributes attributes;
    for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next())
        attributes.emplace_back(a->Name(), a->Value());
    return attributes;
}

Attributes ChildrenOf(const TiXmlElement* element)
{
    Attributes children;
    for (const TiXmlElement* c = element->FirstChildElement(); c; c = c->NextSiblingElement())
        children.emplace_back(c->Value(), c->GetText() ? c->GetText() : "");
    return children;
}

// A local machine record with the inventory's steps, fed one catalogue record at a time.
class RecordTarget {
public:
    RecordTarget()
        : m_local({"00:11:22:33:44:55"}, {"192.168.1.20"}), m_steps(new CInventorySteps()),
          m_machine(std::make_unique<CMachine>(CWString("127.0.0.1"), CWString(), CWString(),
                                               CMachine::kDocumentCodePage, nullptr, nullptr, nullptr, nullptr,
                                               m_steps))
    {
    }

    void Deliver(Callback callback, const Properties& properties)
    {
        for (const auto& [name, value] : properties)
            EXPECT_TRUE(callback(name, value, m_machine.get()));
    }

    // One hardware record of a numbered row, as the catalogue scan makes it.
    const TiXmlElement* Item(int type, long number, const Properties& properties)
    {
        g_currentHardwareType = type;
        m_machine->AddHardwareItem(CWString(static_cast<long>(type)), number + 1000L * type);
        Deliver(&CInventorySteps::HardwareItemCallback, properties);
        return m_machine->GetCurrentItem();
    }

    std::string Attribute(const char* name) const
    {
        const char* value = m_machine->GetMachineAttribute(name);
        return value ? value : "(absent)";
    }

    ScopedLocalMachine m_local;
    CInventorySteps* m_steps;  // owned by the machine
    std::unique_ptr<CMachine> m_machine;
};

class WmiCallbacks : public testing::Test, public RecordTarget {};

}  // namespace

TEST_F(WmiCallbacks, GeneralPropertiesBecomeMachineAttributes)
{
    Deliver(&CInventorySteps::GeneralCallback, {
                                                   {u"RegisteredUser", u"Owner"},
                                                   {u"Caption", u"Microsoft Windows 7 Professional"},
                                                   {u"OSProductSuite", u""},
                                                   {u"PrimaryOwnerName", u""},
                                                   {u"Version", u"6.1.7601"},
                                                   {u"UUID", u"00000000-0000-0000-0000-000000000000"},
                                               });
    EXPECT_EQ(Attribute("UserName"), "Owner");  // the empty PrimaryOwnerName writes nothing
    EXPECT_EQ(Attribute("OS"), "Microsoft Windows 7 Professional");
    EXPECT_EQ(Attribute("OSProductSuite"), "");
    EXPECT_EQ(Attribute("Version"), "6.1.7601");
    EXPECT_EQ(Attribute("UUID"), "");
    // The operating system is listed as installed software, without version or date.
    const SoftwareItem* os = m_machine->GetSoftwareList().Find(u"microsoft windows 7 professional");
    ASSERT_NE(os, nullptr);
    EXPECT_TRUE(os->GetVersion().IsEmpty());
    EXPECT_TRUE(os->GetInstallDate().IsEmpty());
}

TEST_F(WmiCallbacks, SerialNumberOfTheBiosWinsUnlessBlank)
{
    struct Case {
        const char* what;
        const char16_t* bios;
        const char16_t* enclosure;
        const char* serial;
    };
    const Case cases[] = {
        {"BIOS first", u"  BIOS-1 ", u"ENC-1", "BIOS-1"},
        {"blank BIOS", u"   ", u" ENC-1", "ENC-1"},
        {"empty BIOS", u"", u"ENC-1", "ENC-1"},
        {"neither", u" ", u"", "(absent)"},
    };
    for (const Case& c : cases) {
        RecordTarget record;
        record.Deliver(&CInventorySteps::SystemSerialCallback,
                       {{u"SerialNumber", c.bios}, {u"ChassisTypes", u"3"}, {u"SerialNumber", c.enclosure}});
        EXPECT_EQ(record.Attribute("MachineSerial"), c.serial) << c.what;
    }
}

TEST_F(WmiCallbacks, ChassisTypeKeepsTheSmallestPositiveValue)
{
    Deliver(&CInventorySteps::SystemSerialCallback, {{u"ChassisTypes", u"0"}});
    EXPECT_EQ(Attribute("ChassisTypes"), "0");
    Deliver(&CInventorySteps::SystemSerialCallback, {{u"ChassisTypes", u"10"}});
    EXPECT_EQ(Attribute("ChassisTypes"), "10");
    Deliver(&CInventorySteps::SystemSerialCallback, {{u"ChassisTypes", u"3"}, {u"ChassisTypes", u"0"}});
    EXPECT_EQ(Attribute("ChassisTypes"), "3");
    Deliver(&CInventorySteps::SystemSerialCallback, {{u"ChassisTypes", u"9,10"}, {u"Manufacturer", u"X"}});
    EXPECT_EQ(Attribute("ChassisTypes"), "3");
    EXPECT_EQ(Attribute("Manufacturer"), "(absent)");
}

TEST_F(WmiCallbacks, NetworkAdapterItem)
{
    const TiXmlElement* item = Item(1, 1,
                                    {
                                        {u"AdapterType", u"Ethernet 802.3"},
                                        {u"DeviceID", u"7"},
                                        {u"MACAddress", u"00:11:22:33:44:55"},  // known: no new attribute
                                        {u"Manufacturer", u"Intel"},
                                        {u"Name", u"Intel(R) PRO/1000"},
                                        {u"ProductName", u"Intel(R) PRO/1000 MT"},
                                        {u"Status", u"OK"},
                                    });
    EXPECT_EQ(AttributesOf(item), (Attributes{
                                      {"type", "1"},
                                      {"id", "7"},
                                      {"manufacturer", "Intel"},
                                      {"name", "Intel(R) PRO/1000 MT"},
                                      {"status", "OK"},
                                  }));
    EXPECT_EQ(ChildrenOf(item), (Attributes{{"AdapterType", "Ethernet 802.3"}, {"MACAddress", "00:11:22:33:44:55"}}));
    EXPECT_EQ(Attribute("mac2"), "(absent)");

    Item(1, 2, {{u"MACAddress", u"00:aa:bb:cc:dd:ee"}, {u"DeviceID", u"  "}});
    EXPECT_EQ(Attribute("mac2"), "00:aa:bb:cc:dd:ee");
    EXPECT_EQ(AttributesOf(m_machine->GetCurrentItem()), (Attributes{{"type", "1"}, {"id", "1002"}}));
}

TEST_F(WmiCallbacks, TypeSpecificPropertiesNameTheItem)
{
    struct Case {
        const char* what;
        int type;
        Properties properties;
        const char* name;
    };
    const Case cases[] = {
        {"disk, Model last", 9, {{u"Caption", u"Disk"}, {u"Name", u"\\\\.\\PHYSICALDRIVE0"}, {u"Model", u"WD Blue"}},
         "WD Blue"},
        {"disk, Model first", 9, {{u"Model", u"WD Blue"}, {u"Caption", u"Disk"}, {u"Name", u"Drive 0"}}, "WD Blue"},
        {"disk without Model", 9, {{u"Caption", u"Disk"}, {u"Name", u"Drive 0"}}, "Disk"},
        {"memory type 0", 11, {{u"Name", u"Physical Memory"}, {u"MemoryType", u"0"}, {u"Caption", u"Module"}},
         "Physical Memory"},
        {"memory type 17", 11, {{u"Name", u"Physical Memory"}, {u"MemoryType", u"17"}, {u"Caption", u"Module"}},
         "SDRAM"},
        {"monitor", 7, {{u"Name", u"Monitor"}, {u"MonitorType", u"Generic PnP Monitor"}, {u"Caption", u"Other"}},
         "Generic PnP Monitor"},
        {"cache", 12, {{u"Name", u"Cache Memory"}, {u"ErrorCorrectType", u"5"}, {u"Caption", u"Other"}},
         "Single-bit ECC"},
        {"processor: the last generic name", 13, {{u"Name", u"CPU 1"}, {u"Caption", u"x86 Family 6"}},
         "x86 Family 6"},
        {"board: Product after Name", 4, {{u"Name", u"Base Board"}, {u"Product", u"P8H61"}}, "P8H61"},
        {"non-Latin-1 text", 13, {{u"Name", u"CPU \u2122"}}, "CPU ?"},
    };
    long number = 1;
    for (const Case& c : cases) {
        const TiXmlElement* item = Item(c.type, number++, c.properties);
        ASSERT_NE(item, nullptr);
        EXPECT_STREQ(item->Attribute("name"), c.name) << c.what;
    }
}

TEST_F(WmiCallbacks, MemoryModulesTakeTheirBankLabelAsIdAndAddUpCapacity)
{
    const TiXmlElement* first = Item(11, 1, {{u"Capacity", u"4294967296"}, {u"BankLabel", u""}});
    EXPECT_STREQ(first->Attribute("id"), "11001");
    EXPECT_EQ(ChildrenOf(first), (Attributes{{"Capacity", "4294967296"}}));
    const TiXmlElement* second = Item(11, 2, {{u"BankLabel", u"BANK 1"}, {u"capacity", u"2147483648"}});
    EXPECT_STREQ(second->Attribute("id"), "BANK 1");
    EXPECT_EQ(m_machine->totalCapacity, 6442450944u);
}
