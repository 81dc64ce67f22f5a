#include <gtest/gtest.h>

#include "platform/posix/host/HostText.h"

#include "HostTrees.h"

namespace {

TEST(HostText, OsReleaseValuesAreUnquoted)
{
    const auto fields = ParseOsRelease("PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"
                                       "# a comment\n"
                                       "ID=debian\n"
                                       "NAME='Fedora Linux'\n"
                                       "VARIANT=\"say \\\"hi\\\" \\\\ \\$x\"\n"
                                       "BROKEN=\"no end\n"
                                       "=nokey\r\n"
                                       "VERSION_ID=12\r\n");
    const std::map<std::string, std::string> expected = {{"PRETTY_NAME", "Debian GNU/Linux 12 (bookworm)"},
                                                          {"ID", "debian"},
                                                          {"NAME", "Fedora Linux"},
                                                          {"VARIANT", "say \"hi\" \\ $x"},
                                                          {"VERSION_ID", "12"}};
    EXPECT_EQ(fields, expected);
}

// A host without os-release: its distribution's own release file, as os-release would say it.
TEST(HostText, ReleaseFilesOfHostsWithoutOsRelease)
{
    using Fields = std::map<std::string, std::string>;
    struct Case {
        Fields (*parse)(std::string_view);
        const char* text;
        Fields fields;
    };
    const Case cases[] = {
        {DebianVersionFields, "12.7\n",
         {{"NAME", "Debian GNU/Linux"}, {"VERSION_ID", "12.7"}, {"PRETTY_NAME", "Debian GNU/Linux 12.7"}}},
        {DebianVersionFields, "trixie/sid\n",
         {{"NAME", "Debian GNU/Linux"}, {"VERSION_ID", "trixie/sid"}, {"PRETTY_NAME", "Debian GNU/Linux trixie/sid"}}},
        {DebianVersionFields, "\n12.7\n", {}},
        {RedHatReleaseFields, "Rocky Linux release 9.3 (Blue Onyx)\n",
         {{"NAME", "Rocky Linux"}, {"VERSION_ID", "9.3"}, {"PRETTY_NAME", "Rocky Linux release 9.3 (Blue Onyx)"}}},
        {RedHatReleaseFields, "CentOS release 6.10 (Final)\r\n",
         {{"NAME", "CentOS"}, {"VERSION_ID", "6.10"}, {"PRETTY_NAME", "CentOS release 6.10 (Final)"}}},
        {RedHatReleaseFields, "Some Linux 7\n", {{"NAME", "Some Linux 7"}, {"PRETTY_NAME", "Some Linux 7"}}},
        {RedHatReleaseFields, "", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.parse(c.text), c.fields) << c.text;
}

TEST(HostText, CpuInfoGivesOnePackagePerPhysicalId)
{
    struct Case {
        const char* name;
        const char* text;
        std::size_t packages;
        unsigned logicalOfFirst;
        const char* model;
        unsigned mhz;
    };
    const Case cases[] = {
        {"two logical processors of one package (this machine)",
         "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Xeon(R) Processor @ 2.00GHz\n"
         "cpu MHz\t\t: 1995.311\nphysical id\t: 0\n\n"
         "processor\t: 1\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Xeon(R) Processor @ 2.00GHz\n"
         "cpu MHz\t\t: 1995.311\nphysical id\t: 0\n\n",
         1, 2, "Intel(R) Xeon(R) Processor @ 2.00GHz", 1995},
        {"two sockets",
         "processor\t: 0\nmodel name\t: AMD EPYC 7302\ncpu MHz\t\t: 2999.6\nphysical id\t: 0\n\n"
         "processor\t: 1\nmodel name\t: AMD EPYC 7302\ncpu MHz\t\t: 2999.6\nphysical id\t: 1\n\n",
         2, 1, "AMD EPYC 7302", 3000},
        {"no physical id (ARM, some virtual machines)",
         "processor\t: 0\nBogoMIPS\t: 48.00\n\nprocessor\t: 1\nBogoMIPS\t: 48.00\n", 1, 2, "", 0},
        {"empty", "", 0, 0, "", 0},
    };
    for (const Case& c : cases) {
        const auto packages = ParseCpuInfo(c.text);
        ASSERT_EQ(packages.size(), c.packages) << c.name;
        if (packages.empty())
            continue;
        EXPECT_EQ(packages[0].logicalProcessors, c.logicalOfFirst) << c.name;
        EXPECT_EQ(packages[0].modelName, c.model) << c.name;
        EXPECT_EQ(packages[0].mhz, c.mhz) << c.name;
    }
}

TEST(HostText, MemTotalAndBootTime)
{
    EXPECT_EQ(ParseMemTotal("MemTotal:       24683536 kB\nMemFree:        15311724 kB\n"), 24683536ull * 1024);
    EXPECT_EQ(ParseMemTotal("MemFree:        15311724 kB\n"), std::nullopt);
    EXPECT_EQ(ParseMemTotal("MemTotal:       lots\n"), std::nullopt);
    EXPECT_EQ(ParseBootTime("cpu  1 2 3\nbtime 1797438186\nprocesses 9\n"), 1797438186);
    EXPECT_EQ(ParseBootTime("cpu  1 2 3\n"), std::nullopt);
    EXPECT_EQ(ParseBootTime("btime x\n"), std::nullopt);
}

TEST(HostText, CimDateTimeIsLocalTimeWithItsOffset)
{
    struct Case {
        std::int64_t seconds;
        int offset;
        const char* expected;
    };
    const Case cases[] = {
        {1797438186, 0, "20261216162306.000000+000"},
        {1797438186, 60, "20261216172306.000000+060"},
        {1797438186, -300, "20261216112306.000000-300"},
        {0, 330, "19700101053000.000000+330"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CimDateTime(c.seconds, c.offset), c.expected) << c.offset;
}

TEST(HostText, InputDevicesAreKeyboardsWithLetterKeysAndMice)
{
    const char text[] =
        "I: Bus=0019 Vendor=0000 Product=0001 Version=0000\nN: Name=\"Power Button\"\n"
        "P: Phys=LNXPWRBN/button/input0\nS: Sysfs=/devices/LNXSYSTM:00/LNXPWRBN:00/input/input0\n"
        "H: Handlers=kbd event0 \nB: KEY=10000000000000 0\n\n"
        "I: Bus=0011 Vendor=0001 Product=0001 Version=ab41\nN: Name=\"AT Translated Set 2 keyboard\"\n"
        "P: Phys=isa0060/serio0/input0\nS: Sysfs=/devices/platform/i8042/serio0/input/input1\n"
        "H: Handlers=sysrq kbd event1 leds \nB: KEY=402000000 3803078f800d001 feffffdfffefffff fffffffffffffffe\n\n"
        "I: Bus=0011 Vendor=0002 Product=0013 Version=0006\nN: Name=\"VirtualPS/2 VMware VMMouse\"\n"
        "P: Phys=isa0060/serio1/input1\nS: Sysfs=/devices/platform/i8042/serio1/input/input4\n"
        "H: Handlers=mouse0 event2 \nB: KEY=70000 0 0 0 0\n";
    const auto devices = ParseInputDevices(text);
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].name, "AT Translated Set 2 keyboard");
    EXPECT_TRUE(devices[0].keyboard);
    EXPECT_FALSE(devices[0].pointing);
    EXPECT_EQ(devices[0].sysfs, "/devices/platform/i8042/serio0/input/input1");
    EXPECT_EQ(devices[1].name, "VirtualPS/2 VMware VMMouse");
    EXPECT_TRUE(devices[1].pointing);
    EXPECT_EQ(devices[1].phys, "isa0060/serio1/input1");
    EXPECT_TRUE(ParseInputDevices("").empty());
}

TEST(HostText, DiskInterfaceFromTheDevicePath)
{
    const std::pair<const char*, const char*> cases[] = {
        {"../devices/pci0000:00/0000:00:02.0/virtio1/block/vda", "SCSI"},
        {"../devices/pci0000:00/0000:00:1f.2/ata1/host0/target0:0:0/0:0:0:0/block/sda", "IDE"},
        {"../devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0/block/sdb", "USB"},
        {"../devices/pci0000:00/0000:00:1d.0/0000:3d:00.0/nvme/nvme0/nvme0n1", "SCSI"},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(DiskInterface(path), expected) << path;
}

TEST(HostText, DpkgStatusListsInstalledPackagesOnly)
{
    const char text[] = "Package: adduser\nStatus: install ok installed\nPriority: important\n"
                        "Architecture: all\nVersion: 3.134\n"
                        "Maintainer: Debian Adduser Developers <adduser@packages.debian.org>\n"
                        "Description: add and remove users and groups\n"
                        " This package includes the 'adduser' and 'deluser' commands.\n"
                        " Package: not-a-field\n\n"
                        "Package: removed-one\nStatus: deinstall ok config-files\nVersion: 1.0\n\n"
                        "Package: half\nStatus: install reinstreq half-installed\nVersion: 2.0\n\n"
                        "Package: libc6\r\nStatus: install ok installed\r\nArchitecture: amd64\r\n"
                        "Version: 2.36-9+deb12u10\r\nMaintainer: GNU Libc Maintainers <debian-glibc@lists.debian.org>\r\n";
    const auto packages = ParseDpkgStatus(text);
    ASSERT_EQ(packages.size(), 2u);
    EXPECT_EQ(packages[0].name, "adduser");
    EXPECT_EQ(packages[0].version, "3.134");
    EXPECT_EQ(packages[0].architecture, "all");
    EXPECT_EQ(packages[0].maintainer, "Debian Adduser Developers <adduser@packages.debian.org>");
    EXPECT_EQ(packages[1].name, "libc6");
    EXPECT_EQ(packages[1].version, "2.36-9+deb12u10");
}

TEST(HostText, SmbiosMemoryDevicesAreTheFilledSlots)
{
    const std::string table =
        std::string("\x00\x18\x00\x00\x01\x02\x00\xf0\x03\x7f\x80\x98\x8b\x3f\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00"
                    "AMI\0F12\0\0", 0x18 + 9) +                                                   // BIOS, type 0
        MemoryRecord(0x2000, 0, 0x1A, 3200, {"DIMM_A1", "BANK 0", "Samsung", "41A2B3C4", "Not Specified", "M378A1K43CB2-CTD "}) +
        MemoryRecord(0, 0, 0x02, 0, {"DIMM_A2", "BANK 1", "NO DIMM"}) +                                // an empty slot
        MemoryRecord(0x7FFF, 65536, 0x22, 4800, {}) +                                                 // DDR5, 64 GiB
        MemoryRecord(0x8200, 0, 0x0F, 0, {"ONBOARD"}) +                                               // 512 KiB
        std::string("\x7f\x04\x00\x01\0\0", 6) + MemoryRecord(0x2000, 0, 0x1A, 0, {"AFTER END"});
    const auto devices = ParseSmbiosMemoryDevices(table);
    ASSERT_EQ(devices.size(), 3u);
    EXPECT_EQ(devices[0].deviceLocator, "DIMM_A1");
    EXPECT_EQ(devices[0].bankLocator, "BANK 0");
    EXPECT_EQ(devices[0].size, 8ull << 30);
    EXPECT_EQ(devices[0].speed, 3200u);
    EXPECT_EQ(devices[0].memoryType, 26u);  // DDR4
    EXPECT_EQ(devices[0].manufacturer, "Samsung");
    EXPECT_EQ(devices[0].serialNumber, "41A2B3C4");
    EXPECT_EQ(devices[0].partNumber, "M378A1K43CB2-CTD");
    EXPECT_EQ(devices[1].size, 64ull << 30);
    EXPECT_EQ(devices[1].memoryType, 34u);  // DDR5, SMBIOS 3.x's number as WMI has it
    EXPECT_EQ(devices[1].smbiosType, 0x22u);
    EXPECT_EQ(devices[1].deviceLocator, "");
    EXPECT_EQ(devices[2].size, 512ull << 10);
    EXPECT_EQ(devices[2].memoryType, 17u);  // SDRAM
    // Windows' tags count the empty slot too.
    EXPECT_EQ(devices[0].tag, "Physical Memory 0");
    EXPECT_EQ(devices[1].tag, "Physical Memory 2");
    EXPECT_EQ(devices[2].tag, "Physical Memory 3");
    EXPECT_TRUE(ParseSmbiosMemoryDevices(table.substr(0, 30)).empty());
}

// Two DIMMs of one channel share their bank label; the id made from it must still be the module's.
TEST(HostText, BankLabelsAreUniquePerModule)
{
    auto module = [](const char* bank, const char* device, const char* tag) {
        MemoryDevice m;
        m.bankLocator = bank;
        m.deviceLocator = device;
        m.tag = tag;
        return m;
    };
    struct Case {
        std::vector<MemoryDevice> modules;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {{module("BANK 0", "DIMM_A1", "Physical Memory 0"), module("BANK 1", "DIMM_B1", "Physical Memory 1")},
         {"BANK 0", "BANK 1"}},
        {{module("P0 CHANNEL A", "DIMM 1", "Physical Memory 1"), module("P0 CHANNEL B", "DIMM 0", "Physical Memory 2"),
          module("P0 CHANNEL B", "DIMM 1", "Physical Memory 3")},
         {"P0 CHANNEL A", "P0 CHANNEL B DIMM 0", "P0 CHANNEL B DIMM 1"}},
        // Nothing tells them apart but Windows' tag.
        {{module("BANK", "", "Physical Memory 0"), module("BANK", "", "Physical Memory 1")},
         {"Physical Memory 0", "Physical Memory 1"}},
        {{module("", "DIMM 0", "Physical Memory 0"), module("", "DIMM 1", "Physical Memory 1")}, {"", ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UniqueBankLabels(c.modules), c.labels) << c.labels.front();
}

TEST(HostText, DistributionVersionIsTheReleaseAtItsMostPrecise)
{
    struct Case {
        const char* versionId;  // nullptr: none
        const char* debianVersion;
        const char* version;
    };
    const Case cases[] = {
        {"12", "12.11\n", "12.11"},
        {"12", "", "12"},
        {"22.04", "bookworm/sid\n", "22.04"},  // Ubuntu
        {"1", "12.1\n", "1"},
        {"12", "12.11 extra\n", "12"},
        {"9.4", "", "9.4"},
        {nullptr, "trixie/sid\n", ""},
    };
    for (const Case& c : cases) {
        std::map<std::string, std::string> fields{{"ID", "debian"}};
        if (c.versionId)
            fields["VERSION_ID"] = c.versionId;
        EXPECT_EQ(DistributionVersion(fields, c.debianVersion), c.version) << c.debianVersion;
    }
    EXPECT_EQ(OsArchitecture("x86_64"), "64-bit");
    EXPECT_EQ(OsArchitecture("aarch64"), "64-bit");
    EXPECT_EQ(OsArchitecture("i686"), "32-bit");
    EXPECT_EQ(OsArchitecture("armv7l"), "32-bit");
    EXPECT_EQ(OsArchitecture("m68k"), "");
}

TEST(HostText, OnlySixByteAddressesThatAreSet)
{
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"52:54:00:12:34:56", true},
        {"52:54:00:12:34:56\n", true},
        {"00:00:00:00:00:00", false},                                           // loopback, tun
        {"", false},                                                            // tun without an address
        {"52:54:00:12:34", false},                                              // five bytes
        {"80:00:02:08:fe:80:00:00:00:00:00:00:00:02:c9:03:00:0a:4b:71", false},  // InfiniBand, 20 bytes
        {"0a:00:00:01", false},                                                 // an IPv4 tunnel's
        {"5:54:00:12:34:56", false},
        {"52:54:00:12:34:5g", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SixByteAddress(c.text).has_value(), c.valid) << c.text;
    EXPECT_EQ(SixByteAddress("02:fc:00:0A:00:01").value(), (std::array<std::uint8_t, 6>{2, 0xfc, 0, 0x0a, 0, 1}));
}

// The primary address is the first of the table: a real card's, then the other identifying
// adapters', then the rest in the system's order.
TEST(HostText, AddressesOfTheIdentifyingAdaptersComeFirst)
{
    const std::vector<std::pair<std::string, std::uint32_t>> addresses = {
        {"lo", 0x0100007F}, {"br0", 0x0100000A}, {"docker0", 0x010011AC}, {"eth0", 0x0501A8C0}, {"eth1", 0x0502A8C0}};
    std::vector<NetInterface> adapters(3);
    adapters[0].name = "eth1";
    adapters[1].name = "eth0";
    adapters[2].name = "br0";
    EXPECT_EQ(OrderAddresses(addresses, adapters),
              (std::vector<std::uint32_t>{0x0502A8C0, 0x0501A8C0, 0x0100000A, 0x0100007F, 0x010011AC}));
    EXPECT_EQ(OrderAddresses(addresses, {}),
              (std::vector<std::uint32_t>{0x0100007F, 0x0100000A, 0x010011AC, 0x0501A8C0, 0x0502A8C0}));
}

TEST(HostText, ForeignArchitecturesAreNamedAsDpkgListsThem)
{
    const std::vector<DpkgPackage> packages = {
        {"libc6", "amd64", "2.36", ""}, {"dpkg", "amd64", "1.21.22", ""}, {"libc6", "i386", "2.36", ""},
        {"adduser", "all", "3.134", ""}, {"wine32", "i386", "8.0", ""}};
    const std::string native = NativeArchitecture(packages);
    EXPECT_EQ(native, "amd64");
    std::vector<std::string> names;
    for (const DpkgPackage& package : packages)
        names.push_back(DpkgListName(package, native));
    EXPECT_EQ(names, (std::vector<std::string>{"libc6", "dpkg", "libc6:i386", "adduser", "wine32:i386"}));
    EXPECT_EQ(DpkgListName(packages[2], ""), "libc6");  // no dpkg: nothing is known to be foreign
}

TEST(HostText, RpmQueryLines)
{
    const auto packages = ParseRpmQuery("bash\t5.2.26-3.fc40\tFedora Project\t1714000000\n"
                                        "gpg-pubkey\t18b8e74c-62f2920f\t(none)\t1714000001\n"
                                        "broken line without tabs\n"
                                        "zlib\t1.3-1\tAcme\tlater\n");
    ASSERT_EQ(packages.size(), 3u);
    EXPECT_EQ(packages[0].name, "bash");
    EXPECT_EQ(packages[0].version, "5.2.26-3.fc40");
    EXPECT_EQ(packages[0].vendor, "Fedora Project");
    EXPECT_EQ(packages[0].installTime, 1714000000);
    EXPECT_EQ(packages[1].vendor, "");
    EXPECT_EQ(packages[2].installTime, 0);
}

TEST(HostText, PciIdsNameVendorAndDevice)
{
    const char database[] = "# comment\n1022  Advanced Micro Devices, Inc. [AMD]\n\t15d0  Raven/Raven2 Root Complex\n"
                            "10de  NVIDIA Corporation\n\t1c82  GP107 [GeForce GTX 1050 Ti]\n\t\t1043 8613  PH-GTX1050TI-4G\n"
                            "10df  Emulex Corporation\n\t1c83  Not the device\n";
    struct Case {
        const char* vendor;
        const char* device;
        const char* vendorName;
        const char* deviceName;
    };
    const Case cases[] = {
        {"10de", "1c82", "NVIDIA Corporation", "GP107 [GeForce GTX 1050 Ti]"},
        {"10de", "1c83", "NVIDIA Corporation", ""},   // another vendor's device of that id
        {"1043", "8613", "", ""},                      // a subsystem line is no device
        {"abcd", "1c82", "", ""},
    };
    for (const Case& c : cases) {
        const PciNames names = LookUpPciIds(database, c.vendor, c.device);
        EXPECT_EQ(names.vendor, c.vendorName) << c.vendor << ":" << c.device;
        EXPECT_EQ(names.device, c.deviceName) << c.vendor << ":" << c.device;
    }
}

} // namespace

TEST(HostText, SerialNumberIsDerivedFromTheMachineIdNeverTheIdItself)
{
    const struct {
        const char* machineId;
        const char* serial;  // none: no serial number
    } cases[] = {
        // HMAC-MD5 under the program's identifier, checked with Python's hmac module.
        {"0123456789abcdef0123456789abcdef\n", "49c21ea550d8905f108134d99efc5b2c"},
        {"b08dfa6083e7567a1921a715000001fb", "56f567036140d0bfbf22c21a27bb8949"},
        {"", nullptr},
        {"uninitialized\n", nullptr},
        {"0123456789ABCDEF0123456789ABCDEF", nullptr},  // systemd writes lower case only
        {"0123456789abcdef0123456789abcde", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.machineId);
        const std::optional<std::string> serial = AppSpecificMachineId(c.machineId);
        if (c.serial)
            EXPECT_EQ(serial, std::optional<std::string>(c.serial));
        else
            EXPECT_EQ(serial, std::nullopt);
    }
}
