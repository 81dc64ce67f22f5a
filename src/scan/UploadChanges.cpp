#include "scan/UploadChanges.h"

#include "diagnostics/CDebugger.h"
#include "document/MachineChanges.h"
#include "foundation/CWString.h"
#include "platform/ScanFiles.h"

namespace {

std::u16string Wide(const std::string& narrow)
{
    return CWString(narrow.c_str()).GetWideString();
}

}  // namespace

CUploadChanges::CUploadChanges(const std::string& uploadPath, const std::string& documentPath)
{
    // An explanation is never worth an inventory: a failure here costs the line only.
    try {
        Compare(uploadPath, documentPath);
    } catch (...) {
        m_summary = u"cannot be told (out of memory)";
        m_lines.clear();
    }
}

void CUploadChanges::Compare(const std::string& uploadPath, const std::string& documentPath)
{
    if (!HD_FileExists(uploadPath.c_str())) {
        m_summary = u"first upload";
        return;
    }
    const CInventoryDocument previous = CInventoryDocument::Read(uploadPath.c_str());
    if (!previous.GetMachine()) {
        m_summary = u"no readable previous upload: " + Wide(previous.GetError());
        return;
    }
    const CInventoryDocument uploaded = CInventoryDocument::Read(documentPath.c_str());
    if (!uploaded.GetMachine()) {
        m_summary = u"no readable new document: " + Wide(uploaded.GetError());
        return;
    }
    const MachineChanges changes = HD_CompareMachines(*previous.GetMachine(), *uploaded.GetMachine());
    m_summary = HD_ChangeSummary(changes);
    if (HD_GetDebugger().IsVerbose())
        m_lines = HD_ChangeLines(changes);
}

void CUploadChanges::Log() const
{
    CDebugger& log = HD_GetDebugger();
    log.WriteW(u"CScan::Process changes: ", m_summary.c_str());
    for (const std::u16string& line : m_lines)
        log.WriteVerboseW(u"CScan::Process change: ", line.c_str());
}
