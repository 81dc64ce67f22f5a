#pragma once

#include <memory>
#include <string>
#include <vector>

#include "inventory/CLocalMachine.h"
#include "support/FakeNetworkSource.h"

// Makes a local machine over fake tables the process-wide one for the life of the object, and
// puts the previous one back afterwards.
class ScopedLocalMachine {
public:
    // MAC addresses as "00:11:22:33:44:55"; addresses as dotted quads.
    ScopedLocalMachine(const std::vector<std::string>& macs, const std::vector<std::string>& addresses,
                       bool hasTable = true, bool server = false)
    {
        for (const std::string& mac : macs)
            m_state.adapters.push_back(FakeNetworkSource::Mac(mac.c_str()));
        for (const std::string& address : addresses)
            m_state.addresses.push_back(CLocalMachine::PackDottedAddress(address));
        m_state.hasTable = hasTable;
        auto* machine =
            new CLocalMachine(new FakeNetworkSource(m_state), new FakeComputerName("PC1"), new FakeEdition(server));
        machine->LoadNetworkIdentity();
        m_previous = HD_SetLocalMachine(machine);
    }
    ~ScopedLocalMachine() { delete HD_SetLocalMachine(m_previous); }
    ScopedLocalMachine(const ScopedLocalMachine&) = delete;
    ScopedLocalMachine& operator=(const ScopedLocalMachine&) = delete;

private:
    FakeNetworkSource::State m_state;
    CLocalMachine* m_previous = nullptr;
};
