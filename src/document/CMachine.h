#pragma once

#include <cstdint>
#include <string>

#include "foundation/CWString.h"
#include "inventory/CSoftware.h"

class CComms;
class CMachineSteps;
class CMSIWrapper;
class COperatingSystemInfo;
class CRegistry;
class CWMI;
class TiXmlElement;

// CIM chassis types of portable computers.
class CChassisClassifier {
public:
    bool IsPortable(long chassisType) const;
};

// One scanned machine: its inventory as a "machine" element with "hardware" and "software"
// children. Every inventory step writes through SetMachineAttribute, AddMacAddress,
// AddHardwareItem and AddItemProperty. Attributes are add-or-replace: a later write replaces the
// value and keeps the attribute where its first write put it. Narrow text in the tree is in the
// machine's code page (ISO-8859-1 for the document), "?" for characters it lacks.
class CMachine {
public:
    static constexpr std::uint32_t kNoWmiGeneralData = 0x1;
    static constexpr std::uint32_t kSoftwareIncomplete = 0x2;
    static constexpr std::uint32_t kDocumentCodePage = 28591;

    // Builds the record for an address ("127.0.0.1" for this computer) with the platform's
    // objects and the inventory's steps; name and domain may be empty.
    CMachine(const CWString& address, const CWString& name, const CWString& domain, std::uint32_t codePage);
    // The same with the caller's objects, which the machine owns from here on. Null steps take
    // the do-nothing base steps, null comms the real ones.
    CMachine(const CWString& address, const CWString& name, const CWString& domain, std::uint32_t codePage,
             CRegistry* registry, CWMI* wmi, CMSIWrapper* installer, COperatingSystemInfo* osInfo,
             CMachineSteps* steps = nullptr, CComms* comms = nullptr);
    virtual ~CMachine();
    CMachine(const CMachine&) = delete;
    CMachine& operator=(const CMachine&) = delete;

    // The machine element, or none when it could not be made.
    TiXmlElement* GetMachine() const { return m_machine; }
    bool HasMacAddress() const { return macCount > 0; }
    // True for an empty mac, or when one of mac1 .. mac<macCount> equals it ignoring case.
    bool ContainsMacAddress(const CWString& mac) const;
    // Adds mac as the next "mac<n>" unless it is excluded, empty or already there; a
    // non-virtual address marks the machine as having a physical card.
    void AddMacAddress(const CWString& mac);

    // Collects the inventory: registry, WMI and installer, then the software list writes the
    // software element. True when the registry scan succeeded in every pass or the WMI general
    // data was obtained.
    bool Scan();

    void SetMachineAttribute(const CWString& name, const CWString& value);
    // The attribute's narrow text, or none.
    const char* GetMachineAttribute(const char* name) const;
    // Appends an "item" with `type` and `id` to "hardware" (made on first use) and makes it the
    // item that AddItemProperty writes into. None when there is no machine element.
    TiXmlElement* AddHardwareItem(const CWString& type, long id);
    // Appends <name>value</name> to the current hardware item; nothing without one.
    void AddItemProperty(const CWString& name, const CWString& value);

    // Accessors for the scan log.
    CWString GetName() const;
    CWString GetIp() const;
    int GetMacCount() const { return macCount; }
    // mac<index + 1>, or empty for an index at or beyond the MAC count.
    CWString GetMacAttribute(long index) const;
    bool IsServer() const;
    bool IsPortable() const;
    // -1 when the section was not collected.
    long GetHardwareItemCount() const;
    long GetSoftwareItemCount() const;

    // A product key that is not the masked form "XXXXX-...".
    bool HasProductKey() const;

    bool IsLocal() const { return isLocal; }
    bool HasPhysicalMac() const { return hasPhysicalMac; }
    const CWString& GetAddress() const { return m_address; }
    std::uint32_t GetCodePage() const { return codePage; }
    TiXmlElement* GetHardware() const { return m_hardware; }
    TiXmlElement* GetSoftware() const { return m_software; }
    TiXmlElement* GetCurrentItem() const { return m_currentItem; }
    CRegistry* GetRegistry() const { return m_registry; }
    CWMI* GetWmi() const { return m_wmi; }
    CMSIWrapper* GetInstaller() const { return m_softwareList.GetInstaller(); }
    COperatingSystemInfo* GetOsInfo() const { return m_osInfo; }
    CSoftware& GetSoftwareList() { return m_softwareList; }

    // Written by the inventory steps, read by the scan log.
    bool agentInstalled = false;
    std::uint32_t statusFlags = 0;
    bool wmiConnected = false;
    std::uint64_t totalCapacity = 0;

private:
    void Initialize(const CWString& address, const CWString& name, const CWString& domain, std::uint32_t page);
    std::string Narrow(const CWString& value) const;
    CWString Wide(const char* value) const;
    long AttributeAsLong(const char* name) const;

    long macCount = 0;
    TiXmlElement* m_machine = nullptr;
    TiXmlElement* m_hardware = nullptr;
    TiXmlElement* m_software = nullptr;
    TiXmlElement* m_currentItem = nullptr;
    CWString m_address;
    bool isLocal = false;
    bool hasPhysicalMac = false;
    CRegistry* m_registry = nullptr;
    CWMI* m_wmi = nullptr;
    COperatingSystemInfo* m_osInfo = nullptr;
    CChassisClassifier m_chassis;
    std::uint32_t codePage = kDocumentCodePage;
    CSoftware m_softwareList;
    CMachineSteps* m_steps = nullptr;
    CComms* m_comms = nullptr;
};
