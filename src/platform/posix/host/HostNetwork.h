#pragma once

// The network tables of this Linux host as the local machine reads them: the adapters of
// /sys/class/net below a root directory, in the order a Windows host lists its adapters (see
// IdentifyingAdapters), and the IPv4 address table of the running system with those adapters'
// addresses first, so that the primary address is a real card's wherever one has an address.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/CNetworkSource.h"
#include "platform/posix/host/HostText.h"

class CHostNetworkSource : public CNetworkSource {
public:
    // Each interface's IPv4 address with its name, as posix::InterfaceIpv4Addresses gives them;
    // false when the interfaces cannot be listed.
    using AddressListing = std::function<bool(std::vector<std::pair<std::string, std::uint32_t>>&)>;

    // The running system's addresses, ordered by the adapters below root.
    explicit CHostNetworkSource(std::string root);
    CHostNetworkSource(std::string root, AddressListing listing)
        : m_root(std::move(root)), m_listing(std::move(listing))
    {
    }

    bool GetIpAddrTable(std::vector<std::uint32_t>& addresses) override;
    DWORD GetAdaptersInfo(std::vector<AdapterAddress>& macs) override;

private:
    std::string m_root;
    AddressListing m_listing;
};

// Every interface of /sys/class/net below root, as its attributes tell it; unreadable attributes
// stay at their defaults.
std::vector<NetInterface> ReadNetInterfaces(const std::string& root);
