#include "config/CContext.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "config/CConfigFiles.h"
#include "config/CContextSystem.h"
#include "config/CCredentialCipher.h"
#include "config/CCredentialSettings.h"
#include "config/ConfigLog.h"
#include "config/LastBootTimeUtils.h"
#include "config/Profile.h"
#include "foundation/SecureZero.h"
#include "platform/CVersionHelper.h"
#include "platform/CWinBaseWrapper.h"

namespace {

constexpr const char16_t* kGeneral = u"GENERAL";
constexpr const char16_t* kProxyServer = u"PROXYSERVER";
constexpr const char16_t* kSection247Check = u"247CHECK";
constexpr const char16_t* kSectionDailySafetyCheck = u"DAILYSAFETYCHECK";
constexpr const char16_t* kSectionStCheck = u"STCHECK";
constexpr const char16_t* kError = u"ERROR";
constexpr const char16_t* kWinHttp = u"WINHTTP";
constexpr const char16_t* kDebug = u"DEBUG";

// Reboot: the documented values of the token rights, the privilege attribute, the shutdown
// reason (planned) and the error of a locked workstation.
constexpr DWORD kTokenAdjustPrivileges = 0x0020;
constexpr DWORD kTokenQuery = 0x0008;
constexpr DWORD kPrivilegeEnabled = 0x00000002;
constexpr DWORD kShutdownReasonPlanned = 0x80000000;
constexpr DWORD kShutdownTimeoutSeconds = 300;
constexpr DWORD kErrorMachineLocked = 1271;
const HANDLE kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));

void CopyText(char* destination, std::size_t size, const char* source)
{
    if (!destination || size == 0)
        return;
    std::size_t count = 0;
    if (source)
        for (; count + 1 < size && source[count]; ++count)
            destination[count] = source[count];
    destination[count] = '\0';
}

CWString Wide(const char* narrow)
{
    return CWString(narrow);
}

}  // namespace

CContext::CContext() : CContext(new CWinBaseWrapper(), new CVersionHelper(), new LastBootTimeUtils()) {}

CContext::CContext(CWinBaseWrapper* winBase, CVersionHelper* versions, LastBootTimeUtils* bootTime,
                   CContextSystem* system, CCredentialCipher* cipher)
    : m_winBase(winBase),
      m_versions(versions),
      m_bootTimeUtils(bootTime),
      m_system(system ? system : new CContextSystem()),
      m_cipher(cipher)
{
    m_constructed = true;
    LoadSettings(false);
}

CContext::~CContext()
{
    delete m_winBase;
    m_winBase = nullptr;
    delete m_versions;
    m_versions = nullptr;
    delete m_bootTimeUtils;
    m_bootTimeUtils = nullptr;
    m_sharedMemory.Close();
    delete m_cipher;
    m_cipher = nullptr;
    delete m_system;
    m_system = nullptr;
    SecureZero(m_password, sizeof m_password);
    SecureZero(m_alternativePassword, sizeof m_alternativePassword);
    SecureZero(m_proxyPassword, sizeof m_proxyPassword);
    SecureZero(m_upstreamPassword, sizeof m_upstreamPassword);
}

CCredentialCipher& CContext::Cipher()
{
    if (!m_cipher)
        m_cipher = new CCredentialCipher(
            std::unique_ptr<CCredentialKeySource>(m_system->NewKeySource(m_appDirectory)));
    return *m_cipher;
}

void CContext::LoadSettings(bool useParentDirectory)
{
    std::int64_t bootTime = 0;
    if (m_bootTimeUtils && m_bootTimeUtils->DetermineBootTime(bootTime)) {
        m_bootTime = static_cast<uint32_t>(bootTime);
    } else {
        HD_ConfigLog("Boot time cannot be determined fallin back to using GetTickCount()");
        m_bootTime = static_cast<uint32_t>(m_system->Time() - m_winBase->GetTickCount() / 1000);
    }

    LoadApplicationPaths(useParentDirectory);
    // One for the whole load: it checks the key once before the first migration.
    CCredentialSettings credentials(*this, Cipher());

    m_deviceId = ReadInt(kGeneral, u"DEVICEID", 0);
    ReadText(m_userName, kTextSize, kGeneral, u"USERNAME", CWString());
    LoadPassword(credentials, kAccountPassword);
    LoadPassword(credentials, kAlternativePassword);
    ReadText(m_guid, kTextSize, kGeneral, u"GUID", CWString());
    ReadText(m_accountGuid, kTextSize, kGeneral, u"ACCOUNTGUID", CWString());

    m_acceptShutdown = ReadInt(kGeneral, u"ACCEPTSHUTDOWN", 1) != 0;
    m_checkActive[kCheck247] = ReadInt(kSection247Check, u"ACTIVE", 1) != 0;
    m_checkActive[kDailySafetyCheck] = ReadInt(kSectionDailySafetyCheck, u"ACTIVE", 1) != 0;
    m_dailySafetyCheckHour = ReadInt(kSectionDailySafetyCheck, u"HOUR", m_workstation ? 10 : 6);
    m_checkActive[kStCheck] = ReadInt(kSectionStCheck, u"ACTIVE", 0) != 0;

    ReadText(m_proxyHost, kTextSize, kProxyServer, u"HOST", CWString());
    m_proxyPort = ReadInt(kProxyServer, u"PORT", 0);
    m_openFirewall = ReadInt(kProxyServer, u"OPENWINDOWSFIREWALL", 0);
    m_proxyEnabled = m_proxyHost[0] ? ReadInt(kProxyServer, u"ENABLED", 0) != 0 : false;
    m_proxyFailing = ReadInt(kProxyServer, u"FAILING", 0) != 0;
    m_verboseLogging = ReadInt(kProxyServer, u"VERBOSELOGGING", 0);
    std::string account;
    if (!m_system->GetAccountName(account))
        account.clear();
    if (account.size() > 255)
        account.resize(255);
    ReadText(m_proxyUserName, kTextSize, kProxyServer, u"USERNAME", CWString(account));
    LoadPassword(credentials, kProxyPassword);
    m_siteConcentrator = m_proxyEnabled ? ReadInt(kProxyServer, u"SITECONCENTRATOR", 0) == 1 : true;

    ReadText(m_cachePath, kTextSize, kProxyServer, u"CACHEPATH", CWString());
    ReadText(m_upstreamAddress, kTextSize, kProxyServer, u"UPSTREAMIPADDRESS", CWString());
    m_upstreamPort = ReadInt(kProxyServer, u"UPSTREAMPORT", 0);
    ReadText(m_upstreamUserName, kTextSize, kProxyServer, u"UPSTREAMUSERNAME", CWString());
    LoadPassword(credentials, kUpstreamPassword);

    m_retryCount = std::max(ReadInt(kError, u"RETRYCOUNT", 3), 3);
    m_retryInterval = ReadInt(kError, u"RETRYINTERVAL", 10);

    loadServerSetting(0, "SERVER1");
    loadServerSetting(1, "SERVER2");
    loadServerSetting(2, "SERVER3");
    loadServerSetting(3, "SERVER4");

    m_companyType = ReadInt(kGeneral, u"COMPANYTYPE", 0);
    m_agentMode = ReadInt(kGeneral, u"AGENTMODE", 0);
    LoadLanguageFile();

    m_browserMajorVersion = 6;

    LoadDistributionPoint();

    SetDirectConnection(ReadInt(kWinHttp, u"DIRECT", 0) != 0);
    SetSystemTimeout(ReadInt(kWinHttp, u"SYSTEM_TIMEOUT", 0) != 0);
    SetReceiveTimeout(ReadInt(kWinHttp, u"RECEIVE_TIMEOUT", 90000));
    SetSendTimeout(ReadInt(kWinHttp, u"SEND_TIMEOUT", 60000));
    SetConnectTimeout(ReadInt(kWinHttp, u"CONNECT_TIMEOUT", 60000));

    SetDisableWinHttp(ReadInt(kDebug, u"DISABLE_WINHTTP", 0) != 0);
    SetEventLogClassicMode(ReadInt(kDebug, u"EVENTLOGCLASSICMODE", 0) != 0);
    SetDumpEventLog(ReadInt(kDebug, u"DUMPEVENTLOG", 0) != 0);

    ReadText(m_publicKey, kPublicKeySize, u"PUBLIC", u"KEY", CWString());
}

void CContext::LoadApplicationPaths(bool useParentDirectory)
{
    if (m_appDirectory.empty())
        m_appDirectory = m_system->GetApplicationDirectory(*m_winBase);

    CWString& fileName = GetFileName();
    fileName.Clear();
    fileName.Append(CWString(m_appDirectory));
    if (useParentDirectory)
        fileName.AppendNarrowText("../");
    fileName.AppendNarrowText("settings.ini");

    const char* directory = m_appDirectory.c_str();
    std::snprintf(m_configPaths[kCheck247], kConfigPathSize, "%s247_Config.xml", directory);
    std::snprintf(m_configPaths[kDailySafetyCheck], kConfigPathSize, "%sDSC_Config.xml", directory);
    std::snprintf(m_configPaths[kBatchCheck], kConfigPathSize, "%sBatch_Config.xml", directory);
    std::snprintf(m_configPaths[kStCheck], kConfigPathSize, "%sST_Config.xml", directory);

    m_workstation = !m_versions->IsWindowsServer();
}

void CContext::LoadLanguageFile()
{
    long number = ReadInt(kGeneral, u"LANGUAGE", 0);
    if (number == 0)
        number = CConfigFiles::LanguageNumber(m_system->GetUserDefaultLangID());
    char* entry = m_configPaths[kLanguageFile];
    std::snprintf(entry, kConfigPathSize, "%s%li.lng", m_appDirectory.c_str(), number);
    if (!m_system->FileExists(entry))
        std::snprintf(entry, kConfigPathSize, "%s1.lng", m_appDirectory.c_str());
}

void CContext::LoadDistributionPoint()
{
    const std::string pathIni = m_appDirectory + "path.ini";
    char* entry = m_configPaths[kDistributionPoint];
    std::memset(entry, 0, kConfigPathSize);
    HD_GetPrivateProfileStringA("GENERAL", "DISTRIBUTIONPOINT", "", entry, kConfigPathSize - 1, pathIni.c_str());
    CConfigFiles::AppendBackslash(entry, kConfigPathSize - 1);
}

const CContext::PasswordSlot& CContext::Slot(int which)
{
    static const PasswordSlot slots[kPasswordCount] = {
        {&CCredentialSettings::kAccount, &CContext::m_password, "[GENERAL] password"},
        {&CCredentialSettings::kAlternative, &CContext::m_alternativePassword, "[GENERAL] alternative password"},
        {&CCredentialSettings::kProxy, &CContext::m_proxyPassword, "[PROXYSERVER] password"},
        {&CCredentialSettings::kUpstream, &CContext::m_upstreamPassword, "[PROXYSERVER] upstream password"},
    };
    return slots[which];
}

void CContext::LoadPassword(CCredentialSettings& credentials, int which)
{
    using Result = CCredentialSettings::Result;
    const PasswordSlot& slot = Slot(which);
    const Result result = credentials.Load(*slot.entry, this->*slot.member, kTextSize);
    m_unreadable[which] = result == Result::DecryptFailed || result == Result::Cut || result == Result::WrongKey;
    const std::string& problem = Cipher().LastKeyProblem();
    const char* reason = problem.empty() ? "it could not be written" : problem.c_str();
    if (result == Result::Cut)
        HD_ConfigLog("CContext::LoadSettings cannot read the stored ", slot.what, " whole: it is left as it is");
    else if (result == Result::DecryptFailed)
        HD_ConfigLog("CContext::LoadSettings cannot decrypt the stored ", slot.what, ": ", reason);
    else if (result == Result::NotMigrated)
        HD_ConfigLog((std::string("CContext::LoadSettings left the ") + slot.what + " in its old form: ").c_str(),
                     reason);
}

bool CContext::SavePassword(CCredentialSettings& credentials, int which, const char* operation)
{
    const PasswordSlot& slot = Slot(which);
    if (m_unreadable[which]) {
        HD_ConfigLog(operation, " kept the stored ", slot.what, ": it was never decrypted");
        return false;
    }
    if (credentials.Save(*slot.entry, this->*slot.member))
        return true;
    HD_ConfigLog(operation, " could not write the ", slot.what,
                 (": " + Cipher().LastKeyProblem()).c_str());
    return false;
}

void CContext::loadServerSetting(int index, const char* key)
{
    char* server = m_servers[index % kServerCount];
    ReadText(server, kTextSize, kGeneral, Wide(key), CWString());
    if (!server[0])
        HD_ConfigLog("CContext::loadServerSetting ", key, " empty or missing");
}

void CContext::SaveSettings()
{
    WriteInt(kGeneral, u"DEVICEID", m_deviceId);
    WriteString(kGeneral, u"USERNAME", Wide(m_userName).GetWideText());
    CCredentialSettings credentials(*this, Cipher());
    if (m_guid[0]) {
        DeleteKey(kGeneral, u"USERKEY");
        DeleteKey(kGeneral, u"PASSWORD");
    } else if (SavePassword(credentials, kAccountPassword, "CContext::SaveSettings")) {
        DeleteKey(kGeneral, u"PASSWORD");
    }
    if (SavePassword(credentials, kAlternativePassword, "CContext::SaveSettings"))
        WriteString(kGeneral, u"ALTPASSWORD", u"");

    WriteInt(kGeneral, u"ACCEPTSHUTDOWN", m_acceptShutdown ? 1 : 0);
    WriteInt(kGeneral, u"AGENTMODE", m_agentMode);
    WriteInt(kSection247Check, u"ACTIVE", m_checkActive[kCheck247] ? 1 : 0);
    WriteInt(kSectionDailySafetyCheck, u"ACTIVE", m_checkActive[kDailySafetyCheck] ? 1 : 0);
    WriteInt(kSectionDailySafetyCheck, u"HOUR", m_dailySafetyCheckHour);
    WriteInt(kSectionStCheck, u"ACTIVE", m_checkActive[kStCheck] ? 1 : 0);
    SaveProxySettings();
    WriteInt(kError, u"RETRYCOUNT", m_retryCount);
    WriteInt(kError, u"RETRYINTERVAL", m_retryInterval);
    WriteInt(kGeneral, u"COMPANYTYPE", m_companyType);
}

void CContext::SaveProxySettings()
{
    if (!m_proxyEnabled) {
        DeleteSection(kProxyServer);
        return;
    }
    CCredentialSettings credentials(*this, Cipher());
    WriteInt(kProxyServer, u"ENABLED", 1);
    WriteString(kProxyServer, u"HOST", Wide(m_proxyHost).GetWideText());
    WriteInt(kProxyServer, u"PORT", m_proxyPort);
    WriteString(kProxyServer, u"USERNAME", Wide(m_proxyUserName).GetWideText());
    if (SavePassword(credentials, kProxyPassword, "CContext::SaveProxySettings"))
        DeleteKey(kProxyServer, u"PASSWORD");
    WriteString(kProxyServer, u"CACHEPATH", Wide(m_cachePath).GetWideText());
    WriteString(kProxyServer, u"UPSTREAMIPADDRESS", Wide(m_upstreamAddress).GetWideText());
    WriteInt(kProxyServer, u"UPSTREAMPORT", m_upstreamPort);
    WriteString(kProxyServer, u"UPSTREAMUSERNAME", Wide(m_upstreamUserName).GetWideText());
    SavePassword(credentials, kUpstreamPassword, "CContext::SaveProxySettings");
    WriteInt(kProxyServer, u"OPENWINDOWSFIREWALL", m_openFirewall);
    WriteInt(kProxyServer, u"VERBOSELOGGING", m_verboseLogging);
    WriteInt(kProxyServer, u"FAILING", m_proxyFailing ? 1 : 0);
}

const char* CContext::GetAppDirectory() { return m_appDirectory.c_str(); }

void CContext::SetAppDirectory(const std::string& directory)
{
    if (&directory != &m_appDirectory)
        m_appDirectory = directory;
}

char* CContext::GetConfigPath(int index) { return m_configPaths[index]; }

CContext::ProxyInfo* CContext::GetProxyInfo()
{
    if (!m_proxyEnabled)
        return nullptr;
    m_proxyInfo = ProxyInfo{m_proxyHost, m_proxyPort, m_proxyUserName, m_proxyPassword};
    return &m_proxyInfo;
}

uint32_t CContext::GetBootTime() { return m_bootTime; }
bool CContext::IsAgentModeOnWorkstation() { return m_workstation && m_agentMode != 0; }

bool CContext::ShouldAutoInstall()
{
    constexpr const char16_t* kAutoInstall = u"AUTOINSTALL";
    char siteName[kTextSize];
    char clientName[kTextSize];
    ReadText(siteName, kTextSize, kAutoInstall, u"SITENAME", CWString());
    ReadText(clientName, kTextSize, kAutoInstall, u"CLIENTNAME", CWString());
    const int32_t on = ReadInt(kAutoInstall, u"ON", 0);
    const int32_t siteId = ReadInt(kAutoInstall, u"SITEID", -1);
    const int32_t deviceId = ReadInt(kAutoInstall, u"DEVICEID", -1);
    if (HasDeviceId() || on == 0)
        return false;
    for (const auto& server : m_servers)
        if (!server[0])
            return false;
    return siteId != -1 || deviceId != -1 || (siteName[0] && clientName[0]);
}

const char* CContext::GetServer(int index)
{
    return m_servers[((index % kServerCount) + kServerCount) % kServerCount];
}

bool CContext::HasDeviceId() { return m_deviceId > 0; }
void CContext::ResetDailySafetyCheckHour() { m_dailySafetyCheckHour = m_workstation ? 10 : 6; }
bool CContext::IsCheckActive(int kind) { return kind >= 0 && kind < kCheckKinds && m_checkActive[kind]; }

std::list<std::string> CContext::ReadSectionEntries(const CWString& section)
{
    constexpr uint32_t kSize = 512;
    std::vector<char16_t> buffer(kSize, u'\0');
    const uint32_t count =
        HD_GetPrivateProfileSectionW(section.GetWideText(), buffer.data(), kSize, GetFileName().GetWideText());
    std::list<std::string> entries;
    if (count == kSize - 2)  // the section did not fit
        return entries;
    for (uint32_t at = 0; at < count && buffer[at];) {
        const CWString entry(buffer.data() + at);
        entries.push_back(entry.ToNarrowString());
        at += static_cast<uint32_t>(entry.GetLength()) + 1;
    }
    return entries;
}

bool CContext::HasGuid() { return m_guid[0] != '\0'; }

bool CContext::MapSharedMemory(bool openExisting)
{
    if (m_sharedMemory.IsMapped())
        return true;
    if (openExisting)
        return m_sharedMemory.Open(m_system->SharedMemoryName().c_str(), kSharedMemorySize);
    if (m_sharedMemory.Create(m_system->SharedMemoryName().c_str(), kSharedMemorySize))
        return true;
    HD_ConfigLog("CContext::CreateSharedMemory Unable to create shared memory");
    return false;
}

void CContext::SetSharedFlag(int index, unsigned char value, bool openExisting)
{
    if (!MapSharedMemory(openExisting))
        return;
    unsigned char flags[kSharedMemorySize] = {};
    if (!m_sharedMemory.CopyOut(flags))
        return;
    flags[index] = value;
    m_sharedMemory.CopyIn(flags);
}

void CContext::SetSharedFlag2(unsigned char value, bool openExisting) { SetSharedFlag(2, value, openExisting); }
void CContext::SetSharedFlag0(unsigned char value, bool openExisting) { SetSharedFlag(0, value, openExisting); }
void CContext::SetSharedFlag1(unsigned char value, bool openExisting) { SetSharedFlag(1, value, openExisting); }

void CContext::SetEnteringMaintenanceMode(bool value, bool openExisting)
{
    HD_ConfigLog(value ? "CContext::SetEnteringMaintenanceMode true" : "CContext::SetEnteringMaintenanceMode false");
    SetSharedFlag(3, value ? 1 : 0, openExisting);
}

bool CContext::IsEnteringMaintenanceMode(bool openExisting)
{
    unsigned char flags[kSharedMemorySize] = {};
    return MapSharedMemory(openExisting) && m_sharedMemory.CopyOut(flags) && flags[3] != 0;
}

bool CContext::ReadFlag(const char* section, const char* key) { return ReadBoolA(section, key); }

bool CContext::SetUploadUrl(const char* url) { return WriteStringA("WEBMON", "UPLOADURL", url); }

const char* CContext::GetUploadUrl()
{
    char buffer[260];
    ReadText(buffer, sizeof buffer, u"WEBMON", u"UPLOADURL", CWString());
    m_uploadUrl = buffer;
    return m_uploadUrl.c_str();
}

bool CContext::RebootNow(const CWString& message, DWORD /*timeout*/)
{
    auto log = [](const char16_t* text) { HD_ConfigLogW(u"CContext::RebootNow ", text); };
    log(u"Starting reboot");
    if (!WriteInt(kGeneral, u"BOOTNEXTTIME", 0))
        return false;

    HANDLE token = nullptr;
    if (!m_winBase->OpenProcessToken(kCurrentProcess, kTokenAdjustPrivileges | kTokenQuery, &token)) {
        log(u"Reboot failed, unable to change privileges");
        return false;
    }
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    m_winBase->LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &privileges.Privileges[0].Luid);
    privileges.Privileges[0].Attributes = kPrivilegeEnabled;
    m_winBase->AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
    const DWORD adjustError = m_winBase->GetLastError();
    if (adjustError != ERROR_SUCCESS) {
        CWString text;
        text.Format(u"Error trying to adjust privileges: %d", static_cast<int>(adjustError));
        log(text.GetWideText());
        m_winBase->CloseHandle(token);
        return false;
    }

    std::string narrow = message.ToNarrowString();
    std::vector<char> text(narrow.begin(), narrow.end());
    text.push_back('\0');
    auto restorePrivilege = [&] {
        privileges.Privileges[0].Attributes = 0;
        m_winBase->AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
        m_winBase->CloseHandle(token);
    };
    if (!m_winBase->InitiateSystemShutdownExA(nullptr, text.data(), kShutdownTimeoutSeconds, FALSE, TRUE,
                                              kShutdownReasonPlanned)) {
        const DWORD error = m_winBase->GetLastError();
        CWString failure;
        failure.Format(u"System call failed with error:%d", static_cast<int>(error));
        log(failure.GetWideText());
        if (error != kErrorMachineLocked) {
            restorePrivilege();
            return false;
        }
        log(u"Machine locked, trying again with force flag");
        m_winBase->InitiateSystemShutdownExA(nullptr, text.data(), kShutdownTimeoutSeconds, TRUE, TRUE,
                                             kShutdownReasonPlanned);
    }
    restorePrivilege();
    log(u"Reboot success");
    return true;
}

bool CContext::PerformScheduledReboot()
{
    char message[1024];
    ReadText(message, sizeof message, kGeneral, u"BOOTNEXTTIMEMSG", CWString());
    if (!DeleteKey(kGeneral, u"BOOTNEXTTIMEMSG"))
        return false;
    const CWString text = message[0] ? CWString(message) : CWString(GetLanguageText("REBOOT", "MESSAGE"));
    return RebootNow(text, 0);
}

bool CContext::GetProxyFailing() { return m_proxyFailing; }
void CContext::SetProxyFailing(bool failing) { m_proxyFailing = failing; }

bool CContext::SetRunAssetScanImmediate(bool run) { return WriteInt(kGeneral, u"RUNASSETSCANIMMEDIATE", run ? 1 : 0); }
bool CContext::GetRunAssetScanImmediate() { return ReadFlag("GENERAL", "RUNASSETSCANIMMEDIATE"); }

bool CContext::SetModified()
{
    const bool daily = WriteInt(kSectionDailySafetyCheck, u"MODIFIED", 1);
    const bool check247 = WriteInt(kSection247Check, u"MODIFIED", 1);
    return daily && check247;
}

bool CContext::IsModified(bool check247)
{
    return ReadFlag(check247 ? "247CHECK" : "DAILYSAFETYCHECK", "MODIFIED");
}

bool CContext::ClearModified(bool check247)
{
    return DeleteKey(check247 ? kSection247Check : kSectionDailySafetyCheck, u"MODIFIED");
}

bool CContext::SetApplyMonitoringTemplate1() { return WriteInt(kGeneral, u"APPLY_MONITORING_TEMPLATE", 1); }
bool CContext::SetApplyMonitoringTemplate2() { return WriteInt(kGeneral, u"APPLY_MONITORING_TEMPLATE", 2); }
bool CContext::SetMonitoringTemplateBehaviour1() { return WriteInt(kGeneral, u"MONITORING_TEMPLATE_BEHAVIOUR", 1); }
bool CContext::SetMonitoringTemplateBehaviour2() { return WriteInt(kGeneral, u"MONITORING_TEMPLATE_BEHAVIOUR", 2); }
bool CContext::SetMonitoringTemplateBehaviour3() { return WriteInt(kGeneral, u"MONITORING_TEMPLATE_BEHAVIOUR", 3); }
bool CContext::IsApplyMonitoringTemplate1() { return ReadInt(kGeneral, u"APPLY_MONITORING_TEMPLATE", 0) == 1; }
bool CContext::IsApplyMonitoringTemplate2() { return ReadInt(kGeneral, u"APPLY_MONITORING_TEMPLATE", 0) == 2; }
bool CContext::IsMonitoringTemplateBehaviour1() { return ReadInt(kGeneral, u"MONITORING_TEMPLATE_BEHAVIOUR", 0) == 1; }
bool CContext::IsMonitoringTemplateBehaviour2() { return ReadInt(kGeneral, u"MONITORING_TEMPLATE_BEHAVIOUR", 0) == 2; }
bool CContext::IsMonitoringTemplateBehaviour3() { return ReadInt(kGeneral, u"MONITORING_TEMPLATE_BEHAVIOUR", 0) == 3; }

void CContext::ClearMonitoringTemplate()
{
    DeleteKey(kGeneral, u"APPLY_MONITORING_TEMPLATE");
    DeleteKey(kGeneral, u"MONITORING_TEMPLATE_BEHAVIOUR");
    DeleteKey(kGeneral, u"MONITORING_TEMPLATE_QUEUE");
}

bool CContext::SetMonitoringTemplateQueue(const char* queue)
{
    return WriteStringA("GENERAL", "MONITORING_TEMPLATE_QUEUE", queue);
}

std::list<int32_t> CContext::GetMonitoringTemplateQueue()
{
    char text[kTextSize];
    ReadText(text, kTextSize, kGeneral, u"MONITORING_TEMPLATE_QUEUE", CWString());
    std::list<int32_t> items;
    if (!text[0])
        return items;
    for (const char* item = text;;) {
        const char* comma = std::strchr(item, ',');
        const std::string part = comma ? std::string(item, comma) : std::string(item);
        items.push_back(CWString(part).ToLong());
        if (!comma)
            break;
        item = comma + 1;
    }
    return items;
}

bool CContext::SetUpdatedSettings() { return WriteInt(u"SITECONCENTRATOR", u"HAS_UPDATED_SETTINGS", 1); }
bool CContext::ClearUpdatedSettings() { return WriteInt(u"SITECONCENTRATOR", u"HAS_UPDATED_SETTINGS", 0); }
bool CContext::HasUpdatedSettings() { return ReadInt(u"SITECONCENTRATOR", u"HAS_UPDATED_SETTINGS", 0) != 0; }
bool CContext::GetForceAsap() { return ReadFlag("247CHECK", "FORCE_ASAP"); }
bool CContext::SetForceAsap(unsigned char value) { return WriteInt(kSection247Check, u"FORCE_ASAP", value); }

CWString CContext::GetCheck247Frequency(const CWString& defaultValue)
{
    return ReadString(kSection247Check, u"CHECK247FREQUENCY", defaultValue);
}

bool CContext::SetCheck247Frequency(const CWString& frequency)
{
    return WriteString(kSection247Check, u"CHECK247FREQUENCY", frequency.GetWideText());
}

CWString CContext::GetUninstallKey() { return ReadString(u"KEY", u"UNINSTALL", CWString()); }
bool CContext::SetUninstallKey(const CWString& key) { return WriteString(u"KEY", u"UNINSTALL", key.GetWideText()); }
bool CContext::GetTriggerServices() { return ReadFlag("247CHECK", "SNIFFTRIGGERSERVICES"); }

bool CContext::SetTriggerServices(bool trigger)
{
    return WriteInt(kSection247Check, u"SNIFFTRIGGERSERVICES", trigger ? 1 : 0);
}

bool CContext::SetFeatureDigest(const CWString& digest)
{
    return WriteString(kGeneral, u"SYNCFEATUREMD5", digest.GetWideText());
}

bool CContext::FeatureDigestDiffers(const CWString& digest)
{
    return ReadString(kGeneral, u"SYNCFEATUREMD5", CWString()).Compare(digest) != 0;
}

int32_t CContext::GetStatus() { return ReadInt(u"GV", u"STATUS", 0); }
bool CContext::IsRebootRequired() { return ReadFlag("GENERAL", "REBOOT_REQUIRED"); }
bool CContext::ClearRebootRequired() { return DeleteKey(kGeneral, u"REBOOT_REQUIRED"); }
CWString CContext::GetRebootRequiredBy() { return ReadString(kGeneral, u"REBOOT_REQUIRED_BY", CWString()); }
bool CContext::ClearRebootRequiredBy() { return DeleteKey(kGeneral, u"REBOOT_REQUIRED_BY"); }

const char* CContext::GetLanguageText(const char* section, const char* key)
{
    m_languageText[0] = '\0';
    if (HD_GetPrivateProfileStringA(section, key, "", m_languageText, kLanguageTextSize,
                                    m_configPaths[kLanguageFile]) > 0)
        CConfigFiles::ExpandNewlines(m_languageText);
    return m_languageText;
}

const char* CContext::GetLanguageTextById(const char* section, long id)
{
    char key[32];
    std::snprintf(key, sizeof key, "%li", id);
    return GetLanguageText(section, key);
}

#define CONTEXT_VALUE(Name, member, Type) \
    Type CContext::Get##Name() { return member; } \
    void CContext::Set##Name(Type value) { member = value; }
#define CONTEXT_TEXT(Name, member) \
    char* CContext::Get##Name() { return member; } \
    void CContext::Set##Name(const char* value) { CopyText(member, sizeof member, value); }
#define CONTEXT_PASSWORD(Name, member, which) \
    char* CContext::Get##Name() { return member; } \
    void CContext::Set##Name(const char* value) \
    { \
        CopyText(member, sizeof member, value); \
        m_unreadable[which] = false; \
    }

CONTEXT_VALUE(Constructed, m_constructed, bool)
CONTEXT_VALUE(DeviceId, m_deviceId, int32_t)
CONTEXT_TEXT(ProxyHost, m_proxyHost)
CONTEXT_VALUE(ProxyPort, m_proxyPort, int32_t)
CONTEXT_VALUE(ProxyEnabled, m_proxyEnabled, bool)
CONTEXT_VALUE(SiteConcentrator, m_siteConcentrator, bool)
CONTEXT_VALUE(VerboseLogging, m_verboseLogging, int32_t)
CONTEXT_VALUE(UpstreamPort, m_upstreamPort, int32_t)
CONTEXT_VALUE(OpenFirewall, m_openFirewall, int32_t)
CONTEXT_TEXT(ProxyUserName, m_proxyUserName)
CONTEXT_PASSWORD(ProxyPassword, m_proxyPassword, kProxyPassword)
CONTEXT_TEXT(CachePath, m_cachePath)
CONTEXT_TEXT(UpstreamAddress, m_upstreamAddress)
CONTEXT_TEXT(UpstreamUserName, m_upstreamUserName)
CONTEXT_PASSWORD(UpstreamPassword, m_upstreamPassword, kUpstreamPassword)
CONTEXT_TEXT(AgentUserName, m_userName)
CONTEXT_PASSWORD(Password, m_password, kAccountPassword)
CONTEXT_PASSWORD(AlternativePassword, m_alternativePassword, kAlternativePassword)
CONTEXT_TEXT(Guid, m_guid)
CONTEXT_TEXT(AccountGuid, m_accountGuid)
CONTEXT_VALUE(DailySafetyCheckHour, m_dailySafetyCheckHour, int32_t)
CONTEXT_VALUE(RetryCount, m_retryCount, int32_t)
CONTEXT_VALUE(RetryInterval, m_retryInterval, int32_t)
CONTEXT_VALUE(AcceptShutdown, m_acceptShutdown, bool)
CONTEXT_VALUE(SpareFlag, m_spareFlag, bool)
CONTEXT_VALUE(CompanyType, m_companyType, int32_t)
CONTEXT_VALUE(Workstation, m_workstation, bool)
CONTEXT_VALUE(AgentMode, m_agentMode, int32_t)
CONTEXT_VALUE(DirectConnection, m_directConnection, bool)
CONTEXT_VALUE(SystemTimeout, m_systemTimeout, bool)
CONTEXT_VALUE(ReceiveTimeout, m_receiveTimeout, int32_t)
CONTEXT_VALUE(SendTimeout, m_sendTimeout, int32_t)
CONTEXT_VALUE(ConnectTimeout, m_connectTimeout, int32_t)
CONTEXT_VALUE(DisableWinHttp, m_disableWinHttp, bool)
CONTEXT_VALUE(EventLogClassicMode, m_eventLogClassicMode, bool)
CONTEXT_VALUE(DumpEventLog, m_dumpEventLog, bool)
CONTEXT_TEXT(PublicKey, m_publicKey)
