#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <string>

#include "document/CMachine.h"
#include "document/CScanDB.h"
#include "platform/posix/host/HostMachine.h"

namespace {

const std::string kHosts = std::string(ASSETSCAN_TEST_DATA_DIR) + "/hosts/";

// The inventory's own steps over the fixture host: its caption as the operating system and the
// first product, its hardware as items, its installed packages after it.
TEST(HostMachine, TheFixtureHostScansIntoOneMachineElement)
{
    std::unique_ptr<CMachine> machine(
        NewHostMachine(kHosts + "debian-vm", CWString(u"127.0.0.1"), CWString(), CWString()));
    ASSERT_TRUE(machine->GetMachine());
    EXPECT_TRUE(machine->Scan());
    const TiXmlElement& element = *machine->GetMachine();
    EXPECT_STREQ(element.Attribute("OS"), "Debian GNU/Linux 12 (bookworm)");
    EXPECT_STREQ(element.Attribute("SerialNumber"), "49c21ea550d8905f108134d99efc5b2c");
    EXPECT_STREQ(element.Attribute("TotalPhysicalMemory"), "25275940864");
    std::string types;
    for (const TiXmlElement* item = element.FirstChildElement("hardware")->FirstChildElement("item"); item;
         item = item->NextSiblingElement("item"))
        types += std::string(item->Attribute("type")) + " ";
    EXPECT_EQ(types, "1 9 11 13 ");
    std::string software;
    for (const TiXmlElement* item = element.FirstChildElement("software")->FirstChildElement("item"); item;
         item = item->NextSiblingElement("item"))
        software += std::string(item->GetText()) + "|";
    EXPECT_EQ(software, "Debian GNU/Linux 12 (bookworm)|adduser|binutils-common|libc6|");
}

// The Linux program's start-up sets the default factory; a database with its own keeps it.
TEST(HostMachine, TheDefaultFactoryBuildsEveryMachineOfADatabaseWithoutItsOwn)
{
    int made = 0;
    CScanDB::SetDefaultMachineFactory([&](const CWString& ip, const CWString& name, const CWString& domain) {
        ++made;
        return NewHostMachine(kHosts + "debian-vm", ip, name, domain);
    });
    {
        CScanDB db;
        long reason = 0;
        std::unique_ptr<CMachine> machine(db.AddMachine(CWString(u"127.0.0.1"), CWString(), CWString(), reason));
        EXPECT_EQ(made, 1);
        CScanDB own;
        own.SetMachineFactory([](const CWString& ip, const CWString& name, const CWString& domain) {
            return new CMachine(ip, name, domain, CMachine::kDocumentCodePage);
        });
        std::unique_ptr<CMachine> other(own.AddMachine(CWString(u"127.0.0.1"), CWString(), CWString(), reason));
        EXPECT_EQ(made, 1);
    }
    CScanDB::SetDefaultMachineFactory(nullptr);
}

} // namespace
