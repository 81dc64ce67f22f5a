#pragma once

#include <cstdint>
#include <string>

#include "platform/win_types.h"
#include "scan/CScanLogRecord.h"

class CClock;
class CMachine;
class CRecordFile;
class CWString;
class CWinBaseWrapper;

// scans\scan.log: one fixed-size record per device a scan has seen. A record of a device the file
// already holds is updated in place, any other is appended. Other processes of the agent use the
// file too; opening it is the only coordination, retried for about a minute.
class CLog {
public:
    static constexpr int kOpenAttempts = 31;
    static constexpr DWORD kOpenRetryDelayMs = 2000;

    // installDirectory ends in the platform's path separator. Creates its "scans" directory (an
    // existing one is fine); the file is opened only to store a record.
    explicit CLog(const std::string& installDirectory);
    // The same with the caller's file, wrapper (its Sleep paces the open attempts) and clock; the
    // log owns and deletes them.
    CLog(const std::string& installDirectory, CRecordFile* file, CWinBaseWrapper* winBase, CClock* clock);
    virtual ~CLog();
    CLog(const CLog&) = delete;
    CLog& operator=(const CLog&) = delete;

    // The record of a scanned machine, read through its accessors; `result` is the machine's
    // statusFlags as the scan driver passes it. False when nothing was written (also for none).
    bool RecordMachine(std::int32_t result, const CMachine* machine);
    // A failure record: the reason the scan database gave, with the IP address and name (either
    // may be empty). False when nothing was written.
    bool RecordFailure(std::int32_t result, const CWString& ip, const CWString& name);

    // The record RecordMachine stores, before it meets the stored one.
    CScanLogRecord BuildMachineRecord(std::int32_t result, const CMachine& machine) const;

    // Stores a record: replaces the stored record of the same device (keeping what other writers
    // own in it) or appends it. A record that identifies no device is not written. False when
    // nothing was written. A tail shorter than a record (another program's torn write) is no
    // record: it never matches, and an appended record starts at the last whole-record boundary,
    // over it, so that every record stays at a multiple of the record size.
    bool Store(CScanLogRecord record);

    // A record made now by this program: the time, the result and the asset-scan flag set.
    CScanLogRecord NewRecord(std::int32_t result) const;

    const std::string& GetPath() const { return m_path; }

private:
    bool OpenForUpdate();
    // Walks the stored records for one of the same device. Returns false on a read error. On
    // success `index` is the matching record's, or -1 with `end` the index to append at.
    bool FindRecord(const CScanLogRecord& record, long& index, long& end, CScanLogRecord& stored);
    bool WriteRecord(long index, const CScanLogRecord& record);

    std::string m_path;
    CRecordFile* m_file;
    CWinBaseWrapper* m_winBase;
    CClock* m_clock;
};
