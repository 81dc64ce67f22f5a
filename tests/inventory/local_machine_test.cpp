// This computer's network identity over fake network tables: which MAC addresses are kept, in
// which order, and which addresses count as local.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "inventory/CLocalMachine.h"
#include "support/FakeNetworkSource.h"
#include "support/RecordingDebugger.h"

namespace {

using Mac = CNetworkSource::AdapterAddress;

struct Loaded {
    FakeNetworkSource::State state;
    std::unique_ptr<CLocalMachine> machine;

    void Load(std::string name = "PC1", bool server = false)
    {
        machine = std::make_unique<CLocalMachine>(new FakeNetworkSource(state), new FakeComputerName(name),
                                                  new FakeEdition(server));
        machine->LoadNetworkIdentity();
    }
    std::vector<std::string> Macs() const
    {
        std::vector<std::string> macs;
        for (int i = 0; i < machine->GetMacCount(); ++i)
            macs.push_back(machine->GetMacAddress(i).GetNarrowString());
        return macs;
    }
};

Mac M(const char* text)
{
    return FakeNetworkSource::Mac(text);
}

TEST(LocalMachine, AdapterMacsAreKeptInOrderUpToThree)
{
    const struct {
        const char* what;
        std::vector<Mac> adapters;
        std::vector<std::string> macs;
    } cases[] = {
        {"one adapter, lower-case hex printed upper", {M("00:1a:2b:3c:4d:5e")}, {"00:1A:2B:3C:4D:5E"}},
        {"five adapters give the first three",
         {M("00:00:00:00:00:01"), M("00:00:00:00:00:02"), M("00:00:00:00:00:03"), M("00:00:00:00:00:04"),
          M("00:00:00:00:00:05")},
         {"00:00:00:00:00:01", "00:00:00:00:00:02", "00:00:00:00:00:03"}},
        {"the excluded address is skipped and the next takes its place",
         {M("02:00:54:55:4E:01"), M("00:00:00:00:00:01"), M("00:00:00:00:00:02"), M("00:00:00:00:00:03")},
         {"00:00:00:00:00:01", "00:00:00:00:00:02", "00:00:00:00:00:03"}},
        {"duplicates take two slots", {M("00:0C:29:00:00:01"), M("00:0C:29:00:00:01")},
         {"00:0C:29:00:00:01", "00:0C:29:00:00:01"}},
    };
    for (const auto& c : cases) {
        Loaded l;
        l.state.adapters = c.adapters;
        l.Load();
        EXPECT_EQ(l.Macs(), c.macs) << c.what;
        EXPECT_EQ(l.machine->GetMacAddress(l.machine->GetMacCount()).GetNarrowString(), "") << c.what;
        // Transports are asked only when the adapters give nothing.
        for (const std::string& call : l.state.calls)
            EXPECT_EQ(call.find("NetWkstaTransportEnum"), std::string::npos) << c.what;
    }
}

// Tunnel, PPP and other adapters whose hardware address is not six bytes, or is all zero, give
// no MAC address: six bytes of them would be "00:00:00:00:00:00" (or no address at all) on every
// such machine. The next adapter takes their place; with none left the transports answer.
TEST(LocalMachine, AdaptersWithoutASixByteAddressArePassedOver)
{
    const auto address = [](std::vector<std::uint8_t> bytes) {
        Mac adapter;
        std::copy(bytes.begin(), bytes.end(), adapter.bytes.begin());
        adapter.length = static_cast<std::uint32_t>(bytes.size());
        return adapter;
    };
    const Mac card = M("00:1A:2B:3C:4D:5E");
    const struct {
        const char* what;
        Mac adapter;
        std::vector<std::string> macs;  // before the card's
    } cases[] = {
        {"no address (PPP)", address({}), {}},
        {"four bytes (IPv4 tunnel)", address({10, 1, 2, 3}), {}},
        {"eight bytes", address({0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77}), {}},
        {"eight zero bytes", address({0, 0, 0, 0, 0, 0, 0, 0}), {}},
        {"six zero bytes", address({0, 0, 0, 0, 0, 0}), {}},
        {"zero length over bytes that are set", [&] {
             Mac adapter = card;
             adapter.length = 0;
             return adapter;
         }(), {}},
        {"six bytes, only the last set", address({0, 0, 0, 0, 0, 1}), {"00:00:00:00:00:01"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Loaded l;
        l.state.adapters = {c.adapter, card};
        l.Load();
        std::vector<std::string> macs = c.macs;
        macs.push_back("00:1A:2B:3C:4D:5E");
        EXPECT_EQ(l.Macs(), macs);

        Loaded alone;
        alone.state.adapters = {c.adapter, c.adapter};
        alone.state.transports[u""] = {u"AABBCCDDEEFF", u"001122334455"};
        alone.Load();
        const std::vector<std::string> fromTransports{"00:11:22:33:44:55"};
        const std::vector<std::string> twice =
            c.macs.empty() ? fromTransports : std::vector<std::string>(2, c.macs.front());
        EXPECT_EQ(alone.Macs(), twice);
    }
}

TEST(LocalMachine, ExcludedAddressInAnyLetterCaseIsNeverStored)
{
    for (const char* mac : {"02:00:54:55:4E:01", "02:00:54:55:4e:01"}) {
        Loaded l;
        l.Load();
        EXPECT_TRUE(CLocalMachine::IsExcludedMacAddress(CWString(mac))) << mac;
        l.machine->AddMacAddress(CWString(mac));
        EXPECT_EQ(l.machine->GetMacCount(), 0) << mac;
    }
    EXPECT_FALSE(CLocalMachine::IsExcludedMacAddress(CWString("02:00:54:55:4E:02")));
    EXPECT_FALSE(CLocalMachine::IsExcludedMacAddress(CWString("")));
}

TEST(LocalMachine, TransportsServeWhenTheAdaptersGiveNothingAndTheFirstIsPassedOver)
{
    const struct {
        const char* what;
        DWORD adaptersStatus;
        std::vector<Mac> adapters;
        std::vector<std::u16string> transports;
        std::vector<std::string> macs;
    } cases[] = {
        {"adapter list fails", ERROR_NOT_SUPPORTED, {},
         {u"AABBCCDDEEFF", u"001122334455", u"02005455 4e01", u"0a0b0c0d0e0f"},
         {"00:11:22:33:44:55", "0A:0B:0C:0D:0E:0F"}},
        {"adapter list is empty", ERROR_SUCCESS, {}, {u"AABBCCDDEEFF", u"001122334455"}, {"00:11:22:33:44:55"}},
        {"only the excluded adapter", ERROR_SUCCESS, {M("02:00:54:55:4E:01")}, {u"x", u"001122334455"},
         {"00:11:22:33:44:55"}},
        {"one transport only", ERROR_NOT_SUPPORTED, {}, {u"001122334455"}, {}},
        {"a transport that is no address", ERROR_NOT_SUPPORTED, {}, {u"", u"NETBT", u"001122334455"},
         {"00:11:22:33:44:55"}},
    };
    for (const auto& c : cases) {
        Loaded l;
        l.state.adaptersStatus = c.adaptersStatus;
        l.state.adapters = c.adapters;
        l.state.transports[u""] = c.transports;
        l.Load();
        EXPECT_EQ(l.Macs(), c.macs) << c.what;
    }
}

TEST(LocalMachine, TransportErrorsLeaveNoMac)
{
    // The named errors carry the code and the system's text for it, which differs between
    // platforms: each line is checked up to that text.
    const struct {
        DWORD status;
        const char* line;
    } cases[] = {
        {ERROR_MORE_DATA, "CLocalMachine::GetMacAddresses2 failed: ERROR_MORE_DATA: 0x000000ea"},
        {CNetworkSource::kErrorInvalidLevel, "CLocalMachine::GetMacAddresses2 failed: ERROR_INVALID_LEVEL: 0x0000007c"},
        {2138, "CLocalMachine::GetMacAddresses2 failed: 0x0000085A: "},
    };
    for (const auto& c : cases) {
        RecordingDebugger log;
        ScopedDebugger installed(&log);
        Loaded l;
        l.state.adaptersStatus = ERROR_NOT_SUPPORTED;
        l.state.transportsStatus = c.status;
        l.state.transports[u""] = {u"AABBCCDDEEFF", u"001122334455"};
        l.Load();
        EXPECT_EQ(l.machine->GetMacCount(), 0) << c.status;
        EXPECT_FALSE(l.machine->GetMacAddresses2()) << c.status;
        const std::vector<std::string> lines = log.Lines();
        ASSERT_EQ(lines.size(), 2u) << c.status;  // the load's and the second call's
        for (const std::string& line : lines)
            EXPECT_EQ(line.substr(0, std::strlen(c.line)), c.line) << c.status;
        if (c.status == 2138)
            EXPECT_EQ(lines[0], c.line);
    }
}

TEST(LocalMachine, VirtualMachinePrefixesInAnyLetterCase)
{
    const struct {
        const char* mac;
        bool isVirtual;
    } cases[] = {
        {"00:05:69:01:02:03", true}, {"00:0C:29:01:02:03", true}, {"00:0c:29:aa:bb:cc", true},
        {"00:50:56:01:02:03", true}, {"00:50:57:01:02:03", false}, {"00:1C:14:01:02:03", true},
        {"00:03:FF:01:02:03", true}, {"00:03:ff:01:02:03", true},  {"00:15:5D:01:02:03", true},
        {"00:0F:4B:01:02:03", true}, {"00:16:3E:01:02:03", true},  {"08:00:27:01:02:03", true},
        {"00:1C:42:01:02:03", true}, {"00:1c:42", true},           {"00:1C:4", false},
        {"", false},                 {"10:50:56:01:02:03", false},
    };
    for (const auto& c : cases) {
        RecordingDebugger log;
        ScopedDebugger installed(&log);
        EXPECT_EQ(CLocalMachine::IsVirtualMacAddress(CWString(c.mac)), c.isVirtual) << c.mac;
        EXPECT_EQ(log.Lines(), c.isVirtual ? std::vector<std::string>{std::string("VirtualMacAddress: ") + c.mac}
                                           : std::vector<std::string>{})
            << c.mac;
    }
}

TEST(LocalMachine, PrimaryAddressIsTheFirstThatIsNeitherLoopbackNorZero)
{
    using A = FakeNetworkSource;
    const struct {
        const char* what;
        bool hasTable;
        std::vector<std::uint32_t> addresses;
        const char* primary;
    } cases[] = {
        {"only loopback", true, {A::Address(127, 0, 0, 1)}, "127.0.0.1"},
        {"no table", false, {}, "127.0.0.1"},
        {"empty table", true, {}, "127.0.0.1"},
        {"table order, not sorted", true,
         {A::Address(127, 0, 0, 1), A::Address(0, 0, 0, 0), A::Address(192, 168, 200, 10), A::Address(10, 0, 0, 1)},
         "192.168.200.10"},
        {"other loopback addresses count", true, {A::Address(127, 0, 1, 1)}, "127.0.1.1"},
    };
    for (const auto& c : cases) {
        Loaded l;
        l.state.hasTable = c.hasTable;
        l.state.addresses = c.addresses;
        l.Load();
        EXPECT_EQ(l.machine->GetPrimaryIPAddress().GetNarrowString(), c.primary) << c.what;
    }
}

TEST(LocalMachine, LocalAddressesAreTheTablesAndLoopback)
{
    Loaded l;
    l.state.addresses = {FakeNetworkSource::Address(127, 0, 0, 1), FakeNetworkSource::Address(192, 168, 1, 10),
                         FakeNetworkSource::Address(8, 0, 0, 1)};
    l.Load();
    const struct {
        const char* address;
        bool local;
    } cases[] = {
        {"127.0.0.1", true},     {"192.168.1.10", true}, {" 192.168.1.10", true}, {"192.168.1.11", false},
        {"0.0.0.0", false},      {"", false},            {"010.0.0.1", true},     {"0x8.0.0.1", true},
        {"192.168.1.266", true},  // only the low eight bits of a part count
        {"127", false},          {"127.0.0", false},     {"garbage", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(l.machine->IsLocalAddress(CWString(c.address)), c.local) << c.address;

    Loaded none;
    none.state.hasTable = false;
    none.Load();
    EXPECT_FALSE(none.machine->IsLocalAddress(CWString("127.0.0.1")));
}

TEST(LocalMachine, PackedAddressesFollowTheTablesByteOrder)
{
    EXPECT_EQ(CLocalMachine::PackDottedAddress("1.2.3.4"), 0x04030201u);
    EXPECT_EQ(CLocalMachine::PackDottedAddress("1.2"), 0x00000201u);
    EXPECT_EQ(CLocalMachine::PackDottedAddress("-1.0.0.1"), 0x010000FFu);
}

TEST(LocalMachine, ComputerNameAndServerFlag)
{
    const struct {
        std::string name;
        bool server;
    } cases[] = {{"PC1", false}, {"SERVER-WITH-A-LONG-NAME", true}, {"", false}};
    for (const auto& c : cases) {
        Loaded l;
        l.Load(c.name, c.server);
        EXPECT_EQ(l.machine->GetComputerName().GetNarrowString(), c.name);
        EXPECT_EQ(l.machine->IsWorkstation(), !c.server) << c.name;
    }
}

TEST(LocalMachine, TransportAddressesParseAsSixBytes)
{
    const struct {
        std::u16string text;
        bool ok;
        const char* mac;
    } cases[] = {
        {u"0011223344aa", true, "00:11:22:33:44:AA"},
        {u" 001122334455", true, "00:11:22:33:44:55"},
        {u"00 11 22 33 44 5", true, "00:11:22:33:44:05"},
        {u"0011223344", false, ""},
        {u"00-11-22-33-44-55", false, ""},
        {u"", false, ""},
    };
    for (const auto& c : cases) {
        CNetworkSource::MacBytes bytes{};
        ASSERT_EQ(CLocalMachine::ParseTransportAddress(c.text, bytes), c.ok) << c.mac;
        if (c.ok)
            EXPECT_EQ(CLocalMachine::FormatMacAddress(bytes).GetNarrowString(), c.mac);
    }
}

TEST(LocalMachine, ProcessWideObjectCanBeReplaced)
{
    FakeNetworkSource::State state;
    state.adapters = {M("00:11:22:33:44:55")};
    auto* fake = new CLocalMachine(new FakeNetworkSource(state), new FakeComputerName("PC"), new FakeEdition(false));
    CLocalMachine* previous = HD_SetLocalMachine(fake);
    HD_GetLocalMachine().LoadNetworkIdentity();
    EXPECT_EQ(HD_GetLocalMachine().GetMacAddress(0).GetNarrowString(), "00:11:22:33:44:55");
    EXPECT_EQ(HD_SetLocalMachine(previous), fake);
    delete fake;
}

}  // namespace
