// Store and MSIX apps: the registry's package records joined by full name, the rules that keep
// what a user sees as an installed app, and each package's manifest for its name.

#include "inventory/StoreApps.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <unordered_map>

#include "config/CContext.h"
#include "config/CSettings.h"
#include "diagnostics/CDebugger.h"
#include "diagnostics/WatchDog.h"
#include "document/CMachine.h"
#include "foundation/CodePages.h"
#include "inventory/CInventorySteps.h"
#include "inventory/CSoftware.h"
#include "platform/CWinRegWrapper.h"
#include "platform/PackageFolders.h"

namespace {

constexpr REGSAM kRead64 = KEY_READ | KEY_WOW64_64KEY;
constexpr DWORD kRegQword = 11;
constexpr char16_t kCachePath[] = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\AppModel\\StateRepository\\Cache";
constexpr char16_t kAllUserStorePath[] = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Appx\\AppxAllUserStore";
constexpr char16_t kClassesRepository[] =
    u"\\Local Settings\\Software\\Microsoft\\Windows\\CurrentVersion\\AppModel\\Repository\\Packages";
constexpr char16_t kClassesSuffix[] = u"_Classes";
// Key names: SIDs, full names (at most 127 characters), row ids; far below what a name may be.
constexpr DWORD kNameLength = 255;
// Paths and full names; longer data is no value of a package record.
constexpr DWORD kValueLimit = 32768;
// A machine has a few thousand packages; a source listing far more is not read further.
constexpr std::size_t kMaxKeys = 100000;
constexpr char16_t kPrefix[] = u"CMachine::ScanStoreApps ";

std::u16string Fold(std::u16string text)
{
    for (char16_t& c : text) {
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c + (u'a' - u'A'));
    }
    return text;
}

std::u16string Number(std::size_t value)
{
    return CWString(static_cast<long>(value)).GetWideString();
}

std::u16string Utf16(const std::string& utf8)
{
    std::u16string text;
    HD_PortableMultiByteToWide(HD_CP_UTF8, utf8, false, text);
    return text;
}

std::string Utf8(const std::u16string& text)
{
    std::string bytes;
    HD_PortableWideToMultiByte(HD_CP_UTF8, text, '?', bytes);
    return bytes;
}

// A row id: the key name in hexadecimal.
bool ParseId(const std::u16string& name, std::uint64_t& id)
{
    if (name.empty() || name.size() > 16)
        return false;
    id = 0;
    for (char16_t c : name) {
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return false;
        id = id * 16 + static_cast<std::uint64_t>(digit);
    }
    return true;
}

// The registry reads of this step: the 64-bit view, bounded names and values, every key closed.
class Reader {
public:
    explicit Reader(CWinRegWrapper& registry) : m_registry(registry) {}

    LONG Open(HKEY root, const std::u16string& path, HKEY& key)
    {
        key = nullptr;
        return m_registry.RegOpenKeyExW(root, reinterpret_cast<LPCWSTR>(path.c_str()), 0, kRead64, &key);
    }
    void Close(HKEY key)
    {
        if (key)
            m_registry.RegCloseKey(key);
    }
    // The subkey names; ERROR_SUCCESS when every one was listed (names too long are passed over).
    LONG SubKeys(HKEY key, std::vector<std::u16string>& names)
    {
        names.clear();
        for (DWORD index = 0; names.size() < kMaxKeys; ++index) {
            WCHAR name[kNameLength + 1] = {};
            DWORD length = kNameLength + 1;
            const LONG result = m_registry.RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
            if (result == ERROR_NO_MORE_ITEMS)
                return ERROR_SUCCESS;
            if (result == ERROR_MORE_DATA)
                continue;
            if (result != ERROR_SUCCESS)
                return result;
            if (index % 64 == 0)
                HD_GetWatchDog().Heartbeat();
            name[kNameLength] = 0;
            names.emplace_back(reinterpret_cast<const char16_t*>(name));
        }
        return ERROR_SUCCESS;
    }
    // The subkey names of root\path; empty when it doesn't open. False when it doesn't.
    bool SubKeys(HKEY root, const std::u16string& path, std::vector<std::u16string>& names, LONG* error = nullptr)
    {
        names.clear();
        HKEY key = nullptr;
        const LONG opened = Open(root, path, key);
        if (error)
            *error = opened;
        if (opened != ERROR_SUCCESS)
            return false;
        const LONG listed = SubKeys(key, names);
        if (error)
            *error = listed;
        Close(key);
        return true;
    }
    // A REG_SZ or REG_EXPAND_SZ value up to its first NUL (not expanded); false otherwise.
    bool Text(HKEY key, const char16_t* name, std::u16string& text)
    {
        text.clear();
        std::vector<BYTE> buffer(512);
        DWORD type = REG_NONE;
        DWORD size = static_cast<DWORD>(buffer.size());
        LONG result = m_registry.RegQueryValueExW(key, reinterpret_cast<LPCWSTR>(name), nullptr, &type, buffer.data(), &size);
        if (result == ERROR_MORE_DATA && size > 0 && size <= kValueLimit) {
            buffer.assign(size, 0);
            result = m_registry.RegQueryValueExW(key, reinterpret_cast<LPCWSTR>(name), nullptr, &type, buffer.data(), &size);
        }
        if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
            return false;
        size = std::min<DWORD>(size, static_cast<DWORD>(buffer.size()));
        for (DWORD i = 0; i + 1 < size; i += 2) {
            const char16_t unit = static_cast<char16_t>(buffer[i] | (buffer[i + 1] << 8));
            if (unit == 0)
                break;
            text += unit;
        }
        return true;
    }
    // The strings of a REG_MULTI_SZ value.
    bool Texts(HKEY key, const char16_t* name, std::vector<std::u16string>& texts)
    {
        texts.clear();
        std::vector<BYTE> buffer(512);
        DWORD type = REG_NONE;
        DWORD size = static_cast<DWORD>(buffer.size());
        LONG result = m_registry.RegQueryValueExW(key, reinterpret_cast<LPCWSTR>(name), nullptr, &type, buffer.data(), &size);
        if (result == ERROR_MORE_DATA && size > 0 && size <= kValueLimit) {
            buffer.assign(size, 0);
            result = m_registry.RegQueryValueExW(key, reinterpret_cast<LPCWSTR>(name), nullptr, &type, buffer.data(), &size);
        }
        if (result != ERROR_SUCCESS || type != REG_MULTI_SZ)
            return false;
        size = std::min<DWORD>(size, static_cast<DWORD>(buffer.size()));
        std::u16string current;
        for (DWORD i = 0; i + 1 < size; i += 2) {
            const char16_t unit = static_cast<char16_t>(buffer[i] | (buffer[i + 1] << 8));
            if (unit != 0) {
                current += unit;
            } else if (!current.empty()) {
                texts.push_back(current);
                current.clear();
            }
        }
        if (!current.empty())
            texts.push_back(current);
        return true;
    }
    // A REG_DWORD, or a REG_QWORD that fits one (row ids are 64-bit in the repository itself).
    bool Dword(HKEY key, const char16_t* name, DWORD& value)
    {
        BYTE data[8] = {};
        DWORD type = REG_NONE;
        DWORD size = sizeof(data);
        const LONG result = m_registry.RegQueryValueExW(key, reinterpret_cast<LPCWSTR>(name), nullptr, &type, data, &size);
        if (result != ERROR_SUCCESS || !((type == REG_DWORD && size == 4) || (type == kRegQword && size == 8)))
            return false;
        if (size == 8 && (data[4] | data[5] | data[6] | data[7]) != 0)
            return false;
        value = static_cast<DWORD>(data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<DWORD>(data[3]) << 24));
        return true;
    }

private:
    CWinRegWrapper& m_registry;
};

// The records of the sources, joined by full name (ignoring case).
class Records {
public:
    StorePackageRecord& Get(const std::u16string& fullName)
    {
        const std::u16string key = Fold(fullName);
        auto found = m_index.find(key);
        if (found != m_index.end())
            return m_records[found->second];
        m_index.emplace(key, m_records.size());
        m_records.emplace_back();
        m_records.back().fullName = fullName;
        return m_records.back();
    }
    static void AddSid(std::vector<std::u16string>& sids, const std::u16string& sid)
    {
        const std::u16string folded = Fold(sid);
        for (const std::u16string& known : sids) {
            if (Fold(known) == folded)
                return;
        }
        sids.push_back(sid);
    }
    std::vector<StorePackageRecord> Take() { return std::move(m_records); }

private:
    std::vector<StorePackageRecord> m_records;
    std::unordered_map<std::u16string, std::size_t> m_index;
};

std::u16string Counts(const char16_t* source, std::size_t packages, std::size_t users)
{
    return std::u16string(source) + u": " + Number(packages) + (packages == 1 ? u" package, " : u" packages, ") +
           Number(users) + (users == 1 ? u" user" : u" users");
}

void ReadStateRepository(Reader& reader, Records& records, CDebugger& log)
{
    HKEY cache = nullptr;
    if (reader.Open(HKEY_LOCAL_MACHINE, kCachePath, cache) != ERROR_SUCCESS) {
        log.WriteW(kPrefix, u"StateRepository cache: absent");
        return;
    }
    reader.Close(cache);
    const std::u16string base = kCachePath;
    std::u16string unexpected;
    auto note = [&](const char16_t* what) {
        if (unexpected.empty())
            unexpected = what;
    };

    // Package rows by id.
    std::map<std::uint64_t, std::u16string> packageNames;
    std::vector<std::u16string> names;
    if (!reader.SubKeys(HKEY_LOCAL_MACHINE, base + u"\\Package\\Data", names))
        note(u"no Package\\Data");
    struct PackageRow {
        std::u16string fullName;
        bool typeKnown = false, originKnown = false;
        DWORD type = 0, origin = 0;
        std::u16string location;
    };
    std::map<std::uint64_t, PackageRow> packages;
    for (const std::u16string& name : names) {
        std::uint64_t id = 0;
        if (!ParseId(name, id)) {
            note(u"a Package\\Data key that is no row id");
            continue;
        }
        HKEY key = nullptr;
        if (reader.Open(HKEY_LOCAL_MACHINE, base + u"\\Package\\Data\\" + name, key) != ERROR_SUCCESS)
            continue;
        PackageRow row;
        if (reader.Text(key, u"PackageFullName", row.fullName) && !row.fullName.empty()) {
            row.typeKnown = reader.Dword(key, u"PackageType", row.type);
            row.originKnown = reader.Dword(key, u"PackageOrigin", row.origin);
            reader.Text(key, u"InstalledLocation", row.location);
            packages[id] = std::move(row);
        } else {
            note(u"a package row without PackageFullName");
        }
        reader.Close(key);
    }

    // User ids by SID: User\Index\UserSid\<SID>\<user id>.
    std::map<std::uint64_t, std::u16string> userSids;
    std::vector<std::u16string> sids;
    if (!reader.SubKeys(HKEY_LOCAL_MACHINE, base + u"\\User\\Index\\UserSid", sids))
        note(u"no User\\Index\\UserSid");
    for (const std::u16string& sid : sids) {
        std::vector<std::u16string> ids;
        reader.SubKeys(HKEY_LOCAL_MACHINE, base + u"\\User\\Index\\UserSid\\" + sid, ids);
        for (const std::u16string& name : ids) {
            std::uint64_t id = 0;
            if (ParseId(name, id))
                userSids[id] = sid;
            else
                note(u"a user index key that is no row id");
        }
    }

    // Registrations: PackageUser\Data\<id> with Package and User.
    if (!reader.SubKeys(HKEY_LOCAL_MACHINE, base + u"\\PackageUser\\Data", names))
        note(u"no PackageUser\\Data");
    std::set<std::u16string> users;
    std::set<std::uint64_t> registered;
    for (const std::u16string& name : names) {
        std::uint64_t id = 0;
        if (!ParseId(name, id)) {
            note(u"a PackageUser\\Data key that is no row id");
            continue;
        }
        HKEY key = nullptr;
        if (reader.Open(HKEY_LOCAL_MACHINE, base + u"\\PackageUser\\Data\\" + name, key) != ERROR_SUCCESS)
            continue;
        DWORD package = 0, user = 0;
        const bool complete = reader.Dword(key, u"Package", package) && reader.Dword(key, u"User", user);
        reader.Close(key);
        if (!complete) {
            note(u"a PackageUser row without Package and User numbers");
            continue;
        }
        const auto row = packages.find(package);
        const auto sid = userSids.find(user);
        if (row == packages.end() || sid == userSids.end())
            continue;  // a row of a package or user removed meanwhile
        Records::AddSid(records.Get(row->second.fullName).users, sid->second);
        users.insert(Fold(sid->second));
        registered.insert(package);
    }
    // Every package row joins, registered or not: its type, origin and folder tell the others apart.
    for (auto& [id, row] : packages) {
        StorePackageRecord& record = records.Get(row.fullName);
        record.typeKnown = record.typeKnown || row.typeKnown;
        if (row.typeKnown)
            record.type = row.type;
        if (row.originKnown) {
            record.originKnown = true;
            record.origin = row.origin;
        }
        if (record.location.empty())
            record.location = row.location;
    }
    log.WriteW(kPrefix, Counts(u"StateRepository cache", registered.size(), users.size()).c_str());
    if (!unexpected.empty())
        log.WriteW(kPrefix, u"StateRepository cache: unexpected shape (", unexpected.c_str(),
                   u"), relying on the other sources");
}

bool LooksLikeSid(const std::u16string& name)
{
    return name.size() > 4 && (name.compare(0, 4, u"S-1-") == 0 || name.compare(0, 4, u"s-1-") == 0);
}

// The folder of a Path value: the manifest's path, or the folder itself.
std::u16string FolderOfPath(const std::u16string& path)
{
    const std::u16string folded = Fold(path);
    const std::u16string manifest = u"\\appxmanifest.xml";
    if (folded.size() > manifest.size() && folded.compare(folded.size() - manifest.size(), manifest.size(), manifest) == 0)
        return path.substr(0, path.size() - manifest.size());
    return path;
}

void ReadAllUserStore(Reader& reader, Records& records, CDebugger& log)
{
    std::vector<std::u16string> sections;
    if (!reader.SubKeys(HKEY_LOCAL_MACHINE, kAllUserStorePath, sections)) {
        log.WriteW(kPrefix, u"AppxAllUserStore: absent");
        return;
    }
    const std::u16string base = kAllUserStorePath;
    std::set<std::u16string> packages, users;
    auto readPath = [&](const std::u16string& keyPath, StorePackageRecord& record) {
        if (!record.location.empty())
            return;
        HKEY key = nullptr;
        if (reader.Open(HKEY_LOCAL_MACHINE, keyPath, key) != ERROR_SUCCESS)
            return;
        std::u16string path;
        if (reader.Text(key, u"Path", path) && !path.empty())
            record.location = FolderOfPath(path);
        reader.Close(key);
    };
    std::vector<std::u16string> names;
    for (const std::u16string& section : sections) {
        const std::u16string folded = Fold(section);
        if (LooksLikeSid(section)) {
            reader.SubKeys(HKEY_LOCAL_MACHINE, base + u"\\" + section, names);
            for (const std::u16string& fullName : names) {
                StorePackageRecord& record = records.Get(fullName);
                Records::AddSid(record.users, section);
                readPath(base + u"\\" + section + u"\\" + fullName, record);
                packages.insert(Fold(fullName));
                users.insert(folded);
            }
        } else if (folded == u"endoflife") {
            std::vector<std::u16string> retiredSids;
            reader.SubKeys(HKEY_LOCAL_MACHINE, base + u"\\EndOfLife", retiredSids);
            for (const std::u16string& sid : retiredSids) {
                reader.SubKeys(HKEY_LOCAL_MACHINE, base + u"\\EndOfLife\\" + sid, names);
                for (const std::u16string& fullName : names)
                    Records::AddSid(records.Get(fullName).retired, sid);
            }
        } else if (folded == u"inboxapplications" || folded == u"applications") {
            const bool inbox = folded == u"inboxapplications";
            reader.SubKeys(HKEY_LOCAL_MACHINE, base + u"\\" + section, names);
            for (const std::u16string& fullName : names) {
                StorePackageRecord& record = records.Get(fullName);
                (inbox ? record.inbox : record.provisioned) = true;
                readPath(base + u"\\" + section + u"\\" + fullName, record);
            }
        }
        // Staged, Deleted, Upgrade, Config, Deprovisioned: nothing installed.
    }
    log.WriteW(kPrefix, Counts(u"AppxAllUserStore", packages.size(), users.size()).c_str());
}

void ReadLoadedClasses(Reader& reader, Records& records, CDebugger& log)
{
    std::vector<std::u16string> hives;
    reader.SubKeys(HKEY_USERS, std::u16string(), hives);
    const std::u16string suffix = Fold(kClassesSuffix);
    std::set<std::u16string> packages, users;
    std::vector<std::u16string> names;
    for (const std::u16string& hive : hives) {
        const std::u16string folded = Fold(hive);
        if (folded.size() <= suffix.size() || folded.compare(folded.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const std::u16string sid = hive.substr(0, hive.size() - suffix.size());
        if (!LooksLikeSid(sid))
            continue;
        const std::u16string base = hive + kClassesRepository;
        if (!reader.SubKeys(HKEY_USERS, base, names))
            continue;
        for (const std::u16string& fullName : names) {
            StorePackageRecord& record = records.Get(fullName);
            Records::AddSid(record.users, sid);
            if (record.location.empty()) {
                HKEY key = nullptr;
                if (reader.Open(HKEY_USERS, base + u"\\" + fullName, key) == ERROR_SUCCESS) {
                    reader.Text(key, u"PackageRootFolder", record.location);
                    reader.Close(key);
                }
            }
            packages.insert(Fold(fullName));
            users.insert(Fold(sid));
        }
    }
    log.WriteW(kPrefix, Counts(u"loaded Classes hives", packages.size(), users.size()).c_str());
}

// Name_Version_Architecture_ResourceId_PublisherId.
bool SplitFullName(const std::u16string& fullName, std::vector<std::u16string>& parts)
{
    parts.clear();
    std::size_t start = 0;
    while (true) {
        const std::size_t end = fullName.find(u'_', start);
        parts.push_back(fullName.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start));
        if (end == std::u16string::npos)
            break;
        start = end + 1;
    }
    return parts.size() == 5 && !parts[0].empty();
}

// Four-part versions compared part by part as numbers.
std::vector<std::uint32_t> VersionParts(const std::u16string& version)
{
    std::vector<std::uint32_t> parts(1, 0);
    for (char16_t c : version) {
        if (c == u'.')
            parts.push_back(0);
        else if (c >= u'0' && c <= u'9')
            parts.back() = parts.back() * 10 + static_cast<std::uint32_t>(c - u'0');
    }
    parts.resize(4, 0);
    return parts;
}

bool UnderFolder(const std::u16string& path, const std::u16string& folder)
{
    const std::u16string p = Fold(path), f = Fold(folder);
    return p.size() > f.size() && p.compare(0, f.size(), f) == 0 && (p[f.size()] == u'\\' || p[f.size()] == u'/');
}

// LANGID (as the registry writes it, four hex digits) -> language tag, for the UI languages
// Windows ships.
struct LanguageRow {
    std::uint16_t id;
    const char* tag;
};
constexpr LanguageRow kLanguages[] = {
    {0x0401, "ar-SA"}, {0x0402, "bg-BG"}, {0x0403, "ca-ES"}, {0x0404, "zh-TW"}, {0x0405, "cs-CZ"},
    {0x0406, "da-DK"}, {0x0407, "de-DE"}, {0x0408, "el-GR"}, {0x0409, "en-US"}, {0x040B, "fi-FI"},
    {0x040C, "fr-FR"}, {0x040D, "he-IL"}, {0x040E, "hu-HU"}, {0x0410, "it-IT"}, {0x0411, "ja-JP"},
    {0x0412, "ko-KR"}, {0x0413, "nl-NL"}, {0x0414, "nb-NO"}, {0x0415, "pl-PL"}, {0x0416, "pt-BR"},
    {0x0418, "ro-RO"}, {0x0419, "ru-RU"}, {0x041A, "hr-HR"}, {0x041B, "sk-SK"}, {0x041D, "sv-SE"},
    {0x041E, "th-TH"}, {0x041F, "tr-TR"}, {0x0421, "id-ID"}, {0x0422, "uk-UA"}, {0x0424, "sl-SI"},
    {0x0425, "et-EE"}, {0x0426, "lv-LV"}, {0x0427, "lt-LT"}, {0x042A, "vi-VN"}, {0x043E, "ms-MY"},
    {0x0804, "zh-CN"}, {0x0809, "en-GB"}, {0x080A, "es-MX"}, {0x0816, "pt-PT"}, {0x0C0A, "es-ES"},
    {0x0C0C, "fr-CA"}, {0x241A, "sr-Latn-RS"},
};

std::string TagOfLangId(const std::u16string& hex)
{
    std::uint64_t id = 0;
    if (!ParseId(hex, id))
        return std::string();
    for (const LanguageRow& row : kLanguages) {
        if (row.id == id)
            return row.tag;
    }
    return std::string();
}

}  // namespace

CStoreAppSources::CStoreAppSources() : m_fromContext(true) {}

CStoreAppSources::CStoreAppSources(CSettings* settings, CPackageFolders* folders)
    : m_fromContext(false), m_settings(settings), m_folders(folders)
{
}

CStoreAppSources::~CStoreAppSources() = default;

bool CStoreAppSources::IsEnabled()
{
    CSettings* settings = m_fromContext ? &HD_GetContext() : m_settings.get();
    return !settings || settings->ReadInt(CWString(u"GENERAL"), CWString(u"ASSETSCAN_STORE_APPS"), 1) != 0;
}

CPackageFolders& CStoreAppSources::GetFolders()
{
    if (!m_folders)
        m_folders.reset(new CPackageFolders());
    return *m_folders;
}

package::PackageInfo CStoreAppSources::ReadPackage(package::PackageFiles& files, const std::vector<std::string>& languages)
{
    return package::ReadPackage(files, languages);
}

bool HD_IsUserSid(const std::u16string& sid)
{
    const std::u16string folded = Fold(sid);
    return (folded.compare(0, 9, u"s-1-5-21-") == 0 && folded.size() > 9) ||
           (folded.compare(0, 9, u"s-1-12-1-") == 0 && folded.size() > 9);
}

std::vector<StorePackageRecord> HD_ReadStorePackages(CWinRegWrapper& registry, CDebugger& log)
{
    Reader reader(registry);
    Records records;
    ReadStateRepository(reader, records, log);
    ReadAllUserStore(reader, records, log);
    ReadLoadedClasses(reader, records, log);
    return records.Take();
}

std::vector<std::string> HD_StoreAppLanguages(CWinRegWrapper& registry)
{
    Reader reader(registry);
    std::vector<std::string> languages;
    auto add = [&](const std::string& tag) {
        if (!tag.empty() && std::find(languages.begin(), languages.end(), tag) == languages.end())
            languages.push_back(tag);
    };
    HKEY key = nullptr;
    // A display language chosen for the whole machine (language pack, policy).
    if (reader.Open(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\MUI\\Settings", key) == ERROR_SUCCESS) {
        std::vector<std::u16string> preferred;
        if (reader.Texts(key, u"PreferredUILanguages", preferred) && !preferred.empty())
            add(Utf8(preferred.front()));
        reader.Close(key);
    }
    // The system's default UI language, the one it was installed with.
    if (languages.empty() &&
        reader.Open(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\Nls\\Language", key) == ERROR_SUCCESS) {
        std::u16string id;
        if (reader.Text(key, u"InstallLanguage", id))
            add(TagOfLangId(id));
        if (languages.empty() && reader.Text(key, u"Default", id))
            add(TagOfLangId(id));
        reader.Close(key);
    }
    add("en-US");
    return languages;
}

std::u16string HD_WindowsDirectory(CWinRegWrapper& registry)
{
    Reader reader(registry);
    HKEY key = nullptr;
    std::u16string directory;
    if (reader.Open(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", key) == ERROR_SUCCESS) {
        reader.Text(key, u"SystemRoot", directory);
        reader.Close(key);
    }
    while (!directory.empty() && (directory.back() == u'\\' || directory.back() == u'/'))
        directory.pop_back();
    return directory.empty() ? u"C:\\Windows" : directory;
}

std::vector<SoftwareItem> HD_ListStoreApps(const std::vector<StorePackageRecord>& packages, CStoreAppSources& sources,
                                           const std::vector<std::string>& languages,
                                           const std::u16string& windowsDirectory, CDebugger& log)
{
    std::size_t frameworks = 0, resources = 0, systemApps = 0, provisionedOnly = 0;
    struct App {
        SoftwareItem item;
        std::vector<std::uint32_t> version;
    };
    std::map<std::u16string, App> apps;  // by family: name and publisher id
    std::vector<std::u16string> order;
    const std::u16string systemApps_ = windowsDirectory + u"\\SystemApps";
    std::vector<std::u16string> parts;

    for (const StorePackageRecord& record : packages) {
        HD_GetWatchDog().Heartbeat();
        if (!SplitFullName(record.fullName, parts))
            continue;  // no package full name
        // Kind: the cache's type, else the manifest's (a bundle shows in its full name: its
        // resource id is "~"; other resource ids, "neutral" among them, tell nothing).
        if (record.typeKnown && (record.type & StorePackageRecord::kFramework)) {
            ++frameworks;
            continue;
        }
        if (record.typeKnown && (record.type & StorePackageRecord::kResource)) {
            ++resources;
            continue;
        }
        if ((record.typeKnown && (record.type & (StorePackageRecord::kBundle | StorePackageRecord::kOptional))) ||
            parts[3] == u"~")
            continue;
        std::vector<std::u16string> users;
        for (const std::u16string& sid : record.users) {
            if (HD_IsUserSid(sid))
                users.push_back(Fold(sid));
        }
        if (users.empty()) {
            if (record.provisioned)
                ++provisionedOnly;
            continue;
        }
        if (record.inbox || (record.originKnown && record.origin == StorePackageRecord::kOriginInbox) ||
            UnderFolder(record.location, systemApps_)) {
            ++systemApps;
            continue;
        }
        bool retiredForAll = true;
        for (const std::u16string& sid : users) {
            bool retired = false;
            for (const std::u16string& gone : record.retired)
                retired = retired || Fold(gone) == sid;
            retiredForAll = retiredForAll && retired;
        }
        if (retiredForAll)
            continue;

        auto skip = [&](const std::u16string& why) {
            log.WriteW(kPrefix, u"skipped ", record.fullName.c_str(), (u": " + why).c_str());
        };
        if (record.location.empty()) {
            skip(u"no install folder recorded");
            continue;
        }
        std::unique_ptr<package::PackageFiles> files = sources.GetFolders().Open(record.location);
        if (!files) {
            skip(u"install folder missing");
            continue;
        }
        package::PackageInfo info;
        try {
            info = sources.ReadPackage(*files, languages);
        } catch (...) {
            info = package::PackageInfo();
            info.problem = "unreadable";
        }
        if (!info.manifestRead) {
            skip(u"manifest unreadable (" + Utf16(info.problem) + u")");
            continue;
        }
        if (Fold(Utf16(info.fullName)) != Fold(record.fullName)) {
            skip(u"manifest names " + Utf16(info.fullName));
            continue;
        }
        if (info.manifest.kind == package::PackageKind::Framework) {
            ++frameworks;
            continue;
        }
        if (info.manifest.kind != package::PackageKind::Main) {
            ++resources;
            continue;
        }
        const std::u16string name = Utf16(info.manifest.displayName);
        if (name.empty())
            continue;
        App app{SoftwareItem(CWString(name), CWString(Utf16(info.manifest.identity.version)), CWString()),
                VersionParts(Utf16(info.manifest.identity.version))};
        const std::u16string family = Fold(parts[0] + u"_" + parts[4]);
        auto known = apps.find(family);
        if (known == apps.end()) {
            order.push_back(family);
            apps.emplace(family, std::move(app));
        } else if (app.version > known->second.version) {
            known->second = std::move(app);
        }
    }

    std::vector<SoftwareItem> items;
    for (const std::u16string& family : order)
        items.push_back(apps[family].item);
    log.WriteW(kPrefix, (u"listed " + Number(items.size()) + (items.size() == 1 ? u" app" : u" apps")).c_str());
    log.WriteVerboseW(kPrefix, (u"left out: " + Number(frameworks) + u" frameworks, " + Number(resources) +
                                u" resource packages, " + Number(systemApps) + u" system apps, " +
                                Number(provisionedOnly) + u" provisioned only")
                                   .c_str());
    return items;
}

void CInventorySteps::ScanStoreApps(CMachine& machine)
{
    CDebugger& log = HD_GetDebugger();
    if (!m_storeApps->IsEnabled()) {
        log.WriteVerboseW(kPrefix, u"turned off (GENERAL / ASSETSCAN_STORE_APPS)");
        return;
    }
    std::vector<SoftwareItem> items;
    try {
        const std::vector<StorePackageRecord> packages = HD_ReadStorePackages(*m_registry, log);
        if (packages.empty())
            return;
        items = HD_ListStoreApps(packages, *m_storeApps, HD_StoreAppLanguages(*m_registry),
                                 HD_WindowsDirectory(*m_registry), log);
    } catch (...) {
        // Out of memory on a hostile registry: the step costs only its own apps.
        log.WriteW(kPrefix, u"stopped: out of resources");
        return;
    }
    CSoftware& software = machine.GetSoftwareList();
    for (const SoftwareItem& item : items) {
        // An app with an uninstall entry of its name is listed once, as that entry.
        if (!software.Contains(item))
            software.Add(item);
    }
}
