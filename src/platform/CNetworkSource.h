#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win_types.h"

// The network facts the scan reads from the platform: IP Helper, network management, Windows
// Sockets and the ICMP library. One virtual operation per platform function, named after it;
// the Windows implementation owns the buffer handling each function needs and hands back plain
// values, so fakes deal in addresses, not in Windows structures.
//
// The default object is the real platform (see CWinBaseWrapper.h for how such objects are faked
// and owned). The POSIX layer reads the address table and the adapters from getifaddrs, has no
// workstation transports, no ARP, needs no sockets start-up and has no ICMP library.
class CNetworkSource {
public:
    using MacBytes = std::array<std::uint8_t, 6>;
    // One adapter's hardware address as the adapter list holds it: only its first `length` bytes
    // count. Tunnel and PPP adapters have shorter or longer ones, or none.
    struct AdapterAddress {
        static constexpr std::size_t kMaxLength = 8;
        AdapterAddress() = default;
        // A six-byte address, the form of nearly every network card's.
        AdapterAddress(const MacBytes& mac) : length(6) { std::copy(mac.begin(), mac.end(), bytes.begin()); }
        std::array<std::uint8_t, kMaxLength> bytes{};
        std::uint32_t length = 0;
    };

    static constexpr DWORD kNerrSuccess = 0;
    static constexpr DWORD kErrorInvalidLevel = 124;
    static constexpr std::uint32_t kInaddrNone = 0xFFFFFFFF;
    static constexpr WORD kWinsockVersion10 = 0x0001;  // major 1, minor 0

    CNetworkSource() = default;
    virtual ~CNetworkSource();

    // This computer's IPv4 addresses in the table's row order (unsorted), each as the table holds
    // it: network byte order, the first part in the lowest byte. False when there is no table.
    virtual bool GetIpAddrTable(std::vector<std::uint32_t>& addresses);
    // Each adapter's hardware address with its length, in the adapter list's order.
    // ERROR_SUCCESS or the platform's error; `adapters` is empty on failure.
    virtual DWORD GetAdaptersInfo(std::vector<AdapterAddress>& adapters);
    // NetWkstaTransportEnum at level 0 for a server ("\\name"; empty: this computer), without a
    // length limit: each transport's address text, in order. NERR_Success or the error
    // (ERROR_MORE_DATA, ERROR_INVALID_LEVEL, ...); the buffer is freed either way.
    virtual DWORD NetWkstaTransportEnum(const std::u16string& server, std::vector<std::u16string>& addresses);
    // SendARP without a source address: the hardware address and its length in bytes.
    virtual DWORD SendARP(std::uint32_t destination, MacBytes& mac, ULONG& length);
    // kInaddrNone for text that is no dotted address.
    virtual std::uint32_t inet_addr(const char* address);
    // The host name of an address (as inet_addr gives it); false with the socket error.
    virtual bool gethostbyaddr(std::uint32_t address, std::string& hostName, int& socketError);
    // 0 or the Windows Sockets error.
    virtual int WSAStartup(WORD version);
    virtual int WSACleanup();
    // The file name of the ICMP library, or none where the platform has no such library.
    virtual const char* IcmpLibraryName();
    virtual HMODULE LoadLibraryA(const char* fileName);
    virtual FARPROC GetProcAddress(HMODULE module, const char* procName);
    virtual BOOL FreeLibrary(HMODULE module);
};
