// A recorded machine's regedit export of any bytes: it loads or is refused with the file and line,
// never otherwise. What loaded survives being exported again as regedit writes it (UTF-16 behind
// one byte-order mark or, as some tools leave it, two; texts quoted, their line breaks as they
// are with LF written as CR LF; every other value in hex(type) form) and reloaded unchanged, and
// reads back through the registry functions without a write past the caller's buffer: each name
// and value is asked for with a buffer one short first.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "platform/posix/snapshot/ExportText.h"
#include "platform/posix/snapshot/SnapshotRegistry.h"

namespace {

using Key = CSnapshotRegistry::Key;

struct RootName {
    HKEY key;
    const char16_t* name;
};
const RootName kRoots[] = {{HKEY_CLASSES_ROOT, u"HKEY_CLASSES_ROOT"},
                           {HKEY_CURRENT_USER, u"HKEY_CURRENT_USER"},
                           {HKEY_LOCAL_MACHINE, u"HKEY_LOCAL_MACHINE"},
                           {HKEY_USERS, u"HKEY_USERS"},
                           {HKEY_CURRENT_CONFIG, u"HKEY_CURRENT_CONFIG"}};

// A name or text quoted as regedit writes it: \\ and \" escaped, a line break as the text holds
// it, through the line-end translation of a text-mode file (LF to CR LF).
std::u16string Quoted(const std::u16string& text)
{
    std::u16string out = u"\"";
    for (char16_t c : text) {
        if (c == u'\\' || c == u'"')
            out += u'\\';
        if (c == u'\n')
            out += u'\r';
        out += c;
    }
    return out + u"\"";
}

// The text of REG_SZ data that is one terminated text, which regedit writes quoted.
bool AsText(const CSnapshotRegistry::Value& value, std::u16string& text)
{
    const std::string& data = value.data;
    if (value.type != REG_SZ || data.size() < 2 || data.size() % 2 || data[data.size() - 1] || data[data.size() - 2])
        return false;
    text.clear();
    for (std::size_t i = 0; i + 2 < data.size(); i += 2) {
        const char16_t c = char16_t(std::uint8_t(data[i]) | std::uint8_t(data[i + 1]) << 8);
        if (c == 0)
            return false;
        text += c;
    }
    return true;
}

std::u16string Hex(unsigned value, int digits)
{
    static const char16_t kDigits[] = u"0123456789abcdef";
    std::u16string out;
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        out += kDigits[(value >> shift) & 0xF];
    return out;
}

void Export(const Key& key, const std::u16string& path, std::u16string& out)
{
    out += u"\r\n[" + path + u"]\r\n";
    for (const auto& [name, value] : key.values) {
        out += name.empty() ? u"@" : Quoted(name);
        std::u16string text;
        if (AsText(value, text)) {
            out += u"=" + Quoted(text) + u"\r\n";
            continue;
        }
        out += u"=hex(" + Hex(value.type, 8) + u"):";
        // Continued over lines as regedit writes long data.
        for (std::size_t i = 0; i < value.data.size(); ++i) {
            if (i)
                out += i % 20 ? u"," : u",\\\r\n  ";
            out += Hex(static_cast<unsigned char>(value.data[i]), 2);
        }
        out += u"\r\n";
    }
    for (const Key* child : key.Ordered())
        Export(*child, path + u"\\" + child->name, out);
}

bool SameTree(const Key& a, const Key& b)
{
    if (a.name != b.name || a.values.size() != b.values.size() || a.subkeys.size() != b.subkeys.size())
        return false;
    for (std::size_t i = 0; i < a.values.size(); ++i) {
        const auto& [nameA, valueA] = a.values[i];
        const auto& [nameB, valueB] = b.values[i];
        if (nameA != nameB || valueA.type != valueB.type || valueA.data != valueB.data)
            return false;
    }
    const std::vector<const Key*>& childrenA = a.Ordered();
    const std::vector<const Key*>& childrenB = b.Ordered();
    for (std::size_t i = 0; i < childrenA.size(); ++i) {
        if (!SameTree(*childrenA[i], *childrenB[i]))
            return false;
    }
    return true;
}

// Reads a key through the wrapper as the inventory does, the deeper keys too, within a budget
// that keeps one input quick.
void Walk(CWinRegWrapper& reg, HKEY key, int depth, int& budget)
{
    if (depth > 32 || --budget < 0)
        return;
    DWORD subKeys = 0, longestKey = 0, values = 0, longestName = 0;
    FUZZ_CHECK(reg.RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subKeys, &longestKey, nullptr, &values,
                                    &longestName, nullptr, nullptr, nullptr) == ERROR_SUCCESS);
    for (DWORD index = 0; index < values; ++index) {
        // The data at its exact size, and one byte short, each in an allocation of its own so
        // that a byte too many is a heap overflow.
        std::vector<char> name(longestName * 2 + 2);
        DWORD nameSize = DWORD(name.size()), dataSize = 0, type = 0;
        FUZZ_CHECK(reg.RegEnumValueA(key, index, name.data(), &nameSize, nullptr, &type, nullptr, &dataSize) ==
                   ERROR_SUCCESS);
        for (DWORD capacity : {dataSize - 1, dataSize}) {
            if (dataSize == 0)
                break;
            auto buffer = std::make_unique<BYTE[]>(capacity);
            DWORD size = capacity;
            nameSize = DWORD(name.size());
            const LONG read = reg.RegEnumValueA(key, index, name.data(), &nameSize, nullptr, &type, buffer.get(), &size);
            FUZZ_CHECK(read == (capacity < dataSize ? ERROR_MORE_DATA : ERROR_SUCCESS) && size == dataSize);
        }
    }
    for (DWORD index = 0;; ++index) {
        std::u16string name(longestKey + 1, u'\0');
        DWORD nameLength = DWORD(name.size());
        const LONG enumerated =
            reg.RegEnumKeyExW(key, index, reinterpret_cast<LPWSTR>(name.data()), &nameLength, nullptr, nullptr, nullptr,
                              nullptr);
        if (enumerated == ERROR_NO_MORE_ITEMS) {
            FUZZ_CHECK(index == subKeys);
            break;
        }
        FUZZ_CHECK(enumerated == ERROR_SUCCESS);
        name.resize(nameLength);
        // One character short: the name's terminator does not fit.
        auto tight = std::make_unique<char16_t[]>(nameLength);
        DWORD tightLength = nameLength;
        FUZZ_CHECK(reg.RegEnumKeyExW(key, index, reinterpret_cast<LPWSTR>(tight.get()), &tightLength, nullptr,
                                     nullptr, nullptr, nullptr) == ERROR_MORE_DATA);
        if (name.find(u'\0') != std::u16string::npos)
            continue;  // a name the wide functions cannot pass whole
        HKEY child = nullptr;
        FUZZ_CHECK(reg.RegOpenKeyExW(key, reinterpret_cast<LPCWSTR>(name.c_str()), 0, KEY_READ, &child) ==
                   ERROR_SUCCESS);
        Walk(reg, child, depth + 1, budget);
        FUZZ_CHECK(reg.RegCloseKey(child) == ERROR_SUCCESS);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    auto registry = std::make_shared<CSnapshotRegistry>();
    try {
        registry->Load(bytes, "fuzz.reg");
    } catch (const CSnapshotError& error) {
        FUZZ_CHECK(std::strncmp(error.what(), "fuzz.reg:", 9) == 0);
        return 0;
    }

    std::u16string text = u"Windows Registry Editor Version 5.00\r\n";
    for (const RootName& root : kRoots)
        Export(*registry->Root(root.key), root.name, text);
    CSnapshotRegistry again;
    // As regedit writes it, UTF-16 LE with its mark, and without a value's terminator; with a
    // second mark for half the inputs.
    std::string bytes16 = (size && data[0] % 2 ? "\xFF\xFE\xFF\xFE" : "\xFF\xFE") + RegStringData(text);
    bytes16.resize(bytes16.size() - 2);
    again.Load(bytes16, "again.reg");
    for (const RootName& root : kRoots)
        FUZZ_CHECK(SameTree(*registry->Root(root.key), *again.Root(root.key)));

    std::unique_ptr<CWinRegWrapper> reg(CSnapshotRegistry::NewWrapper(registry));
    int budget = 2000;
    for (const RootName& root : kRoots) {
        for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
            HKEY key = nullptr;
            FUZZ_CHECK(reg->RegOpenKeyExW(root.key, nullptr, 0, KEY_READ | view, &key) == ERROR_SUCCESS);
            Walk(*reg, key, 0, budget);
            FUZZ_CHECK(reg->RegCloseKey(key) == ERROR_SUCCESS);
        }
    }
    FUZZ_CHECK(registry->openKeys.empty());
    return 0;
}
