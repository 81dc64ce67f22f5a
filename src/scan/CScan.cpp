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
    const char* document = m_documentPath.c_str();
    if (HD_FileExists(document)) {
        GetMD5OfUploadFile(document, oldHash);
        log.WriteVerboseW(u"CScan::Process - Old MD5 = ", oldHash.GetWideText());
    }

    db->SetSaveFile(CWString(document), m_autoscan, m_allowVirtualMacs);
    const bool result = ProcessMachine(*db, CWString(kLocalAddress), CWString(), CWString());
    const bool written = db->Save();

    if (!result) {
        log.WriteW(u"CScan::Process ProcessMachine localhost failed");
        return result;
    }

    CWString newHash;
    if (written && HD_FileExists(document))
        GetMD5OfUploadFile(document, newHash);
    // A document that cannot be read back (or came out empty) is not worth uploading: an empty
    // hash would count as a change and replace a good upload copy with nothing.
    if (newHash.IsEmpty()) {
        log.WriteW(u"CScan::Process ProcessMachine localhost failed to produce output file");
        // Gone, it makes the next run count as a change; kept, the cut document would pass as that
        // run's previous one.
        if (!written)
            std::remove(document);
        return result;
    }
    log.WriteVerboseW(u"CScan::Process - New MD5 = ", newHash.GetWideText());

    if (oldHash.Compare(newHash) == 0) {
        log.WriteW(u"CScan::Process ProcessMachine localhost assetscan no change");
        return result;
    }
    const CUploadChanges changes(m_uploadPath);  // the last upload, before it is replaced
    if (!HD_ReplaceWithCopy(document, m_uploadPath.c_str())) {
        log.WriteLastErrorW(u"CScan::Process cannot write the upload copy");
        // Without its document the next run counts as a change and tries the copy again; kept,
        // the document would match the next run's and this inventory would never be uploaded.
        std::remove(document);
        return result;
    }
    log.WriteW(u"CScan::Process ProcessMachine localhost assetscan will be uploaded");
    changes.Log(m_documentPath);
    return result;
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
