#pragma once

// What the per-user software step needs besides the registry: its switch in settings.ini, the
// file that remembers each profile's entries, and the account whose hive is HKEY_CURRENT_USER.

#include <memory>
#include <string>

class CProcessAccount;
class CSettings;
class CUserSoftwareFile;

class CUserSoftwareSources {
public:
    // The file's name beside assetscan.xml.
    static constexpr char kFileName[] = "usersoftware.dat";

    // The process-wide agent context (its settings, and the file in its application directory)
    // and the real account, each looked up when first asked.
    CUserSoftwareSources();
    // The caller's objects, owned from here on. No settings: the step is on. No file: nothing is
    // remembered between runs. No account: the real one.
    CUserSoftwareSources(CSettings* settings, CUserSoftwareFile* file, CProcessAccount* account);
    virtual ~CUserSoftwareSources();

    CUserSoftwareSources(const CUserSoftwareSources&) = delete;
    CUserSoftwareSources& operator=(const CUserSoftwareSources&) = delete;

    // GENERAL / ASSETSCAN_USER_SOFTWARE, on unless 0.
    virtual bool IsEnabled();
    virtual CUserSoftwareFile& GetFile();
    // The SID of the account the scan runs as; empty when unknown.
    virtual std::u16string GetCurrentUserSid();

private:
    bool m_fromContext;
    std::unique_ptr<CSettings> m_settings;
    std::unique_ptr<CUserSoftwareFile> m_file;
    std::unique_ptr<CProcessAccount> m_account;
};
