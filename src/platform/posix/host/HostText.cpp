#include "platform/posix/host/HostText.h"

#include "foundation/MD5.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <ctime>

namespace {

std::string_view Trim(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Calls `line` for each line of text, without its line end.
template <typename Function>
void ForEachLine(std::string_view text, Function line)
{
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view each = text.substr(0, end);
        if (!each.empty() && each.back() == '\r')
            each.remove_suffix(1);
        line(each);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
}

// "key : value" of /proc/cpuinfo and /proc/meminfo.
bool SplitField(std::string_view line, std::string_view& key, std::string_view& value)
{
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos)
        return false;
    key = Trim(line.substr(0, colon));
    value = Trim(line.substr(colon + 1));
    return true;
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

} // namespace

std::string FirstLine(std::string_view text)
{
    std::string_view line = text.substr(0, text.find('\n'));
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return std::string(line);
}

std::map<std::string, std::string> ParseOsRelease(std::string_view text)
{
    std::map<std::string, std::string> fields;
    ForEachLine(text, [&](std::string_view line) {
        line = Trim(line);
        const std::size_t equals = line.find('=');
        if (line.empty() || line[0] == '#' || equals == std::string_view::npos || equals == 0)
            return;
        const std::string_view raw = line.substr(equals + 1);
        std::string value;
        if (!raw.empty() && (raw[0] == '"' || raw[0] == '\'')) {
            const char quote = raw[0];
            std::size_t i = 1;
            for (; i < raw.size() && raw[i] != quote; ++i) {
                if (quote == '"' && raw[i] == '\\' && i + 1 < raw.size() &&
                    std::string_view("\"\\$`").find(raw[i + 1]) != std::string_view::npos)
                    ++i;
                value += raw[i];
            }
            if (i >= raw.size())
                return;  // no closing quote
        } else {
            value = std::string(raw);
        }
        fields[std::string(line.substr(0, equals))] = value;
    });
    return fields;
}

std::map<std::string, std::string> DebianVersionFields(std::string_view text)
{
    const std::string version(Trim(FirstLine(text)));
    if (version.empty())
        return {};
    return {{"NAME", "Debian GNU/Linux"}, {"VERSION_ID", version}, {"PRETTY_NAME", "Debian GNU/Linux " + version}};
}

std::map<std::string, std::string> RedHatReleaseFields(std::string_view text)
{
    const std::string line(Trim(FirstLine(text)));
    if (line.empty())
        return {};
    std::map<std::string, std::string> fields{{"PRETTY_NAME", line}, {"NAME", line}};
    const std::size_t release = line.find(" release ");
    if (release != std::string::npos) {
        fields["NAME"] = line.substr(0, release);
        const std::string rest = line.substr(release + 9);
        fields["VERSION_ID"] = rest.substr(0, rest.find(' '));
    }
    return fields;
}

std::vector<CpuPackage> ParseCpuInfo(std::string_view text)
{
    std::vector<CpuPackage> packages;
    CpuPackage current;
    bool inProcessor = false;
    auto finish = [&] {
        if (!inProcessor)
            return;
        for (CpuPackage& package : packages) {
            if (package.physicalId == current.physicalId) {
                ++package.logicalProcessors;
                inProcessor = false;
                return;
            }
        }
        current.logicalProcessors = 1;
        packages.push_back(current);
        inProcessor = false;
    };
    ForEachLine(text, [&](std::string_view line) {
        std::string_view key, value;
        if (!SplitField(line, key, value))
            return;
        if (key == "processor") {
            finish();
            current = CpuPackage{};
            inProcessor = true;
        } else if (key == "physical id") {
            current.physicalId = std::string(value);
        } else if (key == "model name") {
            current.modelName = std::string(value);
        } else if (key == "vendor_id") {
            current.vendor = std::string(value);
        } else if (key == "cpu MHz") {
            current.mhz = unsigned(std::lround(std::strtod(std::string(value).c_str(), nullptr)));
        }
    });
    finish();
    return packages;
}

std::optional<std::uint64_t> ParseMemTotal(std::string_view text)
{
    std::optional<std::uint64_t> total;
    ForEachLine(text, [&](std::string_view line) {
        std::string_view key, value;
        if (total || !SplitField(line, key, value) || key != "MemTotal")
            return;
        char* end = nullptr;
        const std::string number(value);
        const unsigned long long kib = std::strtoull(number.c_str(), &end, 10);
        if (end != number.c_str() && Trim(end) == "kB")
            total = std::uint64_t(kib) * 1024;
    });
    return total;
}

std::optional<std::int64_t> ParseBootTime(std::string_view text)
{
    std::optional<std::int64_t> boot;
    ForEachLine(text, [&](std::string_view line) {
        if (boot || !StartsWith(line, "btime "))
            return;
        const std::string number(Trim(line.substr(6)));
        char* end = nullptr;
        const long long seconds = std::strtoll(number.c_str(), &end, 10);
        if (!number.empty() && *end == '\0' && seconds > 0)
            boot = seconds;
    });
    return boot;
}

std::string CimDateTime(std::int64_t unixSeconds, int offsetMinutes)
{
    const std::time_t shifted = std::time_t(unixSeconds + std::int64_t(offsetMinutes) * 60);
    std::tm fields{};
    gmtime_r(&shifted, &fields);
    char text[64];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d.000000%c%03d", fields.tm_year + 1900, fields.tm_mon + 1,
                  fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec, offsetMinutes < 0 ? '-' : '+',
                  std::abs(offsetMinutes) % 1000);
    return text;
}

std::vector<InputDevice> ParseInputDevices(std::string_view text)
{
    std::vector<InputDevice> devices;
    InputDevice current;
    bool letters = false;
    bool any = false;
    std::string handlers;
    auto finish = [&] {
        if (any) {
            // A keyboard's kbd handler alone is also on power buttons and hot keys: it takes
            // the EV_KEY bitmap holding the letter keys (Q..P, 16-25) as well.
            current.keyboard = handlers.find("kbd") != std::string::npos && letters;
            current.pointing = handlers.find("mouse") != std::string::npos;
            if (current.keyboard || current.pointing)
                devices.push_back(current);
        }
        current = InputDevice{};
        letters = any = false;
        handlers.clear();
    };
    ForEachLine(text, [&](std::string_view line) {
        if (line.empty()) {
            finish();
            return;
        }
        any = true;
        auto field = [&](std::string_view prefix, std::string& out) {
            if (!StartsWith(line, prefix))
                return false;
            out = std::string(line.substr(prefix.size()));
            return true;
        };
        std::string value;
        if (field("N: Name=", value)) {
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            current.name = value;
        } else if (field("P: Phys=", value)) {
            current.phys = value;
        } else if (field("S: Sysfs=", value)) {
            current.sysfs = value;
        } else if (field("H: Handlers=", value)) {
            handlers = value;
        } else if (field("B: KEY=", value)) {
            // Words of 64 bits, most significant first; keys 16-25 are in the last word.
            const std::size_t space = value.rfind(' ');
            const std::string last = value.substr(space == std::string::npos ? 0 : space + 1);
            const unsigned long long bits = std::strtoull(last.c_str(), nullptr, 16);
            letters = (bits & 0x3FF0000ull) == 0x3FF0000ull;
        }
    });
    finish();
    return devices;
}

std::string DiskInterface(std::string_view devicePath)
{
    auto has = [&](std::string_view part) { return devicePath.find(part) != std::string_view::npos; };
    if (has("/usb"))
        return "USB";
    if (has("/firewire") || has("/fw"))
        return "1394";
    if (has("/ata"))
        return "IDE";
    return "SCSI";
}

std::vector<DpkgPackage> ParseDpkgStatus(std::string_view text)
{
    std::vector<DpkgPackage> packages;
    DpkgPackage current;
    bool installed = false;
    auto finish = [&] {
        if (installed && !current.name.empty())
            packages.push_back(std::move(current));
        current = DpkgPackage{};
        installed = false;
    };
    ForEachLine(text, [&](std::string_view line) {
        if (line.empty()) {
            finish();
            return;
        }
        if (line[0] == ' ' || line[0] == '\t')
            return;  // a continuation line of a multi-line field
        std::string_view key, value;
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            return;
        key = line.substr(0, colon);
        value = Trim(line.substr(colon + 1));
        if (key == "Package")
            current.name = std::string(value);
        else if (key == "Architecture")
            current.architecture = std::string(value);
        else if (key == "Version")
            current.version = std::string(value);
        else if (key == "Maintainer")
            current.maintainer = std::string(value);
        else if (key == "Status")
            installed = value.size() >= 10 && value.substr(value.size() - 10) == " installed";
    });
    finish();
    return packages;
}

std::string NativeArchitecture(const std::vector<DpkgPackage>& packages)
{
    for (const DpkgPackage& package : packages) {
        if (package.name == "dpkg")
            return package.architecture;
    }
    return {};
}

std::string DpkgListName(const DpkgPackage& package, const std::string& nativeArchitecture)
{
    const std::string& arch = package.architecture;
    if (arch.empty() || arch == "all" || nativeArchitecture.empty() || arch == nativeArchitecture)
        return package.name;
    return package.name + ":" + arch;
}

PciNames LookUpPciIds(std::string_view database, std::string_view vendorId, std::string_view deviceId)
{
    PciNames names;
    bool inVendor = false;
    ForEachLine(database, [&](std::string_view line) {
        if (line.empty() || line[0] == '#' || !names.device.empty())
            return;
        if (line[0] != '\t') {
            inVendor = false;
            if (line.size() > 6 && line.substr(0, 4) == vendorId && line.substr(4, 2) == "  ") {
                names.vendor = std::string(Trim(line.substr(6)));
                inVendor = true;
            }
        } else if (inVendor && line.size() > 7 && line[1] != '\t' && line.substr(1, 4) == deviceId &&
                   line.substr(5, 2) == "  ") {
            names.device = std::string(Trim(line.substr(7)));
        }
    });
    return names;
}

namespace {

unsigned Word(std::string_view bytes, std::size_t at)
{
    return unsigned(std::uint8_t(bytes[at])) | unsigned(std::uint8_t(bytes[at + 1])) << 8;
}

// WMI's MemoryType of an SMBIOS memory type: the same list of names, numbered from 2 (DRAM) where
// SMBIOS starts at 3, with DDR3 and every later type (SMBIOS 3.x: DDR4, LPDDR..., DDR5, HBM3) at
// their own numbers.
unsigned WmiMemoryType(unsigned smbios)
{
    if (smbios >= 0x03 && smbios <= 0x14)
        return smbios == 0x03 ? 2 : smbios + 2;
    if (smbios >= 0x18 && smbios <= 0x24)
        return smbios;
    return 0;
}

} // namespace

std::vector<MemoryDevice> ParseSmbiosMemoryDevices(std::string_view table)
{
    std::vector<MemoryDevice> devices;
    unsigned slot = 0;  // memory devices so far, empty slots included, as Windows numbers its tags
    std::size_t at = 0;
    while (at + 4 <= table.size()) {
        const unsigned type = std::uint8_t(table[at]);
        const std::size_t length = std::uint8_t(table[at + 1]);
        if (length < 4 || at + length > table.size())
            break;
        const std::string_view record = table.substr(at, length);
        // The strings follow the formatted part, each NUL-terminated, the set ended by a second NUL.
        std::vector<std::string_view> strings;
        std::size_t end = at + length;
        while (end < table.size() && table[end] != '\0') {
            const std::size_t nul = table.find('\0', end);
            if (nul == std::string_view::npos)
                return devices;
            strings.push_back(table.substr(end, nul - end));
            end = nul + 1;
        }
        if (strings.empty())
            ++end;  // an empty set is two NULs
        ++end;
        auto text = [&](std::size_t offset) {
            if (offset >= record.size())
                return std::string();
            const std::size_t index = std::uint8_t(record[offset]);
            return index >= 1 && index <= strings.size() ? std::string(Trim(strings[index - 1])) : std::string();
        };
        if (type == 17 && length >= 0x15) {
            const unsigned size = Word(record, 0x0C);
            MemoryDevice device;
            device.tag = "Physical Memory " + std::to_string(slot++);
            if (size == 0x7FFF && length >= 0x20)
                device.size = std::uint64_t(Word(record, 0x1C) | std::uint64_t(Word(record, 0x1E)) << 16) << 20;
            else if (size != 0xFFFF)
                device.size = std::uint64_t(size & 0x7FFF) << ((size & 0x8000) ? 10 : 20);
            if (device.size) {
                device.deviceLocator = text(0x10);
                device.bankLocator = text(0x11);
                device.smbiosType = std::uint8_t(record[0x12]);
                device.memoryType = WmiMemoryType(device.smbiosType);
                device.speed = length >= 0x17 ? Word(record, 0x15) : 0;
                device.manufacturer = text(0x17);
                device.serialNumber = text(0x18);
                device.partNumber = text(0x1A);
                devices.push_back(std::move(device));
            }
        }
        if (type == 127)
            break;
        at = end;
    }
    return devices;
}

std::optional<std::array<std::uint8_t, 6>> SixByteAddress(std::string_view text)
{
    text = Trim(text);
    std::array<std::uint8_t, 6> bytes{};
    std::size_t at = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0 && (at >= text.size() || text[at++] != ':'))
            return std::nullopt;
        unsigned value = 0;
        int digits = 0;
        for (; digits < 2 && at < text.size() && std::isxdigit(static_cast<unsigned char>(text[at])); ++digits, ++at) {
            const char c = text[at];
            value = value * 16 +
                    unsigned(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (c | 0x20) - 'a' + 10);
        }
        if (digits != 2)
            return std::nullopt;
        bytes[i] = std::uint8_t(value);
    }
    if (at != text.size() || std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; }))
        return std::nullopt;
    return bytes;
}

bool IdentifyingAddress(const NetInterface& net)
{
    const bool madeUp = net.assignType == 1 || net.assignType == 2;
    return !madeUp && SixByteAddress(net.address).has_value();
}

std::vector<NetInterface> IdentifyingAdapters(std::vector<NetInterface> interfaces)
{
    constexpr unsigned kLoopback = 772;
    auto ignored = [](const NetInterface& net) { return net.type == kLoopback || !IdentifyingAddress(net); };
    interfaces.erase(std::remove_if(interfaces.begin(), interfaces.end(), ignored), interfaces.end());
    auto rank = [](const NetInterface& net) { return net.device ? 0 : net.assignType == 0 ? 1 : 2; };
    std::stable_sort(interfaces.begin(), interfaces.end(), [&](const NetInterface& a, const NetInterface& b) {
        return rank(a) != rank(b) ? rank(a) < rank(b) : a.index < b.index;
    });
    return interfaces;
}

std::vector<std::uint32_t> OrderAddresses(const std::vector<std::pair<std::string, std::uint32_t>>& addresses,
                                          const std::vector<NetInterface>& adapters)
{
    auto rank = [&](const std::string& name) {
        const auto found =
            std::find_if(adapters.begin(), adapters.end(), [&](const NetInterface& net) { return net.name == name; });
        return std::size_t(found - adapters.begin());
    };
    std::vector<std::pair<std::string, std::uint32_t>> ordered(addresses);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [&](const auto& a, const auto& b) { return rank(a.first) < rank(b.first); });
    std::vector<std::uint32_t> out;
    for (const auto& entry : ordered)
        out.push_back(entry.second);
    return out;
}

std::vector<std::string> UniqueBankLabels(const std::vector<MemoryDevice>& devices)
{
    auto count = [](const std::vector<std::string>& labels, const std::string& label) {
        return std::count(labels.begin(), labels.end(), label);
    };
    std::vector<std::string> banks;
    for (const MemoryDevice& device : devices)
        banks.push_back(device.bankLocator);
    std::vector<std::string> labels;
    for (const MemoryDevice& device : devices) {
        const std::string& bank = device.bankLocator;
        if (bank.empty() || count(banks, bank) == 1)
            labels.push_back(bank);
        else
            labels.push_back(device.deviceLocator.empty() ? bank : bank + " " + device.deviceLocator);
    }
    // Still the same: the tag, which is the module's own.
    std::vector<std::string> unique;
    for (std::size_t i = 0; i < labels.size(); ++i)
        unique.push_back(!labels[i].empty() && count(labels, labels[i]) > 1 ? devices[i].tag : labels[i]);
    return unique;
}

std::vector<RpmPackage> ParseRpmQuery(std::string_view text)
{
    std::vector<RpmPackage> packages;
    ForEachLine(text, [&](std::string_view line) {
        std::vector<std::string_view> fields;
        for (std::size_t tab; (tab = line.find('\t')) != std::string_view::npos; line.remove_prefix(tab + 1))
            fields.push_back(line.substr(0, tab));
        fields.push_back(line);
        if (fields.size() != 4 || fields[0].empty())
            return;
        auto value = [](std::string_view field) { return field == "(none)" ? std::string() : std::string(field); };
        RpmPackage package{std::string(fields[0]), value(fields[1]), value(fields[2]), 0};
        const std::string time(fields[3]);
        char* end = nullptr;
        const long long seconds = std::strtoll(time.c_str(), &end, 10);
        if (!time.empty() && *end == '\0' && seconds > 0)
            package.installTime = seconds;
        packages.push_back(std::move(package));
    });
    return packages;
}

std::optional<std::string> AppSpecificMachineId(std::string_view machineId)
{
    // This program's identifier: the message under the machine's key, so that other programs
    // deriving their own identifiers from the same machine ID get unrelated ones.
    static constexpr std::uint8_t kApplicationId[16] = {0x95, 0xa5, 0xab, 0xe5, 0xf4, 0xb9, 0x43, 0xbf,
                                                        0xa6, 0x27, 0x75, 0x33, 0x1e, 0x47, 0xdb, 0xf1};
    const std::string id = FirstLine(machineId);
    if (id.size() != 32)
        return std::nullopt;
    std::uint8_t key[64] = {};
    for (std::size_t i = 0; i < 32; ++i) {
        const char c = id[i];
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0)
            return std::nullopt;
        key[i / 2] = static_cast<std::uint8_t>(key[i / 2] << 4 | digit);
    }
    std::uint8_t inner[64];
    std::uint8_t outer[64];
    for (std::size_t i = 0; i < 64; ++i) {
        inner[i] = key[i] ^ 0x36;
        outer[i] = key[i] ^ 0x5c;
    }
    MD5 md5;
    md5.Update(inner, sizeof inner);
    md5.Update(kApplicationId, sizeof kApplicationId);
    const MD5::Digest innerDigest = md5.Final();
    md5.Reset();
    md5.Update(outer, sizeof outer);
    md5.Update(innerDigest.data(), innerDigest.size());
    return MD5::ToHex(md5.Final());
}

std::string DistributionVersion(const std::map<std::string, std::string>& osRelease, std::string_view debianVersion)
{
    const auto found = osRelease.find("VERSION_ID");
    if (found == osRelease.end())
        return {};
    const std::string& id = found->second;
    // Only digits and dots: "12.11" refines "12", "12.1" does not refine "1".
    const std::string line = FirstLine(debianVersion);
    const std::string_view precise = Trim(line);
    const bool numeric = !precise.empty() && precise.find_first_not_of("0123456789.") == std::string_view::npos;
    if (!id.empty() && numeric && precise.size() > id.size() && StartsWith(precise, id) && precise[id.size()] == '.')
        return std::string(precise);
    return id;
}

std::string OsArchitecture(std::string_view machine)
{
    static const char* const k64[] = {"x86_64", "aarch64", "ppc64",   "ppc64le", "s390x", "riscv64",
                                      "mips64", "loongarch64", "sparc64", "alpha", "ia64"};
    static const char* const k32[] = {"i386",   "i486",   "i586", "i686", "armv6l", "armv7l",
                                      "armv8l", "ppc",    "mips", "s390", "riscv32"};
    for (const char* name : k64) {
        if (machine == name)
            return "64-bit";
    }
    for (const char* name : k32) {
        if (machine == name)
            return "32-bit";
    }
    return {};
}
