#include "scan/UploadChanges.h"

#include "diagnostics/CDebugger.h"
#include "platform/ScanFiles.h"

CUploadChanges::CUploadChanges(const std::string& uploadPath)
    : m_hadPrevious(HD_FileExists(uploadPath.c_str())), m_previous(CInventoryDocument::Read(uploadPath.c_str()))
{
}

void CUploadChanges::Log(const std::string& documentPath) const
{
    CDebugger& log = HD_GetDebugger();
    const char16_t* const prefix = u"CScan::Process changes: ";
    if (!m_hadPrevious) {
        log.WriteW(prefix, u"first upload");
        return;
    }
    if (!m_previous.GetMachine()) {
        log.WriteW(prefix, u"no readable previous upload");
        return;
    }
    const CInventoryDocument uploaded = CInventoryDocument::Read(documentPath.c_str());
    if (!uploaded.GetMachine()) {
        log.WriteW(prefix, u"no readable new document");
        return;
    }
    const MachineChanges changes = HD_CompareMachines(*m_previous.GetMachine(), *uploaded.GetMachine());
    log.WriteW(prefix, HD_ChangeSummary(changes).c_str());
    if (!log.IsVerbose())
        return;
    for (const std::u16string& line : HD_ChangeLines(changes))
        log.WriteVerboseW(u"CScan::Process change: ", line.c_str());
}
