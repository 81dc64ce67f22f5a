// The network utilities and the two start-up objects over a fake network source, and the
// debug-log line each failure leaves.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "inventory/CComms.h"
#include "support/FakeNetworkSource.h"
#include "support/RecordingDebugger.h"

namespace {

// Lines written with an error code end in the system's text for it, which differs between
// platforms: `expected` holds each line up to that text.
void ExpectLinesStartWith(const std::vector<std::string>& lines, const std::vector<std::string>& expected,
                          const std::string& what)
{
    ASSERT_EQ(lines.size(), expected.size()) << what;
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].substr(0, expected[i].size()), expected[i]) << what;
}

struct Started {
    FakeNetworkSource::State startupState;
    std::unique_ptr<SocketsStartup> sockets;
    Started() { sockets = std::make_unique<SocketsStartup>(new FakeNetworkSource(startupState)); }
};

TEST(SocketsStartup, StartsVersionOneAndCleansUpAtTheEnd)
{
    FakeNetworkSource::State state;
    EXPECT_FALSE(SocketsStartup::IsStarted());
    {
        SocketsStartup sockets(new FakeNetworkSource(state));
        EXPECT_TRUE(SocketsStartup::IsStarted());
        EXPECT_EQ(state.calls, (std::vector<std::string>{"WSAStartup 1"}));
    }
    EXPECT_FALSE(SocketsStartup::IsStarted());
    EXPECT_EQ(state.cleanups, 1);
}

TEST(SocketsStartup, FailedStartLeavesCommsUnavailable)
{
    const struct {
        int error;
        const char* text;
    } cases[] = {
        {10014, "WSAStartup: the lpWSAData is not a valid pointer"},
        {10036, "WSAStartup: a blocking Windows Sockets 1.1 operation is in progress"},
        {10067, "WSAStartup: limit on the number of tasks supported by the Windows Sockets implementation has been "
                "reached"},
        {10091, "WSAStartup: the underlying network subsystem is not ready for network communication"},
        {10092, "WSAStartup: the version of Windows Sockets support requested is not provided by this particular "
                "Windows Sockets implementation"},
        {10093, "WSAStartup: unknown error"},
    };
    for (const auto& c : cases) {
        FakeNetworkSource::State state;
        state.startupError = c.error;
        RecordingDebugger log;
        ScopedDebugger installed(&log);
        {
            SocketsStartup sockets(new FakeNetworkSource(state));
            EXPECT_EQ(log.Lines(), std::vector<std::string>{c.text}) << c.error;
            EXPECT_FALSE(SocketsStartup::IsStarted()) << c.error;
            EXPECT_STREQ(SocketsStartup::ErrorText(c.error), c.text);
        }
        EXPECT_EQ(state.cleanups, 0) << c.error;
    }
}

TEST(Comms, AnswersNothingBeforeTheSocketsStart)
{
    FakeNetworkSource::State state;
    state.arpStatus = NO_ERROR;
    CComms comms(new FakeNetworkSource(state));
    CWString mac(u"unchanged");
    EXPECT_FALSE(comms.GetMacAddress(mac, CWString("10.0.0.2")));
    EXPECT_EQ(mac.GetNarrowString(), "unchanged");
    EXPECT_TRUE(state.calls.empty());
}

TEST(Comms, MacAddressByArpElseByTheHostsSecondTransport)
{
    const std::uint32_t host = FakeNetworkSource::Address(10, 0, 0, 2);
    const struct {
        const char* what;
        const char* address;
        DWORD arpStatus;
        ULONG arpLength;
        const char* hostName;  // null: the name lookup fails
        std::u16string server;
        std::vector<std::u16string> transports;
        bool found;
        const char* mac;
        std::vector<std::string> lines;
    } cases[] = {
        {"by ARP", "10.0.0.2", NO_ERROR, 6, nullptr, u"", {}, true, "0A:1B:2C:3D:4E:5F", {}},
        {"ARP answers a shorter address", "10.0.0.2", NO_ERROR, 4, nullptr, u"", {}, true, "0A:1B:2C:3D", {}},
        {"ARP answers no bytes", "10.0.0.2", NO_ERROR, 0, nullptr, u"", {}, false, "", {}},
        {"not an address", "10.0.0", NO_ERROR, 6, nullptr, u"", {}, false, "",
         {"CComms::GetMacAddress inet_addr failed: 10.0.0"}},
        {"by name and the second transport", "10.0.0.2", ERROR_NOT_SUPPORTED, 0, "HOST", u"\\\\HOST",
         {u"AABBCCDDEEFF", u"00112233445a"}, true, "00:11:22:33:44:5A",
         {"CComms::GetMacAddress SendARP failed: 10.0.0.2: 0x00000032"}},
        {"a name that is a server name already", "10.0.0.2", ERROR_NOT_SUPPORTED, 0, "\\\\HOST", u"\\\\HOST",
         {u"AABBCCDDEEFF", u"001122334455"}, true, "00:11:22:33:44:55",
         {"CComms::GetMacAddress SendARP failed: 10.0.0.2: 0x00000032"}},
        {"the first transport alone is never used", "10.0.0.2", ERROR_NOT_SUPPORTED, 0, "HOST", u"\\\\HOST",
         {u"AABBCCDDEEFF"}, false, "", {"CComms::GetMacAddress SendARP failed: 10.0.0.2: 0x00000032"}},
        {"no name", "10.0.0.2", ERROR_NOT_SUPPORTED, 0, nullptr, u"", {}, false, "",
         {"CComms::GetMacAddress SendARP failed: 10.0.0.2: 0x00000032",
          "CComms::GetMacAddress gethostbyaddr failed: 10.0.0.2: 11004"}},
    };
    for (const auto& c : cases) {
        Started started;
        FakeNetworkSource::State state;
        state.arpStatus = c.arpStatus;
        state.arpLength = c.arpLength;
        state.arpMac = FakeNetworkSource::Mac("0a:1b:2c:3d:4e:5f");
        if (c.hostName)
            state.hostNames[host] = c.hostName;
        state.transports[c.server] = c.transports;
        CComms comms(new FakeNetworkSource(state));
        CWString mac;
        RecordingDebugger log;
        ScopedDebugger installed(&log);
        EXPECT_EQ(comms.GetMacAddress(mac, CWString(c.address)), c.found) << c.what;
        EXPECT_EQ(mac.GetNarrowString(), c.mac) << c.what;
        ExpectLinesStartWith(log.Lines(), c.lines, c.what);
    }
}

TEST(Comms, HostNamesAreCheckedBeforeAsking)
{
    Started started;
    const struct {
        std::u16string host;
        bool asked;
        std::vector<std::string> lines;
    } cases[] = {
        {u"", false, {}},
        {std::u16string(255, u'h'), false, {"NTGetMacAddress failed host name too long"}},
        {std::u16string(254, u'h'), true, {}},
    };
    for (const auto& c : cases) {
        FakeNetworkSource::State state;
        CComms comms(new FakeNetworkSource(state));
        CWString mac;
        RecordingDebugger log;
        ScopedDebugger installed(&log);
        EXPECT_FALSE(comms.NTGetMacAddress(mac, CWString(c.host))) << c.host.size();
        EXPECT_EQ(state.calls.size(), c.asked ? 1u : 0u) << c.host.size();
        EXPECT_EQ(log.Lines(), c.lines) << c.host.size();
    }
}

TEST(Comms, TransportErrorsGiveNoAddress)
{
    const struct {
        DWORD status;
        const char* line;
    } cases[] = {
        {ERROR_MORE_DATA, "NTGetMacAddress failed: ERROR_MORE_DATA: 0x000000ea"},
        {CNetworkSource::kErrorInvalidLevel, "NTGetMacAddress failed: ERROR_INVALID_LEVEL: 0x0000007c"},
        {53, "NTGetMacAddress failed: 0x00000035: HOST"},
    };
    for (const auto& c : cases) {
        FakeNetworkSource::State state;
        state.transportsStatus = c.status;
        state.transports[u"\\\\HOST"] = {u"AABBCCDDEEFF", u"001122334455"};
        CComms comms(new FakeNetworkSource(state));
        CWString mac;
        RecordingDebugger log;
        ScopedDebugger installed(&log);
        EXPECT_FALSE(comms.NTGetMacAddress(mac, CWString("HOST"))) << c.status;
        ExpectLinesStartWith(log.Lines(), {c.line}, c.line);
    }
}

TEST(Icmp, KeepsTheLibraryOnlyWithAllThreeEntryPoints)
{
    const struct {
        const char* what;
        const char* name;
        bool loads;
        std::vector<std::string> missing;
        bool loaded;
        int freesWhileBuilt;
        std::vector<std::string> lines;
    } cases[] = {
        {"all there", "ICMP.DLL", true, {}, true, 0, {}},
        {"an entry point missing", "ICMP.DLL", true, {"IcmpSendEcho"}, false, 1,
         {"__ICMP::__ICMP failed to get ICMP.DLL entry points"}},
        {"the library missing", "ICMP.DLL", false, {}, false, 0, {"__ICMP::__ICMP LoadLibrary ICMP.DLL failed"}},
        // POSIX has no ICMP library: there was no load to fail, so nothing is reported.
        {"no such library on the platform", nullptr, true, {}, false, 0, {}},
    };
    for (const auto& c : cases) {
        FakeNetworkSource::State state;
        state.icmpName = c.name;
        state.icmpLoads = c.loads;
        state.missingProcs = c.missing;
        RecordingDebugger log;
        ScopedDebugger installed(&log);
        {
            __ICMP icmp(new FakeNetworkSource(state));
            EXPECT_EQ(log.Lines(), c.lines) << c.what;
            EXPECT_EQ(icmp.IsLoaded(), c.loaded) << c.what;
            EXPECT_EQ(icmp.IcmpSendEcho() != nullptr, c.loaded) << c.what;
            EXPECT_EQ(state.frees, c.freesWhileBuilt) << c.what;
        }
        EXPECT_EQ(state.frees, c.freesWhileBuilt + (c.loaded ? 1 : 0)) << c.what;
        EXPECT_EQ(state.calls.empty(), c.name == nullptr) << c.what;
    }
}

}  // namespace
