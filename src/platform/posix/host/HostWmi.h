#pragma once

// This Linux host's answers to the WMI catalogue, read from the files below a root directory
// ("/" on a real run; tests point it at a fixture tree): /etc, /proc, /sys and the package
// database. A source that is missing or unreadable gives no instance (or a NULL property) and
// one line in the debug log; nothing here fails the run.

#include <map>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/CWbemApi.h"
#include "platform/posix/wql/Wql.h"

class CDebugger;

class CHostWmi : public CWqlProvider {
public:
    // Reads every source once, now; the instances do not change afterwards. `offsetMinutes` is
    // the local time's offset from UTC that date-times are written in.
    static std::shared_ptr<CHostWmi> Read(const std::string& root, int offsetMinutes, CDebugger& log);

    const std::vector<CWqlInstance>* Instances(const std::u16string& className) const override;

    // A new client of this host, for a CWMI to own; queries outside the WQL subset are logged.
    static CWbemApi* NewApi(std::shared_ptr<const CHostWmi> wmi, CDebugger& log);

    // /proc/meminfo's MemTotal in bytes: the memory the host reports, whoever reads it.
    std::optional<std::uint64_t> MemTotal() const { return m_memTotal; }

private:
    std::map<std::u16string, std::vector<CWqlInstance>> m_classes;  // by lower-case name
    std::optional<std::uint64_t> m_memTotal;

    friend class CHostReader;
};

// The local time's offset from UTC, in minutes, at a time in seconds since 1970.
int LocalOffsetMinutes(std::int64_t unixSeconds);
