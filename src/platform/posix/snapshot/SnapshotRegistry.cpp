#include "platform/posix/snapshot/SnapshotRegistry.h"

#include <algorithm>
#include <cstring>

#include "foundation/TextPlatform.h"
#include "platform/posix/snapshot/ExportText.h"

namespace {

using Key = CSnapshotRegistry::Key;
using Value = CSnapshotRegistry::Value;

// 2020-01-01 00:00:00 UTC: the last-write time of every key unless machine.ini gives another.
constexpr std::size_t kMaxKeyDepth = 512;

constexpr unsigned long long kDefaultLastWrite = (11644473600ULL + 1577836800ULL) * 10000000ULL;

struct RootName {
    const char16_t* name;
    HKEY key;
};
const RootName kRootNames[] = {
    {u"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE}, {u"HKLM", HKEY_LOCAL_MACHINE},
    {u"HKEY_CURRENT_USER", HKEY_CURRENT_USER},   {u"HKCU", HKEY_CURRENT_USER},
    {u"HKEY_USERS", HKEY_USERS},                 {u"HKU", HKEY_USERS},
    {u"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},   {u"HKCR", HKEY_CLASSES_ROOT},
    {u"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG}, {u"HKCC", HKEY_CURRENT_CONFIG},
};

std::vector<std::u16string> SplitPath(std::u16string_view path)
{
    std::vector<std::u16string> parts;
    std::u16string part;
    for (char16_t c : path) {
        if (c == u'\\') {
            if (!part.empty())
                parts.push_back(std::move(part));
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty())
        parts.push_back(std::move(part));
    return parts;
}

bool StartsWith(std::u16string_view text, std::u16string_view prefix)
{
    return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

int HexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// One export being read: the position for errors and the form of its text values.
class CRegParser {
public:
    CRegParser(CSnapshotRegistry& registry, const std::string& file) : m_registry(registry), m_file(file) {}

    // `lines` are the physical lines, each with the CRs before its LF.
    void Parse(const std::vector<std::u16string>& lines)
    {
        m_lines = &lines;
        std::size_t i = 0;
        while (i < lines.size() && Trim(Unended(lines[i])).empty())
            ++i;
        if (i == lines.size())
            Fail(0, "empty file, no regedit header");
        const std::u16string header = Trim(Unended(lines[i]));
        if (header == u"Windows Registry Editor Version 5.00")
            m_unicode = true;
        else if (header == u"REGEDIT4")
            m_unicode = false;
        else
            Fail(int(i + 1), "not a regedit export (first line \"" + Utf8(header) + "\")");
        for (m_next = i + 1; m_next < lines.size();) {
            m_line = int(m_next + 1);
            // Only the line end's CR goes: a text that goes on to the next line keeps its blanks
            // and its own CRs.
            std::u16string line(WithoutLineEnd(lines[m_next++]));
            line.erase(0, std::min(line.size(), line.find_first_not_of(u" \t")));
            if (Unended(line).empty() || line[0] == u';')
                continue;
            if (line[0] == u'[')
                KeyLine(std::u16string(Unended(line)));
            else
                ValueLine(line);
        }
    }

private:
    [[noreturn]] void Fail(int line, const std::string& reason) { throw CSnapshotError(m_file, line, reason); }
    [[noreturn]] void Fail(const std::string& reason) { Fail(m_line, reason); }

    // A physical line without the CRs of its line end.
    static std::u16string_view Unended(std::u16string_view line)
    {
        while (!line.empty() && line.back() == u'\r')
            line.remove_suffix(1);
        return line;
    }

    // A physical line without the one CR of a CR LF line end.
    static std::u16string_view WithoutLineEnd(std::u16string_view line)
    {
        if (!line.empty() && line.back() == u'\r')
            line.remove_suffix(1);
        return line;
    }

    void KeyLine(const std::u16string& line)
    {
        const std::size_t close = line.rfind(u']');
        if (close == std::u16string::npos || Trim(line.substr(close + 1)) != u"")
            Fail("key line without closing \"]\"");
        std::u16string path = line.substr(1, close - 1);
        const bool remove = !path.empty() && path[0] == u'-';
        if (remove)
            path.erase(0, 1);
        std::vector<std::u16string> parts = SplitPath(path);
        if (parts.empty())
            Fail("key line without a key");
        // The registry's own limit; a deeper path is no export and would nest keys until the
        // stack runs out.
        if (parts.size() - 1 > kMaxKeyDepth)
            Fail("key deeper than the registry's " + std::to_string(kMaxKeyDepth) + " levels");
        Key* root = nullptr;
        for (const RootName& candidate : kRootNames) {
            if (SameName(parts[0], candidate.name))
                root = m_registry.Root(candidate.key);
        }
        if (!root)
            Fail("unknown root key \"" + Utf8(parts[0]) + "\"");
        m_key = nullptr;
        m_seenKey = true;
        Key* key = root;
        if (remove) {
            for (std::size_t p = 1; key && p + 1 < parts.size(); ++p)
                key = key->Child(parts[p]);
            if (key && parts.size() > 1)
                key->RemoveChild(parts.back());
            return;
        }
        for (std::size_t p = 1; p < parts.size(); ++p)
            key = &key->MakeChild(parts[p]);
        m_key = key;
    }

    // A quoted text from `pos` (at the opening quote); `pos` ends after the closing quote. regedit
    // writes a text that holds line breaks as it is, so the text goes on over the following
    // physical lines, which then join `line`. The file's line end stands for the LF the text held
    // (regedit writes LF as CR LF): a text's CR LF arrives as CR CR LF and keeps its CR.
    std::u16string Quoted(std::u16string& line, std::size_t& pos)
    {
        std::u16string text;
        for (++pos;; ++pos) {
            if (pos >= line.size()) {
                if (m_next >= m_lines->size())
                    Fail("text without closing quote");
                // The physical line as it is: its blanks and the CRs the text held belong to it.
                text += u'\n';
                line = std::u16string(WithoutLineEnd((*m_lines)[m_next++]));
                pos = std::size_t(-1);
                continue;
            }
            const char16_t c = line[pos];
            if (c == u'\\' && pos + 1 < line.size()) {
                text += line[++pos];
            } else if (c == u'"') {
                ++pos;
                return text;
            } else {
                text += c;
            }
        }
    }

    void ValueLine(std::u16string& line)
    {
        if (!m_seenKey)
            Fail("value before the first key");
        std::u16string name;
        std::size_t pos = 0;
        if (line[0] == u'@') {
            pos = 1;
        } else if (line[0] == u'"') {
            name = Quoted(line, pos);
        } else {
            Fail("neither a key, a value nor a comment");
        }
        while (pos < line.size() && (line[pos] == u' ' || line[pos] == u'\t'))
            ++pos;
        if (pos >= line.size() || line[pos] != u'=')
            Fail("value without \"=\"");
        ++pos;
        while (pos < line.size() && (line[pos] == u' ' || line[pos] == u'\t'))
            ++pos;
        if (Trim(Unended(std::u16string_view(line).substr(pos))) == u"-") {
            if (!m_key)
                return;
            auto& values = m_key->values;
            values.erase(std::remove_if(values.begin(), values.end(),
                                        [&](const auto& entry) { return SameName(entry.first, name); }),
                         values.end());
            return;
        }
        Value value = ParseData(line, pos);
        if (!m_key)
            return;  // below a "[-key]" line
        if (Value* existing = m_key->FindValue(name))
            *existing = std::move(value);
        else
            m_key->values.emplace_back(std::move(name), std::move(value));
    }

    // The data of a value from `start` in `line` (the line's rest, or more lines for a text or
    // hex data that goes on).
    Value ParseData(std::u16string& line, std::size_t start)
    {
        if (start < line.size() && line[start] == u'"') {
            std::size_t pos = start;
            std::u16string text = Quoted(line, pos);
            if (!Trim(Unended(std::u16string_view(line).substr(pos))).empty())
                Fail("text after the closing quote");
            return {REG_SZ, RegStringData(text)};
        }
        std::u16string data = Trim(Unended(std::u16string_view(line).substr(start)));
        // Hex data goes on over lines that end in a backslash; appended in place, since a large
        // binary value spans tens of thousands of lines.
        if (StartsWith(data, u"hex")) {
            while (!data.empty() && data.back() == u'\\' && m_next < m_lines->size()) {
                data.pop_back();
                data += Trim(Unended((*m_lines)[m_next++]));
            }
        }
        if (StartsWith(data, u"dword:")) {
            const std::u16string digits = data.substr(6);
            if (digits.size() != 8 || std::any_of(digits.begin(), digits.end(), [](char16_t c) { return HexDigit(c) < 0; }))
                Fail("dword value is not 8 hexadecimal digits");
            DWORD number = 0;
            for (char16_t c : digits)
                number = number * 16 + DWORD(HexDigit(c));
            return {REG_DWORD, RegDwordData(number)};
        }
        DWORD type = REG_BINARY;
        std::size_t pos = 0;
        if (StartsWith(data, u"hex:")) {
            pos = 4;
        } else if (StartsWith(data, u"hex(")) {
            const std::size_t close = data.find(u"):");
            if (close == std::u16string::npos || close == 4)
                Fail("hex(type) without \"):\"");
            if (close - 4 > 8)
                Fail("hex(type) with a type beyond 32 bits");
            type = 0;
            for (std::size_t i = 4; i < close; ++i) {
                const int digit = HexDigit(data[i]);
                if (digit < 0)
                    Fail("hex(type) with a type that is not hexadecimal");
                type = type * 16 + DWORD(digit);
            }
            pos = close + 2;
        } else {
            Fail("unknown value form \"" + Utf8(data.substr(0, 16)) + "\"");
        }
        std::string bytes;
        while (pos < data.size()) {
            while (pos < data.size() && (data[pos] == u' ' || data[pos] == u','))
                ++pos;
            if (pos >= data.size())
                break;
            const int high = HexDigit(data[pos]);
            const int low = pos + 1 < data.size() ? HexDigit(data[pos + 1]) : -1;
            if (high < 0 || low < 0 || (pos + 2 < data.size() && data[pos + 2] != u',' && data[pos + 2] != u' '))
                Fail("hex data is not a list of two-digit bytes");
            bytes += static_cast<char>(high * 16 + low);
            pos += 2;
        }
        // Old exports hold text types in the ANSI code page; the registry keeps them in UTF-16.
        if (!m_unicode && (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ)) {
            std::u16string wide;
            HD_MultiByteToWide(HD_CP_ACP, bytes.data(), bytes.size(), false, wide);
            std::string utf16;
            for (char16_t c : wide) {
                utf16 += static_cast<char>(c & 0xFF);
                utf16 += static_cast<char>(c >> 8);
            }
            bytes = std::move(utf16);
        }
        return {type, std::move(bytes)};
    }

    CSnapshotRegistry& m_registry;
    std::string m_file;
    int m_line = 0;
    const std::vector<std::u16string>* m_lines = nullptr;
    std::size_t m_next = 0;  // the physical line after the one being read
    bool m_unicode = true;
    bool m_seenKey = false;
    Key* m_key = nullptr;
};

} // namespace

std::string RegStringData(std::u16string_view text)
{
    std::string data;
    for (char16_t c : text) {
        data += static_cast<char>(c & 0xFF);
        data += static_cast<char>(c >> 8);
    }
    data.append(2, '\0');
    return data;
}

std::string RegDwordData(DWORD value)
{
    std::string data(4, '\0');
    for (int i = 0; i < 4; ++i)
        data[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return data;
}

Key* Key::Child(std::u16string_view name) const
{
    const auto found = subkeys.find(FoldName(name));
    return found == subkeys.end() ? nullptr : found->second.get();
}

void Key::RemoveChild(std::u16string_view name)
{
    subkeys.erase(FoldName(name));
    m_orderedValid = false;
}

const std::vector<const Key*>& Key::Ordered() const
{
    if (!m_orderedValid) {
        m_ordered.clear();
        for (const auto& [folded, child] : subkeys)
            m_ordered.push_back(child.get());
        m_orderedValid = true;
    }
    return m_ordered;
}

Key& Key::MakeChild(const std::u16string& name)
{
    auto& slot = subkeys[FoldName(name)];
    if (!slot) {
        m_orderedValid = false;
        slot = std::make_unique<Key>();
        slot->name = name;
    }
    return *slot;
}

Value* Key::FindValue(std::u16string_view name)
{
    for (auto& [valueName, value] : values) {
        if (SameName(valueName, name))
            return &value;
    }
    return nullptr;
}

CSnapshotRegistry::CSnapshotRegistry()
{
    m_lastWrite.dwLowDateTime = DWORD(kDefaultLastWrite & 0xFFFFFFFF);
    m_lastWrite.dwHighDateTime = DWORD(kDefaultLastWrite >> 32);
    for (HKEY root : {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS, HKEY_CURRENT_CONFIG})
        m_roots[root];
}

void CSnapshotRegistry::Load(const std::string& bytes, const std::string& file)
{
    CRegParser(*this, file).Parse(ExportRawLines(ExportText(bytes)));
}

Key* CSnapshotRegistry::Root(HKEY root)
{
    const auto found = m_roots.find(root);
    return found == m_roots.end() ? nullptr : &found->second;
}

const Key* CSnapshotRegistry::Root(HKEY root) const
{
    const auto found = m_roots.find(root);
    return found == m_roots.end() ? nullptr : &found->second;
}

const Key* CSnapshotRegistry::Find(HKEY root, std::u16string_view path) const
{
    const Key* key = Root(root);
    for (const std::u16string& part : SplitPath(path)) {
        if (!key)
            break;
        key = key->Child(part);
    }
    return key;
}

bool CSnapshotRegistry::IsWow64() const
{
    if (m_wow64 >= 0)
        return m_wow64 == 1;
    return Find(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Wow6432Node") != nullptr;
}

// ---- The wrapper ---------------------------------------------------------------------------

namespace {

bool IsPredefined(HKEY key)
{
    return key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE || key == HKEY_USERS ||
           key == HKEY_PERFORMANCE_DATA || key == HKEY_CURRENT_CONFIG;
}

std::u16string Wide(LPCSTR text)
{
    std::u16string out;
    if (text)
        HD_MultiByteToWide(HD_CP_ACP, text, std::strlen(text), false, out);
    return out;
}

std::u16string Wide(LPCWSTR text) { return text ? std::u16string(text) : std::u16string(); }

std::string Ansi(std::u16string_view text)
{
    std::string out;
    HD_WideToMultiByte(HD_CP_ACP, text.data(), text.size(), '?', out);
    return out;
}

bool IsText(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// Text data in the ANSI code page, as the narrow functions return it (a trailing odd byte kept).
std::string AnsiData(const Value& value)
{
    if (!IsText(value.type))
        return value.data;
    std::u16string wide;
    for (std::size_t i = 0; i + 1 < value.data.size(); i += 2)
        wide += static_cast<char16_t>(std::uint8_t(value.data[i]) | (std::uint8_t(value.data[i + 1]) << 8));
    std::string out = Ansi(wide);
    if (value.data.size() % 2)
        out += value.data.back();
    return out;
}

template <class Char>
LONG CopyName(const std::basic_string<Char>& name, Char* buffer, LPDWORD capacity)
{
    if (!buffer || !capacity)
        return ERROR_INVALID_PARAMETER;
    if (name.size() + 1 > *capacity)
        return ERROR_MORE_DATA;
    std::memcpy(buffer, name.c_str(), (name.size() + 1) * sizeof(Char));
    *capacity = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

// Size only, data too large, or data and size.
LONG CopyData(const std::string& data, LPBYTE buffer, LPDWORD size)
{
    if (!size)
        return buffer ? LONG(ERROR_INVALID_PARAMETER) : LONG(ERROR_SUCCESS);
    if (buffer && *size < data.size()) {
        *size = static_cast<DWORD>(data.size());
        return ERROR_MORE_DATA;
    }
    if (buffer && !data.empty())
        std::memcpy(buffer, data.data(), data.size());
    *size = static_cast<DWORD>(data.size());
    return ERROR_SUCCESS;
}

class CSnapshotRegWrapper : public CWinRegWrapper {
public:
    explicit CSnapshotRegWrapper(std::shared_ptr<const CSnapshotRegistry> registry) : m_registry(std::move(registry))
    {
    }

    LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM desired, LPSECURITY_ATTRIBUTES,
                         PHKEY result, LPDWORD disposition) override
    {
        const LONG opened = Open(key, Wide(subKey), desired, result);
        if (opened == ERROR_SUCCESS && disposition)
            *disposition = REG_OPENED_EXISTING_KEY;
        return opened == ERROR_FILE_NOT_FOUND ? LONG(ERROR_ACCESS_DENIED) : opened;
    }
    LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) override
    {
        const Value* value = nullptr;
        if (LONG error = FindValue(key, Wide(valueName), value))
            return error;
        if (type)
            *type = value->type;
        return CopyData(AnsiData(*value), data, size);
    }
    LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) override
    {
        const Value* value = nullptr;
        if (LONG error = FindValue(key, Wide(valueName), value))
            return error;
        if (type)
            *type = value->type;
        return CopyData(value->data, data, size);
    }
    LONG RegCloseKey(HKEY key) override
    {
        if (IsPredefined(key))
            return ERROR_SUCCESS;
        return m_registry->openKeys.erase(reinterpret_cast<std::uintptr_t>(key)) ? LONG(ERROR_SUCCESS)
                                                                       : LONG(ERROR_INVALID_HANDLE);
    }
    LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM desired, PHKEY result) override
    {
        return Open(key, Wide(subKey), desired, result);
    }
    LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM desired, PHKEY result) override
    {
        return Open(key, Wide(subKey), desired, result);
    }
    LONG RegEnumKeyExA(HKEY handle, DWORD index, LPSTR name, LPDWORD nameLength, LPDWORD, LPSTR, LPDWORD,
                       PFILETIME lastWriteTime) override
    {
        const Key* child = nullptr;
        if (LONG error = SubKey(handle, index, lastWriteTime, child))
            return error;
        return CopyName(Ansi(child->name), name, nameLength);
    }
    LONG RegEnumKeyExW(HKEY handle, DWORD index, LPWSTR name, LPDWORD nameLength, LPDWORD, LPWSTR, LPDWORD,
                       PFILETIME lastWriteTime) override
    {
        const Key* child = nullptr;
        if (LONG error = SubKey(handle, index, lastWriteTime, child))
            return error;
        return CopyName(child->name, reinterpret_cast<char16_t*>(name), nameLength);
    }
    LONG RegEnumValueA(HKEY handle, DWORD index, LPSTR valueName, LPDWORD valueNameLength, LPDWORD, LPDWORD type,
                       LPBYTE data, LPDWORD size) override
    {
        const Key* key = nullptr;
        if (LONG error = KeyOf(handle, key))
            return error;
        if (index >= key->values.size())
            return ERROR_NO_MORE_ITEMS;
        const auto& [name, value] = key->values[index];
        if (LONG error = CopyName(Ansi(name), valueName, valueNameLength))
            return error;
        if (type)
            *type = value.type;
        return CopyData(AnsiData(value), data, size);
    }
    LONG RegQueryInfoKeyA(HKEY handle, LPSTR keyClass, LPDWORD classLength, LPDWORD, LPDWORD subKeys,
                          LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values,
                          LPDWORD maxValueNameLength, LPDWORD maxValueLength, LPDWORD securityDescriptorSize,
                          PFILETIME lastWriteTime) override
    {
        const Key* key = nullptr;
        if (LONG error = KeyOf(handle, key))
            return error;
        if (keyClass && classLength && *classLength > 0)
            keyClass[0] = '\0';
        DWORD longestKey = 0, longestName = 0, longestData = 0;
        for (const auto& [folded, child] : key->subkeys)
            longestKey = std::max(longestKey, DWORD(child->name.size()));
        for (const auto& [name, value] : key->values) {
            longestName = std::max(longestName, DWORD(name.size()));
            longestData = std::max(longestData, DWORD(value.data.size()));
        }
        const std::pair<LPDWORD, DWORD> outs[] = {
            {classLength, 0},         {subKeys, DWORD(key->subkeys.size())}, {maxSubKeyLength, longestKey},
            {maxClassLength, 0},      {values, DWORD(key->values.size())},   {maxValueNameLength, longestName},
            {maxValueLength, longestData}, {securityDescriptorSize, 0}};
        for (const auto& [out, number] : outs) {
            if (out)
                *out = number;
        }
        if (lastWriteTime)
            *lastWriteTime = m_registry->LastWriteTime();
        return ERROR_SUCCESS;
    }
    LONG RegSetValueExA(HKEY key, LPCSTR, DWORD, DWORD, const BYTE*, DWORD) override { return Refuse(key); }
    LONG RegSetValueExW(HKEY key, LPCWSTR, DWORD, DWORD, const BYTE*, DWORD) override { return Refuse(key); }
    LONG RegDeleteValueW(HKEY key, LPCWSTR) override { return Refuse(key); }
    LONG SHDeleteKeyW(HKEY key, LPCWSTR) override { return Refuse(key); }

private:
    // The subkey at `index` in enumeration order, with the registry's one last-write time.
    LONG SubKey(HKEY handle, DWORD index, PFILETIME lastWriteTime, const Key*& child)
    {
        const Key* key = nullptr;
        if (LONG error = KeyOf(handle, key))
            return error;
        const std::vector<const Key*>& ordered = key->Ordered();
        if (index >= ordered.size())
            return ERROR_NO_MORE_ITEMS;
        if (lastWriteTime)
            *lastWriteTime = m_registry->LastWriteTime();
        child = ordered[index];
        return ERROR_SUCCESS;
    }

    using Handle = CSnapshotRegistry::OpenKey;

    LONG Refuse(HKEY key)
    {
        const Key* found = nullptr;
        const LONG error = KeyOf(key, found);
        return error ? error : LONG(ERROR_ACCESS_DENIED);
    }

    // The handle's root, view and path; false for an unknown handle.
    bool Describe(HKEY key, Handle& handle) const
    {
        if (IsPredefined(key)) {
            handle = Handle{key, false, {}};
            return true;
        }
        const auto found = m_registry->openKeys.find(reinterpret_cast<std::uintptr_t>(key));
        if (found == m_registry->openKeys.end())
            return false;
        handle = found->second;
        return true;
    }

    const Key* Resolve(const Handle& handle) const
    {
        const Key* key = m_registry->Root(handle.root);
        const bool redirect = !handle.view64 && handle.root == HKEY_LOCAL_MACHINE && m_registry->IsWow64() &&
                              !handle.path.empty() && SameName(handle.path[0], u"SOFTWARE") &&
                              !(handle.path.size() > 1 && SameName(handle.path[1], u"Wow6432Node"));
        for (std::size_t i = 0; key && i < handle.path.size(); ++i) {
            key = key->Child(handle.path[i]);
            if (key && i == 0 && redirect)
                key = key->Child(u"Wow6432Node");
        }
        return key;
    }

    LONG KeyOf(HKEY handle, const Key*& key) const
    {
        Handle described;
        if (!Describe(handle, described))
            return ERROR_INVALID_HANDLE;
        key = Resolve(described);
        return key ? LONG(ERROR_SUCCESS) : LONG(ERROR_FILE_NOT_FOUND);
    }

    LONG FindValue(HKEY handle, const std::u16string& name, const Value*& value) const
    {
        const Key* key = nullptr;
        if (LONG error = KeyOf(handle, key))
            return error;
        for (const auto& [valueName, candidate] : key->values) {
            if (SameName(valueName, name)) {
                value = &candidate;
                return ERROR_SUCCESS;
            }
        }
        return ERROR_FILE_NOT_FOUND;
    }

    LONG Open(HKEY parent, const std::u16string& subKey, REGSAM desired, PHKEY result)
    {
        if (!result)
            return ERROR_INVALID_PARAMETER;
        *result = nullptr;
        Handle handle;
        if (!Describe(parent, handle))
            return ERROR_INVALID_HANDLE;
        if ((desired & KEY_WOW64_RES) == KEY_WOW64_RES)
            return ERROR_INVALID_PARAMETER;
        if (desired & KEY_WOW64_64KEY)
            handle.view64 = true;
        else if (desired & KEY_WOW64_32KEY)
            handle.view64 = false;
        for (std::u16string& part : SplitPath(subKey))
            handle.path.push_back(std::move(part));
        if (!Resolve(handle))
            return ERROR_FILE_NOT_FOUND;
        const std::uintptr_t id = m_registry->nextHandle++;
        m_registry->openKeys.emplace(id, std::move(handle));
        *result = reinterpret_cast<HKEY>(id);
        return ERROR_SUCCESS;
    }

    std::shared_ptr<const CSnapshotRegistry> m_registry;
};

} // namespace

CWinRegWrapper* CSnapshotRegistry::NewWrapper(std::shared_ptr<const CSnapshotRegistry> registry)
{
    return new CSnapshotRegWrapper(std::move(registry));
}
