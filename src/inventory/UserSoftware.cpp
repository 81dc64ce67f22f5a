// Software that users installed for themselves, from every user profile of the machine, without
// loading a hive: a logged-on user's entries are read from their loaded hive and remembered, a
// logged-off user's are the remembered ones, so that logging on or off changes no inventory.

#include "inventory/UserSoftware.h"

#include <unordered_set>

#include "config/CContext.h"
#include "config/CSettings.h"
#include "diagnostics/CDebugger.h"
#include "diagnostics/WatchDog.h"
#include "document/CMachine.h"
#include "inventory/CInventorySteps.h"
#include "inventory/UserSoftwareFile.h"
#include "platform/CProcessAccount.h"
#include "platform/CRegistry.h"
#include "platform/CWinRegWrapper.h"

namespace {

constexpr char kProfileListPath[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";
// Local system, local service and network service: no user installs software there.
constexpr const char16_t* kServiceAccounts[] = {u"S-1-5-18", u"S-1-5-19", u"S-1-5-20"};
// Subkey names of ProfileList are SIDs, far shorter than a key name may be.
constexpr DWORD kProfileNameLength = 255;

bool SameSid(const std::u16string& a, const std::u16string& b)
{
    return HD_FoldCase(a) == HD_FoldCase(b);
}

std::u16string EntryCount(std::size_t count)
{
    return u" (" + CWString(static_cast<long>(count)).GetWideString() + (count == 1 ? u" entry)" : u" entries)");
}

}  // namespace

CUserSoftwareSources::CUserSoftwareSources() : m_fromContext(true) {}

CUserSoftwareSources::CUserSoftwareSources(CSettings* settings, CUserSoftwareFile* file, CProcessAccount* account)
    : m_fromContext(false), m_settings(settings), m_file(file ? file : new CUserSoftwareFile(std::string())),
      m_account(account)
{
}

CUserSoftwareSources::~CUserSoftwareSources() = default;

bool CUserSoftwareSources::IsEnabled()
{
    CSettings* settings = m_fromContext ? &HD_GetContext() : m_settings.get();
    return !settings || settings->ReadInt(CWString(u"GENERAL"), CWString(u"ASSETSCAN_USER_SOFTWARE"), 1) != 0;
}

CUserSoftwareFile& CUserSoftwareSources::GetFile()
{
    if (!m_file)
        m_file.reset(new CUserSoftwareFile(std::string(HD_GetContext().GetAppDirectory()) + kFileName));
    return *m_file;
}

std::u16string CUserSoftwareSources::GetCurrentUserSid()
{
    if (!m_account)
        m_account.reset(new CProcessAccount());
    return m_account->GetUserSid();
}

void CInventorySteps::ScanUserProfiles(CMachine& machine)
{
    CDebugger& log = HD_GetDebugger();
    HKEY profileList = nullptr;
    // ProfileList is one key in both views.
    const LONG opened = OpenKey(HKEY_LOCAL_MACHINE, kProfileListPath, kRead64, profileList);
    if (opened == ERROR_FILE_NOT_FOUND)
        return;  // no user profiles on this system
    if (!m_userSoftware->IsEnabled()) {
        if (opened == ERROR_SUCCESS)
            m_registry->RegCloseKey(profileList);
        log.WriteVerboseW(u"CMachine::ScanUserProfiles turned off (GENERAL / ASSETSCAN_USER_SOFTWARE)");
        return;
    }

    std::vector<std::u16string> profiles;
    LONG listed = opened;
    if (opened == ERROR_SUCCESS) {
        for (DWORD index = 0;; ++index) {
            WCHAR name[kProfileNameLength + 1] = {};
            DWORD length = kProfileNameLength;
            listed = m_registry->RegEnumKeyExW(profileList, index, name, &length, nullptr, nullptr, nullptr, nullptr);
            if (listed == ERROR_NO_MORE_ITEMS) {
                listed = ERROR_SUCCESS;
                break;
            }
            if (listed == ERROR_MORE_DATA)
                continue;  // no SID
            if (listed != ERROR_SUCCESS)
                break;
            HD_GetWatchDog().Heartbeat();
            profiles.emplace_back(reinterpret_cast<const char16_t*>(name));
        }
        m_registry->RegCloseKey(profileList);
    }

    CUserSoftwareFile& file = m_userSoftware->GetFile();
    std::vector<UserSoftwareList> remembered;
    const UserSoftwareFileState state = file.Load(remembered);
    if (state != UserSoftwareFileState::kRead && !file.GetPath().empty()) {
        const std::u16string path = CWString(file.GetPath().c_str()).GetWideString();
        log.WriteW(u"CMachine::ScanUserProfiles no remembered lists: ", path.c_str(), u" is ",
                   CUserSoftwareFile::Describe(state));
    }
    auto rememberedList = [&](const std::u16string& sid) -> const UserSoftwareList* {
        for (const UserSoftwareList& list : remembered) {
            if (SameSid(list.sid, sid))
                return &list;
        }
        return nullptr;
    };

    std::vector<UserSoftwareList> lists;
    if (listed != ERROR_SUCCESS) {
        // Without the profiles nothing can be told apart: the remembered lists stand as they are.
        log.WriteError(static_cast<DWORD>(listed), "CMachine::ScanUserProfiles cannot read ProfileList");
        lists = remembered;
        for (const UserSoftwareList& list : lists)
            log.WriteW(u"CMachine::ScanUserProfiles remembered: ", list.sid.c_str(), EntryCount(list.items.size()).c_str());
    } else {
        const std::u16string currentUser = m_userSoftware->GetCurrentUserSid();
        for (const std::u16string& sid : profiles) {
            bool skipped = !currentUser.empty() && SameSid(sid, currentUser);
            for (const char16_t* account : kServiceAccounts)
                skipped = skipped || SameSid(sid, account);
            if (skipped)
                continue;
            UserSoftwareList list{sid, {}};
            const LONG read = ReadUserProfile(sid, list.items);
            if (read == ERROR_SUCCESS) {
                log.WriteW(u"CMachine::ScanUserProfiles read live: ", sid.c_str(), EntryCount(list.items.size()).c_str());
                lists.push_back(std::move(list));
                continue;
            }
            if (read != ERROR_FILE_NOT_FOUND) {
                const std::u16string code = CWString(static_cast<long>(read)).GetWideString();
                log.WriteW(u"CMachine::ScanUserProfiles cannot read the loaded hive of ", sid.c_str(), u", error ",
                           code.c_str());
            }
            if (const UserSoftwareList* known = rememberedList(sid)) {
                log.WriteW(u"CMachine::ScanUserProfiles remembered: ", sid.c_str(), EntryCount(known->items.size()).c_str());
                lists.push_back(*known);
            } else {
                log.WriteW(u"CMachine::ScanUserProfiles not logged on, nothing remembered: ", sid.c_str());
            }
        }
        for (const UserSoftwareList& list : remembered) {
            bool kept = false;
            for (const UserSoftwareList& current : lists)
                kept = kept || SameSid(current.sid, list.sid);
            if (!kept)
                log.WriteW(u"CMachine::ScanUserProfiles forgotten: ", list.sid.c_str());
        }
    }

    CSoftware& software = machine.GetSoftwareList();
    for (const UserSoftwareList& list : lists) {
        for (const SoftwareItem& item : list.items) {
            HD_GetWatchDog().Heartbeat();
            if (!software.Contains(item))
                software.Add(item);
        }
    }

    if (listed != ERROR_SUCCESS || file.GetPath().empty())
        return;
    if (state == UserSoftwareFileState::kRead &&
        CUserSoftwareFile::Encode(lists) == CUserSoftwareFile::Encode(remembered))
        return;  // unchanged: no write
    if (!file.Save(lists)) {
        const std::u16string path = CWString(file.GetPath().c_str()).GetWideString();
        log.WriteLastErrorW(u"CMachine::ScanUserProfiles cannot write ", path.c_str());
    }
}

LONG CInventorySteps::ReadUserProfile(const std::u16string& sid, std::vector<SoftwareItem>& items)
{
    items.clear();
    HKEY hive = nullptr;
    const LONG opened =
        m_registry->RegOpenKeyExW(HKEY_USERS, reinterpret_cast<LPCWSTR>(sid.c_str()), 0, KEY_READ, &hive);
    if (opened != ERROR_SUCCESS)
        return opened;
    std::unordered_set<std::u16string> names;
    LONG result = ERROR_SUCCESS;
    for (REGSAM access : {kRead32, kRead64}) {
        bool found = false;
        const LONG enumerated = ForEachUninstallKey(hive, access, found, [&](const CWString& path) {
            SoftwareItem item;
            if (ReadUninstallEntry(hive, path, access, item) &&
                names.insert(HD_FoldCase(item.GetName().GetWideString())).second)
                items.push_back(item);
        });
        // A user who installed nothing for themselves has no uninstall key.
        if (enumerated != ERROR_SUCCESS && !(!found && enumerated == ERROR_FILE_NOT_FOUND)) {
            result = enumerated;
            break;
        }
    }
    m_registry->RegCloseKey(hive);
    if (result != ERROR_SUCCESS)
        items.clear();
    return result;
}
