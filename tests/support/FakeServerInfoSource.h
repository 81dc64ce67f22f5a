#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/CServerInfoSource.h"

// Server and interactive-user information as plain data, by server name ("" for this computer),
// with the status each call answers and a record of the servers asked.
class FakeServerInfoSource : public CServerInfoSource {
public:
    struct State {
        std::map<std::u16string, ServerInfo> servers;  // a server not listed answers serverError
        DWORD serverError = 53;                        // ERROR_BAD_NETPATH
        DWORD userStatus = kNerrSuccess;
        UserInfo user;
        std::vector<std::u16string> serversAsked;
        int userCalls = 0;
    };

    explicit FakeServerInfoSource(State& state) : m_state(state) {}

    DWORD NetServerGetInfo(const std::u16string& server, ServerInfo& info) override
    {
        m_state.serversAsked.push_back(server);
        auto found = m_state.servers.find(server);
        if (found == m_state.servers.end())
            return m_state.serverError;
        info = found->second;
        return kNerrSuccess;
    }
    DWORD NetWkstaUserGetInfo(UserInfo& info) override
    {
        ++m_state.userCalls;
        if (m_state.userStatus == kNerrSuccess)
            info = m_state.user;
        return m_state.userStatus;
    }

private:
    State& m_state;
};
