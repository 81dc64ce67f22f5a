// The POSIX network layer: addresses and hardware addresses from getifaddrs, in interface order.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "inventory/CLocalMachine.h"
#include "platform/CNetworkSource.h"

namespace {

// Non-loopback interfaces with a set six-byte address, as /sys lists them.
std::vector<std::string> SysMacs()
{
    std::vector<std::string> macs;
    for (const auto& entry : std::filesystem::directory_iterator("/sys/class/net")) {
        std::ifstream in(entry.path() / "address");
        std::string mac;
        in >> mac;
        if (entry.path().filename() == "lo" || mac.size() != 17 || mac == "00:00:00:00:00:00")
            continue;
        std::transform(mac.begin(), mac.end(), mac.begin(), [](char c) { return static_cast<char>(std::toupper(c)); });
        macs.push_back(mac);
    }
    std::sort(macs.begin(), macs.end());
    return macs;
}

TEST(PosixNetworkSource, AdaptersAreTheInterfacesWithHardwareAddresses)
{
    CNetworkSource network;
    std::vector<CNetworkSource::AdapterAddress> macs;
    const DWORD status = network.GetAdaptersInfo(macs);
    std::vector<std::string> texts;
    for (const auto& adapter : macs) {
        CNetworkSource::MacBytes mac{};
        EXPECT_TRUE(CLocalMachine::AdapterMac(adapter, mac));
        texts.push_back(CLocalMachine::FormatMacAddress(mac).GetNarrowString());
    }
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, SysMacs());
    EXPECT_EQ(status == ERROR_SUCCESS, !macs.empty());
}

TEST(PosixNetworkSource, AddressTableHoldsLoopbackAndNoTransportsExist)
{
    CNetworkSource network;
    std::vector<std::uint32_t> addresses;
    ASSERT_TRUE(network.GetIpAddrTable(addresses));
    EXPECT_NE(std::find(addresses.begin(), addresses.end(), 0x0100007Fu), addresses.end());

    std::vector<std::u16string> transports{u"stale"};
    EXPECT_EQ(network.NetWkstaTransportEnum(u"", transports), CNetworkSource::kNerrSuccess);
    EXPECT_TRUE(transports.empty());
    EXPECT_EQ(network.WSAStartup(CNetworkSource::kWinsockVersion10), 0);
    EXPECT_EQ(network.IcmpLibraryName(), nullptr);
}

}  // namespace
