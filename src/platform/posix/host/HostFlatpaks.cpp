#include "platform/posix/host/HostFlatpaks.h"

#include <sys/stat.h>

#include <tinyxml.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>

#include "diagnostics/CDebugger.h"
#include "document/MachineChanges.h"
#include "foundation/CodePages.h"
#include "platform/posix/host/HostFiles.h"

namespace fs = std::filesystem;

namespace {

// A metainfo is a component a few levels deep; its elements carry a few attributes.
constexpr std::size_t kMetainfoNesting = 32;
constexpr std::size_t kMetainfoAttributes = 64;
// metadata and installations.d files are a few lines.
constexpr std::size_t kKeyFileLimit = 1u << 20;

std::string Trimmed(const char* text)
{
    std::string_view view = text ? text : "";
    const std::size_t first = view.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    return std::string(view.substr(first, view.find_last_not_of(" \t\r\n") - first + 1));
}

// The first child of that name without xml:lang: the untranslated one, wherever it stands.
std::string Untranslated(const TiXmlElement* parent, const char* name)
{
    for (const TiXmlElement* child = parent ? parent->FirstChildElement(name) : nullptr; child;
         child = child->NextSiblingElement(name)) {
        const char* language = child->Attribute("xml:lang");
        if (!language || std::strcmp(language, "C") == 0)
            return Trimmed(child->GetText());
    }
    return {};
}

std::optional<long long> Digits(std::string_view text)
{
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    return std::stoll(std::string(text));
}

// Days since 1970-01-01 of a proleptic Gregorian date.
long long DaysFromCivil(long long year, long long month, long long day)
{
    year -= month <= 2;
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const long long yearOfEra = year - era * 400;
    const long long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// When a release was made, in seconds: its timestamp, else the day of its date (YYYY-MM-DD, maybe
// followed by a time). None when it gives neither.
std::optional<long long> ReleaseTime(const TiXmlElement& release)
{
    if (const char* timestamp = release.Attribute("timestamp")) {
        if (const std::optional<long long> seconds = Digits(Trimmed(timestamp)))
            return seconds;
    }
    const std::string date = Trimmed(release.Attribute("date"));
    if (date.size() < 10 || date[4] != '-' || date[7] != '-')
        return std::nullopt;
    const auto year = Digits(std::string_view(date).substr(0, 4));
    const auto month = Digits(std::string_view(date).substr(5, 2));
    const auto day = Digits(std::string_view(date).substr(8, 2));
    if (!year || !month || !day || *month < 1 || *month > 12 || *day < 1 || *day > 31)
        return std::nullopt;
    return DaysFromCivil(*year, *month, *day) * 86400;
}

std::u16string Wide(std::string_view utf8)
{
    std::u16string out;
    HD_PortableMultiByteToWide(HD_CP_UTF8, utf8, false, out);
    return out;
}

// The names in a directory, sorted; none when it is missing, with a log line when it is there
// but cannot be listed.
std::vector<std::string> Entries(const fs::path& directory, CDebugger& log)
{
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator entry(directory, error), end; !error && entry != end; entry.increment(error))
        names.push_back(entry->path().filename().string());
    if (error && error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory)
        log.Write("CHostInstaller cannot read ", directory.c_str(), ": ", error.message().c_str());
    std::sort(names.begin(), names.end());
    return names;
}

bool Missing(const HostFile& file)
{
    return !file.text && file.reason == std::strerror(ENOENT);
}

// The group of the first line of a key file: "Application" for an app's metadata.
std::string FirstGroup(std::string_view text)
{
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        return line.size() > 2 && line.front() == '[' && line.back() == ']' ? std::string(line.substr(1, line.size() - 2))
                                                                           : std::string();
    }
    return {};
}

// The product of one deployed app; none for a runtime or an app that is not installed.
std::optional<CHostInstaller::Product> ReadApp(const fs::path& branch, const std::string& id, CDebugger& log)
{
    const fs::path active = branch / "active";
    struct stat info{};
    if (::lstat(active.c_str(), &info) != 0)
        return std::nullopt;  // a branch being installed or removed
    // A dangling or looping active is no deployment.
    const int resolved = ::stat(active.c_str(), &info);
    const int error = errno;
    if (resolved != 0 || !S_ISDIR(info.st_mode)) {
        log.Write("CHostInstaller cannot read ", active.c_str(), ": ",
                  resolved != 0 ? std::strerror(error) : "is not a directory");
        return std::nullopt;
    }
    const fs::path metadataPath = active / "metadata";
    const HostFile metadata = ReadHostFile(metadataPath.string(), kKeyFileLimit);
    if (!metadata.text) {
        log.Write("CHostInstaller cannot read ", metadataPath.c_str(), ": ", metadata.reason.c_str());
        return std::nullopt;
    }
    if (FirstGroup(*metadata.text) != "Application")
        return std::nullopt;

    CHostInstaller::Product product{Wide(id), {}, {}, {}};
    const fs::path files = active / "files/share";
    for (const fs::path& path : {files / "metainfo" / (id + ".metainfo.xml"), files / "metainfo" / (id + ".appdata.xml"),
                                 files / "appdata" / (id + ".appdata.xml"), files / "appdata" / (id + ".metainfo.xml")}) {
        const HostFile file = ReadHostFile(path.string(), kMetainfoLimit);
        if (Missing(file))
            continue;
        Metainfo metainfo;
        std::string why = file.reason;
        if (file.text && file.truncated)
            why = "larger than " + std::to_string(kMetainfoLimit) + " bytes";
        else if (file.text && ParseMetainfo(*file.text, metainfo, why) && metainfo.id != id &&
                 metainfo.id != id + ".desktop")
            why = "the metainfo of \"" + metainfo.id + "\"";
        if (!why.empty() || !file.text) {
            log.Write("CHostInstaller cannot read ", path.c_str(), ": ", why.c_str());
            break;
        }
        if (!metainfo.name.empty())
            product.name = Wide(metainfo.name);
        product.version = Wide(metainfo.version);
        product.publisher = Wide(metainfo.developer);
        break;
    }
    return product;
}

void ReadInstallation(const fs::path& installation, CDebugger& log, std::vector<CHostInstaller::Product>& products)
{
    const fs::path apps = installation / "app";
    for (const std::string& id : Entries(apps, log)) {
        // Locale and debug data are runtimes of their own; they never stand below app/.
        if (id.size() > 7 && (id.compare(id.size() - 7, 7, ".Locale") == 0 || id.compare(id.size() - 6, 6, ".Debug") == 0))
            continue;
        for (const std::string& arch : Entries(apps / id, log)) {
            for (const std::string& branch : Entries(apps / id / arch, log)) {
                if (std::optional<CHostInstaller::Product> product = ReadApp(apps / id / arch / branch, id, log))
                    products.push_back(std::move(*product));
            }
        }
    }
}

// The installations beside the system's: Path= of each [Installation "..."] group of the
// files in /etc/flatpak/installations.d.
std::vector<std::string> ConfiguredInstallations(const fs::path& base, CDebugger& log)
{
    std::vector<std::string> paths;
    const fs::path directory = base / "etc/flatpak/installations.d";
    for (const std::string& name : Entries(directory, log)) {
        if (fs::path(name).extension() != ".conf")
            continue;
        const HostFile file = ReadHostFile((directory / name).string(), kKeyFileLimit);
        if (!file.text) {
            log.Write("CHostInstaller cannot read ", (directory / name).c_str(), ": ", file.reason.c_str());
            continue;
        }
        bool inInstallation = false;
        std::string_view text = *file.text;
        for (std::size_t start = 0; start < text.size();) {
            std::size_t end = text.find('\n', start);
            if (end == std::string_view::npos)
                end = text.size();
            const std::string line = Trimmed(std::string(text.substr(start, end - start)).c_str());
            start = end + 1;
            if (!line.empty() && line.front() == '[')
                inInstallation = line.compare(0, 14, "[Installation ") == 0;
            else if (inInstallation && line.compare(0, 5, "Path=") == 0)
                paths.push_back(Trimmed(line.c_str() + 5));
        }
    }
    return paths;
}

// Each account's home directory, from /etc/passwd.
std::vector<std::string> Homes(const fs::path& base, CDebugger& log)
{
    std::vector<std::string> homes;
    const fs::path passwd = base / "etc/passwd";
    const HostFile file = ReadHostFile(passwd.string(), kHostFileLimit);
    if (Missing(file))
        return homes;
    if (!file.text) {
        log.Write("CHostInstaller cannot read ", passwd.c_str(), ": ", file.reason.c_str());
        return homes;
    }
    std::string_view text = *file.text;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // name:password:uid:gid:comment:home:shell
        std::vector<std::string_view> fields;
        for (std::size_t at = 0; at <= line.size() && fields.size() < 7;) {
            const std::size_t colon = std::min(line.find(':', at), line.size());
            fields.push_back(line.substr(at, colon - at));
            at = colon + 1;
        }
        const std::string home = fields.size() > 5 ? std::string(fields[5]) : std::string();
        if (home.size() > 1 && home.front() == '/')
            homes.push_back(home);
    }
    return homes;
}

} // namespace

bool ParseMetainfo(const std::string& text, Metainfo& info, std::string& error)
{
    info = Metainfo();
    error = HD_TooComplexToParse(text, kMetainfoNesting, kMetainfoAttributes);
    if (!error.empty())
        return false;
    TiXmlDocument document;
    document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (document.Error()) {
        error = "not well-formed XML (line " + std::to_string(document.ErrorRow()) + ", column " +
                std::to_string(document.ErrorCol()) + "): " + document.ErrorDesc();
        return false;
    }
    const TiXmlElement* component = document.RootElement();
    if (component && std::strcmp(component->Value(), "components") == 0)
        component = component->FirstChildElement("component");
    if (!component || std::strcmp(component->Value(), "component") != 0) {
        error = "no component element";
        return false;
    }
    info.id = Trimmed(component->FirstChildElement("id") ? component->FirstChildElement("id")->GetText() : nullptr);
    info.name = Untranslated(component, "name");
    info.developer = Untranslated(component->FirstChildElement("developer"), "name");
    if (info.developer.empty())
        info.developer = Untranslated(component, "developer_name");
    // The newest release: lists are newest first by custom only. A release without a time loses
    // to any with one; of equal times, the first in the document wins.
    std::optional<long long> newest;
    bool found = false;
    const TiXmlElement* releases = component->FirstChildElement("releases");
    for (const TiXmlElement* release = releases ? releases->FirstChildElement("release") : nullptr; release;
         release = release->NextSiblingElement("release")) {
        const std::string version = Trimmed(release->Attribute("version"));
        if (version.empty())
            continue;
        const std::optional<long long> time = ReleaseTime(*release);
        if (!found || (time && (!newest || *time > *newest))) {
            info.version = version;
            newest = time;
            found = true;
        }
    }
    return true;
}

std::vector<CHostInstaller::Product> ReadFlatpakProducts(const std::string& root, CDebugger& log)
{
    const fs::path base(root.empty() ? "/" : root);
    std::vector<fs::path> installations = {base / "var/lib/flatpak"};
    for (const std::string& path : ConfiguredInstallations(base, log))
        installations.push_back(base / fs::path(path).relative_path());
    for (const std::string& home : Homes(base, log))
        installations.push_back(base / fs::path(home).relative_path() / ".local/share/flatpak");

    std::vector<CHostInstaller::Product> products;
    std::set<fs::path> seen;
    for (const fs::path& installation : installations) {
        if (seen.insert(installation.lexically_normal()).second)
            ReadInstallation(installation, log, products);
    }
    return products;
}
