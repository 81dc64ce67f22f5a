#include "platform/CNetworkSource.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netpacket/packet.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/posix/InterfaceAddresses.h"
#include "platform/posix/PosixSupport.h"

namespace {

constexpr DWORD kErrorNoData = 232;  // the adapter list's answer when there is no adapter

class InterfaceList {
public:
    InterfaceList() { m_ok = ::getifaddrs(&m_list) == 0; }
    ~InterfaceList()
    {
        if (m_ok)
            ::freeifaddrs(m_list);
    }
    InterfaceList(const InterfaceList&) = delete;
    InterfaceList& operator=(const InterfaceList&) = delete;
    bool Ok() const { return m_ok; }
    const ifaddrs* First() const { return m_ok ? m_list : nullptr; }

private:
    ifaddrs* m_list = nullptr;
    bool m_ok = false;
};

}  // namespace

CNetworkSource::~CNetworkSource() = default;

bool posix::InterfaceIpv4Addresses(std::vector<std::pair<std::string, std::uint32_t>>& addresses)
{
    addresses.clear();
    InterfaceList list;
    if (!list.Ok())
        return false;
    for (const ifaddrs* entry = list.First(); entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        const auto* in = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&in->sin_addr.s_addr);
        addresses.emplace_back(entry->ifa_name ? entry->ifa_name : "",
                               std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 |
                                   std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[3]) << 24);
    }
    return true;
}

bool CNetworkSource::GetIpAddrTable(std::vector<std::uint32_t>& addresses)
{
    addresses.clear();
    std::vector<std::pair<std::string, std::uint32_t>> named;
    if (!posix::InterfaceIpv4Addresses(named))
        return false;
    for (const auto& entry : named)
        addresses.push_back(entry.second);
    return true;
}

DWORD CNetworkSource::GetAdaptersInfo(std::vector<AdapterAddress>& macs)
{
    macs.clear();
    InterfaceList list;
    if (!list.Ok())
        return posix::ErrorFromErrno(errno);
    // Like Windows' adapter list: no loopback, and only interfaces with an Ethernet-sized
    // hardware address that is set.
    for (const ifaddrs* entry = list.First(); entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET || (entry->ifa_flags & IFF_LOOPBACK))
            continue;
        const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
        if (link->sll_halen != 6)
            continue;
        MacBytes mac{};
        std::memcpy(mac.data(), link->sll_addr, mac.size());
        if (std::all_of(mac.begin(), mac.end(), [](std::uint8_t b) { return b == 0; }))
            continue;
        macs.push_back(mac);
    }
    return macs.empty() ? kErrorNoData : ERROR_SUCCESS;
}

DWORD CNetworkSource::NetWkstaTransportEnum(const std::u16string&, std::vector<std::u16string>& addresses)
{
    addresses.clear();
    return kNerrSuccess;
}

DWORD CNetworkSource::SendARP(std::uint32_t, MacBytes& mac, ULONG& length)
{
    mac = {};
    length = 0;
    return ERROR_NOT_SUPPORTED;
}

std::uint32_t CNetworkSource::inet_addr(const char* address)
{
    return address ? ::inet_addr(address) : kInaddrNone;
}

bool CNetworkSource::gethostbyaddr(std::uint32_t address, std::string& hostName, int& socketError)
{
    hostName.clear();
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_addr.s_addr = address;
    char name[NI_MAXHOST] = {};
    socketError = ::getnameinfo(reinterpret_cast<const sockaddr*>(&in), sizeof(in), name, sizeof(name), nullptr, 0,
                                NI_NAMEREQD);
    if (socketError != 0)
        return false;
    hostName = name;
    return true;
}

int CNetworkSource::WSAStartup(WORD)
{
    return 0;
}

int CNetworkSource::WSACleanup()
{
    return 0;
}

const char* CNetworkSource::IcmpLibraryName()
{
    return nullptr;
}

HMODULE CNetworkSource::LoadLibraryA(const char*)
{
    return posix::Fail<HMODULE>(ERROR_MOD_NOT_FOUND, nullptr);
}

FARPROC CNetworkSource::GetProcAddress(HMODULE, const char*)
{
    return posix::Fail<FARPROC>(ERROR_PROC_NOT_FOUND, nullptr);
}

BOOL CNetworkSource::FreeLibrary(HMODULE)
{
    return FALSE;
}
