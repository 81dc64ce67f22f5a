#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "foundation/CodePages.h"
#include "inventory/WmiQueryCatalogue.h"
#include "platform/CWMI.h"
#include "platform/posix/host/HostWmi.h"
#include "platform/posix/wql/Wql.h"
#include "support/CapturingDebugger.h"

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
    EXPECT_EQ(Rows(*wmi, "SELECT Caption, LastBootUpTime, OSType, SerialNumber, Version FROM Win32_OperatingSystem"),
              std::vector<std::string>{"Caption=Debian GNU/Linux 12 (bookworm)|"
                                       "LastBootUpTime=20261216172306.000000+060|OSType=36|"
                                       "SerialNumber=49c21ea550d8905f108134d99efc5b2c|Version=6.18.44-fc-v2771"});
    EXPECT_EQ(Rows(*wmi, "SELECT Name, NumberOfProcessors, Manufacturer, TotalPhysicalMemory FROM Win32_ComputerSystem"),
              std::vector<std::string>{"Manufacturer=-|Name=vm|NumberOfProcessors=1|TotalPhysicalMemory=25275940864"});
    EXPECT_EQ(Rows(*wmi, "SELECT Name, Manufacturer, MaxClockSpeed, DeviceID FROM Win32_Processor"),
              std::vector<std::string>{
                  "DeviceID=CPU0|Manufacturer=GenuineIntel|MaxClockSpeed=1995|Name=Intel(R) Xeon(R) Processor @ 2.00GHz"});
    // loop and zram devices are no drives; virtio has no model and a PCI vendor number.
    EXPECT_EQ(Rows(*wmi, "SELECT DeviceID, InterfaceType, Size, Model, Manufacturer, Partitions FROM Win32_DiskDrive"),
              std::vector<std::string>{
                  "DeviceID=/dev/vda|InterfaceType=SCSI|Manufacturer=-|Model=-|Partitions=0|Size=274877906944"});
    // The loopback and ifb0 are virtual; eth0 is named by its driver.
    EXPECT_EQ(Rows(*wmi, "SELECT Name, ProductName, AdapterType, MACAddress, DeviceID FROM Win32_NetworkAdapter "
                         "WHERE AdapterType='Ethernet 802.3' AND NOT ProductName like '%Miniport%'"),
              std::vector<std::string>{
                  "AdapterType=Ethernet 802.3|DeviceID=4|MACAddress=02:FC:00:00:00:01|Name=eth0|ProductName=virtio_net"});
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
