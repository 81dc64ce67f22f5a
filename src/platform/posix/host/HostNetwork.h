#pragma once

// The network tables of this Linux host as the local machine reads them: the adapters of
// /sys/class/net below a root directory, in the order a Windows host lists its adapters (see
// IdentifyingAdapters), and the IPv4 address table of the running system with those adapters'
// addresses first, so that the primary address is a real card's wherever one has an address.

#include <string>
#include <vector>

#include "platform/CNetworkSource.h"
#include "platform/posix/host/HostText.h"

class CHostNetworkSource : public CNetworkSource {
public:
    explicit CHostNetworkSource(std::string root) : m_root(std::move(root)) {}

    bool GetIpAddrTable(std::vector<std::uint32_t>& addresses) override;
    DWORD GetAdaptersInfo(std::vector<AdapterAddress>& macs) override;

private:
    std::string m_root;
};

// Every interface of /sys/class/net below root, as its attributes tell it; unreadable attributes
// stay at their defaults.
std::vector<NetInterface> ReadNetInterfaces(const std::string& root);
