// The Windows network layer against Wine: the tables come back in the form the logic expects.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

#include "inventory/CComms.h"
#include "inventory/CLocalMachine.h"
#include "platform/CNetworkSource.h"
#include "platform/win/IpAddrTable.h"
#include "support/FakeNetworkSource.h"
#include "support/RecordingDebugger.h"

namespace {

constexpr std::uint32_t kLoopback = 0x0100007F;

TEST(WinNetworkSource, AddressTableHoldsLoopbackInNetworkOrder)
{
    CNetworkSource network;
    std::vector<std::uint32_t> addresses;
    ASSERT_TRUE(network.GetIpAddrTable(addresses));
    EXPECT_NE(std::find(addresses.begin(), addresses.end(), kLoopback), addresses.end());
}

// The two GetIpAddrTable calls with a scripted second answer: a table whose rows cannot be
// read is empty, not missing, so that the loopback address stays this computer's.
TEST(WinNetworkSource, AddressTableStaysWhenItsRowsCannotBeRead)
{
    const struct {
        const char* name;
        ULONG size;          // the first call's answer
        DWORD secondResult;  // NO_ERROR: the second call gives loopback and 192.168.1.20
        bool hasTable;
        std::vector<std::uint32_t> addresses;
    } cases[] = {
        {"rows read", 64, NO_ERROR, true, {kLoopback, 0x1401A8C0}},
        {"second call fails", 64, ERROR_INSUFFICIENT_BUFFER, true, {}},
        {"second call fails otherwise", 64, ERROR_NOT_SUPPORTED, true, {}},
        {"no size", 0, NO_ERROR, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        auto call = [&](MIB_IPADDRTABLE* table, ULONG* size, BOOL) -> DWORD {
            if (++calls == 1) {
                *size = c.size;
                return ERROR_INSUFFICIENT_BUFFER;
            }
            if (c.secondResult != NO_ERROR)
                return c.secondResult;
            table->dwNumEntries = 2;
            table->table[0].dwAddr = kLoopback;
            table->table[1].dwAddr = 0x1401A8C0;
            return NO_ERROR;
        };
        std::vector<std::uint32_t> addresses{1, 2, 3};
        EXPECT_EQ(HD_ReadIpAddrTable(call, addresses), c.hasTable);
        EXPECT_EQ(addresses, c.addresses);

        FakeNetworkSource::State state;
        state.hasTable = c.hasTable;
        state.addresses = addresses;
        CLocalMachine machine(new FakeNetworkSource(state), new FakeComputerName("PC1"), new FakeEdition(false));
        machine.LoadNetworkIdentity();
        EXPECT_EQ(machine.IsLocalAddress(CWString("127.0.0.1")), c.hasTable);
    }
}

TEST(WinNetworkSource, AdaptersAndTransportsGiveHardwareAddresses)
{
    CNetworkSource network;
    std::vector<CNetworkSource::AdapterAddress> macs;
    // Wine lists the host's network cards; this machine has at least one, with six bytes.
    ASSERT_EQ(network.GetAdaptersInfo(macs), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_FALSE(macs.empty());
    EXPECT_TRUE(std::any_of(macs.begin(), macs.end(), [](const auto& adapter) { return adapter.length == 6; }));

    // Wine gives one transport per IPv4 subnet, its address the MAC as twelve hex digits.
    std::vector<std::u16string> transports;
    ASSERT_EQ(network.NetWkstaTransportEnum(u"", transports), CNetworkSource::kNerrSuccess);
    for (const std::u16string& address : transports) {
        CNetworkSource::MacBytes bytes{};
        EXPECT_TRUE(CLocalMachine::ParseTransportAddress(address, bytes));
    }
}

TEST(WinNetworkSource, SocketsStartAndIcmpLoads)
{
    CNetworkSource network;
    ASSERT_EQ(network.WSAStartup(CNetworkSource::kWinsockVersion10), 0);
    EXPECT_EQ(network.WSACleanup(), 0);

    __ICMP icmp;
    EXPECT_TRUE(icmp.IsLoaded());
    EXPECT_NE(icmp.IcmpCreateFile(), nullptr);
    EXPECT_NE(icmp.IcmpCloseHandle(), nullptr);
    EXPECT_NE(icmp.IcmpSendEcho(), nullptr);
}

TEST(WinComms, RemotePathAsksArpThenTheNamedHostsTransports)
{
    SocketsStartup sockets;
    ASSERT_TRUE(SocketsStartup::IsStarted());
    RecordingDebugger log;
    ScopedDebugger installed(&log);
    CComms comms;

    // Wine: SendARP is not supported, and the transports of a server named other than by this
    // computer's name are not either, so the loopback address gets no MAC address.
    CWString mac;
    EXPECT_FALSE(comms.GetMacAddress(mac, CWString("127.0.0.1")));
    EXPECT_TRUE(mac.IsEmpty());
    const std::vector<std::string> lines = log.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("CComms::GetMacAddress SendARP failed: 127.0.0.1: 0x00000032", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("NTGetMacAddress failed: ERROR_INVALID_LEVEL: 0x0000007c", 0), 0u) << lines[1];

    // By this computer's name the host's second transport answers, when there is one.
    char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = sizeof(name);
    ASSERT_TRUE(GetComputerNameA(name, &size));
    CNetworkSource network;
    std::vector<std::u16string> transports;
    ASSERT_EQ(network.NetWkstaTransportEnum(u"", transports), CNetworkSource::kNerrSuccess);
    const bool found = comms.NTGetMacAddress(mac, CWString(name));
    EXPECT_EQ(found, transports.size() >= 2);
    if (found) {
        CNetworkSource::MacBytes bytes{};
        ASSERT_TRUE(CLocalMachine::ParseTransportAddress(transports[1], bytes));
        EXPECT_EQ(mac.GetNarrowString(), CLocalMachine::FormatMacAddress(bytes).GetNarrowString());
    }
}

TEST(WinLocalMachine, LoadsThisComputersIdentity)
{
    CLocalMachine machine;
    machine.LoadNetworkIdentity();
    EXPECT_GE(machine.GetMacCount(), 1);
    EXPECT_LE(machine.GetMacCount(), 3);
    char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = sizeof(name);
    ASSERT_TRUE(GetComputerNameA(name, &size));
    EXPECT_EQ(machine.GetComputerName().GetNarrowString(), name);
    EXPECT_TRUE(machine.IsLocalAddress(CWString("127.0.0.1")));
    EXPECT_TRUE(machine.IsLocalAddress(machine.GetPrimaryIPAddress()));
}

}  // namespace
