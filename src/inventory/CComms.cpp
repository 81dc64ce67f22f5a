#include "inventory/CComms.h"

#include <atomic>
#include <string>

#include "diagnostics/CDebugger.h"
#include "inventory/CLocalMachine.h"
#include "platform/CNetworkSource.h"

namespace {

std::atomic<int> g_socketsStarted{0};

// Windows Sockets error codes of a failed start-up.
constexpr int kWsaEinprogress = 10036;
constexpr int kWsaEfault = 10014;
constexpr int kWsaEproclim = 10067;
constexpr int kWsaSysNotReady = 10091;
constexpr int kWsaVerNotSupported = 10092;

constexpr size_t kMaxHostName = 255;

}  // namespace

CComms::CComms() : CComms(new CNetworkSource()) {}

CComms::CComms(CNetworkSource* network) : m_network(network) {}

CComms::~CComms()
{
    delete m_network;
}

bool CComms::GetMacAddress(CWString& out, const CWString& address)
{
    if (!SocketsStartup::IsStarted())
        return false;
    const std::string dotted = address.GetNarrowString();
    const std::uint32_t destination = m_network->inet_addr(dotted.c_str());
    if (destination == CNetworkSource::kInaddrNone) {
        HD_GetDebugger().Write("CComms::GetMacAddress inet_addr failed: ", dotted.c_str());
        return false;
    }

    CNetworkSource::MacBytes bytes{};
    ULONG length = 0;
    const DWORD arpResult = m_network->SendARP(destination, bytes, length);
    if (arpResult == NO_ERROR) {
        CWString text;
        const ULONG count = length < bytes.size() ? length : static_cast<ULONG>(bytes.size());
        for (ULONG i = 0; i < count; ++i) {
            CWString pair;
            pair.Format(i + 1 < count ? u"%02X:" : u"%02X", static_cast<unsigned>(bytes[i]));
            text.Append(pair);
        }
        if (text.IsEmpty())
            return false;
        out = text;
        return true;
    }

    HD_GetDebugger().WriteError(arpResult, "CComms::GetMacAddress SendARP failed: ", dotted.c_str());
    std::string hostName;
    int socketError = 0;
    if (!m_network->gethostbyaddr(destination, hostName, socketError)) {
        CWString line;
        line.Format(u"CComms::GetMacAddress gethostbyaddr failed: %hs: %li", dotted.c_str(),
                    static_cast<std::int32_t>(socketError));
        HD_GetDebugger().Write(line.GetNarrowString().c_str());
        return false;
    }
    return NTGetMacAddress(out, CWString(hostName));
}

bool CComms::NTGetMacAddress(CWString& out, const CWString& host)
{
    if (host.IsEmpty())
        return false;
    if (host.GetLength() >= kMaxHostName) {
        HD_GetDebugger().Write("NTGetMacAddress failed host name too long");
        return false;
    }
    std::u16string server = host.ToWideString();
    if (server[0] != u'\\')
        server = u"\\\\" + server;

    std::vector<std::u16string> transports;
    const DWORD status = m_network->NetWkstaTransportEnum(server, transports);
    if (status == ERROR_MORE_DATA) {
        HD_GetDebugger().WriteError(status, "NTGetMacAddress failed: ERROR_MORE_DATA");
        return false;
    }
    if (status == CNetworkSource::kErrorInvalidLevel) {
        HD_GetDebugger().WriteError(status, "NTGetMacAddress failed: ERROR_INVALID_LEVEL");
        return false;
    }
    if (status != CNetworkSource::kNerrSuccess) {
        CWString code;
        code.Format(u"0x%08hX: ", static_cast<unsigned>(status));
        HD_GetDebugger().Write("NTGetMacAddress failed: ", code.GetNarrowString().c_str(), host.GetNarrowString().c_str());
        return false;
    }
    CNetworkSource::MacBytes bytes{};
    if (transports.size() < 2 || !CLocalMachine::ParseTransportAddress(transports[1], bytes))
        return false;
    out = CLocalMachine::FormatMacAddress(bytes);
    return true;
}

SocketsStartup::SocketsStartup() : SocketsStartup(new CNetworkSource()) {}

SocketsStartup::SocketsStartup(CNetworkSource* network) : m_network(network)
{
    const int error = m_network->WSAStartup(CNetworkSource::kWinsockVersion10);
    if (error == 0) {
        m_started = true;
        ++g_socketsStarted;
    } else {
        HD_GetDebugger().Write(ErrorText(error));
    }
}

SocketsStartup::~SocketsStartup()
{
    if (m_started) {
        --g_socketsStarted;
        m_network->WSACleanup();
    }
    delete m_network;
}

bool SocketsStartup::IsStarted()
{
    return g_socketsStarted.load() > 0;
}

const char* SocketsStartup::ErrorText(int error)
{
    switch (error) {
    case kWsaEfault:
        return "WSAStartup: the lpWSAData is not a valid pointer";
    case kWsaEinprogress:
        return "WSAStartup: a blocking Windows Sockets 1.1 operation is in progress";
    case kWsaEproclim:
        return "WSAStartup: limit on the number of tasks supported by the Windows Sockets implementation has been "
               "reached";
    case kWsaSysNotReady:
        return "WSAStartup: the underlying network subsystem is not ready for network communication";
    case kWsaVerNotSupported:
        return "WSAStartup: the version of Windows Sockets support requested is not provided by this particular "
               "Windows Sockets implementation";
    default:
        return "WSAStartup: unknown error";
    }
}

__ICMP::__ICMP() : __ICMP(new CNetworkSource()) {}

__ICMP::__ICMP(CNetworkSource* network) : m_network(network)
{
    const char* name = m_network->IcmpLibraryName();
    if (!name)
        return;  // the platform has no ICMP library: nothing to load, nothing to report
    m_library = m_network->LoadLibraryA(name);
    if (!m_library) {
        HD_GetDebugger().Write("__ICMP::__ICMP LoadLibrary ICMP.DLL failed");
        return;
    }
    m_createFile = m_network->GetProcAddress(m_library, "IcmpCreateFile");
    m_closeHandle = m_network->GetProcAddress(m_library, "IcmpCloseHandle");
    m_sendEcho = m_network->GetProcAddress(m_library, "IcmpSendEcho");
    if (!m_createFile || !m_closeHandle || !m_sendEcho) {
        HD_GetDebugger().Write("__ICMP::__ICMP failed to get ICMP.DLL entry points");
        m_network->FreeLibrary(m_library);
        m_library = nullptr;
        m_createFile = m_closeHandle = m_sendEcho = nullptr;
    }
}

__ICMP::~__ICMP()
{
    if (m_library)
        m_network->FreeLibrary(m_library);
    delete m_network;
}
