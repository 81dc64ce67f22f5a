#include "scan/CScan.h"

#include <cstdio>
#include <memory>
#include <string>

#include "config/CContext.h"
#include "config/CSettings.h"
#include "diagnostics/CDebugger.h"
#include "document/CMachine.h"
#include "document/CScanDB.h"
#include "foundation/MD5.h"
#include "foundation/TextPlatform.h"
#include "platform/CClock.h"
#include "platform/CRecordFile.h"
#include "platform/CTimeWrapper.h"
#include "platform/ScanFiles.h"
#include "scan/UploadChanges.h"

namespace {

const char16_t kRunTimePrefix[] = u"<assetscan runtime=\"";
const char16_t kRunTimeMask[] = u"XXXXXXXXXXXX";
const char16_t kBootTimePrefix[] = u" LastBootUpTime=\"";
const char16_t kBootTimeMask[] = u"XXXXXXXXXXXXXX.XXXXXX+XXX";

const char kLocalAddress[] = "127.0.0.1";

// The application directory ends in the platform's separator; paths under it use the same.
char Separator(const std::string& appDirectory)
{
    if (!appDirectory.empty() && (appDirectory.back() == '/' || appDirectory.back() == '\\'))
        return appDirectory.back();
    return HD_PathSeparator();
}

}  // namespace

CScan::CScan() : CScan(HD_GetContext().GetAppDirectory(), HD_GetContext()) {}

CScan::CScan(const std::string& appDirectory, CSettings& settings)
    : m_log(std::make_unique<CLog>(appDirectory)),
      m_allowVirtualMacs(settings.ReadInt(CWString(u"NETWORKMONITORING"), CWString(u"ALLOWVIRTUALMACS"), 0) != 0)
{
    // Paths are not cut to the system's path limit: a cut path would name another file, while
    // an over-long one is refused by the file calls and logged where they fail.
    m_scansDirectory = appDirectory + "scans";
    m_documentPath = appDirectory + "assetscan.xml";
    m_newDocumentPath = m_documentPath + ".tmp";
    m_uploadPath = m_scansDirectory + Separator(appDirectory) + "localhost.xml";
}

CScan::~CScan() = default;

CScanDB* CScan::CreateScanDB()
{
    return new CScanDB(new CClock(), new CTimeWrapper(), [] { return HD_GetContext().GetDeviceId(); });
}

bool CScan::Process()
{
    CDebugger& log = HD_GetDebugger();
    CWString oldHash;
    std::unique_ptr<CScanDB> db(CreateScanDB());

    HD_CreateDirectory(m_scansDirectory.c_str());  // usually there already
    const char* previous = m_documentPath.c_str();
    const char* document = m_newDocumentPath.c_str();
    // A new document left behind shows that a run was ended early. Whether it got as far as the
    // upload copy is unknown, so the previous document counts only while that copy (unless the
    // agent took it) still matches it.
    const bool interrupted = HD_FileExists(document);
    std::remove(document);
    std::remove(HD_CopyTemporaryName(m_uploadPath).c_str());
    if (HD_FileExists(previous)) {
        GetMD5OfUploadFile(previous, oldHash);
        log.WriteVerboseW(u"CScan::Process - Old MD5 = ", oldHash.GetWideText());
        if (interrupted && HD_FileExists(m_uploadPath.c_str())) {
            CWString uploadHash;
            GetMD5OfUploadFile(m_uploadPath.c_str(), uploadHash);
            if (uploadHash.Compare(oldHash) != 0)
                oldHash.Clear();
        }
    }

    // The new document takes the previous one's name only once its upload copy exists: a run
    // that ends before that leaves the previous document, and the next run sees the change.
    db->SetSaveFile(CWString(document), m_autoscan, m_allowVirtualMacs);
    const bool result = ProcessMachine(*db, CWString(kLocalAddress), CWString(), CWString());
    const bool written = db->Save();
    Reached(Step::kDocumentWritten);

    if (!result) {
        log.WriteW(u"CScan::Process ProcessMachine localhost failed");
        // The header and footer of a failed scan stand as the document; the next scan uploads.
        if (!written || !HD_RenameOver(document, previous))
            std::remove(document);
        return result;
    }

    CWString newHash;
    if (written && HD_FileExists(document))
        GetMD5OfUploadFile(document, newHash);
    // A document that cannot be read back (or came out empty) is not worth uploading: an empty
    // hash would count as a change and replace a good upload copy with nothing.
    if (newHash.IsEmpty()) {
        log.WriteW(u"CScan::Process ProcessMachine localhost failed to produce output file");
        std::remove(document);
        return result;
    }
    log.WriteVerboseW(u"CScan::Process - New MD5 = ", newHash.GetWideText());
    Reached(Step::kFingerprinted);

    if (oldHash.Compare(newHash) == 0) {
        log.WriteW(u"CScan::Process ProcessMachine localhost assetscan no change");
        // The upload copy holds this inventory already; the new run time takes the old one's place.
        AdvanceDocument();
        return result;
    }
    // Read before the copy replaces the last upload; told only once the copy is made.
    const CUploadChanges changes(m_uploadPath, m_newDocumentPath);
    Reached(Step::kCopying);
    if (!HD_ReplaceWithCopy(document, m_uploadPath.c_str())) {
        log.WriteLastErrorW(u"CScan::Process cannot write the upload copy");
        // The previous document stays, so that the next run counts this inventory as a change
        // and tries the copy again.
        std::remove(document);
        return result;
    }
    Reached(Step::kCopied);
    AdvanceDocument();
    log.WriteW(u"CScan::Process ProcessMachine localhost assetscan will be uploaded");
    changes.Log();
    return result;
}

void CScan::AdvanceDocument()
{
    if (HD_RenameOver(m_newDocumentPath.c_str(), m_documentPath.c_str()))
        return;
    HD_GetDebugger().WriteLastErrorW(u"CScan::Process cannot replace the previous document");
    std::remove(m_newDocumentPath.c_str());
    // Kept, the previous document would no longer be the upload copy's: an inventory that went
    // back to it would count as unchanged and never be uploaded.
    std::remove(m_documentPath.c_str());
}

bool CScan::ProcessMachine(CScanDB& db, const CWString& ip, const CWString& name, const CWString& domain)
{
    long errorCode = 0;
    std::unique_ptr<CMachine> machine(db.AddMachine(ip, name, domain, errorCode));
    if (!machine) {
        m_log->RecordFailure(static_cast<std::int32_t>(errorCode), ip, name);
        return false;
    }
    bool result = false;
    if (machine->Scan()) {
        db.PrintMachine(machine.get());
        result = true;
    }
    m_log->RecordMachine(static_cast<std::int32_t>(machine->statusFlags), machine.get());
    return result;
}

bool CScan::GetMD5OfUploadFile(const char* path, CWString& hash)
{
    CDebugger& log = HD_GetDebugger();
    std::string bytes;
    if (path == nullptr || !HD_ReadWholeFile(path, bytes))
        bytes.clear();
    // The text ends at the first NUL byte; the conversion stops there.
    CWString text(bytes.c_str());
    if (text.IsEmpty()) {
        log.WriteVerboseW(u"CScan::GetMD5OfUploadFile - assetscan file is empty, cant get md5");
        return false;
    }

    if (!text.OverwriteAfter(CWString(kRunTimePrefix), CWString(kRunTimeMask)))
        log.WriteW(u"CScan::GetMD5OfUploadFile - failed to overwrite runtime, may upload duplicate asset data");
    const bool bootTimeMasked = text.OverwriteAfter(CWString(kBootTimePrefix), CWString(kBootTimeMask));
    if (!bootTimeMasked)
        log.WriteW(u"CScan::GetMD5OfUploadFile - failed to overwrite LastBootUpTime, may upload duplicate asset data");

    MD5 md5;
    hash = md5.DigestText(text.ToNarrowString().c_str());
    return bootTimeMasked;
}
