#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "foundation/CWString.h"
#include "platform/CNetworkSource.h"

class CVersionHelper;
class CWinBaseWrapper;

// This computer's network identity: its IPv4 address table, up to three MAC addresses, its
// NetBIOS name and whether it runs a server edition. One process-wide object, loaded once at
// start-up and read while the machine record is built.
//
// A MAC address is held as six two-digit upper-case hexadecimal bytes joined by ":".
class CLocalMachine {
public:
    static constexpr int kMaxMacAddresses = 3;

    // The platform's network tables, computer name and version tests.
    CLocalMachine();
    // The caller's network source, wrapper and version tests, owned from here on.
    CLocalMachine(CNetworkSource* network, CWinBaseWrapper* winBase, CVersionHelper* versionHelper);
    virtual ~CLocalMachine();
    CLocalMachine(const CLocalMachine&) = delete;
    CLocalMachine& operator=(const CLocalMachine&) = delete;

    // Fills every field: the address table, the MAC addresses (adapters first, workstation
    // transports when the adapters give none), the computer name and the workstation flag.
    virtual void LoadNetworkIdentity();
    // Stores mac in the next free slot unless it is the excluded address or all slots are used.
    // Duplicates are stored again.
    virtual void AddMacAddress(const CWString& mac);
    // MAC addresses from the workstation transports, passing over the first; true when at least
    // one is held afterwards.
    virtual bool GetMacAddresses2();
    // MAC addresses from the adapter list, passing over adapters without a MAC address of their
    // own (AdapterMac); true when at least one is held afterwards.
    virtual bool GetMacAddressesFromAdapters();
    // Whether a dotted address is one of this computer's. Always false without an address table.
    virtual bool IsLocalAddress(const CWString& address) const;
    // The first table address that is neither 127.0.0.1 nor 0.0.0.0, else "127.0.0.1".
    virtual CWString GetPrimaryIPAddress();

    virtual const CWString& GetComputerName() const { return m_computerName; }
    virtual int GetMacCount() const { return m_macCount; }
    // Empty for an index outside 0 .. GetMacCount() - 1.
    virtual CWString GetMacAddress(int index) const;
    virtual bool IsWorkstation() const { return m_workstation; }
    bool HasAddressTable() const { return m_hasAddressTable; }

    // The address a network card reports when it has none of its own; never recorded.
    static bool IsExcludedMacAddress(const CWString& mac);
    // Whether the first three bytes are those of a virtual-machine vendor; logs the ones that are.
    static bool IsVirtualMacAddress(const CWString& mac);
    static CWString FormatMacAddress(const CNetworkSource::MacBytes& bytes);
    // The adapter's MAC address: false for a hardware address that is not six bytes long (tunnel,
    // PPP) or is all zero, which would be the same "00:00:00:00:00:00" on every such machine.
    static bool AdapterMac(const CNetworkSource::AdapterAddress& address, CNetworkSource::MacBytes& mac);
    // A transport address of twelve hexadecimal digits; false when six bytes cannot be read.
    static bool ParseTransportAddress(const std::u16string& text, CNetworkSource::MacBytes& bytes);
    // "%li.%li.%li.%li" packed as the address table holds addresses; missing parts count as 0.
    static std::uint32_t PackDottedAddress(const std::string& address);

private:
    CVersionHelper* m_versionHelper;
    CNetworkSource* m_network;
    CWinBaseWrapper* m_winBase;
    bool m_hasAddressTable = false;
    std::vector<std::uint32_t> m_addresses;
    CWString m_computerName;
    std::array<CWString, kMaxMacAddresses> m_macs;
    int m_macCount = 0;
    CWString m_primaryAddress;
    bool m_workstation = true;
};

// The process-wide local machine, built empty on first use.
CLocalMachine& HD_GetLocalMachine();
// Replaces the process-wide local machine (tests build one over fakes); returns the previous
// one, which the caller owns. Null brings back a fresh default one on the next HD_GetLocalMachine.
CLocalMachine* HD_SetLocalMachine(CLocalMachine* machine);
