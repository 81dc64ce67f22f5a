#pragma once

// The Linux host's sources as plain data: each parser is a function of a file's text, so that a
// table of real files' texts tests it.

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

// The first line of a file, without its line end (what /sys attributes hold).
std::string FirstLine(std::string_view text);

// The host's serial number as this program reports it: derived from /etc/machine-id (32 hex
// digits) by HMAC-MD5 under this application's own identifier, as 32 hex digits. The machine ID
// itself is meant to stay on the host; the derived one is as stable and unique, and tells nothing
// of it. None for text that is no machine ID.
std::optional<std::string> AppSpecificMachineId(std::string_view machineId);
