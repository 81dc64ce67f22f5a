#pragma once

// The Linux host's sources as plain data: each parser is a function of a file's text, so that a
// table of real files' texts tests it.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// /etc/os-release: KEY=value lines, the value unquoted ("..." or '...', with \" \\ \$ \` escapes
// inside double quotes); comments and malformed lines are skipped.
std::map<std::string, std::string> ParseOsRelease(std::string_view text);

// The os-release fields (NAME, VERSION_ID, PRETTY_NAME) a host without os-release tells in
// /etc/debian_version ("12.5") or /etc/redhat-release ("Rocky Linux release 9.3 (Blue Onyx)");
// none for a file without a first line.
std::map<std::string, std::string> DebianVersionFields(std::string_view text);
std::map<std::string, std::string> RedHatReleaseFields(std::string_view text);

// One processor package of /proc/cpuinfo (its "physical id"; a kernel that prints none, as some
// virtual machines and ARM boards do, has one package).
struct CpuPackage {
    std::string physicalId;
    std::string modelName;
    std::string vendor;
    unsigned logicalProcessors = 0;
    unsigned mhz = 0;  // "cpu MHz" of its first logical processor, rounded
};
std::vector<CpuPackage> ParseCpuInfo(std::string_view text);

// The "MemTotal:" line of /proc/meminfo in bytes.
std::optional<std::uint64_t> ParseMemTotal(std::string_view text);

// The "btime" line of /proc/stat: the boot time in seconds since 1970 (UTC).
std::optional<std::int64_t> ParseBootTime(std::string_view text);

// A CIM date-time (yyyymmddHHMMSS.000000+UUU) of a time in seconds since 1970, written in local
// time with its offset from UTC in minutes.
std::string CimDateTime(std::int64_t unixSeconds, int offsetMinutes);

// A device of /proc/bus/input/devices that is a keyboard (handler "kbd" with the letter keys)
// or a pointing device (handler "mouseN").
struct InputDevice {
    std::string name;
    std::string phys;
    std::string sysfs;
    bool keyboard = false;
    bool pointing = false;
};
std::vector<InputDevice> ParseInputDevices(std::string_view text);

// The interface Windows names for a block device by the path of its device in /sys/devices:
// "USB", "1394", "IDE" (ATA), "SCSI" (SCSI, SAS, virtio, NVMe, anything else).
std::string DiskInterface(std::string_view devicePath);

// One installed package of Debian's /var/lib/dpkg/status (paragraphs whose Status ends in
// "installed").
struct DpkgPackage {
    std::string name;
    std::string architecture;
    std::string version;
    std::string maintainer;
};
std::vector<DpkgPackage> ParseDpkgStatus(std::string_view text);

// dpkg's own architecture (its package's), which it lists packages of without qualifying them;
// empty without a dpkg package.
std::string NativeArchitecture(const std::vector<DpkgPackage>& packages);

// A package's name as dpkg lists it: "name:arch" for a package of a foreign architecture, so
// that a package installed for two architectures is two products.
std::string DpkgListName(const DpkgPackage& package, const std::string& nativeArchitecture);

// The vendor's and the device's names in a pci.ids database ("vvvv  Vendor" lines, device lines
// indented by one tab, subsystems by two); empty for ids it does not name. Ids are four
// lower-case hexadecimal digits.
struct PciNames {
    std::string vendor;
    std::string device;
};
PciNames LookUpPciIds(std::string_view database, std::string_view vendorId, std::string_view deviceId);

// A memory device (type 17) of the SMBIOS table (/sys/firmware/dmi/tables/DMI) that holds a
// module; empty slots are left out. Sizes in bytes; memoryType in WMI's MemoryType enumeration
// (0 for an SMBIOS type it does not name), smbiosType as the table gives it.
struct MemoryDevice {
    std::string tag;  // "Physical Memory <n>", n counting the table's memory devices, empty slots too
    std::string deviceLocator;
    std::string bankLocator;
    std::uint64_t size = 0;
    unsigned speed = 0;  // MT/s, 0 when unknown
    unsigned memoryType = 0;
    unsigned smbiosType = 0;
    std::string manufacturer;
    std::string serialNumber;
    std::string partNumber;
};
std::vector<MemoryDevice> ParseSmbiosMemoryDevices(std::string_view table);

// Each module's bank label, told apart where firmware gives several modules the same one (two
// DIMMs of "P0 CHANNEL B"): the bank with the module's device locator, else the module's tag.
// Labels of one module stay as they are; an empty one stays empty.
std::vector<std::string> UniqueBankLabels(const std::vector<MemoryDevice>& devices);

// One package of `rpm -qa --qf` with kRpmQueryFormat: name, version-release, vendor and install
// time (seconds since 1970) separated by tabs, one package a line. rpm's "(none)" is empty.
constexpr char kRpmQueryFormat[] = "%{NAME}\\t%{VERSION}-%{RELEASE}\\t%{VENDOR}\\t%{INSTALLTIME}\\n";
struct RpmPackage {
    std::string name;
    std::string version;
    std::string vendor;
    std::int64_t installTime = 0;
};
std::vector<RpmPackage> ParseRpmQuery(std::string_view text);

// One interface of /sys/class/net as the adapter list weighs it.
struct NetInterface {
    std::string name;
    unsigned index = 0;       // ifindex
    bool device = false;      // has a `device` link: a card on a bus, not one made by software
    int assignType = -1;      // addr_assign_type: 0 permanent, 1 random, 2 stolen, 3 set; -1 unknown
    unsigned type = 0;        // ARPHRD type (1 Ethernet, 772 loopback)
    std::string address;      // as the kernel writes it, "aa:bb:cc:dd:ee:ff"
};

// A hardware address of exactly six bytes that is not all zero; none for any other.
std::optional<std::array<std::uint8_t, 6>> SixByteAddress(std::string_view text);

// Whether the interface's hardware address tells this host apart: six bytes that are not all
// zero, and not made up by the kernel for this boot (random) or taken from another interface
// (stolen).
bool IdentifyingAddress(const NetInterface& net);

// The interfaces whose address identifies this host, in the order a Windows host lists its
// adapters: real devices first, then interfaces with a permanent address, then those whose address
// was set on purpose, each by interface index. Loopback, made-up addresses and addresses that are
// not six bytes or are all zero are left out.
std::vector<NetInterface> IdentifyingAdapters(std::vector<NetInterface> interfaces);

// IPv4 addresses (as the address table holds them) of named interfaces, ordered so that those of
// the identifying adapters come first in the adapters' order; the others keep their order after.
std::vector<std::uint32_t> OrderAddresses(const std::vector<std::pair<std::string, std::uint32_t>>& addresses,
                                          const std::vector<NetInterface>& adapters);

// The first line of a file, without its line end (what /sys attributes hold).
std::string FirstLine(std::string_view text);

// The host's serial number as this program reports it: derived from /etc/machine-id (32 hex
// digits) by HMAC-MD5 under this application's own identifier, as 32 hex digits. The machine ID
// itself is meant to stay on the host; the derived one is as stable and unique, and tells nothing
// of it. None for text that is no machine ID.
std::optional<std::string> AppSpecificMachineId(std::string_view machineId);

// The distribution's release as its users name it: VERSION_ID, or /etc/debian_version where that
// is the same release told more precisely ("12" and "12.11" give "12.11"; Ubuntu's "bookworm/sid"
// refines nothing). Empty without VERSION_ID.
std::string DistributionVersion(const std::map<std::string, std::string>& osRelease, std::string_view debianVersion);

// The machine word of the kernel's architecture (uname's machine) as Windows calls it in
// Win32_OperatingSystem.OSArchitecture: "64-bit", "32-bit"; empty for one it does not know.
std::string OsArchitecture(std::string_view machine);
