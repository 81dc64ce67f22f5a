#include "platform/CNetworkSource.h"

#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>
// Not <lm.h>: its event-log header clashes with the performance-data header win_types.h takes.
#include <lmcons.h>
#include <lmerr.h>
#include <lmapibuf.h>
#include <lmwksta.h>

#include "platform/win/IpAddrTable.h"

#include <cstring>
#include <memory>

CNetworkSource::~CNetworkSource() = default;

bool HD_ReadIpAddrTable(const IpAddrTableCall& call, std::vector<std::uint32_t>& addresses)
{
    addresses.clear();
    ULONG size = 0;
    call(nullptr, &size, FALSE);
    if (size == 0)
        return false;
    std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[size]());
    if (!buffer)
        return false;
    auto* table = reinterpret_cast<MIB_IPADDRTABLE*>(buffer.get());
    if (call(table, &size, FALSE) != NO_ERROR)
        return true;
    for (DWORD i = 0; i < table->dwNumEntries; ++i)
        addresses.push_back(table->table[i].dwAddr);
    return true;
}

bool CNetworkSource::GetIpAddrTable(std::vector<std::uint32_t>& addresses)
{
    return HD_ReadIpAddrTable(::GetIpAddrTable, addresses);
}

DWORD CNetworkSource::GetAdaptersInfo(std::vector<AdapterAddress>& adapters)
{
    adapters.clear();
    // Room for about one adapter first; the list says how much it needs when there are more.
    ULONG size = 648;
    std::unique_ptr<BYTE[]> buffer(new BYTE[size]());
    DWORD result = ::GetAdaptersInfo(reinterpret_cast<IP_ADAPTER_INFO*>(buffer.get()), &size);
    if (result == ERROR_BUFFER_OVERFLOW) {
        buffer.reset(new (std::nothrow) BYTE[size]());
        if (!buffer)
            return ERROR_NOT_ENOUGH_MEMORY;
        result = ::GetAdaptersInfo(reinterpret_cast<IP_ADAPTER_INFO*>(buffer.get()), &size);
    }
    if (result != ERROR_SUCCESS)
        return result;
    for (auto* adapter = reinterpret_cast<IP_ADAPTER_INFO*>(buffer.get()); adapter; adapter = adapter->Next) {
        AdapterAddress address;
        address.length = adapter->AddressLength;
        std::memcpy(address.bytes.data(), adapter->Address,
                    std::min<std::size_t>(address.bytes.size(), sizeof(adapter->Address)));
        adapters.push_back(address);
    }
    return ERROR_SUCCESS;
}

DWORD CNetworkSource::NetWkstaTransportEnum(const std::u16string& server, std::vector<std::u16string>& addresses)
{
    addresses.clear();
    LPBYTE buffer = nullptr;
    DWORD read = 0;
    DWORD total = 0;
    const NET_API_STATUS status = ::NetWkstaTransportEnum(
        server.empty() ? nullptr : reinterpret_cast<LMSTR>(const_cast<char16_t*>(server.c_str())), 0, &buffer,
        MAX_PREFERRED_LENGTH, &read, &total, nullptr);
    if (status == NERR_Success && buffer) {
        const auto* transports = reinterpret_cast<const WKSTA_TRANSPORT_INFO_0*>(buffer);
        for (DWORD i = 0; i < read; ++i) {
            const auto* text = reinterpret_cast<const char16_t*>(transports[i].wkti0_transport_address);
            addresses.emplace_back(text ? text : u"");
        }
    }
    if (buffer)
        ::NetApiBufferFree(buffer);
    return status;
}

DWORD CNetworkSource::SendARP(std::uint32_t destination, MacBytes& mac, ULONG& length)
{
    ULONG bytes[2] = {};
    length = sizeof(bytes);
    const DWORD result = ::SendARP(destination, 0, bytes, &length);
    mac = {};
    if (result == NO_ERROR)
        std::memcpy(mac.data(), bytes, length < mac.size() ? length : mac.size());
    return result;
}

std::uint32_t CNetworkSource::inet_addr(const char* address)
{
    return ::inet_addr(address);
}

bool CNetworkSource::gethostbyaddr(std::uint32_t address, std::string& hostName, int& socketError)
{
    hostName.clear();
    const hostent* host = ::gethostbyaddr(reinterpret_cast<const char*>(&address), sizeof(address), AF_INET);
    if (!host || !host->h_name) {
        socketError = ::WSAGetLastError();
        return false;
    }
    socketError = 0;
    hostName = host->h_name;
    return true;
}

int CNetworkSource::WSAStartup(WORD version)
{
    WSADATA data{};
    return ::WSAStartup(version, &data);
}

int CNetworkSource::WSACleanup()
{
    return ::WSACleanup();
}

const char* CNetworkSource::IcmpLibraryName()
{
    return "ICMP.DLL";
}

HMODULE CNetworkSource::LoadLibraryA(const char* fileName)
{
    return ::LoadLibraryA(fileName);
}

FARPROC CNetworkSource::GetProcAddress(HMODULE module, const char* procName)
{
    return ::GetProcAddress(module, procName);
}

BOOL CNetworkSource::FreeLibrary(HMODULE module)
{
    return ::FreeLibrary(module);
}
