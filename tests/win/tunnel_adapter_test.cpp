// The adapter list of a host whose only network interface is a tunnel, under Wine: run by
// run_in_tunnel_namespace.sh in a network namespace holding the loopback and a tun device with an
// IPv4 address, in a Wine prefix of its own whose services start in that namespace.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "inventory/CLocalMachine.h"
#include "platform/CNetworkSource.h"

namespace {

// A tun device has no hardware address: Wine lists it with a length of 0 and six zero bytes,
// which must not become the MAC address "00:00:00:00:00:00".
TEST(WinTunnelAdapter, AddressOfNoBytesGivesNoMac)
{
    CNetworkSource network;
    std::vector<CNetworkSource::AdapterAddress> adapters;
    ASSERT_EQ(network.GetAdaptersInfo(adapters), static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_EQ(adapters.size(), 1u);
    EXPECT_EQ(adapters[0].length, 0u);

    CLocalMachine machine;
    machine.LoadNetworkIdentity();
    for (int i = 0; i < machine.GetMacCount(); ++i)
        EXPECT_NE(machine.GetMacAddress(i).GetNarrowString(), "00:00:00:00:00:00") << i;
    EXPECT_EQ(machine.GetMacCount(), 0);
}

}  // namespace
