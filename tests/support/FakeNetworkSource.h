#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/CNetworkSource.h"
#include "platform/CVersionHelper.h"
#include "platform/CWinBaseWrapper.h"

// Network tables as plain data, with the status each call answers and a record of the calls.
class FakeNetworkSource : public CNetworkSource {
public:
    struct State {
        bool hasTable = true;
        std::vector<std::uint32_t> addresses;
        DWORD adaptersStatus = ERROR_SUCCESS;
        std::vector<AdapterAddress> adapters;
        DWORD transportsStatus = kNerrSuccess;
        std::map<std::u16string, std::vector<std::u16string>> transports;  // by server; u"" local
        DWORD arpStatus = ERROR_NOT_SUPPORTED;
        MacBytes arpMac{};
        ULONG arpLength = 6;
        std::map<std::uint32_t, std::string> hostNames;
        int hostError = 11004;  // WSANO_DATA
        int startupError = 0;
        const char* icmpName = "ICMP.DLL";
        bool icmpLoads = true;
        std::vector<std::string> missingProcs;

        std::vector<std::string> calls;  // "GetAdaptersInfo", "NetWkstaTransportEnum \\HOST", ...
        int cleanups = 0;
        int frees = 0;
    };

    explicit FakeNetworkSource(State& state) : m_state(state) {}

    bool GetIpAddrTable(std::vector<std::uint32_t>& addresses) override
    {
        m_state.calls.push_back("GetIpAddrTable");
        addresses = m_state.hasTable ? m_state.addresses : std::vector<std::uint32_t>{};
        return m_state.hasTable;
    }
    DWORD GetAdaptersInfo(std::vector<AdapterAddress>& macs) override
    {
        m_state.calls.push_back("GetAdaptersInfo");
        macs = m_state.adaptersStatus == ERROR_SUCCESS ? m_state.adapters : std::vector<AdapterAddress>{};
        return m_state.adaptersStatus;
    }
    DWORD NetWkstaTransportEnum(const std::u16string& server, std::vector<std::u16string>& addresses) override
    {
        m_state.calls.push_back("NetWkstaTransportEnum " + std::string(server.begin(), server.end()));
        addresses.clear();
        if (m_state.transportsStatus == kNerrSuccess && m_state.transports.count(server))
            addresses = m_state.transports.at(server);
        return m_state.transportsStatus;
    }
    DWORD SendARP(std::uint32_t, MacBytes& mac, ULONG& length) override
    {
        m_state.calls.push_back("SendARP");
        mac = m_state.arpMac;
        length = m_state.arpStatus == NO_ERROR ? m_state.arpLength : 0;
        return m_state.arpStatus;
    }
    std::uint32_t inet_addr(const char* address) override
    {
        // Dotted quads of small numbers are enough here.
        unsigned parts[4];
        char tail;
        if (std::sscanf(address, "%u.%u.%u.%u%c", &parts[0], &parts[1], &parts[2], &parts[3], &tail) != 4)
            return kInaddrNone;
        return parts[0] | parts[1] << 8 | parts[2] << 16 | parts[3] << 24;
    }
    bool gethostbyaddr(std::uint32_t address, std::string& hostName, int& socketError) override
    {
        m_state.calls.push_back("gethostbyaddr");
        auto found = m_state.hostNames.find(address);
        if (found == m_state.hostNames.end()) {
            socketError = m_state.hostError;
            return false;
        }
        hostName = found->second;
        return true;
    }
    int WSAStartup(WORD version) override
    {
        m_state.calls.push_back("WSAStartup " + std::to_string(version));
        return m_state.startupError;
    }
    int WSACleanup() override
    {
        ++m_state.cleanups;
        return 0;
    }
    const char* IcmpLibraryName() override { return m_state.icmpName; }
    HMODULE LoadLibraryA(const char* fileName) override
    {
        m_state.calls.push_back(std::string("LoadLibraryA ") + fileName);
        return m_state.icmpLoads ? reinterpret_cast<HMODULE>(&m_state) : nullptr;
    }
    FARPROC GetProcAddress(HMODULE, const char* procName) override
    {
        for (const std::string& missing : m_state.missingProcs) {
            if (missing == procName)
                return nullptr;
        }
        return reinterpret_cast<FARPROC>(&FakeNetworkSource::Proc);
    }
    BOOL FreeLibrary(HMODULE) override
    {
        ++m_state.frees;
        return TRUE;
    }

    static INT_PTR Proc() { return 0; }

    // "00:11:22:33:44:55" as bytes.
    static MacBytes Mac(const char* text)
    {
        MacBytes bytes{};
        unsigned values[6] = {};
        std::sscanf(text, "%x:%x:%x:%x:%x:%x", &values[0], &values[1], &values[2], &values[3], &values[4], &values[5]);
        for (int i = 0; i < 6; ++i)
            bytes[static_cast<size_t>(i)] = static_cast<std::uint8_t>(values[i]);
        return bytes;
    }
    // "192.168.1.10" as the address table holds it.
    static std::uint32_t Address(unsigned a, unsigned b, unsigned c, unsigned d)
    {
        return a | b << 8 | c << 16 | d << 24;
    }

private:
    State& m_state;
};

// The computer name as GetComputerNameA gives it, including the answer for a short buffer.
class FakeComputerName : public CWinBaseWrapper {
public:
    explicit FakeComputerName(std::string name) : m_name(std::move(name)) {}
    BOOL GetComputerNameA(LPSTR buffer, LPDWORD size) override
    {
        if (m_name.size() + 1 > *size) {
            *size = static_cast<DWORD>(m_name.size() + 1);
            m_error = ERROR_BUFFER_OVERFLOW;
            return FALSE;
        }
        m_name.copy(buffer, m_name.size());
        buffer[m_name.size()] = '\0';
        *size = static_cast<DWORD>(m_name.size());
        return TRUE;
    }
    DWORD GetLastError() override { return m_error; }

private:
    std::string m_name;
    DWORD m_error = ERROR_SUCCESS;
};

// A server or a workstation edition.
class FakeEdition : public CVersionHelper {
public:
    explicit FakeEdition(bool server) : m_server(server) {}
    bool IsWindowsServer() override { return m_server; }

private:
    bool m_server;
};
