#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/CWString.h"
#include "inventory/LicensingAnswers.h"
#include "platform/win_types.h"

class CByteBuffer;
class CMachine;
class CNetworkSource;
class CRegistry;
class CSettings;
class CWMI;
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
    // The platform's own objects; the generic product key from settings.ini in the application
    // directory.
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
    // Version, service pack, processor count and name of the operating system (local machine, from
    // the machine's operating-system object), then OSType, Version and DomainRole from the server
    // information and, for the local machine, Domain and UserName of the interactive user.
    virtual void GetDomainRoleAndOSVersion(CMachine& machine);
    // One registry pass (root and access mask with its view): OS, Version, SerialNumber, the
    // Windows product key, UserName.
    virtual void AddDeviceOSDetails(CMachine& machine, HKEY root, REGSAM access);
    // A REG_SZ value as its text or a REG_DWORD value in decimal; false (out empty) otherwise.
    virtual bool GetRegistryValue(HKEY key, const CWString& name, CWString& out);
    // In every registry pass: the agent's service key under the pass's root and view marks the
    // agent as installed.
    virtual void CheckAgentKey(CMachine& machine, HKEY root, REGSAM access);
    // At the start of the WMI step. The local machine: the agent is installed when its service
    // exists under either name, which replaces what the registry passes found. Another address:
    // installed when the machine's WMI connection (open by then) lists the service.
    virtual void CheckAgentService(CMachine& machine);

    // ---- Product keys ----
    // The generic Windows product key that counts as no key (compared ignoring case). Empty (no
    // setting): only the all-"B" key of an all-zero block does.
    void SetGenericProductKey(const CWString& key) { m_genericProductKey = key; }
    const CWString& GetGenericProductKey() const { return m_genericProductKey; }
    // The generic key settings.ini configures: GENERAL / ASSETSCAN_GENERIC_PRODUCT_KEY, blanks
    // around it ignored; empty when the key is absent.
    static CWString ReadGenericProductKey(CSettings& settings);

    // The Windows product key, in each registry pass (AddDeviceOSDetails calls it). True when the
    // machine has a full ProductKey afterwards, or the partial one of the licensing service; a
    // full key from an earlier pass ends the search at once, a partial one does not.
    virtual bool RetrieveProductKey(CMachine& machine);
    // One registry source of the Windows key: the block at the offset of the value, decoded the
    // Windows 8 way from Windows 8 (client or server) on, else the older way, and written unless it
    // is a no-key value or the value is too short to hold it. True when it wrote a key.
    virtual bool DecodeProductKeyFromRegistry(CMachine& machine, const char* valueName, const char* keyPath,
                                              std::size_t blockOffset);
    // The REG_BINARY value under HKEY_LOCAL_MACHINE, read in the 32-bit view and, when that
    // fails, in the 64-bit view. Leaves the registry's access mask at the view last tried.
    virtual bool ReadDigitalProductId(CRegistry& registry, const char* valueName, const char* keyPath,
                                      CByteBuffer& bytes);
    // The last source: the licensing service's partial key, written as "XXXXX-XXXXX-XXXXX-XXXXX-"
    // and the partial key (the one key text the debug log shows). False when there is none.
    virtual bool RetrieveProductKeyFromRegistry(CMachine& machine);
    // The partial key of the licensed Windows product, asked once per run through the key
    // chain's one connection of `wmi` to ROOT\CIMV2; false (partialKey empty) when there is none.
    virtual bool GetPartialProductKeyFromWMI(CWMI& wmi, CWString& partialKey);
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
    // What the licensing service said, shared by the Windows key and the Office key.
    CLicensingAnswers m_licensing;
};
