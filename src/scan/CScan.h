#pragma once

#include <memory>
#include <string>

#include "foundation/CWString.h"
#include "scan/CLog.h"

class CScanDB;
class CSettings;

// The scan driver: writes a new asset document for this computer and, when its inventory
// changed since the previous run, hands it to the agent as the upload copy. An unchanged
// inventory produces no upload.
class CScan {
public:
    // Over the process-wide agent context: its application directory and settings.
    CScan();
    // Over an application directory (ending in the platform's separator) and the settings to
    // read NETWORKMONITORING / ALLOWVIRTUALMACS from. Creates the "scans" directory there (an
    // existing one is fine).
    CScan(const std::string& appDirectory, CSettings& settings);
    virtual ~CScan();

    CScan(const CScan&) = delete;
    CScan& operator=(const CScan&) = delete;

    // One scan of this computer: the document, the scan-log record and, when the masked
    // fingerprint of the document changed, the upload copy. The new document is written under
    // a temporary name and replaces the previous one only after its upload copy is made, so a
    // run that ends anywhere leaves the next run to see the change. True when the machine was
    // added, scanned and printed.
    virtual bool Process();
    // Adds one machine to the database, scans and prints it, and records it in the scan log
    // (a refused machine as a failure record with the database's reason). True when printed.
    virtual bool ProcessMachine(CScanDB& db, const CWString& ip, const CWString& name, const CWString& domain);

    // The masked MD5 of the document at path: the root's run time and the machine's last boot
    // time, which differ on every run, are overwritten with X before hashing (first occurrence
    // of each only), so that two runs over an unchanged inventory give the same hash. An empty or
    // unreadable file leaves hash as it was. True when the last boot time was masked.
    virtual bool GetMD5OfUploadFile(const char* path, CWString& hash);

    const std::string& GetScansDirectory() const { return m_scansDirectory; }
    const std::string& GetDocumentPath() const { return m_documentPath; }
    const std::string& GetUploadPath() const { return m_uploadPath; }
    bool IsAutoscan() const { return m_autoscan; }
    bool AllowsVirtualMacs() const { return m_allowVirtualMacs; }

protected:
    // Where Process stands between the steps that leave files behind; tests end a run there.
    enum class Step {
        kDocumentWritten,  // the new document is written and closed under its temporary name
        kFingerprinted,    // its masked hash is taken
        kCopying,          // the change is found and the upload copy is about to be made
        kCopied,           // the upload copy is made, the new document not yet renamed
    };
    virtual void Reached(Step) {}

    // The scan database of one run (it stamps the run time).
    virtual CScanDB* CreateScanDB();
    // The scan log the constructor made; tests give it their own file and clock.
    void SetLog(std::unique_ptr<CLog> log) { m_log = std::move(log); }

private:
    // The new document replaces the previous one; when it cannot, neither stays.
    void AdvanceDocument();

    std::unique_ptr<CLog> m_log;
    bool m_autoscan = true;
    bool m_allowVirtualMacs = false;
    std::string m_scansDirectory;
    std::string m_documentPath;
    std::string m_newDocumentPath;  // the new document until its upload copy exists
    std::string m_uploadPath;
};
