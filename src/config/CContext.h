#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "config/CCredentialSettings.h"
#include "config/CSettings.h"
#include "config/CSharedMemory.h"
#include "foundation/CWString.h"
#include "platform/win_types.h"

class CContextSystem;
class CCredentialCipher;
class CVersionHelper;
class CWinBaseWrapper;
class LastBootTimeUtils;

// The agent context: the agent's configuration as loaded from settings.ini, the file names
// formed from the installation directory, the device's identity and the boot time. It is the
// settings store as well, so any other key can be read or written through it on demand.
// One global object is built before the entry point; its constructor loads everything.
class CContext : public CSettings {
public:
    static constexpr int kConfigPathCount = 8;
    static constexpr int kConfigPathSize = 261;
    static constexpr int kCheckKinds = 6;
    static constexpr int kServerCount = 4;
    static constexpr int kTextSize = 256;
    static constexpr int kPublicKeySize = 512;
    static constexpr int kLanguageTextSize = 1024;
    // Check kinds, which also index the configuration paths.
    enum CheckKind { kCheck247 = 0, kDailySafetyCheck = 1, kStCheck = 4, kBatchCheck = 5 };
    enum ConfigPath { kLanguageFile = 6, kDistributionPoint = 7 };
    static constexpr DWORD kSharedMemorySize = 4;

    // What GetProxyInfo fills: the proxy members, pointed to, not copied.
    struct ProxyInfo {
        const char* host;
        int32_t port;
        const char* userName;
        const char* password;
    };

    // Creates its own service objects and loads.
    CContext();
    // Takes ownership of the services (a null system gives the real one) and loads.
    CContext(CWinBaseWrapper* winBase, CVersionHelper* versions, LastBootTimeUtils* bootTime,
             CContextSystem* system = nullptr, CCredentialCipher* cipher = nullptr);
    ~CContext() override;
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    // Loads the whole configuration; the settings file is looked for one directory up when asked.
    void LoadSettings(bool useParentDirectory);

    virtual void SaveSettings();
    virtual const char* GetAppDirectory();
    virtual void SetAppDirectory(const std::string& directory);
    virtual char* GetConfigPath(int index);  // the caller keeps index within 0 to 7
    virtual ProxyInfo* GetProxyInfo();        // none when the proxy is not enabled
    virtual uint32_t GetBootTime();
    virtual bool IsAgentModeOnWorkstation();
    virtual bool ShouldAutoInstall();
    virtual const char* GetServer(int index);  // index modulo 4
    virtual bool HasDeviceId();
    virtual void ResetDailySafetyCheckHour();
    virtual bool IsCheckActive(int kind);  // kind 0 to 5
    virtual std::list<std::string> ReadSectionEntries(const CWString& section);
    virtual bool HasGuid();

    // Shared flags between the agent's processes. The first call maps the section, opening an
    // existing one or creating it as `openExisting` says; later calls reuse that mapping.
    virtual void SetSharedFlag2(unsigned char value, bool openExisting);
    virtual void SetSharedFlag0(unsigned char value, bool openExisting);
    virtual void SetSharedFlag1(unsigned char value, bool openExisting);
    virtual void SetEnteringMaintenanceMode(bool value, bool openExisting);
    virtual bool IsEnteringMaintenanceMode(bool openExisting);

    virtual void SaveProxySettings();

    // Request flags kept in settings.ini, read and written at the moment of the call.
    virtual bool SetUploadUrl(const char* url);
    virtual const char* GetUploadUrl();
    virtual bool RebootNow(const CWString& message, DWORD timeout);
    virtual bool PerformScheduledReboot();
    virtual bool GetProxyFailing();
    virtual void SetProxyFailing(bool failing);
    virtual bool SetRunAssetScanImmediate(bool run);
    virtual bool GetRunAssetScanImmediate();
    virtual bool SetModified();
    virtual bool IsModified(bool check247);
    virtual bool ClearModified(bool check247);
    virtual bool SetApplyMonitoringTemplate1();
    virtual bool SetApplyMonitoringTemplate2();
    virtual bool SetMonitoringTemplateBehaviour1();
    virtual bool SetMonitoringTemplateBehaviour2();
    virtual bool SetMonitoringTemplateBehaviour3();
    virtual bool IsApplyMonitoringTemplate1();
    virtual bool IsApplyMonitoringTemplate2();
    virtual bool IsMonitoringTemplateBehaviour1();
    virtual bool IsMonitoringTemplateBehaviour2();
    virtual bool IsMonitoringTemplateBehaviour3();
    virtual void ClearMonitoringTemplate();
    virtual bool SetMonitoringTemplateQueue(const char* queue);
    virtual std::list<int32_t> GetMonitoringTemplateQueue();
    virtual bool SetUpdatedSettings();
    virtual bool ClearUpdatedSettings();
    virtual bool HasUpdatedSettings();
    virtual bool GetForceAsap();
    virtual bool SetForceAsap(unsigned char value);
    virtual CWString GetCheck247Frequency(const CWString& defaultValue);
    virtual bool SetCheck247Frequency(const CWString& frequency);
    virtual CWString GetUninstallKey();
    virtual bool SetUninstallKey(const CWString& key);
    virtual bool GetTriggerServices();
    virtual bool SetTriggerServices(bool trigger);
    virtual bool SetFeatureDigest(const CWString& digest);
    virtual bool FeatureDigestDiffers(const CWString& digest);
    virtual int32_t GetStatus();
    virtual bool IsRebootRequired();
    virtual bool ClearRebootRequired();
    virtual CWString GetRebootRequiredBy();
    virtual bool ClearRebootRequiredBy();

    // Member accessors: nothing is written to the file. Text setters copy at most the buffer's
    // size less one.
    virtual bool GetConstructed();
    virtual void SetConstructed(bool value);
    virtual int32_t GetDeviceId();
    virtual void SetDeviceId(int32_t value);
    virtual char* GetProxyHost();
    virtual void SetProxyHost(const char* value);
    virtual int32_t GetProxyPort();
    virtual void SetProxyPort(int32_t value);
    virtual bool GetProxyEnabled();
    virtual void SetProxyEnabled(bool value);
    virtual bool GetSiteConcentrator();
    virtual void SetSiteConcentrator(bool value);
    virtual int32_t GetVerboseLogging();
    virtual void SetVerboseLogging(int32_t value);
    virtual int32_t GetUpstreamPort();
    virtual void SetUpstreamPort(int32_t value);
    virtual int32_t GetOpenFirewall();
    virtual void SetOpenFirewall(int32_t value);
    virtual char* GetProxyUserName();
    virtual void SetProxyUserName(const char* value);
    virtual char* GetProxyPassword();
    virtual void SetProxyPassword(const char* value);
    virtual char* GetCachePath();
    virtual void SetCachePath(const char* value);
    virtual char* GetUpstreamAddress();
    virtual void SetUpstreamAddress(const char* value);
    virtual char* GetUpstreamUserName();
    virtual void SetUpstreamUserName(const char* value);
    virtual char* GetUpstreamPassword();
    virtual void SetUpstreamPassword(const char* value);
    virtual char* GetAgentUserName();
    virtual void SetAgentUserName(const char* value);
    virtual char* GetPassword();
    virtual void SetPassword(const char* value);
    virtual char* GetAlternativePassword();
    virtual void SetAlternativePassword(const char* value);
    virtual char* GetGuid();
    virtual void SetGuid(const char* value);
    virtual char* GetAccountGuid();
    virtual void SetAccountGuid(const char* value);
    virtual int32_t GetDailySafetyCheckHour();
    virtual void SetDailySafetyCheckHour(int32_t value);
    virtual int32_t GetRetryCount();
    virtual void SetRetryCount(int32_t value);
    virtual int32_t GetRetryInterval();
    virtual void SetRetryInterval(int32_t value);
    virtual bool GetAcceptShutdown();
    virtual void SetAcceptShutdown(bool value);
    virtual bool GetSpareFlag();
    virtual void SetSpareFlag(bool value);
    virtual int32_t GetCompanyType();
    virtual void SetCompanyType(int32_t value);
    virtual bool GetWorkstation();
    virtual void SetWorkstation(bool value);
    virtual int32_t GetAgentMode();
    virtual void SetAgentMode(int32_t value);
    virtual bool GetDirectConnection();
    virtual void SetDirectConnection(bool value);
    virtual bool GetSystemTimeout();
    virtual void SetSystemTimeout(bool value);
    virtual int32_t GetReceiveTimeout();
    virtual void SetReceiveTimeout(int32_t value);
    virtual int32_t GetSendTimeout();
    virtual void SetSendTimeout(int32_t value);
    virtual int32_t GetConnectTimeout();
    virtual void SetConnectTimeout(int32_t value);
    virtual bool GetDisableWinHttp();
    virtual void SetDisableWinHttp(bool value);
    virtual bool GetEventLogClassicMode();
    virtual void SetEventLogClassicMode(bool value);
    virtual bool GetDumpEventLog();
    virtual void SetDumpEventLog(bool value);
    virtual char* GetPublicKey();
    virtual void SetPublicKey(const char* value);

    // The language file's text for a section and key, "\n" turned into line breaks; valid until
    // the next call.
    const char* GetLanguageText(const char* section, const char* key);
    const char* GetLanguageTextById(const char* section, long id);

    // Reads one server entry from GENERAL, logging an empty one.
    void loadServerSetting(int index, const char* key);

private:
    void LoadApplicationPaths(bool useParentDirectory);
    void LoadLanguageFile();
    void LoadDistributionPoint();
    void LoadCredentials();
    bool MapSharedMemory(bool openExisting);
    void SetSharedFlag(int index, unsigned char value, bool openExisting);
    bool ReadFlag(const char* section, const char* key);
    CCredentialCipher& Cipher();
    struct PasswordSlot {
        const CCredentialSettings::Entry* entry;
        char (CContext::*member)[kTextSize];
        const char* what;  // for log lines
    };
    static const PasswordSlot& Slot(int which);
    void LoadPassword(CCredentialSettings& credentials, int which);
    bool SavePassword(CCredentialSettings& credentials, int which, const char* operation);

    // Passwords whose stored value must stay as it is: not decrypted (no key), too long to be
    // read whole, or in the old form under a key that does not fit the stored values. Saving
    // must not replace it with what the member holds. A setter makes the member the value to
    // save again.
    enum Password { kAccountPassword, kAlternativePassword, kProxyPassword, kUpstreamPassword, kPasswordCount };
    bool m_unreadable[kPasswordCount] = {};

    char m_configPaths[kConfigPathCount][kConfigPathSize] = {};
    std::string m_appDirectory;
    std::string m_uploadUrl;
    ProxyInfo m_proxyInfo{};
    char m_languageText[kLanguageTextSize] = {};
    int32_t m_browserMajorVersion = 6;
    bool m_proxyFailing = false;
    bool m_constructed = false;
    int32_t m_deviceId = 0;
    char m_proxyHost[kTextSize] = {};
    int32_t m_proxyPort = 0;
    bool m_proxyEnabled = false;
    bool m_siteConcentrator = false;
    int32_t m_verboseLogging = 0;
    int32_t m_upstreamPort = 0;
    int32_t m_openFirewall = 0;
    char m_proxyUserName[kTextSize] = {};
    char m_proxyPassword[kTextSize] = {};
    char m_cachePath[kTextSize] = {};
    char m_upstreamAddress[kTextSize] = {};
    char m_upstreamUserName[kTextSize] = {};
    char m_upstreamPassword[kTextSize] = {};
    char m_userName[kTextSize] = {};
    char m_password[kTextSize] = {};
    char m_alternativePassword[kTextSize] = {};
    char m_guid[kTextSize] = {};
    char m_accountGuid[kTextSize] = {};
    int32_t m_dailySafetyCheckHour = 0;
    int32_t m_retryCount = 0;
    int32_t m_retryInterval = 0;
    char m_servers[kServerCount][kTextSize] = {};
    bool m_checkActive[kCheckKinds] = {};
    bool m_acceptShutdown = false;
    bool m_spareFlag = false;
    int32_t m_companyType = 0;
    bool m_workstation = true;
    int32_t m_agentMode = 0;
    bool m_directConnection = false;
    bool m_systemTimeout = false;
    int32_t m_receiveTimeout = 0;
    int32_t m_sendTimeout = 0;
    int32_t m_connectTimeout = 0;
    bool m_disableWinHttp = false;
    bool m_eventLogClassicMode = false;
    bool m_dumpEventLog = false;
    char m_publicKey[kPublicKeySize] = {};
    uint32_t m_bootTime = 0;  // seconds since 1970, low 32 bits
    CWinBaseWrapper* m_winBase = nullptr;
    CVersionHelper* m_versions = nullptr;
    LastBootTimeUtils* m_bootTimeUtils = nullptr;
    CSharedMemory m_sharedMemory;
    CContextSystem* m_system = nullptr;
    CCredentialCipher* m_cipher = nullptr;
};

// The process-wide agent context. The program builds it at start-up, after the debug log and
// the watchdog, and installs it with HD_SetContext; a call before that builds one on first use.
CContext& HD_GetContext();
// Replaces the process-wide context (tests install one over a temporary installation); returns
// the previous one, which the caller owns. Null brings back a fresh one on the next HD_GetContext.
CContext* HD_SetContext(CContext* context);
