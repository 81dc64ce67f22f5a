#include "platform/posix/host/HostWmi.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>

#include <algorithm>
#include <ctime>
#include <exception>
#include <filesystem>
#include <optional>
#include <sstream>
#include <system_error>

#include "diagnostics/CDebugger.h"
#include "foundation/CodePages.h"
#include "platform/posix/host/HostFiles.h"
#include "platform/posix/host/HostText.h"
#include "platform/posix/wql/CimTypes.h"
#include "platform/posix/wql/WqlWbemApi.h"

namespace fs = std::filesystem;

namespace {

using Text = std::optional<std::string>;
using Properties = std::vector<std::pair<const char16_t*, Text>>;

std::u16string Wide(std::string_view utf8)
{
    std::u16string out;
    HD_PortableMultiByteToWide(HD_CP_UTF8, utf8, false, out);
    return out;
}

std::u16string Folded(std::u16string name)
{
    for (char16_t& c : name) {
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + 32);
    }
    return name;
}

// A PCI function's name as pci.ids gives it: "Vendor Device".
std::string ProductName(const PciNames& names)
{
    return (names.vendor.empty() ? "" : names.vendor + " ") + names.device;
}

Text Trimmed(const Text& text)
{
    if (!text)
        return text;
    const std::size_t first = text->find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::nullopt;
    return text->substr(first, text->find_last_not_of(" \t\r\n") - first + 1);
}

} // namespace

class CHostReader {
public:
    CHostReader(CHostWmi& wmi, const std::string& root, int offsetMinutes, CDebugger& log)
        : m_wmi(wmi), m_root(root.empty() ? fs::path("/") : fs::path(root)), m_offset(offsetMinutes), m_log(log)
    {
    }

    void ReadAll()
    {
        const Text memInfo = Read("proc/meminfo");
        const std::optional<std::uint64_t> memTotal = memInfo ? ParseMemTotal(*memInfo) : std::nullopt;
        std::error_code dmiError;
        m_dmi = fs::is_directory(m_root / "sys/class/dmi/id", dmiError);
        if (!m_dmi)
            Missing((m_root / "sys/class/dmi/id").string(), dmiError ? dmiError.message() : "is not a directory");
        const Text cpuInfo = Read("proc/cpuinfo");
        const std::vector<CpuPackage> packages = cpuInfo ? ParseCpuInfo(*cpuInfo) : std::vector<CpuPackage>();
        // Each class on its own: whatever one meets, the others are still answered.
        Guarded("Win32_OperatingSystem", [&] { OperatingSystem(); });
        Guarded("Win32_ComputerSystem", [&] { ComputerSystem(packages, memTotal); });
        Guarded("Win32_BIOS", [&] { Firmware(); });
        Guarded("Win32_Processor", [&] { Processors(packages); });
        Guarded("Win32_PhysicalMemory", [&] {
            if (!PhysicalMemory() && memTotal)
                Add(u"Win32_PhysicalMemory", {{u"BankLabel", std::nullopt}, {u"Capacity", std::to_string(*memTotal)},
                                              {u"Caption", "Physical Memory"}, {u"MemoryType", "0"},
                                              {u"Name", "Physical Memory"}, {u"SerialNumber", std::nullopt},
                                              {u"SKU", std::nullopt}, {u"Speed", std::nullopt},
                                              {u"SMBIOSMemoryType", std::nullopt}, {u"Status", std::nullopt}});
        });
        Guarded("Win32_DiskDrive", [&] { BlockDevices(); });
        Guarded("Win32_NetworkAdapter", [&] { NetworkAdapters(); });
        Guarded("Win32_Keyboard", [&] { InputDevices(); });
        Guarded("Win32_VideoController", [&] { PciDevices(); });
    }

private:
    // Runs one class's reading; an exception costs that class only, with a line in the log.
    template <typename Step>
    void Guarded(const char* what, Step step)
    {
        try {
            step();
        } catch (const std::exception& exception) {
            m_log.Write("CHostWmi::Read ", what, " failed: ", exception.what());
        } catch (...) {
            m_log.Write("CHostWmi::Read ", what, " failed");
        }
    }

    // The text of a file below the root; none, with a line in the debug log, when it can't be read.
    Text Read(const std::string& relative, std::size_t limit = kHostFileLimit)
    {
        const std::string path = (m_root / relative).string();
        HostFile file = ReadHostFile(path, limit);
        if (!file.text)
            Missing(path, file.reason);
        else if (file.truncated)
            m_log.Write("CHostWmi::Read read only the first ", std::to_string(limit).c_str(), " bytes of ", path.c_str());
        return std::move(file.text);
    }
    Text ReadLine(const std::string& relative)
    {
        const Text text = Read(relative);
        return text ? Trimmed(FirstLine(*text)) : std::nullopt;
    }
    void Missing(const std::string& path, const std::string& reason)
    {
        m_log.Write("CHostWmi::Read cannot read ", path.c_str(), ": ", reason.c_str());
    }
    // A field of the firmware's identity; fields readable only by root are absent to others.
    Text Dmi(const char* field) { return m_dmi ? ReadLine(std::string("sys/class/dmi/id/") + field) : std::nullopt; }

    void Add(const char16_t* className, const Properties& properties)
    {
        CWqlInstance instance;
        for (const auto& [name, text] : properties) {
            CWmiValue value = CWmiValue::Null();
            if (text) {
                const std::u16string wide = Wide(*text);
                const auto type = CimTypeOf(className, name);
                if (!type || !CimValueFromText(*type, wide, value))
                    value = type ? CWmiValue::Null() : CWmiValue::String(wide);
            }
            instance.emplace_back(name, std::move(value));
        }
        m_wmi.m_classes[Folded(className)].push_back(std::move(instance));
    }

    // os-release, else the distribution's own release file, else the kernel's name: kernel
    // version, boot time, install date and serial number come from elsewhere and stay.
    std::map<std::string, std::string> OsReleaseFields()
    {
        using Fields = std::map<std::string, std::string>;
        const std::pair<const char*, Fields (*)(std::string_view)> sources[] = {
            {"etc/os-release", ParseOsRelease},
            {"usr/lib/os-release", ParseOsRelease},
            {"etc/debian_version", DebianVersionFields},
            {"etc/redhat-release", RedHatReleaseFields},
        };
        for (const auto& [file, parse] : sources) {
            const Text text = Read(file);
            Fields fields = text ? parse(*text) : Fields();
            if (fields.count("PRETTY_NAME") || fields.count("NAME"))
                return fields;
        }
        Text kernel = ReadLine("proc/sys/kernel/ostype");
        struct utsname names{};
        if (!kernel && uname(&names) == 0)
            kernel = names.sysname;
        return {{"NAME", kernel.value_or("Linux")}, {"PRETTY_NAME", kernel.value_or("Linux")}};
    }

    void OperatingSystem()
    {
        const auto fields = OsReleaseFields();
        const auto pretty = fields.find("PRETTY_NAME");
        const Text caption = pretty != fields.end() ? Text(pretty->second) : Text("Linux");
        const Text stat = Read("proc/stat");
        const std::optional<std::int64_t> boot = stat ? ParseBootTime(*stat) : std::nullopt;
        const std::optional<std::int64_t> installed = InstallTime();
        const Text kernel = ReadLine("proc/sys/kernel/osrelease");
        // Only Debian and its derivatives keep a point release apart from os-release.
        std::error_code absent;
        const Text debianVersion =
            fs::exists(m_root / "etc/debian_version", absent) ? Read("etc/debian_version") : std::nullopt;
        const std::string version = DistributionVersion(fields, debianVersion.value_or(""));
        const Text machine =
            fs::exists(m_root / "proc/sys/kernel/arch", absent) ? ReadLine("proc/sys/kernel/arch") : std::nullopt;
        const std::string architecture = machine ? OsArchitecture(*machine) : std::string();
        Add(u"Win32_OperatingSystem",
            {{u"BuildNumber", kernel},
             {u"Caption", caption},
             {u"InstallDate", installed ? Text(CimDateTime(*installed, m_offset)) : std::nullopt},
             {u"LastBootUpTime", boot ? Text(CimDateTime(*boot, m_offset)) : std::nullopt},
             {u"NumberOfLicensedUsers", std::nullopt},
             {u"OSProductSuite", std::nullopt},
             {u"OSArchitecture", architecture.empty() ? Text() : Text(architecture)},
             {u"OSType", "36"},  // CIM's "LINUX"
             {u"RegisteredUser", std::nullopt},
             {u"SerialNumber", MachineSerialNumber()},
             {u"ServicePackMajorVersion", std::nullopt},
             {u"ServicePackMinorVersion", std::nullopt},
             {u"Version", version.empty() ? Text() : Text(version)}});
    }

    Text MachineSerialNumber()
    {
        const Text id = ReadLine("etc/machine-id");
        return id ? Text(AppSpecificMachineId(*id)) : std::nullopt;
    }

    // The oldest of the package database's first entry and the root file system's birth.
    std::optional<std::int64_t> InstallTime()
    {
        std::optional<std::int64_t> oldest;
        auto consider = [&](std::int64_t seconds) {
            if (seconds > 0 && (!oldest || seconds < *oldest))
                oldest = seconds;
        };
        struct statx birth{};
        if (statx(AT_FDCWD, m_root.c_str(), 0, STATX_BTIME, &birth) == 0 && (birth.stx_mask & STATX_BTIME))
            consider(birth.stx_btime.tv_sec);
        std::error_code error;
        for (fs::directory_iterator it(m_root / "var/lib/dpkg/info", error), end; !error && it != end;
             it.increment(error)) {
            if (it->path().extension() != ".list")
                continue;
            struct stat info{};
            if (::stat(it->path().c_str(), &info) == 0)
                consider(info.st_mtim.tv_sec);
        }
        return oldest;
    }

    void ComputerSystem(const std::vector<CpuPackage>& packages, std::optional<std::uint64_t> memTotal)
    {
        m_wmi.m_memTotal = memTotal;
        const Text hostName = ReadLine("proc/sys/kernel/hostname");
        Add(u"Win32_ComputerSystem",
            {{u"Domain", DnsDomain()},
             {u"DomainRole", std::nullopt},
             {u"Manufacturer", Dmi("sys_vendor")},
             {u"Model", Dmi("product_name")},
             {u"Name", hostName ? Text(hostName->substr(0, hostName->find('.'))) : std::nullopt},
             {u"NumberOfProcessors", packages.empty() ? std::nullopt : Text(std::to_string(packages.size()))},
             {u"PrimaryOwnerName", std::nullopt},
             {u"TotalPhysicalMemory", memTotal ? Text(std::to_string(*memTotal)) : std::nullopt},
             {u"UserName", std::nullopt}});
    }

    // The resolver's "domain", else its first "search" domain.
    Text DnsDomain()
    {
        const Text resolv = Read("etc/resolv.conf");
        if (!resolv)
            return std::nullopt;
        Text domain, search;
        std::istringstream lines(*resolv);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            std::string keyword, value;
            words >> keyword >> value;
            if (keyword == "domain" && !value.empty())
                domain = value;
            else if (keyword == "search" && !value.empty() && !search)
                search = value;
        }
        return domain ? domain : search;
    }

    void Firmware()
    {
        if (!m_dmi)
            return;
        const Text biosVersion = Dmi("bios_version");
        Add(u"Win32_BIOS", {{u"Caption", biosVersion},
                            {u"Manufacturer", Dmi("bios_vendor")},
                            {u"Name", biosVersion},
                            {u"SerialNumber", Dmi("product_serial")},
                            {u"SMBIOSBIOSVersion", biosVersion},
                            {u"Status", "OK"},
                            {u"Version", std::nullopt}});
        Add(u"Win32_ComputerSystemProduct", {{u"IdentifyingNumber", Dmi("product_serial")},
                                             {u"Name", Dmi("product_name")},
                                             {u"UUID", Dmi("product_uuid")},
                                             {u"Vendor", Dmi("sys_vendor")},
                                             {u"Version", Dmi("product_version")}});
        Add(u"Win32_BaseBoard", {{u"Caption", "Base Board"},
                                 {u"Manufacturer", Dmi("board_vendor")},
                                 {u"Name", "Base Board"},
                                 {u"Product", Dmi("board_name")},
                                 {u"SerialNumber", Dmi("board_serial")},
                                 {u"Status", "OK"},
                                 {u"Version", Dmi("board_version")}});
        const Text chassis = Dmi("chassis_type");
        Add(u"Win32_SystemEnclosure", {{u"ChassisTypes", chassis ? Text("{" + *chassis + "}") : std::nullopt},
                                       {u"Manufacturer", Dmi("chassis_vendor")},
                                       {u"SerialNumber", Dmi("chassis_serial")}});
    }

    void Processors(const std::vector<CpuPackage>& packages)
    {
        // The highest clock a processor reaches, from cpufreq in kHz; a virtual machine has
        // none and tells only its current clock.
        const Text maxFrequency = packages.empty() ? std::nullopt : ReadLine("sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
        for (std::size_t i = 0; i < packages.size(); ++i) {
            const CpuPackage& package = packages[i];
            unsigned mhz = package.mhz;
            if (maxFrequency && std::atoll(maxFrequency->c_str()) > 0)
                mhz = unsigned(std::atoll(maxFrequency->c_str()) / 1000);
            Add(u"Win32_Processor", {{u"Caption", package.modelName},
                                     {u"DeviceID", "CPU" + std::to_string(i)},
                                     {u"L2CacheSize", std::nullopt},
                                     {u"Manufacturer", package.vendor},
                                     {u"MaxClockSpeed", mhz ? Text(std::to_string(mhz)) : std::nullopt},
                                     {u"Name", package.modelName},
                                     {u"NumberOfLogicalProcessors", std::to_string(package.logicalProcessors)},
                                     {u"Status", "OK"}});
        }
    }

    // Entries of a /sys directory of links to devices, in name order, without virtual ones. An
    // entry that leads to no directory (a dangling or looping link) is no device.
    std::vector<std::pair<std::string, std::string>> Devices(const std::string& relative)
    {
        std::vector<std::pair<std::string, std::string>> devices;  // name, link target
        std::error_code error;
        for (fs::directory_iterator it(m_root / relative, error), end; !error && it != end; it.increment(error)) {
            std::error_code linkError;
            const std::string target = fs::read_symlink(it->path(), linkError).generic_string();
            if (target.find("/virtual/") != std::string::npos)
                continue;
            std::error_code deviceError;
            if (!fs::is_directory(it->path(), deviceError)) {
                Missing(it->path().string(), deviceError ? deviceError.message() : "is not a directory");
                continue;
            }
            devices.emplace_back(it->path().filename().string(), target);
        }
        if (error)
            Missing((m_root / relative).string(), error.message());
        std::sort(devices.begin(), devices.end());
        return devices;
    }

    void BlockDevices()
    {
        for (const auto& [name, target] : Devices("sys/block")) {
            const std::string base = "sys/block/" + name + "/";
            const Text model = Trimmed(ReadLine(base + "device/model"));
            // Only a SCSI device's vendor is a name; virtio's is a PCI vendor number.
            const Text vendor = model ? Trimmed(ReadLine(base + "device/vendor")) : std::nullopt;
            const Text caption = model ? model : Text(name);
            const std::string deviceId = "/dev/" + name;
            if (name.rfind("sr", 0) == 0 || name.rfind("fd", 0) == 0) {
                Add(name[0] == 's' ? u"Win32_CDROMDrive" : u"Win32_FloppyDrive",
                    {{u"Caption", caption}, {u"DeviceID", deviceId}, {u"Manufacturer", vendor},
                     {u"Name", caption}, {u"Status", "OK"}});
                continue;
            }
            const Text sectors = ReadLine(base + "size");
            unsigned partitions = 0;
            std::error_code error;
            for (fs::directory_iterator it(m_root / base, error), end; !error && it != end; it.increment(error)) {
                std::error_code partitionError;
                if (it->path().filename().string().rfind(name, 0) == 0 && fs::exists(it->path() / "partition", partitionError))
                    ++partitions;
            }
            const bool removable = ReadLine(base + "removable").value_or("0") == "1";
            Add(u"Win32_DiskDrive",
                {{u"Caption", caption},
                 {u"DeviceID", deviceId},
                 {u"InterfaceType", DiskInterface(target)},
                 {u"Manufacturer", vendor},
                 {u"MediaType", removable ? "Removable Media" : "Fixed hard disk media"},
                 {u"Model", model},
                 {u"Name", deviceId},
                 {u"Partitions", std::to_string(partitions)},
                 {u"Size", sectors ? Text(std::to_string(std::strtoull(sectors->c_str(), nullptr, 10) * 512)) : std::nullopt},
                 {u"Status", "OK"}});
        }
    }

    void NetworkAdapters()
    {
        for (const auto& [name, target] : Devices("sys/class/net")) {
            const std::string base = "sys/class/net/" + name + "/";
            std::error_code bridgeError;
            if (fs::exists(m_root / base / "bridge", bridgeError))
                continue;
            Text mac = ReadLine(base + "address");
            if (mac) {
                std::transform(mac->begin(), mac->end(), mac->begin(), [](char c) { return char(std::toupper(c)); });
            }
            // A made-up address or one that is not six bytes identifies nothing.
            NetInterface net;
            net.address = mac.value_or("");
            std::error_code assignError;
            if (fs::exists(m_root / base / "addr_assign_type", assignError))
                net.assignType = std::atoi(ReadLine(base + "addr_assign_type").value_or("-1").c_str());
            if (!IdentifyingAddress(net))
                mac.reset();
            std::error_code error;
            const fs::path driver = fs::read_symlink(m_root / base / "device/driver", error);
            const Text driverName = error ? Text() : Text(driver.filename().string());
            // Named by its product, as an administrator looks for it: the PCI ids' names, else
            // its driver; the interface name is its id.
            const PciNames names = PciProduct(base + "device/");
            const Text product = !names.device.empty() ? Text(ProductName(names)) : driverName ? driverName : Text(name);
            // ARPHRD_ETHER: Ethernet and wireless LAN alike, as Windows calls both.
            const bool ethernet = ReadLine(base + "type").value_or("") == "1";
            Add(u"Win32_NetworkAdapter", {{u"AdapterType", ethernet ? Text("Ethernet 802.3") : std::nullopt},
                                          {u"DeviceID", name},
                                          {u"MACAddress", mac},
                                          {u"Manufacturer", names.vendor.empty() ? Text() : Text(names.vendor)},
                                          {u"Name", product},
                                          {u"NetConnectionID", name},
                                          {u"ProductName", product},
                                          {u"ServiceName", driverName},
                                          {u"Status", std::nullopt}});
        }
    }

    void InputDevices()
    {
        const Text text = Read("proc/bus/input/devices");
        if (!text)
            return;
        for (const InputDevice& device : ParseInputDevices(*text)) {
            if (device.keyboard)
                Add(u"Win32_Keyboard", {{u"Caption", device.name}, {u"DeviceID", device.sysfs},
                                        {u"Layout", std::nullopt}, {u"Name", device.name},
                                        {u"NumberOfFunctionKeys", std::nullopt}, {u"Status", "OK"}});
            if (device.pointing) {
                // CIM's DeviceInterface: 4 PS/2, 162 USB.
                const Text interface = device.phys.find("usb") != std::string::npos     ? Text("162")
                                       : device.phys.find("serio") != std::string::npos ? Text("4")
                                                                                        : std::nullopt;
                Add(u"Win32_PointingDevice", {{u"Caption", device.name}, {u"DeviceID", device.sysfs},
                                              {u"DeviceInterface", interface}, {u"Manufacturer", std::nullopt},
                                              {u"Name", device.name}, {u"NumberOfButtons", std::nullopt},
                                              {u"Status", "OK"}});
            }
        }
    }

    // The memory modules of the SMBIOS table, readable by root only; false when it has none.
    bool PhysicalMemory()
    {
        const Text table = Read("sys/firmware/dmi/tables/DMI");
        const std::vector<MemoryDevice> devices = table ? ParseSmbiosMemoryDevices(*table) : std::vector<MemoryDevice>();
        auto text = [](const std::string& value) { return value.empty() ? Text() : Text(value); };
        const std::vector<std::string> labels = UniqueBankLabels(devices);
        for (std::size_t i = 0; i < devices.size(); ++i) {
            const MemoryDevice& device = devices[i];
            Add(u"Win32_PhysicalMemory", {{u"BankLabel", text(labels[i])},
                                          {u"Capacity", std::to_string(device.size)},
                                          {u"Caption", "Physical Memory"},
                                          {u"DeviceLocator", text(device.deviceLocator)},
                                          {u"Manufacturer", text(device.manufacturer)},
                                          {u"MemoryType", std::to_string(device.memoryType)},
                                          {u"Name", "Physical Memory"},
                                          {u"PartNumber", text(device.partNumber)},
                                          {u"SerialNumber", text(device.serialNumber)},
                                          {u"SKU", std::nullopt},
                                          {u"Speed", device.speed ? Text(std::to_string(device.speed)) : std::nullopt},
                                          {u"SMBIOSMemoryType", std::to_string(device.smbiosType)},
                                          {u"Status", std::nullopt},
                                          {u"Tag", device.tag}});
        }
        return !devices.empty();
    }

    // Display (class 0x03) and multimedia audio (0x0401, 0x0403) functions of the PCI bus.
    void PciDevices()
    {
        std::vector<std::string> addresses;
        std::error_code error;
        for (fs::directory_iterator it(m_root / "sys/bus/pci/devices", error), end; !error && it != end;
             it.increment(error))
            addresses.push_back(it->path().filename().string());
        if (error) {
            Missing((m_root / "sys/bus/pci/devices").string(), error.message());
            return;
        }
        std::sort(addresses.begin(), addresses.end());
        for (const std::string& address : addresses) {
            const std::string base = "sys/bus/pci/devices/" + address + "/";
            const std::string deviceClass = ReadLine(base + "class").value_or("");
            const bool video = deviceClass.rfind("0x03", 0) == 0;
            const bool sound = deviceClass.rfind("0x0401", 0) == 0 || deviceClass.rfind("0x0403", 0) == 0;
            if (!video && !sound)
                continue;
            const std::string vendorId = PciId(base, "vendor"), deviceId = PciId(base, "device");
            const Text& database = PciIds();
            const PciNames names = database ? LookUpPciIds(*database, vendorId, deviceId) : PciNames{};
            const Text name = names.device.empty() ? Text(vendorId + ":" + deviceId) : Text(ProductName(names));
            const Text vendor = names.vendor.empty() ? std::nullopt : Text(names.vendor);
            if (video)
                Add(u"Win32_VideoController", {{u"Caption", name}, {u"CurrentHorizontalResolution", std::nullopt},
                                               {u"CurrentNumberOfColors", std::nullopt},
                                               {u"CurrentRefreshRate", std::nullopt},
                                               {u"CurrentVerticalResolution", std::nullopt},
                                               {u"DeviceID", address}, {u"DriverVersion", std::nullopt},
                                               {u"Name", name}, {u"Status", "OK"}});
            else
                Add(u"Win32_SoundDevice", {{u"Caption", name}, {u"DeviceID", address}, {u"Manufacturer", vendor},
                                           {u"Name", name}, {u"ProductName", name}, {u"Status", "OK"}});
        }
    }

    // The vendor's and the product's names of a device directory that is a PCI function; none
    // for another bus (virtio's and USB's ids are not PCI's).
    PciNames PciProduct(const std::string& device)
    {
        std::error_code error;
        const fs::path subsystem = fs::read_symlink(m_root / device / "subsystem", error);
        if (error || subsystem.filename() != "pci")
            return {};
        const Text& database = PciIds();
        return database ? LookUpPciIds(*database, PciId(device, "vendor"), PciId(device, "device")) : PciNames{};
    }

    // A PCI id attribute of a device directory ("0x8086") as pci.ids writes it ("8086").
    std::string PciId(const std::string& device, const char* file)
    {
        const std::string text = ReadLine(device + file).value_or("");
        return text.size() == 6 ? text.substr(2) : text;
    }

    // The system's pci.ids, read once for network cards, display and audio functions alike.
    const Text& PciIds()
    {
        if (!m_pciIds) {
            m_pciIds = Read("usr/share/misc/pci.ids", kPackageDatabaseLimit);
            if (!*m_pciIds)
                *m_pciIds = Read("usr/share/hwdata/pci.ids", kPackageDatabaseLimit);
        }
        return *m_pciIds;
    }

    CHostWmi& m_wmi;
    fs::path m_root;
    int m_offset;
    CDebugger& m_log;
    bool m_dmi = false;
    std::optional<Text> m_pciIds;  // the system's pci.ids, read when first needed
};

std::shared_ptr<CHostWmi> CHostWmi::Read(const std::string& root, int offsetMinutes, CDebugger& log)
{
    auto wmi = std::make_shared<CHostWmi>();
    CHostReader(*wmi, root, offsetMinutes, log).ReadAll();
    return wmi;
}

const std::vector<CWqlInstance>* CHostWmi::Instances(const std::u16string& className) const
{
    const auto found = m_classes.find(Folded(className));
    return found == m_classes.end() ? nullptr : &found->second;
}

CWbemApi* CHostWmi::NewApi(std::shared_ptr<const CHostWmi> wmi, CDebugger& log)
{
    return NewWqlWbemApi(std::move(wmi), [&log](const std::string& reason, const std::u16string& query) {
        std::string narrow;
        HD_PortableWideToMultiByte(HD_CP_UTF8, query, '?', narrow);
        const std::string line = "CHostWbemApi::ExecQuery refused an unsupported query (" + reason + "): " + narrow;
        log.Write(line.c_str());
    });
}

int LocalOffsetMinutes(std::int64_t unixSeconds)
{
    const std::time_t time = std::time_t(unixSeconds);
    std::tm local{};
    localtime_r(&time, &local);
    return int(local.tm_gmtoff / 60);
}
