#include "platform/posix/host/HostSnaps.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>

#include "diagnostics/CDebugger.h"
#include "foundation/CodePages.h"
#include "platform/posix/host/HostFiles.h"

namespace fs = std::filesystem;

namespace {

// ---- snap.yaml ---------------------------------------------------------------------------------

std::string_view TrimRight(std::string_view text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

std::string_view TrimLeft(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    return text;
}

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, unsigned long code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | code >> 6);
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | code >> 12);
        out += char(0x80 | (code >> 6 & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | code >> 18);
        out += char(0x80 | (code >> 12 & 0x3F));
        out += char(0x80 | (code >> 6 & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

std::optional<unsigned long> Hex(std::string_view digits)
{
    unsigned long value = 0;
    for (char c : digits) {
        const int digit = c >= '0' && c <= '9' ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + unsigned(digit);
    }
    return value;
}

// A scalar value of one line: quoted (with its escapes) or plain (up to a comment). Empty error
// when it is one.
std::string Scalar(std::string_view value, std::string& error)
{
    value = TrimRight(value);
    std::string out;
    if (value.empty() || value.front() == '#')
        return out;
    const char quote = value.front();
    if (quote == '|' || quote == '>') {
        error = "a block scalar";
        return out;
    }
    if (quote != '"' && quote != '\'') {
        const std::size_t comment = value.find(" #");
        return std::string(TrimRight(value.substr(0, comment)));
    }
    std::size_t at = 1;
    for (;; ++at) {
        if (at >= value.size()) {
            error = "an unterminated quote";
            return out;
        }
        const char c = value[at];
        if (c == quote) {
            if (quote == '\'' && at + 1 < value.size() && value[at + 1] == '\'') {
                out += '\'';
                ++at;
                continue;
            }
            break;
        }
        if (quote == '"' && c == '\\') {
            if (++at >= value.size()) {
                error = "an unterminated quote";
                return out;
            }
            static const std::map<char, char> simple = {{'"', '"'},  {'\\', '\\'}, {'/', '/'},  {'n', '\n'},
                                                        {'t', '\t'}, {'r', '\r'},  {'0', '\0'}, {' ', ' '}};
            const char escape = value[at];
            const std::size_t digits = escape == 'x' ? 2 : escape == 'u' ? 4 : escape == 'U' ? 8 : 0;
            if (const auto found = simple.find(escape); found != simple.end()) {
                out += found->second;
            } else if (digits && at + digits < value.size() && Hex(value.substr(at + 1, digits))) {
                AppendUtf8(out, *Hex(value.substr(at + 1, digits)) & 0x1FFFFF);
                at += digits;
            } else {
                error = "an unknown escape";
                return out;
            }
            continue;
        }
        out += c;
    }
    const std::string_view rest = TrimLeft(value.substr(at + 1));
    if (!rest.empty() && rest.front() != '#')
        error = "text after a quoted value";
    return out;
}

// ---- JSON, as snapd writes it ------------------------------------------------------------------

// A JSON value; an object keeps its members in order.
struct Json {
    enum Kind { kNull, kBool, kNumber, kString, kArray, kObject } kind = kNull;
    std::string text;  // a string, a number's digits, "true" or "false"
    std::vector<std::string> keys;
    std::vector<Json> items;

    const Json* Member(std::string_view key) const
    {
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (keys[i] == key)
                return &items[i];
        }
        return nullptr;
    }
    std::string String(std::string_view key) const
    {
        const Json* member = Member(key);
        return member && member->kind == kString ? member->text : std::string();
    }
};

// A strict JSON reader of bounded depth that keeps only the members along `keep` (each of the
// rest is checked and skipped), so that snapd's state of many megabytes holds only its snaps.
class JsonReader {
public:
    static constexpr int kMaxDepth = 64;

    JsonReader(std::string_view text, std::vector<std::string> keep) : m_text(text), m_keep(std::move(keep)) {}

    bool Read(Json& value, std::string& error)
    {
        const bool ok = Value(&value, 0) && (Space(), m_at == m_text.size());
        if (!ok)
            error = "not valid JSON (at byte " + std::to_string(m_at) + ")";
        return ok;
    }

private:
    void Space()
    {
        while (m_at < m_text.size() && (m_text[m_at] == ' ' || m_text[m_at] == '\n' || m_text[m_at] == '\r' ||
                                        m_text[m_at] == '\t'))
            ++m_at;
    }

    bool Literal(const char* word)
    {
        const std::size_t length = std::strlen(word);
        if (m_text.compare(m_at, length, word) != 0)
            return false;
        m_at += length;
        return true;
    }

    bool String(std::string* out)
    {
        if (m_at >= m_text.size() || m_text[m_at] != '"')
            return false;
        for (++m_at; m_at < m_text.size(); ++m_at) {
            const char c = m_text[m_at];
            if (c == '"') {
                ++m_at;
                return true;
            }
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            if (c != '\\') {
                if (out)
                    *out += c;
                continue;
            }
            if (++m_at >= m_text.size())
                return false;
            const char escape = m_text[m_at];
            if (escape == 'u') {
                const std::optional<unsigned long> code =
                    m_at + 4 < m_text.size() ? Hex(m_text.substr(m_at + 1, 4)) : std::nullopt;
                if (!code)
                    return false;
                m_at += 4;
                if (out)
                    AppendUtf8(*out, *code);
                continue;
            }
            static const char kEscapes[] = "\"\"\\\\//b\bf\fn\nr\rt\t";
            const char* found = nullptr;
            for (const char* e = kEscapes; *e; e += 2) {
                if (*e == escape)
                    found = e;
            }
            if (!found)
                return false;
            if (out)
                *out += found[1];
        }
        return false;
    }

    bool Number(std::string* out)
    {
        const std::size_t start = m_at;
        while (m_at < m_text.size() && std::strchr("+-0123456789.eE", m_text[m_at]) && m_text[m_at])
            ++m_at;
        if (m_at == start)
            return false;
        if (out)
            *out = std::string(m_text.substr(start, m_at - start));
        return true;
    }

    // Reads a value into `out`, or only checks it when `out` is null.
    bool Value(Json* out, int depth)
    {
        if (depth > kMaxDepth)
            return false;
        Space();
        if (m_at >= m_text.size())
            return false;
        const char c = m_text[m_at];
        if (c == '{' || c == '[') {
            if (out)
                out->kind = c == '{' ? Json::kObject : Json::kArray;
            ++m_at;
            Space();
            const char close = c == '{' ? '}' : ']';
            if (m_at < m_text.size() && m_text[m_at] == close) {
                ++m_at;
                return true;
            }
            for (;;) {
                Json* item = nullptr;
                if (c == '{') {
                    Space();
                    std::string key;
                    if (!String(&key))
                        return false;
                    Space();
                    if (m_at >= m_text.size() || m_text[m_at++] != ':')
                        return false;
                    const std::size_t level = std::size_t(depth);
                    if (out && (level >= m_keep.size() || m_keep[level] == key)) {
                        out->keys.push_back(std::move(key));
                        item = &out->items.emplace_back();
                    }
                } else if (out) {
                    item = &out->items.emplace_back();
                }
                if (!Value(item, depth + 1))
                    return false;
                Space();
                if (m_at >= m_text.size())
                    return false;
                const char next = m_text[m_at++];
                if (next == close)
                    return true;
                if (next != ',')
                    return false;
            }
        }
        if (c == '"') {
            if (out)
                out->kind = Json::kString;
            return String(out ? &out->text : nullptr);
        }
        for (const char* word : {"true", "false"}) {
            if (Literal(word)) {
                if (out) {
                    out->kind = Json::kBool;
                    out->text = word;
                }
                return true;
            }
        }
        if (Literal("null"))
            return true;
        if (out)
            out->kind = Json::kNumber;
        return Number(out ? &out->text : nullptr);
    }

    std::string_view m_text;
    std::vector<std::string> m_keep;
    std::size_t m_at = 0;
};

// ---- the snaps of a host -----------------------------------------------------------------------

std::u16string Wide(std::string_view utf8)
{
    std::u16string out;
    HD_PortableMultiByteToWide(HD_CP_UTF8, utf8, false, out);
    return out;
}

// What is known of one installed snap.
struct SnapRecord {
    bool mounted = false;       // a directory below /snap
    bool linked = false;        // with a current link
    std::string revision;       // the current one, from the link or snapd's files
    std::string stateType;      // snapd's record of its type
};

bool Reason(const HostFile& file, const char* reason)
{
    return !file.text && file.reason == reason;
}

std::optional<Json> ReadJson(const fs::path& path, std::vector<std::string> keep, CDebugger& log)
{
    const HostFile file = ReadHostFile(path.string(), kPackageDatabaseLimit);
    if (Reason(file, std::strerror(ENOENT)))
        return std::nullopt;
    std::string error = file.reason;
    Json value;
    if (file.text && file.truncated)
        error = "larger than " + std::to_string(kPackageDatabaseLimit) + " bytes";
    else if (file.text && JsonReader(*file.text, std::move(keep)).Read(value, error))
        return value;
    log.Write("CHostInstaller cannot read ", path.c_str(), ": ", error.c_str());
    return std::nullopt;
}

// The current revision of a sequence: "current" when it names one of the sequence's revisions
// (an empty sequence is a snap being removed).
std::string CurrentRevision(const Json& snap)
{
    const Json* sequence = snap.Member("sequence");
    const std::string current = snap.String("current");
    if (!sequence || sequence->kind != Json::kArray || current.empty())
        return {};
    for (const Json& revision : sequence->items) {
        if (revision.String("revision") == current)
            return current;
    }
    return {};
}

// snapd's own snaps: when the type cannot be read anywhere, their names tell it.
bool IsSnapdsOwn(const std::string& name)
{
    if (name == "snapd" || name == "core" || name == "bare")
        return true;
    return name.size() > 4 && name.compare(0, 4, "core") == 0 &&
           name.find_first_not_of("0123456789", 4) == std::string::npos;
}

} // namespace

bool ParseSnapYaml(std::string_view text, SnapYaml& yaml, std::string& error)
{
    yaml = SnapYaml();
    error.clear();
    std::map<std::string_view, std::string*> wanted = {
        {"name", &yaml.name}, {"version", &yaml.version}, {"type", &yaml.type}, {"title", &yaml.title}};
    std::map<std::string_view, bool> seen;
    bool inDocument = false;
    std::size_t number = 0;
    for (std::size_t start = 0; start < text.size(); ++number) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = TrimRight(text.substr(start, end - start));
        start = end + 1;
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(number + 1) + ": " + why;
            return false;
        };
        if (line.empty() || line.front() == ' ' || line.front() == '\t' || line.front() == '#')
            continue;  // blank, nested or a comment
        if (line.compare(0, 3, "---") == 0 || line == "...") {
            if (inDocument)
                return fail("a second document");
            continue;
        }
        if (line.front() == '-') {
            // A sequence at the top level's indentation belongs to the key before it.
            if (!inDocument)
                return fail("not a mapping");
            continue;
        }
        std::size_t colon = line.find(": ");
        if (colon == std::string_view::npos && line.back() == ':')
            colon = line.size() - 1;
        if (colon == std::string_view::npos || colon == 0 || std::strchr("\"'{[&*!%@`", line.front()))
            return fail("not a key and value");
        inDocument = true;
        const std::string_view key = TrimRight(line.substr(0, colon));
        if (seen[key])
            return fail("the key \"" + std::string(key) + "\" given twice");
        seen[key] = true;
        const auto target = wanted.find(key);
        if (target == wanted.end())
            continue;
        std::string why;
        *target->second = Scalar(TrimLeft(line.substr(colon + 1)), why);
        if (!why.empty())
            return fail(why + " as " + std::string(key));
    }
    if (yaml.name.empty()) {
        error = "no name";
        return false;
    }
    return true;
}

std::vector<CHostInstaller::Product> ReadSnapProducts(const std::string& root, CDebugger& log)
{
    const fs::path base(root.empty() ? "/" : root);
    const fs::path mounts = base / "snap";
    const fs::path snapd = base / "var/lib/snapd";
    std::map<std::string, SnapRecord> snaps;

    std::error_code error;
    for (fs::directory_iterator entry(mounts, error), end; !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        std::error_code kind;
        if (name == "bin" || name == "README" || name.front() == '.' || !entry->is_directory(kind))
            continue;
        SnapRecord& snap = snaps[name];
        snap.mounted = true;
        char target[4096];
        const ssize_t length = ::readlink((entry->path() / "current").c_str(), target, sizeof target - 1);
        if (length > 0) {
            snap.linked = true;
            snap.revision.assign(target, std::size_t(length));
        }
    }
    if (error && error != std::errc::no_such_file_or_directory)
        log.Write("CHostInstaller cannot read ", mounts.c_str(), ": ", error.message().c_str());

    // snapd's own record (root's alone), then the sequence files everyone may read.
    if (const std::optional<Json> state = ReadJson(snapd / "state.json", {"data", "snaps"}, log)) {
        const Json* data = state->Member("data");
        const Json* records = data ? data->Member("snaps") : nullptr;
        for (std::size_t i = 0; records && i < records->keys.size(); ++i) {
            const std::string current = CurrentRevision(records->items[i]);
            if (current.empty())
                continue;
            SnapRecord& snap = snaps[records->keys[i]];
            snap.stateType = records->items[i].String("type");
            if (!snap.linked)
                snap.revision = current;
        }
    }
    std::vector<fs::path> sequences;
    for (fs::directory_iterator entry(snapd / "sequence", error), end; !error && entry != end; entry.increment(error)) {
        if (entry->path().extension() == ".json")
            sequences.push_back(entry->path());
    }
    std::sort(sequences.begin(), sequences.end());
    for (const fs::path& path : sequences) {
        const std::optional<Json> sequence = ReadJson(path, {}, log);
        const std::string current = sequence ? CurrentRevision(*sequence) : std::string();
        if (current.empty())
            continue;
        SnapRecord& snap = snaps[path.stem().string()];
        if (snap.revision.empty())
            snap.revision = current;
    }

    // Bases, the old core and snapd serve other snaps; gadget and kernel are the device's.
    auto listed = [](const std::string& type) { return type == "app" || type == "gadget" || type == "kernel"; };
    std::vector<CHostInstaller::Product> products;
    for (const auto& [name, snap] : snaps) {
        if (!snap.stateType.empty() && !listed(snap.stateType))
            continue;  // snapd's word on the type: no snap.yaml to read
        if (snap.revision.empty()) {
            log.Write("CHostInstaller skips the snap ", name.c_str(), ": no current revision");
            continue;
        }
        // Through the link when there is one, so that a broken link is named as it is.
        const fs::path path = mounts / name / (snap.linked ? std::string("current") : snap.revision) / "meta/snap.yaml";
        const HostFile file = ReadHostFile(path.string(), kSnapYamlLimit);
        SnapYaml yaml;
        std::string why = file.reason;
        bool read = false;
        if (file.text && file.truncated)
            why = "larger than " + std::to_string(kSnapYamlLimit) + " bytes";
        else if (file.text)
            read = ParseSnapYaml(*file.text, yaml, why);
        if (!read)
            log.Write("CHostInstaller cannot read ", path.c_str(), ": ", why.c_str());
        std::string type = read ? (yaml.type.empty() ? "app" : yaml.type) : snap.stateType;
        if (type.empty())
            type = IsSnapdsOwn(name) ? "base" : "app";
        if (!listed(type))
            continue;
        products.push_back({Wide(name), read ? Wide(yaml.version) : std::u16string(), {}, {}});
    }
    return products;
}
