#include "scan/CLog.h"

#include "diagnostics/CDebugger.h"
#include "document/CMachine.h"
#include "foundation/CWString.h"
#include "platform/CClock.h"
#include "platform/CRecordFile.h"
#include "platform/CWinBaseWrapper.h"

namespace {

std::string ScansDirectory(const std::string& installDirectory)
{
    return installDirectory + "scans";
}

// The installation directory ends in the platform's separator; the scans path uses the same.
char Separator(const std::string& installDirectory)
{
    if (!installDirectory.empty() && (installDirectory.back() == '/' || installDirectory.back() == '\\'))
        return installDirectory.back();
    return '\\';
}

}  // namespace

CLog::CLog(const std::string& installDirectory)
    : CLog(installDirectory, new CRecordFile(), new CWinBaseWrapper(), new CClock())
{
}

CLog::CLog(const std::string& installDirectory, CRecordFile* file, CWinBaseWrapper* winBase, CClock* clock)
    : m_file(file), m_winBase(winBase), m_clock(clock)
{
    const std::string scans = ScansDirectory(installDirectory);
    HD_CreateDirectory(scans.c_str());  // an existing directory is the usual case
    m_path = scans + Separator(installDirectory) + "scan.log";
}

CLog::~CLog()
{
    delete m_file;
    delete m_winBase;
    delete m_clock;
}

CScanLogRecord CLog::NewRecord(std::int32_t result) const
{
    CScanLogRecord record;
    record.result = result;
    record.time = static_cast<std::uint32_t>(m_clock->time());
    record.flags = CScanLogRecord::kByAssetScan;
    return record;
}

CScanLogRecord CLog::BuildMachineRecord(std::int32_t result, const CMachine& machine) const
{
    CScanLogRecord record = NewRecord(result);
    record.SetName(machine.GetName().GetNarrowString());
    record.SetIp(machine.GetIp().GetNarrowString());
    for (long i = 0; i < static_cast<long>(record.macs.size()) && i < machine.GetMacCount(); ++i)
        record.SetMac(static_cast<size_t>(i), machine.GetMacAttribute(i).GetNarrowString());
    const std::uint32_t type = machine.IsServer()     ? CScanLogRecord::kServer
                               : machine.IsPortable() ? CScanLogRecord::kLaptop
                                                      : CScanLogRecord::kWorkstation;
    record.flags |= type;
    if (machine.agentInstalled)
        record.flags |= CScanLogRecord::kRunsAgent;
    record.hardwareCount = static_cast<std::int32_t>(machine.GetHardwareItemCount());
    record.softwareCount = static_cast<std::int32_t>(machine.GetSoftwareItemCount());
    return record;
}

bool CLog::RecordMachine(std::int32_t result, const CMachine* machine)
{
    if (!machine)
        return false;
    return Store(BuildMachineRecord(result, *machine));
}

bool CLog::RecordFailure(std::int32_t result, const CWString& ip, const CWString& name)
{
    CScanLogRecord record = NewRecord(result);
    record.SetIp(ip.GetNarrowString());
    record.SetName(name.GetNarrowString());
    return Store(record);
}

bool CLog::Store(CScanLogRecord record)
{
    // Such a record could never be found again; don't wait for the file only to refuse it.
    if (record.IsEmpty())
        return false;
    if (!OpenForUpdate())
        return false;
    long index = -1;
    long end = 0;
    CScanLogRecord stored;
    bool written = false;
    if (FindRecord(record, index, end, stored)) {
        if (index >= 0) {
            HD_MergeStoredScanLogRecord(record, stored);
            written = WriteRecord(index, record);
        } else {
            written = WriteRecord(end, record);
        }
    }
    m_file->Close();
    return written;
}

bool CLog::OpenForUpdate()
{
    for (int attempt = 1; attempt <= kOpenAttempts; ++attempt) {
        if (m_file->Open(m_path.c_str(), CRecordFile::kUpdate))
            return true;
        if (attempt < kOpenAttempts)
            m_winBase->Sleep(kOpenRetryDelayMs);
    }
    HD_GetDebugger().WriteLastError("CLog::OpenForUpdate cannot open ", m_path.c_str(), ", record not written");
    return false;
}

bool CLog::FindRecord(const CScanLogRecord& record, long& index, long& end, CScanLogRecord& stored)
{
    index = -1;
    for (long i = 0;; ++i) {
        CScanLogRecord::Bytes bytes{};
        DWORD got = 0;
        if (!m_file->ReadAt(std::uint64_t(i) * CScanLogRecord::kSize, bytes.data(), CScanLogRecord::kSize, got)) {
            HD_GetDebugger().Write("CLog::ReadRecord ReadFile failed");
            return false;
        }
        if (got < CScanLogRecord::kSize) {
            // The end, or the torn tail of a write another program did not finish: it is no
            // record, and an appended record takes its place so that records stay aligned.
            if (got > 0) {
                HD_GetDebugger().Write("CLog::ReadRecord partial record at the end of ", m_path.c_str(),
                                       " ignored");
            }
            end = i;
            return true;
        }
        stored = CScanLogRecord::Parse(bytes.data());
        if (HD_ScanLogRecordsMatch(record, stored)) {
            index = i;
            return true;
        }
    }
}

bool CLog::WriteRecord(long index, const CScanLogRecord& record)
{
    if (record.IsEmpty())
        return false;
    const CScanLogRecord::Bytes bytes = record.Serialize();
    DWORD done = 0;
    if (!m_file->WriteAt(std::uint64_t(index) * CScanLogRecord::kSize, bytes.data(), CScanLogRecord::kSize, done)) {
        HD_GetDebugger().Write("CLog::WriteRecord WriteFile failed");
        return false;
    }
    return true;
}
