#pragma once

#include <cstdint>

#include "foundation/CWString.h"
#include "platform/win_types.h"

class CMachine;
class CNetworkSource;
class CSettings;
class CServerInfoSource;
class CWinBaseWrapper;
class CWinRegWrapper;
class CWinSvcWrapper;

// The machine record's identity steps: its name, its domain, role and version facts, the
// operating-system details of each registry pass, and whether the agent's service is installed.
// Every step writes through the machine's SetMachineAttribute and logs its failures; none stops
// the scan.
class CMachineIdentity {
public:
    // The platform's own objects.
    CMachineIdentity();
    // The caller's objects, owned from here on; a null one is replaced by the platform's own.
    // `registry` serves the keys the steps open themselves (by root and access mask of a pass).
    CMachineIdentity(CNetworkSource* network, CServerInfoSource* serverInfo, CWinSvcWrapper* services,
                     CWinBaseWrapper* winBase, CWinRegWrapper* registry);
    virtual ~CMachineIdentity();
    CMachineIdentity(const CMachineIdentity&) = delete;
    CMachineIdentity& operator=(const CMachineIdentity&) = delete;

    // Name: this computer's name for the local machine, else the host name of the address.
    virtual void LookupName(CMachine& machine);
    // Version, service pack, processor count and name of the operating system (local machine),
    // then OSType, Version and DomainRole from the server information and, for the local machine,
    // Domain and UserName of the interactive user.
    virtual void GetDomainRoleAndOSVersion(CMachine& machine);
    // One registry pass (root and access mask with its view): OS, Version, SerialNumber, the
    // Windows product key, UserName.
    virtual void AddDeviceOSDetails(CMachine& machine, HKEY root, REGSAM access);
    // A REG_SZ value as its text or a REG_DWORD value in decimal; false (out empty) otherwise.
    virtual bool GetRegistryValue(HKEY key, const CWString& name, CWString& out);
    // In every registry pass: the agent's service key under the pass's root and view marks the
    // agent as installed.
    virtual void CheckAgentKey(CMachine& machine, HKEY root, REGSAM access);
    // At the start of the WMI step, for the local machine: the agent is installed when its
    // service exists under either name. This replaces what the registry passes found.
    virtual void CheckAgentService(CMachine& machine);

    // ---- Product keys ----
    // The generic Windows product key that counts as no key (compared ignoring case). Empty, the
    // default: only the all-"B" key of an all-zero block does.
    void SetGenericProductKey(const CWString& key) { m_genericProductKey = key; }
    const CWString& GetGenericProductKey() const { return m_genericProductKey; }
    // The generic key settings.ini configures: GENERAL / ASSETSCAN_GENERIC_PRODUCT_KEY, blanks
    // around it ignored; empty when the key is absent.
    static CWString ReadGenericProductKey(CSettings& settings);

    // The Windows product key, in each registry pass (AddDeviceOSDetails calls it). True when the
    // machine has a full ProductKey afterwards, or the partial one of the licensing service; a
    // full key from an earlier pass ends the search at once, a partial one does not.
    virtual bool RetrieveProductKey(CMachine& machine);
    // MSOfficeKey from the newest installed Office, once per scan at the end of the registry
    // passes. True when a key was written.
    virtual bool RetrieveMsOfficeKey(CMachine& machine);

protected:
    // Opens a key of a pass: the access mask as given, then once more with the 64-bit view added.
    LONG OpenKey(HKEY root, const char* path, REGSAM access, HKEY& key);
    CWinRegWrapper& Registry() { return *m_registry; }

private:
    void SetFromValue(CMachine& machine, HKEY key, const char* valueName, const char* attribute);

    CNetworkSource* m_network;
    CServerInfoSource* m_serverInfo;
    CWinSvcWrapper* m_services;
    CWinBaseWrapper* m_winBase;
    CWinRegWrapper* m_registry;
    CWString m_genericProductKey;
};
