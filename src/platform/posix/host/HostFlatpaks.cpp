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
#include "foundation/CodePages.h"
#include "foundation/XmlBounds.h"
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
std::optional<long long> ReleaseTime(const std::string& timestamp, const std::string& releaseDate)
{
    if (const std::optional<long long> seconds = Digits(Trimmed(timestamp.c_str())))
        return seconds;
    const std::string date = Trimmed(releaseDate.c_str());
    if (date.size() < 10 || date[4] != '-' || date[7] != '-')
        return std::nullopt;
    const auto year = Digits(std::string_view(date).substr(0, 4));
    const auto month = Digits(std::string_view(date).substr(5, 2));
    const auto day = Digits(std::string_view(date).substr(8, 2));
    if (!year || !month || !day || *month < 1 || *month > 12 || *day < 1 || *day > 31)
        return std::nullopt;
    return DaysFromCivil(*year, *month, *day) * 86400;
}

bool StartsAt(const std::string& text, std::size_t at, const char* start)
{
    return text.compare(at, std::strlen(start), start) == 0;
}

std::size_t After(const std::string& text, std::size_t at, const char* end)
{
    const std::size_t found = text.find(end, at);
    return found == std::string::npos ? text.size() : found + std::strlen(end);
}

// The metainfo without what the reader never looks at, so that TinyXML builds a few nodes
// rather than thousands: the component's children other than its id, name, developer and
// releases, translated elements and descriptions, wherever they stand. What is left out is
// still checked for its tags' balance (each end tag closes the element it names). Empty error
// when the text may be parsed. The tags are found as TinyXML finds them.
// The attributes of a release element, as TinyXML would give them.
struct Release {
    std::string version;
    std::string date;
    std::string timestamp;
};

// An attribute value with its character and entity references resolved; none when one is not
// a reference XML knows.
std::optional<std::string> AttributeValue(std::string_view raw)
{
    std::string value;
    for (std::size_t at = 0; at < raw.size(); ++at) {
        if (raw[at] != '&') {
            value += raw[at];
            continue;
        }
        const std::size_t end = raw.find(';', at);
        if (end == std::string_view::npos)
            return std::nullopt;
        const std::string_view name = raw.substr(at + 1, end - at - 1);
        static const std::pair<const char*, char> kEntities[] = {
            {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
        bool known = false;
        for (const auto& [entity, character] : kEntities) {
            if (name == entity) {
                value += character;
                known = true;
            }
        }
        if (!known && name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x';
            const std::string digits(name.substr(hex ? 2 : 1));
            if (digits.empty() || digits.size() > 6 ||
                digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") != std::string::npos)
                return std::nullopt;
            const unsigned long code = std::stoul(digits, nullptr, hex ? 16 : 10);
            if (code == 0 || code > 0x10FFFF)
                return std::nullopt;
            // UTF-8 of the code point.
            if (code < 0x80) {
                value += char(code);
            } else if (code < 0x800) {
                value += char(0xC0 | code >> 6);
                value += char(0x80 | (code & 0x3F));
            } else if (code < 0x10000) {
                value += char(0xE0 | code >> 12);
                value += char(0x80 | (code >> 6 & 0x3F));
                value += char(0x80 | (code & 0x3F));
            } else {
                value += char(0xF0 | code >> 18);
                value += char(0x80 | (code >> 12 & 0x3F));
                value += char(0x80 | (code >> 6 & 0x3F));
                value += char(0x80 | (code & 0x3F));
            }
            known = true;
        }
        if (!known)
            return std::nullopt;
        at = end;
    }
    return value;
}

// The attributes of a start tag (the text between its name and its '>'); false when they are
// not name="value" or name='value' pairs.
bool ReadRelease(std::string_view attributes, Release& release)
{
    for (std::size_t at = 0;;) {
        at = attributes.find_first_not_of(" \t\r\n/", at);
        if (at == std::string_view::npos)
            return true;
        const std::size_t equals = attributes.find('=', at);
        if (equals == std::string_view::npos)
            return false;
        std::string_view name = attributes.substr(at, equals - at);
        while (!name.empty() && std::strchr(" \t\r\n", name.back()))
            name.remove_suffix(1);
        const std::size_t open = attributes.find_first_not_of(" \t\r\n", equals + 1);
        if (open == std::string_view::npos || (attributes[open] != '"' && attributes[open] != '\''))
            return false;
        const std::size_t close = attributes.find(attributes[open], open + 1);
        if (close == std::string_view::npos)
            return false;
        const std::optional<std::string> value = AttributeValue(attributes.substr(open + 1, close - open - 1));
        if (!value)
            return false;
        if (name == "version")
            release.version = *value;
        else if (name == "date")
            release.date = *value;
        else if (name == "timestamp")
            release.timestamp = *value;
        at = close + 1;
    }
}

std::string WithoutUnread(const std::string& text, std::string& error, std::vector<Release>& releases)
{
    static const std::set<std::string, std::less<>> kRead = {"id", "name", "developer", "developer_name", "releases"};
    std::string kept;
    std::vector<std::string> open;  // names of the open elements, as deep as the nesting bound
    std::size_t copied = 0;         // the text up to here is in `kept`, or left out
    std::size_t dropDepth = 0;      // while an element is left out: the depth it opened at
    std::size_t dropStart = 0;
    for (std::size_t at = text.find('<'); at < text.size(); at = text.find('<', at)) {
        if (StartsAt(text, at, "<!--")) {
            at = After(text, at + 4, "-->");
        } else if (StartsAt(text, at, "<![CDATA[")) {
            at = After(text, at + 9, "]]>");
        } else if (StartsAt(text, at, "<!") || StartsAt(text, at, "<?")) {
            at = After(text, at + 2, ">");
        } else if (StartsAt(text, at, "</")) {
            const std::size_t end = After(text, at + 2, ">");
            const std::size_t nameEnd = text.find_first_of(" \t\r\n>", at + 2);
            const std::string_view name(text.data() + at + 2, std::min(nameEnd, end) - at - 2);
            if (open.empty() || open.back() != name) {
                error = "not well-formed XML: </" + std::string(name) + "> closes no element of that name";
                return {};
            }
            open.pop_back();
            if (dropDepth && open.size() + 1 == dropDepth) {
                kept.append(text, copied, dropStart - copied);
                copied = end;
                dropDepth = 0;
            }
            at = end;
        } else {
            char quote = 0;
            std::size_t end = at + 1;
            for (; end < text.size(); ++end) {
                const char c = text[end];
                if (quote)
                    quote = c == quote ? 0 : quote;
                else if (c == '"' || c == '\'')
                    quote = c;
                else if (c == '>')
                    break;
            }
            const std::size_t nameEnd = std::min(text.find_first_of(" \t\r\n/>", at + 1), end);
            const std::string name = text.substr(at + 1, nameEnd - at - 1);
            const std::string_view tag(text.data() + at, std::min(end, text.size()) - at);
            const bool empty = end < text.size() && text[end - 1] == '/';
            const bool translated = tag.find("xml:lang") != std::string_view::npos &&
                                    tag.find("xml:lang=\"C\"") == std::string_view::npos;
            // Releases are read here: an app may list hundreds, each a node TinyXML would build.
            const bool release = !dropDepth && name == "release" && open.size() == 2 && open.back() == "releases";
            if (release && !ReadRelease(tag.substr(std::min(tag.size(), nameEnd - at)), releases.emplace_back())) {
                error = "not well-formed XML: the attributes of a release";
                return {};
            }
            const bool unread =
                (open.size() == 1 && !kRead.count(name)) || translated || name == "description" || release;
            if (!dropDepth && unread && !open.empty()) {
                if (empty) {
                    kept.append(text, copied, at - copied);
                    copied = end + 1;
                } else {
                    dropDepth = open.size() + 1;
                    dropStart = at;
                }
            }
            if (!empty)
                open.push_back(name);
            at = end + 1;
        }
    }
    if (!open.empty()) {
        error = "not well-formed XML: <" + open.back() + "> is never closed";
        return {};
    }
    if (copied < text.size())
        kept.append(text, copied, std::string::npos);
    return kept;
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
    // Runtimes and extensions (GL drivers, .Locale and .Debug data) stand below runtime/; any
    // below app/ is told apart by its metadata.
    for (const std::string& id : Entries(apps, log)) {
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
    std::vector<Release> releases;
    const std::string read = WithoutUnread(text, error, releases);
    if (!error.empty())
        return false;
    TiXmlDocument document;
    document.Parse(read.c_str(), nullptr, TIXML_ENCODING_UTF8);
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
    // Only the releases of the component that was read (the first of a collection).
    if (component != document.RootElement() || !component->FirstChildElement("releases"))
        releases.clear();
    for (const Release& release : releases) {
        const std::string version = Trimmed(release.version.c_str());
        if (version.empty())
            continue;
        const std::optional<long long> time = ReleaseTime(release.timestamp, release.date);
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
