#include "platform/posix/snapshot/MachineIni.h"

#include <algorithm>
#include <cstdlib>

#include "platform/WmiValue.h"
#include "platform/posix/snapshot/ExportText.h"
#include "platform/posix/snapshot/SnapshotRegistry.h"
#include "platform/posix/snapshot/SnapshotWmi.h"

namespace {

constexpr std::uint32_t kEditionProfessional = 48;  // GetProductInfo's PRODUCT_PROFESSIONAL

struct Entry {
    std::u16string value;
    int line;
    std::u16string key;  // as written
};
using Section = std::map<std::u16string, Entry>;  // by folded key

const char16_t* const kMachineKeys[] = {u"ComputerName", u"Domain", u"UserName", u"Architecture",
                                        u"TotalPhysicalMemory", u"RegistryTime", u"AgentService", u"Processors"};
const char16_t* const kSystemKeys[] = {u"Version", u"ServicePack", u"CSDVersion", u"ProductType", u"SuiteMask",
                                       u"Edition", u"ProductName"};
const char16_t* const kAdapterKeys[] = {u"IP", u"MAC"};

class CIniReader {
public:
    CIniReader(const std::string& bytes, const std::string& file) : m_file(file)
    {
        const std::vector<std::u16string> lines = ExportLines(bytes);
        Section* section = nullptr;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const int number = int(i + 1);
            const std::u16string line = Trim(lines[i]);
            if (line.empty() || line[0] == u';' || line[0] == u'#')
                continue;
            if (line[0] == u'[') {
                if (line.back() != u']')
                    Fail(number, "section line without closing \"]\"");
                const std::u16string name = Trim(line.substr(1, line.size() - 2));
                if (!KnownSection(name))
                    Fail(number, "unknown section [" + Utf8(name) + "]");
                section = &m_sections[FoldName(name)];
                m_sectionNames[FoldName(name)] = name;
                continue;
            }
            const std::size_t equals = line.find(u'=');
            if (!section || equals == std::u16string::npos)
                Fail(number, section ? "not a key=value line" : "entry before the first section");
            std::u16string key = Trim(line.substr(0, equals));
            std::u16string value = Trim(line.substr(equals + 1));
            const std::size_t comment = value.find(u" ;");
            if (comment != std::u16string::npos)
                value = Trim(value.substr(0, comment));
            (*section)[FoldName(key)] = Entry{value, number, key};
        }
        for (const auto& [folded, entries] : m_sections) {
            for (const auto& [key, entry] : entries) {
                if (!KnownKey(folded, key))
                    Fail(entry.line, "unknown key " + Utf8(entry.key) + " in [" + Utf8(m_sectionNames[folded]) + "]");
            }
        }
    }

    const Entry* Find(const std::u16string& section, const std::u16string& key) const
    {
        const auto s = m_sections.find(FoldName(section));
        if (s == m_sections.end())
            return nullptr;
        const auto k = s->second.find(FoldName(key));
        return k == s->second.end() ? nullptr : &k->second;
    }

    [[noreturn]] void Fail(int line, const std::string& reason) const { throw CSnapshotError(m_file, line, reason); }

    std::uint64_t Number(const Entry& entry, std::uint64_t limit) const
    {
        const std::string text = Utf8(entry.value);
        char* end = nullptr;
        const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
        if (text.empty() || *end || text[0] == '-' || value > limit)
            Fail(entry.line, "\"" + text + "\" is not a number up to " + std::to_string(limit));
        return value;
    }

private:
    static bool AdapterSection(const std::u16string& folded)
    {
        return folded.size() > 7 && folded.compare(0, 7, u"adapter") == 0 &&
               std::all_of(folded.begin() + 7, folded.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
    }
    static bool KnownSection(const std::u16string& name)
    {
        const std::u16string folded = FoldName(name);
        return folded == u"machine" || folded == u"operatingsystem" || AdapterSection(folded);
    }
    static bool KnownKey(const std::u16string& section, const std::u16string& key)
    {
        auto in = [&](const auto& keys) {
            return std::any_of(std::begin(keys), std::end(keys), [&](const char16_t* k) { return FoldName(k) == key; });
        };
        if (section == u"machine")
            return in(kMachineKeys);
        if (section == u"operatingsystem")
            return in(kSystemKeys);
        return in(kAdapterKeys);
    }

    std::string m_file;
    std::map<std::u16string, Section> m_sections;
    std::map<std::u16string, std::u16string> m_sectionNames;

};

// The text of a property of the first instance of a dumped class; none when absent or NULL.
std::optional<std::u16string> Dumped(const CSnapshotWmi& wmi, const char16_t* className, const char16_t* property)
{
    const auto* instances = wmi.Instances(className);
    if (!instances || instances->empty())
        return std::nullopt;
    for (const auto& [name, value] : instances->front()) {
        if (SameName(name, property)) {
            std::u16string text;
            if (WmiValueToText(value, u'.', text))
                return text;
        }
    }
    return std::nullopt;
}

// "a.b.c" into up to three numbers; false when it is not such a text.
bool VersionNumbers(const std::u16string& text, std::uint32_t (&parts)[3], int& count)
{
    count = 0;
    std::uint64_t current = 0;
    bool digit = false;
    for (char16_t c : text + u".") {
        if (c >= u'0' && c <= u'9') {
            current = current * 10 + (c - u'0');
            digit = true;
            if (current > 0xFFFFFFFFULL)
                return false;
        } else if (c == u'.' && digit && count < 3) {
            parts[count++] = std::uint32_t(current);
            current = 0;
            digit = false;
        } else {
            return false;
        }
    }
    return true;
}

std::optional<std::u16string> RegistryText(const CSnapshotRegistry& registry, const char16_t* name, DWORD* dword)
{
    const CSnapshotRegistry::Key* key =
        registry.Find(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion");
    if (!key)
        return std::nullopt;
    for (const auto& [valueName, value] : key->values) {
        if (!SameName(valueName, name))
            continue;
        if (value.type == REG_DWORD && value.data.size() == 4 && dword) {
            *dword = DWORD(std::uint8_t(value.data[0])) | DWORD(std::uint8_t(value.data[1])) << 8 |
                     DWORD(std::uint8_t(value.data[2])) << 16 | DWORD(std::uint8_t(value.data[3])) << 24;
            return u"";
        }
        if (value.type == REG_SZ) {
            std::u16string text;
            for (std::size_t i = 0; i + 1 < value.data.size(); i += 2) {
                const char16_t c = char16_t(std::uint8_t(value.data[i]) | std::uint8_t(value.data[i + 1]) << 8);
                if (!c)
                    break;
                text += c;
            }
            return text;
        }
    }
    return std::nullopt;
}

bool ParseMac(const std::u16string& text, std::array<std::uint8_t, 6>& mac)
{
    if (text.size() != 17)
        return false;
    for (int i = 0; i < 6; ++i) {
        unsigned value = 0;
        for (int j = 0; j < 2; ++j) {
            const char16_t c = text[i * 3 + j];
            const int digit = (c >= u'0' && c <= u'9')   ? c - u'0'
                              : (c >= u'a' && c <= u'f') ? c - u'a' + 10
                              : (c >= u'A' && c <= u'F') ? c - u'A' + 10
                                                         : -1;
            if (digit < 0)
                return false;
            value = value * 16 + unsigned(digit);
        }
        if (i < 5 && text[i * 3 + 2] != u':' && text[i * 3 + 2] != u'-')
            return false;
        mac[i] = std::uint8_t(value);
    }
    return true;
}

bool ParseAddress(const std::u16string& text, std::uint32_t& address)
{
    std::uint32_t parts[3];
    int count = 0;
    const std::size_t last = text.rfind(u'.');
    if (last == std::u16string::npos || !VersionNumbers(text.substr(0, last), parts, count) || count != 3)
        return false;
    std::uint32_t fourth[3];
    int one = 0;
    if (!VersionNumbers(text.substr(last + 1), fourth, one) || one != 1)
        return false;
    const std::uint32_t all[4] = {parts[0], parts[1], parts[2], fourth[0]};
    address = 0;
    for (int i = 0; i < 4; ++i) {
        if (all[i] > 255)
            return false;
        address |= all[i] << (8 * i);
    }
    return true;
}

} // namespace

CMachineFacts CMachineFacts::Resolve(const std::string& iniBytes, const std::string& file, const CSnapshotWmi& wmi,
                                     const CSnapshotRegistry& registry)
{
    const CIniReader ini(iniBytes, file);
    CMachineFacts facts;
    auto note = [&](const std::string& what, const std::u16string& value, const std::string& source) {
        facts.defaults.push_back("machine.ini gives no " + what + "; \"" + Utf8(value) + "\" " + source);
    };
    auto text = [&](const char16_t* section, const char16_t* key) -> std::optional<std::u16string> {
        if (const Entry* entry = ini.Find(section, key))
            return entry->value;
        return std::nullopt;
    };

    // Identity.
    if (auto name = text(u"Machine", u"ComputerName")) {
        facts.computerName = *name;
    } else if (auto dumped = Dumped(wmi, u"Win32_ComputerSystem", u"Name")) {
        facts.computerName = *dumped;
        note("ComputerName", *dumped, "from Win32_ComputerSystem.Name");
    } else if (auto csName = Dumped(wmi, u"Win32_OperatingSystem", u"CSName")) {
        facts.computerName = *csName;
        note("ComputerName", *csName, "from Win32_OperatingSystem.CSName");
    } else {
        facts.computerName = u"SNAPSHOT";
        note("ComputerName", facts.computerName, "by default");
    }
    facts.domain = text(u"Machine", u"Domain");
    facts.userName = text(u"Machine", u"UserName");
    if (!facts.userName) {
        if (auto user = Dumped(wmi, u"Win32_ComputerSystem", u"UserName")) {
            // "DOMAIN\user" as WMI gives it.
            const std::size_t slash = user->find(u'\\');
            facts.userName = slash == std::u16string::npos ? *user : user->substr(slash + 1);
            if (!facts.domain && slash != std::u16string::npos)
                facts.domain = user->substr(0, slash);
            note("UserName", *user, "from Win32_ComputerSystem.UserName");
        } else {
            facts.defaults.push_back("machine.ini gives no UserName and no dump names one: no interactive user");
        }
    }
    if (facts.userName && !facts.domain) {
        facts.domain = Dumped(wmi, u"Win32_ComputerSystem", u"Domain").value_or(u"WORKGROUP");
        note("Domain", *facts.domain, "for the interactive user");
    }

    // Operating system. A recording without any of its facts is a Windows 10 Pro (22H2) machine.
    bool osDefaulted = false;
    std::uint32_t parts[3] = {};
    int count = 0;
    if (const Entry* version = ini.Find(u"OperatingSystem", u"Version")) {
        if (!VersionNumbers(version->value, parts, count) || count < 2)
            ini.Fail(version->line, "Version is not major.minor[.build]");
    } else if (auto dumped = Dumped(wmi, u"Win32_OperatingSystem", u"Version");
               dumped && VersionNumbers(*dumped, parts, count) && count >= 2) {
        note("Version", *dumped, "from Win32_OperatingSystem.Version");
    } else {
        DWORD major = 0, minor = 0;
        const bool numbers = RegistryText(registry, u"CurrentMajorVersionNumber", &major) &&
                             RegistryText(registry, u"CurrentMinorVersionNumber", &minor);
        const auto build = RegistryText(registry, u"CurrentBuildNumber", nullptr);
        const auto current = RegistryText(registry, u"CurrentVersion", nullptr);
        if (numbers || current) {
            std::u16string joined = numbers ? Utf16(std::to_string(major) + "." + std::to_string(minor)) : *current;
            if (build)
                joined += u"." + *build;
            VersionNumbers(joined, parts, count);
            note("Version", joined, "from the registry's CurrentVersion");
        }
        if (count < 2) {
            const std::uint32_t windows10[3] = {10, 0, 19045};
            std::copy(std::begin(windows10), std::end(windows10), parts);
            count = 3;
            osDefaulted = true;
        }
    }
    facts.major = parts[0];
    facts.minor = parts[1];
    facts.build = count > 2 ? parts[2] : 0;

    auto number = [&](const char16_t* key, const char16_t* dumpedProperty, std::uint32_t fallback) -> std::uint32_t {
        if (const Entry* entry = ini.Find(u"OperatingSystem", key))
            return std::uint32_t(ini.Number(*entry, 0xFFFFFFFF));
        if (dumpedProperty) {
            if (auto dumped = Dumped(wmi, u"Win32_OperatingSystem", dumpedProperty)) {
                note(Utf8(key), *dumped, "from Win32_OperatingSystem." + Utf8(dumpedProperty));
                return std::uint32_t(std::strtoul(Utf8(*dumped).c_str(), nullptr, 10));
            }
        }
        if (!osDefaulted)
            note(Utf8(key), Utf16(std::to_string(fallback)), "by default");
        return fallback;
    };
    if (const Entry* servicePack = ini.Find(u"OperatingSystem", u"ServicePack")) {
        if (!VersionNumbers(servicePack->value, parts, count))
            ini.Fail(servicePack->line, "ServicePack is not major[.minor]");
        facts.servicePackMajor = parts[0];
        facts.servicePackMinor = count > 1 ? parts[1] : 0;
    } else {
        facts.servicePackMajor = number(u"ServicePackMajor", u"ServicePackMajorVersion", 0);
        facts.servicePackMinor = number(u"ServicePackMinor", u"ServicePackMinorVersion", 0);
    }
    if (auto csd = text(u"OperatingSystem", u"CSDVersion")) {
        facts.csdVersion = Utf8(*csd);
    } else if (auto dumped = Dumped(wmi, u"Win32_OperatingSystem", u"CSDVersion")) {
        facts.csdVersion = Utf8(*dumped);
    } else if (facts.servicePackMajor) {
        facts.csdVersion = "Service Pack " + std::to_string(facts.servicePackMajor);
    }
    facts.productType = number(u"ProductType", u"ProductType", 1);
    if (facts.productType < 1 || facts.productType > 3)
        ini.Fail(ini.Find(u"OperatingSystem", u"ProductType") ? ini.Find(u"OperatingSystem", u"ProductType")->line : 0,
                 "ProductType is not 1, 2 or 3");
    facts.suiteMask = number(u"SuiteMask", u"SuiteMask", 0);
    facts.edition = number(u"Edition", u"OperatingSystemSKU", osDefaulted ? kEditionProfessional : 0);
    if (auto name = text(u"OperatingSystem", u"ProductName"))
        facts.productName = *name;
    else if (osDefaulted)
        facts.productName = u"Windows 10 Pro";

    // Machine.
    if (const Entry* architecture = ini.Find(u"Machine", u"Architecture")) {
        if (!SameName(architecture->value, u"x64") && !SameName(architecture->value, u"x86"))
            ini.Fail(architecture->line, "Architecture is neither x86 nor x64");
        facts.x64 = SameName(architecture->value, u"x64");
        facts.architectureGiven = true;
    } else if (auto dumped = Dumped(wmi, u"Win32_OperatingSystem", u"OSArchitecture")) {
        facts.x64 = dumped->find(u"64") != std::u16string::npos;
        note("Architecture", *dumped, "from Win32_OperatingSystem.OSArchitecture");
    } else {
        facts.x64 = registry.IsWow64();
        if (!osDefaulted)
            note("Architecture", facts.x64 ? u"x64" : u"x86",
                 facts.x64 ? "as the registry holds Wow6432Node" : "as the registry holds no Wow6432Node");
    }
    if (osDefaulted) {
        // One line for the whole default machine, so that a reader sees what stood in.
        facts.defaults.push_back(
            "the recording holds no operating-system facts (no Win32_OperatingSystem dump, no CurrentVersion key, "
            "no [OperatingSystem] Version in machine.ini): \"" + Utf8(facts.productName) + "\" " +
            std::to_string(facts.major) + "." + std::to_string(facts.minor) + "." + std::to_string(facts.build) +
            ", " + (facts.x64 ? "x64" : "x86") + (facts.architectureGiven ? "" : facts.x64 ? " (Wow6432Node)" : "") +
            ", ProductType " + std::to_string(facts.productType) + ", Edition " + std::to_string(facts.edition) +
            " by default");
    }
    if (const Entry* memory = ini.Find(u"Machine", u"TotalPhysicalMemory")) {
        facts.totalMemory = ini.Number(*memory, ~0ULL);
    } else if (auto dumped = Dumped(wmi, u"Win32_ComputerSystem", u"TotalPhysicalMemory")) {
        facts.totalMemory = std::strtoull(Utf8(*dumped).c_str(), nullptr, 10);
        note("TotalPhysicalMemory", *dumped, "from Win32_ComputerSystem.TotalPhysicalMemory");
    } else if (auto visible = Dumped(wmi, u"Win32_OperatingSystem", u"TotalVisibleMemorySize")) {
        facts.totalMemory = std::strtoull(Utf8(*visible).c_str(), nullptr, 10) * 1024;
        note("TotalPhysicalMemory", *visible, "KiB from Win32_OperatingSystem.TotalVisibleMemorySize");
    } else {
        facts.defaults.push_back("machine.ini gives no TotalPhysicalMemory and no dump holds it: unknown");
    }
    if (const Entry* processors = ini.Find(u"Machine", u"Processors")) {
        facts.processors = std::uint32_t(ini.Number(*processors, 4096));
    } else if (auto logical = Dumped(wmi, u"Win32_ComputerSystem", u"NumberOfLogicalProcessors")) {
        facts.processors = std::uint32_t(std::strtoul(Utf8(*logical).c_str(), nullptr, 10));
        note("Processors", *logical, "from Win32_ComputerSystem.NumberOfLogicalProcessors");
    } else if (const auto* cpus = wmi.Instances(u"Win32_Processor"); cpus && !cpus->empty()) {
        facts.processors = std::uint32_t(cpus->size());
        note("Processors", Utf16(std::to_string(cpus->size())), "as the number of Win32_Processor instances");
    } else {
        note("Processors", u"1", "by default");
    }
    if (const Entry* time = ini.Find(u"Machine", u"RegistryTime")) {
        FILETIME fileTime{};
        if (time->value.size() != 14 || !SystemTimeToFileTimeChecked(CimDateTimeFields(Utf8(time->value)), fileTime))
            ini.Fail(time->line, "RegistryTime is not yyyymmddHHMMSS");
        facts.registryTime = fileTime;
    }
    if (const Entry* agent = ini.Find(u"Machine", u"AgentService"))
        facts.agentService = ini.Number(*agent, 1) == 1;

    // Adapters, in section order Adapter1, Adapter2, ...
    for (int n = 1;; ++n) {
        const std::u16string section = u"Adapter" + Utf16(std::to_string(n));
        const Entry* ip = ini.Find(section, u"IP");
        const Entry* mac = ini.Find(section, u"MAC");
        if (!ip && !mac)
            break;
        Adapter adapter;
        if (!ip || !ParseAddress(ip->value, adapter.address))
            ini.Fail(ip ? ip->line : mac->line, "[" + Utf8(section) + "] needs IP as a dotted IPv4 address");
        if (!mac || !ParseMac(mac->value, adapter.mac))
            ini.Fail(mac ? mac->line : ip->line, "[" + Utf8(section) + "] needs MAC as six hexadecimal bytes");
        facts.adapters.push_back(adapter);
    }
    if (facts.adapters.empty()) {
        // A documentation address and a locally administered MAC: a machine needs one to be recorded.
        Adapter adapter;
        ParseAddress(u"192.0.2.1", adapter.address);
        adapter.mac = {0x02, 0x00, 0x00, 0x00, 0x00, 0x01};
        facts.adapters.push_back(adapter);
        facts.defaults.push_back("machine.ini gives no adapter; \"192.0.2.1\" with \"02:00:00:00:00:01\" by default");
    }
    return facts;
}
