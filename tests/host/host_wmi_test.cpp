#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "foundation/CodePages.h"
#include "inventory/WmiQueryCatalogue.h"
#include "platform/CWMI.h"
#include "platform/posix/host/HostNetwork.h"
#include "platform/posix/host/HostWmi.h"
#include "platform/posix/wql/Wql.h"
#include "support/CapturingDebugger.h"
#include "support/TempDir.h"
#include "support/TimeZone.h"

#include "HostTrees.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace {

const std::string kHosts = std::string(ASSETSCAN_TEST_DATA_DIR) + "/hosts/";

std::u16string Wide(const std::string& text)
{
    std::u16string out;
    HD_PortableMultiByteToWide(HD_CP_UTF8, text, false, out);
    return out;
}

std::string Narrow(std::u16string_view text)
{
    std::string out;
    HD_PortableWideToMultiByte(HD_CP_UTF8, text, '?', out);
    return out;
}

// The text of each selected property of each row, "Name=text" joined by "|", NULL as "Name=-".
std::vector<std::string> Rows(const CHostWmi& wmi, const std::string& query)
{
    const CWqlResult result = ExecuteWql(Wide(query), wmi);
    EXPECT_EQ(result.status, 0) << query << ": " << result.reason;
    std::vector<std::string> rows;
    for (const CWqlInstance& instance : result.rows) {
        std::string row;
        for (const auto& [name, value] : instance) {
            std::u16string text;
            const bool has = WmiValueToText(value, u'.', text) || WmiArrayToText(value, u'.', text);
            row += (row.empty() ? "" : "|") + Narrow(name) + "=" + (has ? Narrow(text) : "-");
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(HostWmi, AVirtualMachineWithoutFirmwareTables)
{
    CCapturingDebugger log;
    const auto wmi = CHostWmi::Read(kHosts + "debian-vm", 60, log);
    // The distribution's release as /etc/debian_version tells it; the kernel's is the build.
    EXPECT_EQ(Rows(*wmi, "SELECT Caption, LastBootUpTime, OSType, SerialNumber, Version, BuildNumber, OSArchitecture "
                         "FROM Win32_OperatingSystem"),
              std::vector<std::string>{"BuildNumber=6.18.44-fc-v2771|Caption=Debian GNU/Linux 12 (bookworm)|"
                                       "LastBootUpTime=20261216172306.000000+060|OSArchitecture=64-bit|OSType=36|"
                                       "SerialNumber=49c21ea550d8905f108134d99efc5b2c|Version=12.11"});
    EXPECT_EQ(Rows(*wmi, "SELECT Name, NumberOfProcessors, Manufacturer, TotalPhysicalMemory FROM Win32_ComputerSystem"),
              std::vector<std::string>{"Manufacturer=-|Name=vm|NumberOfProcessors=1|TotalPhysicalMemory=25275940864"});
    EXPECT_EQ(Rows(*wmi, "SELECT Name, Manufacturer, MaxClockSpeed, DeviceID FROM Win32_Processor"),
              std::vector<std::string>{
                  "DeviceID=CPU0|Manufacturer=GenuineIntel|MaxClockSpeed=1995|Name=Intel(R) Xeon(R) Processor @ 2.00GHz"});
    // loop and zram devices are no drives; virtio has no model and a PCI vendor number.
    EXPECT_EQ(Rows(*wmi, "SELECT DeviceID, InterfaceType, Size, Model, Manufacturer, Partitions FROM Win32_DiskDrive"),
              std::vector<std::string>{
                  "DeviceID=/dev/vda|InterfaceType=SCSI|Manufacturer=-|Model=-|Partitions=0|Size=274877906944"});
    // The loopback and ifb0 are virtual; eth0 is named by its driver (virtio has no PCI ids of
    // its own) and its interface name is its id.
    EXPECT_EQ(Rows(*wmi, "SELECT Name, ProductName, AdapterType, MACAddress, DeviceID FROM Win32_NetworkAdapter "
                         "WHERE AdapterType='Ethernet 802.3' AND NOT ProductName like '%Miniport%'"),
              std::vector<std::string>{
                  "AdapterType=Ethernet 802.3|DeviceID=eth0|MACAddress=02:FC:00:00:00:01|Name=virtio_net|ProductName=virtio_net"});
    // One bank from /proc/meminfo where no SMBIOS table is readable.
    EXPECT_EQ(Rows(*wmi, "SELECT Capacity, MemoryType, BankLabel FROM Win32_PhysicalMemory"),
              std::vector<std::string>{"BankLabel=-|Capacity=25275940864|MemoryType=0"});
    // Without DMI there is no firmware instance and no input device, and each missing source
    // says so once.
    for (const char* query : {"SELECT SerialNumber FROM Win32_BIOS", "SELECT UUID FROM Win32_ComputerSystemProduct",
                              "SELECT Name FROM Win32_Keyboard", "SELECT Name FROM Win32_CDROMDrive"})
        EXPECT_TRUE(Rows(*wmi, query).empty()) << query;
    const auto& entries = log.entries;
    const auto dmiLines = std::count_if(entries.begin(), entries.end(), [](const auto& entry) {
        return entry.text.find("CHostWmi::Read cannot read ") == 0 && entry.text.find("sys/class/dmi/id") != std::string::npos;
    });
    EXPECT_EQ(dmiLines, 1);
}

// The adapters that identify the host, in the order a Windows host lists its adapters, over
// trees of interfaces as the kernel shows them: made-up addresses (ifb, veth, most bridges and
// tun devices) and addresses that are not six bytes never count, a virtual interface never
// comes before a real card.
TEST(HostWmi, AdaptersThatIdentifyTheHost)
{
    struct Case {
        const char* what;
        std::vector<FakeInterface> interfaces;
        std::vector<std::string> macs;     // GetAdaptersInfo, in order
        std::vector<std::string> adapters; // Win32_NetworkAdapter: DeviceID, Name, MACAddress
    };
    const Case cases[] = {
        {"ifb devices numbered before the card",
         {{"lo", 1, false, 0, "00:00:00:00:00:00", "", "", 772}, {"ifb0", 2, false, 1, "92:09:ac:7c:b9:47"},
          {"ifb1", 3, false, 1, "36:5c:4b:ab:65:c8"}, {"eth0", 4, true, 0, "52:54:00:12:34:56", "e1000", "8086:100e"}},
         {"52:54:00:12:34:56"},
         {"eth0|Intel Corporation 82540EM Gigabit Ethernet Controller|52:54:00:12:34:56"}},
        {"a bridge with its card, veth pairs, docker and a tun device",
         {{"br0", 2, false, 2, "52:54:00:aa:bb:01"}, {"enp3s0", 3, true, 0, "52:54:00:aa:bb:01", "r8169", "10ec:8168"},
          {"docker0", 4, false, 1, "02:42:8e:11:22:33"}, {"veth1a2b", 5, false, 1, "e6:1f:00:11:22:33"},
          {"tun0", 6, false, -1, "", "", "", 65534}, {"virbr0", 7, false, 3, "52:54:00:5e:6f:70"}},
         {"52:54:00:aa:bb:01", "52:54:00:5e:6f:70"},
         {"enp3s0|Realtek Semiconductor Co., Ltd. RTL8111/8168/8411 PCI Express Gigabit Ethernet Controller|"
          "52:54:00:AA:BB:01"}},
        {"a virtual interface with a permanent address after every card",
         {{"dummy0", 1, false, 0, "16:00:00:00:00:01"}, {"eth2", 4, true, 0, "52:54:00:00:00:03", "e1000", "8086:100e"},
          {"eth0", 2, true, 0, "52:54:00:00:00:01", "e1000", "8086:100e"},
          {"eth1", 3, true, -1, "52:54:00:00:00:02", "e1000", "8086:100e"}},
         {"52:54:00:00:00:01", "52:54:00:00:00:02", "52:54:00:00:00:03", "16:00:00:00:00:01"},
         {"eth0|Intel Corporation 82540EM Gigabit Ethernet Controller|52:54:00:00:00:01",
          "eth1|Intel Corporation 82540EM Gigabit Ethernet Controller|52:54:00:00:00:02",
          "eth2|Intel Corporation 82540EM Gigabit Ethernet Controller|52:54:00:00:00:03"}},
        {"cards whose address is made up, not six bytes or zero",
         {{"usb0", 2, true, 1, "3a:5f:00:11:22:33", "cdc_ether"}, {"ib0", 3, true, 0,
          "80:00:02:08:fe:80:00:00:00:00:00:00:00:02:c9:03:00:0a:4b:71", "mlx4_core", "15b3:1003", 32},
          {"eth0", 4, true, 0, "00:00:00:00:00:00", "e1000", "8086:100e"},
          {"wlan0", 5, true, 3, "7c:2a:31:00:11:22", "iwlwifi"}},
         {"7c:2a:31:00:11:22"},
         {"eth0|Intel Corporation 82540EM Gigabit Ethernet Controller|-", "ib0|mlx4_core|-", "usb0|cdc_ether|-",
          "wlan0|iwlwifi|7C:2A:31:00:11:22"}},
    };
    const std::string pciIds = "8086  Intel Corporation\n\t100e  82540EM Gigabit Ethernet Controller\n"
                               "10ec  Realtek Semiconductor Co., Ltd.\n"
                               "\t8168  RTL8111/8168/8411 PCI Express Gigabit Ethernet Controller\n";
    for (const Case& c : cases) {
        TempDir root;
        WriteFile(root.Path() / "usr/share/misc/pci.ids", pciIds);
        for (const FakeInterface& net : c.interfaces)
            AddInterface(root.Path(), net);
        CHostNetworkSource source(root.Dir());
        std::vector<CNetworkSource::AdapterAddress> macs;
        EXPECT_EQ(source.GetAdaptersInfo(macs), DWORD(ERROR_SUCCESS)) << c.what;
        std::vector<std::string> texts;
        for (const auto& mac : macs) {
            EXPECT_EQ(mac.length, 6u) << c.what;
            const auto& b = mac.bytes;
            char text[18];
            std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", b[0], b[1], b[2], b[3], b[4], b[5]);
            texts.push_back(text);
        }
        EXPECT_EQ(texts, c.macs) << c.what;

        CCapturingDebugger log;
        const auto wmi = CHostWmi::Read(root.Dir(), 0, log);
        std::vector<std::string> adapters;
        for (const std::string& row : Rows(*wmi, "SELECT DeviceID, Name, MACAddress FROM Win32_NetworkAdapter")) {
            // "DeviceID=..|MACAddress=..|Name=.." as "id|name|mac"
            std::vector<std::string> values;
            for (std::size_t at = 0; at <= row.size();) {
                const std::size_t bar = std::min(row.find('|', at), row.size());
                const std::string field = row.substr(at, bar - at);
                values.push_back(field.substr(field.find('=') + 1));
                at = bar + 1;
            }
            adapters.push_back(values[0] + "|" + values[2] + "|" + values[1]);
        }
        EXPECT_EQ(adapters, c.adapters) << c.what;
    }
}

// The address table puts the identifying adapters' addresses first, whatever order the system
// lists them in: a bridge or docker0 listed before the card never becomes the primary address.
TEST(HostNetwork, TheCardsAddressComesFirstInTheTable)
{
    using Listing = std::vector<std::pair<std::string, std::uint32_t>>;
    const std::uint32_t loopback = 0x0100007F, bridge = 0x017AA8C0, docker = 0x010011AC, card = 0x1401A8C0,
                        second = 0x1402A8C0;
    struct Case {
        const char* what;
        Listing listing;
        std::vector<std::uint32_t> table;
    };
    const Case cases[] = {
        {"bridges listed before the card",
         {{"lo", loopback}, {"br0", bridge}, {"docker0", docker}, {"eth0", card}},
         {card, loopback, bridge, docker}},
        {"two cards by interface index, not by listing",
         {{"docker0", docker}, {"eth1", second}, {"eth0", card}},
         {card, second, docker}},
        {"an interface gone from /sys keeps its place among the rest",
         {{"br0", bridge}, {"tap9", 0x0A0A0A0A}, {"eth0", card}},
         {card, bridge, 0x0A0A0A0A}},
        {"no address", {}, {}},
    };
    TempDir root;
    const FakeInterface interfaces[] = {
        {"lo", 1, false, 0, "00:00:00:00:00:00", "", "", 772},
        {"eth0", 2, true, 0, "52:54:00:00:00:01", "e1000", "8086:100e"},
        {"eth1", 3, true, 0, "52:54:00:00:00:02", "e1000", "8086:100e"},
        {"br0", 4, false, 1, "6e:1f:3a:00:00:01"},
        {"docker0", 5, false, 1, "02:42:ac:11:00:01"},
    };
    for (const FakeInterface& net : interfaces)
        AddInterface(root.Path(), net);
    for (const Case& c : cases) {
        CHostNetworkSource source(root.Dir(), [&](Listing& out) {
            out = c.listing;
            return true;
        });
        std::vector<std::uint32_t> table{1, 2};
        EXPECT_TRUE(source.GetIpAddrTable(table)) << c.what;
        EXPECT_EQ(table, c.table) << c.what;
    }

    CHostNetworkSource unlisted(root.Dir(), [](Listing&) { return false; });
    std::vector<std::uint32_t> table{1, 2};
    EXPECT_FALSE(unlisted.GetIpAddrTable(table));
    EXPECT_TRUE(table.empty());
}

// The operating system's install date is the oldest package's: upgrades never move it.
TEST(HostWmi, InstallDateIsTheOldestPackagesDate)
{
    TempDir root;
    WriteFile(root.Path() / "etc/os-release", "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nVERSION_ID=\"12\"\n");
    const std::pair<const char*, std::time_t> lists[] = {
        {"libc6:amd64.list", 1750000000},  // upgraded 2025-06-15 15:06 UTC
        {"base-files.list", 1684000000},   // installed 2023-05-13 17:46 UTC
        {"apt.list", 1765000000}};         // upgraded 2025-12-06
    for (const auto& [name, time] : lists) {
        const auto path = root.Path() / "var/lib/dpkg/info" / name;
        WriteFile(path, "/.\n");
        const struct timespec times[2] = {{time, 0}, {time, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
    CCapturingDebugger log;
    const auto wmi = CHostWmi::Read(root.Dir(), 120, log);
    EXPECT_EQ(Rows(*wmi, "SELECT InstallDate FROM Win32_OperatingSystem"),
              std::vector<std::string>{"InstallDate=20230513194640.000000+120"});
}

TEST(HostWmi, FirmwareIdentityAndInputDevicesOfADesktop)
{
    CCapturingDebugger log;
    const auto wmi = CHostWmi::Read(kHosts + "dmi-desktop", 0, log);
    EXPECT_EQ(Rows(*wmi, "SELECT Manufacturer, Model FROM Win32_ComputerSystem"),
              std::vector<std::string>{"Manufacturer=Gigabyte Technology Co., Ltd.|Model=B450M DS3H"});
    // The serial numbers and the UUID are root's only: NULL, not empty.
    EXPECT_EQ(Rows(*wmi, "SELECT Name, Manufacturer, SMBIOSBIOSVersion, SerialNumber FROM Win32_BIOS"),
              std::vector<std::string>{"Manufacturer=American Megatrends Inc.|Name=F12|SerialNumber=-|SMBIOSBIOSVersion=F12"});
    EXPECT_EQ(Rows(*wmi, "SELECT UUID FROM Win32_ComputerSystemProduct"), std::vector<std::string>{"UUID=-"});
    EXPECT_EQ(Rows(*wmi, "SELECT Manufacturer, Product, SerialNumber FROM Win32_BaseBoard"),
              std::vector<std::string>{"Manufacturer=Gigabyte Technology Co., Ltd.|Product=B450M DS3H-CF|SerialNumber=-"});
    EXPECT_EQ(Rows(*wmi, "SELECT ChassisTypes, SerialNumber FROM Win32_SystemEnclosure"),
              std::vector<std::string>{"ChassisTypes=3|SerialNumber=-"});
    EXPECT_EQ(Rows(*wmi, "SELECT Name, DeviceID FROM Win32_Keyboard"),
              std::vector<std::string>{"DeviceID=/devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.0/0003:046D:C31C.0001/"
                                       "input/input3|Name=Logitech USB Keyboard"});
    EXPECT_EQ(Rows(*wmi, "SELECT Name, DeviceInterface FROM Win32_PointingDevice"),
              std::vector<std::string>{"DeviceInterface=162|Name=Logitech USB Optical Mouse"});
    // Display and audio functions of the PCI bus, named from pci.ids.
    EXPECT_EQ(Rows(*wmi, "SELECT Name, DeviceID FROM Win32_VideoController"),
              std::vector<std::string>{"DeviceID=0000:01:00.0|Name=NVIDIA Corporation GP107 [GeForce GTX 1050 Ti]"});
    EXPECT_EQ(Rows(*wmi, "SELECT Name, Manufacturer FROM Win32_SoundDevice"),
              std::vector<std::string>{
                  "Manufacturer=NVIDIA Corporation|Name=NVIDIA Corporation GP107GL High Definition Audio Controller"});
    // No release file: the kernel's own name; no /proc/cpuinfo: no processor. Never a failure.
    EXPECT_EQ(Rows(*wmi, "SELECT Caption FROM Win32_OperatingSystem"), std::vector<std::string>{"Caption=Linux"});
    EXPECT_TRUE(Rows(*wmi, "SELECT Name FROM Win32_Processor").empty());
}

// Every row of the catalogue is a valid query here: each instance has the properties the
// catalogue selects, so no row fails as an invalid query would on Windows.
TEST(HostWmi, EveryCatalogueRowRunsOnBothFixtures)
{
    for (const char* host : {"debian-vm", "dmi-desktop"}) {
        CCapturingDebugger log;
        const auto wmi = CHostWmi::Read(kHosts + host, 0, log);
        for (const WmiQueryDefinition* row = g_wmiQueries; row->section[0]; ++row) {
            const CWqlResult result = ExecuteWql(Wide(row->query), *wmi);
            EXPECT_EQ(result.status, 0) << host << ": " << row->query << ": " << result.reason;
        }
    }
}

TEST(HostWmi, ThisMachinesOwnFilesAnswerTheGeneralRows)
{
    CCapturingDebugger log;
    const auto wmi = CHostWmi::Read("/", LocalOffsetMinutes(0), log);
    CWMI client(CHostWmi::NewApi(wmi, log), log);
    ASSERT_TRUE(client.Open(u"\\\\127.0.0.1\\ROOT\\CIMV2", nullptr, nullptr, true));
    ASSERT_TRUE(client.OpenQuery(CWString(u"SELECT Caption, LastBootUpTime FROM Win32_OperatingSystem"), 30000));
    CWString caption, boot;
    ASSERT_TRUE(client.GetProperty(caption, CWString(u"Caption")));
    ASSERT_TRUE(client.GetProperty(boot, CWString(u"LastBootUpTime")));
    EXPECT_FALSE(caption.IsEmpty());
    EXPECT_EQ(boot.GetLength(), 25u);
    const auto system = wmi->Instances(u"Win32_ComputerSystem");
    ASSERT_TRUE(system && system->size() == 1);
    const auto processors = wmi->Instances(u"Win32_Processor");
    ASSERT_TRUE(processors && !processors->empty());
    for (const WmiQueryDefinition* row = g_wmiQueries; row->section[0]; ++row)
        EXPECT_EQ(ExecuteWql(Wide(row->query), *wmi).status, 0) << row->query;
}

} // namespace
