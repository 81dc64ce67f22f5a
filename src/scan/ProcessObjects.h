#pragma once

#include <memory>

class CComGuard;
class CContext;
class CLocalMachine;
class CUser;
class SocketsStartup;
class __ICMP;

// The program's process-wide objects, built in this order and torn down in the reverse one:
// COM, the local machine (empty until the run loads it), the user the scan connects to WMI as
// (no credentials), the debug log ("debug.log", 2 MiB),
// Windows Sockets and the ICMP library, the watchdog with its monitor thread (inactive), and the
// agent context, which logs while it loads the configuration and so comes after the log.
//
// The debug log and the watchdog are never destroyed: the monitor thread keeps running until
// the process ends and may still write to the log.
class CProcessObjects {
public:
    // `localMachine`: the platform's network identity, owned from here on (the platform's own when null).
    explicit CProcessObjects(CLocalMachine* localMachine = nullptr);
    ~CProcessObjects();
    CProcessObjects(const CProcessObjects&) = delete;
    CProcessObjects& operator=(const CProcessObjects&) = delete;

private:
    std::unique_ptr<CComGuard> m_com;
    CLocalMachine* m_localMachine = nullptr;
    CUser* m_user = nullptr;
    std::unique_ptr<SocketsStartup> m_sockets;
    std::unique_ptr<__ICMP> m_icmp;
    CContext* m_context = nullptr;
};
