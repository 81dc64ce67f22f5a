#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <string>

#include "document/CMachine.h"
#include "document/CScanDB.h"
#include "platform/posix/host/HostMachine.h"
#include "support/CapturingDebugger.h"
#include "support/InventoryLogCapture.h"
#include "support/TempDir.h"

#include "HostTrees.h"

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
    EXPECT_EQ(software, "Debian GNU/Linux 12 (bookworm)|adduser|binutils-common|dpkg|libc6|libc6:i386|");
}

// A tree with the SMBIOS table root reads: two DDR4 modules of one channel, one DDR5 module.
TEST(HostMachine, MemoryIsTheHostsWhoeverRunsTheScanAndModulesKeepTheirSizes)
{
    TempDir root;
    std::filesystem::copy(kHosts + "debian-vm", root.Path(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks);
    WriteFile(root.Path() / "sys/firmware/dmi/tables/DMI",
              MemoryRecord(0x4000, 0, 0x1A, 3200, {"DIMM 0", "P0 CHANNEL B", "Samsung"}) +
                  MemoryRecord(0x4000, 0, 0x1A, 3200, {"DIMM 1", "P0 CHANNEL B", "Samsung"}) +
                  MemoryRecord(0x7FFF, 32768, 0x22, 4800, {"DIMM 0", "P0 CHANNEL A", "Kingston"}));
    for (const bool root_reads_dmi : {true, false}) {
        if (!root_reads_dmi)
            std::filesystem::remove(root.Path() / "sys/firmware/dmi/tables/DMI");
        std::unique_ptr<CMachine> machine(NewHostMachine(root.Dir(), CWString(u"127.0.0.1"), CWString(), CWString()));
        EXPECT_TRUE(machine->Scan());
        const TiXmlElement& element = *machine->GetMachine();
        // MemTotal of /proc/meminfo, not the modules' 64 GiB.
        EXPECT_STREQ(element.Attribute("TotalPhysicalMemory"), "25275940864");
        std::string modules;
        for (const TiXmlElement* item = element.FirstChildElement("hardware")->FirstChildElement("item"); item;
             item = item->NextSiblingElement("item")) {
            if (std::string(item->Attribute("type")) == "11")
                modules += std::string(item->Attribute("id")) + "=" + item->Attribute("name") + ":" +
                           item->FirstChildElement("Capacity")->GetText() + "|";
        }
        EXPECT_EQ(modules, root_reads_dmi ? "P0 CHANNEL B DIMM 0=DDR4:17179869184|P0 CHANNEL B DIMM 1=DDR4:17179869184|"
                                            "P0 CHANNEL A=DDR5:34359738368|"
                                          : "11001=Physical Memory:25275940864|");
    }
}

// Windows' registry, product keys and server information have no Linux counterpart: a host's
// scan says what it read, never that those failed.
TEST(HostMachine, StepsThatCannotApplyOnLinuxLeaveNoFailureLine)
{
    CCapturingDebugger* log = new CCapturingDebugger();
    CDebugger* previous = HD_SetDebugger(log);
    InventoryLogCapture inventory;
    {
        std::unique_ptr<CMachine> machine(
            NewHostMachine(kHosts + "debian-vm", CWString(u"127.0.0.1"), CWString(), CWString()));
        EXPECT_TRUE(machine->Scan());
    }
    std::vector<std::string> lines = inventory.Texts();
    for (const auto& entry : log->entries)
        lines.push_back(entry.text);
    HD_SetDebugger(previous);
    delete log;
    bool listed = false;
    for (const std::string& line : lines) {
        for (const char* windowsOnly : {"RegOpenKey", "Registry", "product key", "NetServerGetInfo",
                                        "NetWkstaUserGetInfo", "rpm is not installed", "Uninstall"})
            EXPECT_EQ(line.find(windowsOnly), std::string::npos) << line;
        listed = listed || line == "CHostInstaller lists 5 installed packages";
    }
    EXPECT_TRUE(listed);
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
