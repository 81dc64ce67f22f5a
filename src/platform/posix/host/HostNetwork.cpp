#include "platform/posix/host/HostNetwork.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/posix/InterfaceAddresses.h"
#include "platform/posix/host/HostFiles.h"

namespace fs = std::filesystem;

namespace {

constexpr DWORD kErrorNoData = 232;  // the adapter list's answer when there is no adapter

// The first line of a small attribute file; empty when it is not a readable regular file.
std::string Attribute(const fs::path& path)
{
    const HostFile file = ReadHostFile(path.string(), 256);
    return file.text ? FirstLine(*file.text) : std::string();
}

}  // namespace

std::vector<NetInterface> ReadNetInterfaces(const std::string& root)
{
    std::vector<NetInterface> interfaces;
    const fs::path net = fs::path(root.empty() ? "/" : root) / "sys/class/net";
    std::error_code error;
    for (fs::directory_iterator it(net, error), end; !error && it != end; it.increment(error)) {
        const fs::path base = it->path();
        NetInterface entry;
        entry.name = base.filename().string();
        entry.index = unsigned(std::strtoul(Attribute(base / "ifindex").c_str(), nullptr, 10));
        std::error_code linkError;
        entry.device = fs::is_symlink(base / "device", linkError);
        const std::string assign = Attribute(base / "addr_assign_type");
        entry.assignType = assign.empty() ? -1 : std::atoi(assign.c_str());
        entry.type = unsigned(std::strtoul(Attribute(base / "type").c_str(), nullptr, 10));
        entry.address = Attribute(base / "address");
        interfaces.push_back(std::move(entry));
    }
    return interfaces;
}

CHostNetworkSource::CHostNetworkSource(std::string root)
    : CHostNetworkSource(std::move(root), posix::InterfaceIpv4Addresses)
{
}

bool CHostNetworkSource::GetIpAddrTable(std::vector<std::uint32_t>& addresses)
{
    addresses.clear();
    std::vector<std::pair<std::string, std::uint32_t>> named;
    if (!m_listing || !m_listing(named))
        return false;
    addresses = OrderAddresses(named, IdentifyingAdapters(ReadNetInterfaces(m_root)));
    return true;
}

DWORD CHostNetworkSource::GetAdaptersInfo(std::vector<AdapterAddress>& macs)
{
    macs.clear();
    for (const NetInterface& adapter : IdentifyingAdapters(ReadNetInterfaces(m_root))) {
        if (const auto bytes = SixByteAddress(adapter.address))
            macs.push_back(*bytes);
    }
    return macs.empty() ? kErrorNoData : ERROR_SUCCESS;
}
