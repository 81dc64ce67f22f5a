// The machine record over a fake local machine and scripted inventory steps: attribute order and
// replacement, the MAC list, the accessors the scan log reads and the order of Scan.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/CMachine.h"
#include "inventory/CComms.h"
#include "support/FakeMachineSteps.h"
#include "support/FakeNetworkSource.h"
#include "support/LocalMachineFixture.h"

namespace {

using Attributes = std::vector<std::pair<std::string, std::string>>;

Attributes AttributesOf(const TiXmlElement* element)
{
    Attributes attributes;
    for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next())
        attributes.emplace_back(a->Name(), a->Value());
    return attributes;
}

std::unique_ptr<CMachine> NewMachine(FakeMachineSteps::Script& script, const char* address = "127.0.0.1",
                                     const CWString& name = CWString(), const CWString& domain = CWString(),
                                     CComms* comms = nullptr)
{
    return std::make_unique<CMachine>(CWString(address), name, domain, CMachine::kDocumentCodePage, nullptr, nullptr,
                                      nullptr, nullptr, new FakeMachineSteps(script), comms);
}

TEST(Machine, LocalMachineGetsItsAddressMacsAndIdentityInOrder)
{
    ScopedLocalMachine local({"00:11:22:33:44:55", "00:0c:29:aa:bb:cc"}, {"127.0.0.1", "192.168.1.20"});
    FakeMachineSteps::Script script;
    script.lookupName = [](CMachine& m) { m.SetMachineAttribute(CWString("Name"), CWString("PC1")); };
    script.domainRole = [](CMachine& m) {
        m.SetMachineAttribute(CWString("Version"), CWString("6.1.7601"));
        m.SetMachineAttribute(CWString("Domain"), CWString("WORKGROUP"));
    };
    auto machine = NewMachine(script, "127.0.0.1", CWString(), CWString("CORP"));

    ASSERT_NE(machine->GetMachine(), nullptr);
    EXPECT_TRUE(machine->IsLocal());
    EXPECT_EQ(AttributesOf(machine->GetMachine()), (Attributes{
                                                       {"ip", "192.168.1.20"},
                                                       {"mac1", "00:11:22:33:44:55"},
                                                       {"mac2", "00:0C:29:AA:BB:CC"},
                                                       {"Name", "PC1"},
                                                       {"Domain", "WORKGROUP"},
                                                       {"Version", "6.1.7601"},
                                                       {"VirtualMachine", "false"},
                                                   }));
    EXPECT_EQ(script.calls, (std::vector<std::string>{"LookupName", "GetDomainRoleAndOSVersion"}));
}

TEST(Machine, GivenNameIsWrittenWithoutLookingItUp)
{
    ScopedLocalMachine local({"00:11:22:33:44:55"}, {"127.0.0.1"});
    FakeMachineSteps::Script script;
    auto machine = NewMachine(script, "127.0.0.1", CWString("HOST"));
    EXPECT_STREQ(machine->GetMachineAttribute("Name"), "HOST");
    EXPECT_EQ(script.calls, std::vector<std::string>{"GetDomainRoleAndOSVersion"});
}

TEST(Machine, VirtualMachineIsDecidedOnceFromTheMacsAtConstruction)
{
    const struct {
        const char* what;
        std::vector<std::string> macs;
        const char* verdict;  // null: no attribute
    } cases[] = {
        {"only virtual prefixes", {"00:50:56:01:02:03", "08:00:27:01:02:03"}, "true"},
        {"a physical card last", {"00:50:56:01:02:03", "00:0C:29:01:02:03", "00:11:22:33:44:55"}, "false"},
        {"a physical card first", {"00:11:22:33:44:55", "00:50:56:01:02:03"}, "false"},
        {"the same virtual card twice", {"00:50:56:01:02:03", "00:50:56:01:02:03"}, "true"},
        {"no MAC address", {}, nullptr},
    };
    for (const auto& c : cases) {
        ScopedLocalMachine local(c.macs, {"127.0.0.1"});
        FakeMachineSteps::Script script;
        auto machine = NewMachine(script);
        const char* verdict = machine->GetMachineAttribute("VirtualMachine");
        if (c.verdict)
            EXPECT_STREQ(verdict, c.verdict) << c.what;
        else
            EXPECT_EQ(verdict, nullptr) << c.what;
        EXPECT_EQ(machine->HasMacAddress(), !c.macs.empty()) << c.what;

        // A physical card that a later step adds leaves the verdict as it was.
        machine->AddMacAddress(CWString("00:AA:BB:CC:DD:EE"));
        EXPECT_EQ(machine->GetMachineAttribute("VirtualMachine") == nullptr, c.verdict == nullptr) << c.what;
        if (c.verdict)
            EXPECT_STREQ(machine->GetMachineAttribute("VirtualMachine"), c.verdict) << c.what;
    }
}

TEST(Machine, MacListAddsEachAddressOnceWithoutLimit)
{
    ScopedLocalMachine local({"00:11:22:33:44:55"}, {"127.0.0.1"});
    FakeMachineSteps::Script script;
    auto machine = NewMachine(script);
    for (const char* mac : {"00:11:22:33:44:55", "00:11:22:33:44:55", "00:aa:bb:cc:dd:ee", "00:AA:BB:CC:DD:EE",
                            "02:00:54:55:4E:01", "02:00:54:55:4e:01", "", "00:00:00:00:00:03",
                            "00:00:00:00:00:04", "00:00:00:00:00:05"})
        machine->AddMacAddress(CWString(mac));

    EXPECT_EQ(machine->GetMacCount(), 5);
    const std::vector<std::string> expected = {"00:11:22:33:44:55", "00:aa:bb:cc:dd:ee", "00:00:00:00:00:03",
                                               "00:00:00:00:00:04", "00:00:00:00:00:05"};
    for (long i = 0; i < 5; ++i) {
        EXPECT_EQ(machine->GetMacAttribute(i).GetNarrowString(), expected[static_cast<size_t>(i)]);
        EXPECT_STREQ(machine->GetMachineAttribute(("mac" + std::to_string(i + 1)).c_str()),
                     expected[static_cast<size_t>(i)].c_str());
    }
    EXPECT_EQ(machine->GetMacAttribute(5).GetNarrowString(), "");
    EXPECT_EQ(machine->GetMacAttribute(-1).GetNarrowString(), "");

    EXPECT_TRUE(machine->ContainsMacAddress(CWString("")));
    EXPECT_TRUE(machine->ContainsMacAddress(CWString("00:AA:BB:CC:DD:EE")));
    EXPECT_FALSE(machine->ContainsMacAddress(CWString("00:AA:BB:CC:DD:EF")));
    EXPECT_FALSE(machine->ContainsMacAddress(CWString("02:00:54:55:4E:01")));
}

TEST(Machine, AttributesKeepTheirFirstPositionWhenReplaced)
{
    ScopedLocalMachine local({"00:11:22:33:44:55"}, {"127.0.0.1"});
    FakeMachineSteps::Script script;
    auto machine = NewMachine(script);
    machine->SetMachineAttribute(CWString("OS"), CWString("Windows 7"));
    machine->SetMachineAttribute(CWString("UserName"), CWString("user"));
    machine->SetMachineAttribute(CWString("OS"), CWString("Microsoft Windows 7 Professional"));
    machine->SetMachineAttribute(CWString("ip"), CWString("10.0.0.9"));

    EXPECT_EQ(AttributesOf(machine->GetMachine()), (Attributes{
                                                       {"ip", "10.0.0.9"},
                                                       {"mac1", "00:11:22:33:44:55"},
                                                       {"VirtualMachine", "false"},
                                                       {"OS", "Microsoft Windows 7 Professional"},
                                                       {"UserName", "user"},
                                                   }));
}

TEST(Machine, TextIsStoredInTheDocumentCodePage)
{
    ScopedLocalMachine local({"00:11:22:33:44:55"}, {"127.0.0.1"});
    FakeMachineSteps::Script script;
    auto machine = NewMachine(script);
    const std::u16string name = u"Caf\u00e9 \u20ac \u4e2d";
    machine->SetMachineAttribute(CWString("Name"), CWString(name));
    EXPECT_EQ(std::string(machine->GetMachineAttribute("Name")), "Caf\xE9 ? ?");
    EXPECT_EQ(machine->GetName().ToWideString(), u"Caf\u00e9 ? ?");
    EXPECT_EQ(machine->GetIp().GetNarrowString(), "127.0.0.1");
}

TEST(Machine, RemoteAddressTakesItsMacFromTheNetwork)
{
    ScopedLocalMachine local({"00:11:22:33:44:55"}, {"127.0.0.1"});
    FakeNetworkSource::State startupState;
    SocketsStartup sockets(new FakeNetworkSource(startupState));
    FakeNetworkSource::State state;
    state.arpStatus = NO_ERROR;
    state.arpMac = FakeNetworkSource::Mac("00:50:56:0a:0b:0c");
    FakeMachineSteps::Script script;
    auto machine = NewMachine(script, "10.0.0.7", CWString(), CWString(), new CComms(new FakeNetworkSource(state)));

    EXPECT_FALSE(machine->IsLocal());
    EXPECT_EQ(AttributesOf(machine->GetMachine()), (Attributes{
                                                       {"ip", "10.0.0.7"},
                                                       {"mac1", "00:50:56:0A:0B:0C"},
                                                       {"VirtualMachine", "true"},
                                                   }));
}

TEST(Machine, WithoutAnAddressTableEvenLoopbackIsRemote)
{
    ScopedLocalMachine local({"00:11:22:33:44:55"}, {}, /*hasTable=*/false);
    FakeMachineSteps::Script script;
    auto machine = NewMachine(script);
    EXPECT_FALSE(machine->IsLocal());
    EXPECT_STREQ(machine->GetMachineAttribute("ip"), "127.0.0.1");
    // The sockets were never started, so the network has no answer: the machine has no MAC.
    EXPECT_FALSE(machine->HasMacAddress());
}

TEST(Machine, HardwareItemsCollectPropertiesInTheCurrentItem)
{
    ScopedLocalMachine local({"00:11:22:33:44:55"}, {"127.0.0.1"});
    FakeMachineSteps::Script script;
    auto machine = NewMachine(script);

    machine->AddItemProperty(CWString("Lost"), CWString("no current item yet"));
    EXPECT_EQ(machine->GetHardware(), nullptr);
    EXPECT_EQ(machine->GetHardwareItemCount(), 0);

    TiXmlElement* first = machine->AddHardwareItem(CWString("1"), 1000);
    machine->AddItemProperty(CWString("Speed"), CWString("2400"));
    TiXmlElement* second = machine->AddHardwareItem(CWString("4"), 4001);
    machine->AddItemProperty(CWString("Size"), CWString("512"));
    machine->AddItemProperty(CWString("Slot"), CWString("A"));

    ASSERT_NE(machine->GetHardware(), nullptr);
    EXPECT_EQ(machine->GetHardware()->Parent(), machine->GetMachine());
    EXPECT_EQ(machine->GetCurrentItem(), second);
    EXPECT_EQ(machine->GetHardwareItemCount(), 2);
    EXPECT_EQ(AttributesOf(first), (Attributes{{"type", "1"}, {"id", "1000"}}));
    EXPECT_STREQ(first->FirstChildElement("Speed")->GetText(), "2400");
    EXPECT_EQ(first->FirstChildElement("Size"), nullptr);
    EXPECT_STREQ(second->FirstChildElement("Slot")->GetText(), "A");

    machine->statusFlags = CMachine::kNoWmiGeneralData;
    EXPECT_EQ(machine->GetHardwareItemCount(), -1);
}

TEST(Machine, ServerAndPortableFlags)
{
    {
        ScopedLocalMachine server({"00:11:22:33:44:55"}, {"127.0.0.1"}, true, /*server=*/true);
        FakeMachineSteps::Script script;
        EXPECT_TRUE(NewMachine(script)->IsServer());
    }
    ScopedLocalMachine local({"00:11:22:33:44:55"}, {"127.0.0.1"});
    {
        FakeMachineSteps::Script script;
        auto machine = NewMachine(script);
        machine->SetMachineAttribute(CWString("DomainRole"), CWString("3"));
        EXPECT_FALSE(machine->IsServer());  // a local machine asks the operating system
    }
    const struct {
        const char* domainRole;  // null: absent
        bool server;
    } roles[] = {{nullptr, false}, {"0", false}, {"1", false}, {"2", true}, {"5", true}, {"x", false}};
    for (const auto& r : roles) {
        FakeMachineSteps::Script script;
        auto machine = NewMachine(script, "10.0.0.7");
        if (r.domainRole)
            machine->SetMachineAttribute(CWString("DomainRole"), CWString(r.domainRole));
        EXPECT_EQ(machine->IsServer(), r.server) << (r.domainRole ? r.domainRole : "absent");
    }

    const struct {
        const char* chassis;
        bool portable;
    } chassis[] = {{nullptr, false}, {"3", false}, {"8", true},  {"9", true},  {"10", true}, {"11", true},
                   {"12", true},     {"13", false}, {"14", true}, {"30", true}, {"31", true}, {"32", true},
                   {"33", false}};
    for (const auto& c : chassis) {
        FakeMachineSteps::Script script;
        auto machine = NewMachine(script);
        if (c.chassis)
            machine->SetMachineAttribute(CWString("ChassisTypes"), CWString(c.chassis));
        EXPECT_EQ(machine->IsPortable(), c.portable) << (c.chassis ? c.chassis : "absent");
    }
}

TEST(Machine, ProductKeyCountsUnlessMasked)
{
    ScopedLocalMachine local({"00:11:22:33:44:55"}, {"127.0.0.1"});
    const struct {
        const char* key;  // null: absent
        bool has;
    } cases[] = {
        {nullptr, false},         {"XXXXX-XXXXX-XXXXX-XXXXX-ABCDE", false}, {"xxxxx-12345", false},
        {"ABCDE-12345", true},    {"XXXX", true},                           {"", true},
    };
    for (const auto& c : cases) {
        FakeMachineSteps::Script script;
        auto machine = NewMachine(script);
        if (c.key)
            machine->SetMachineAttribute(CWString("ProductKey"), CWString(c.key));
        EXPECT_EQ(machine->HasProductKey(), c.has) << (c.key ? c.key : "absent");
    }
}

TEST(Machine, ScanRunsRegistryThenWmiThenSoftware)
{
    ScopedLocalMachine local({"00:11:22:33:44:55"}, {"127.0.0.1"});
    const struct {
        bool registry;
        bool wmi;
        bool result;
    } cases[] = {{true, true, true}, {true, false, true}, {false, true, true}, {false, false, false}};
    for (const auto& c : cases) {
        FakeMachineSteps::Script script;
        script.registry = [&](CMachine& m) {
            m.SetMachineAttribute(CWString("OS"), CWString("from the registry"));
            m.statusFlags |= CMachine::kSoftwareIncomplete;
            return c.registry;
        };
        script.wmi = [&](CMachine& m) {
            m.SetMachineAttribute(CWString("OS"), CWString("from WMI"));
            m.SetMachineAttribute(CWString("UUID"), CWString(""));
            // The installer products come last in the WMI step; the list is written after it.
            m.GetSoftwareList().Add(SoftwareItem(CWString("Product"), CWString("1.0"), CWString()));
            return c.wmi;
        };
        auto machine = NewMachine(script);
        machine->statusFlags = 0xFF;
        script.calls.clear();

        EXPECT_EQ(machine->Scan(), c.result) << c.registry << c.wmi;
        EXPECT_EQ(script.calls, (std::vector<std::string>{"ScanRegistry", "ScanWMI"}));
        EXPECT_EQ(machine->statusFlags, CMachine::kSoftwareIncomplete);
        EXPECT_EQ(AttributesOf(machine->GetMachine()), (Attributes{
                                                           {"ip", "127.0.0.1"},
                                                           {"mac1", "00:11:22:33:44:55"},
                                                           {"VirtualMachine", "false"},
                                                           {"IsAgentPC", "true"},
                                                           {"OS", "from WMI"},
                                                           {"UUID", ""},
                                                       }));
        ASSERT_NE(machine->GetSoftware(), nullptr);
        EXPECT_EQ(machine->GetSoftware(), machine->GetMachine()->LastChild());
        EXPECT_STREQ(machine->GetSoftware()->FirstChildElement("item")->GetText(), "Product");
        EXPECT_EQ(machine->GetSoftwareItemCount(), -1);
        machine->statusFlags = 0;
        EXPECT_EQ(machine->GetSoftwareItemCount(), 1);
    }
}

TEST(Machine, BaseStepsCollectNothingAndSayWmiDataIsMissing)
{
    ScopedLocalMachine local({"00:11:22:33:44:55"}, {"127.0.0.1"});
    CMachine machine(CWString("127.0.0.1"), CWString(), CWString(), CMachine::kDocumentCodePage, nullptr, nullptr,
                     new CMSIWrapper(), nullptr, new CMachineSteps());
    EXPECT_TRUE(machine.Scan());
    EXPECT_EQ(machine.statusFlags, CMachine::kNoWmiGeneralData);
    EXPECT_EQ(machine.GetHardwareItemCount(), -1);
    EXPECT_EQ(machine.GetSoftwareItemCount(), 0);
    ASSERT_NE(machine.GetSoftware(), nullptr);
    EXPECT_STREQ(machine.GetSoftware()->Value(), "software");
}

}  // namespace
