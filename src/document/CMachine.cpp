#include "document/CMachine.h"

#include <tinyxml.h>

#include <cstdlib>
#include <new>

#include "document/CMachineSteps.h"
#include "document/DocumentText.h"
#include "foundation/TextPlatform.h"
#include "inventory/CInventorySteps.h"
#include "inventory/CComms.h"
#include "inventory/CLocalMachine.h"
#include "platform/CMSIWrapper.h"
#include "platform/COperatingSystemInfo.h"
#include "platform/CRegistry.h"
#include "platform/CWMI.h"

namespace {

std::string MacAttributeName(long n)
{
    return "mac" + std::to_string(n);
}

long CountChildElements(const TiXmlElement* element)
{
    long count = 0;
    if (element) {
        for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
            ++count;
    }
    return count;
}

}  // namespace

bool CChassisClassifier::IsPortable(long chassisType) const
{
    switch (chassisType) {
    case 8:   // Portable
    case 9:   // Laptop
    case 10:  // Notebook
    case 11:  // Hand Held
    case 12:  // Docking Station
    case 14:  // Sub Notebook
    case 30:  // Tablet
    case 31:  // Convertible
    case 32:  // Detachable
        return true;
    default:
        return false;
    }
}

CMachine::CMachine(const CWString& address, const CWString& name, const CWString& domain, std::uint32_t codePage)
    : CMachine(address, name, domain, codePage, new CRegistry(HKEY_LOCAL_MACHINE), new CWMI(), new CMSIWrapper(),
               new COperatingSystemInfo(), new CInventorySteps())
{
}

CMachine::CMachine(const CWString& address, const CWString& name, const CWString& domain, std::uint32_t page,
                   CRegistry* registry, CWMI* wmi, CMSIWrapper* installer, COperatingSystemInfo* osInfo,
                   CMachineSteps* steps, CComms* comms)
    : m_registry(registry), m_wmi(wmi), m_osInfo(osInfo),
      m_softwareList(installer, page), m_steps(steps ? steps : new CMachineSteps()), m_comms(comms ? comms : new CComms())
{
    Initialize(address, name, domain, page);
}

CMachine::~CMachine()
{
    delete m_machine;  // with the hardware and software children
    delete m_steps;
    delete m_comms;
    delete m_osInfo;
    delete m_wmi;
    delete m_registry;
}

void CMachine::Initialize(const CWString& address, const CWString& name, const CWString& domain, std::uint32_t page)
{
    codePage = page;
    statusFlags = 0;
    isLocal = false;
    agentInstalled = false;
    if (!address.IsEmpty())
        m_address = address;
    totalCapacity = 0;
    macCount = 0;
    m_hardware = m_software = m_currentItem = nullptr;
    hasPhysicalMac = false;

    m_machine = new (std::nothrow) TiXmlElement("machine");
    if (!m_machine)
        return;

    CLocalMachine& local = HD_GetLocalMachine();
    isLocal = local.IsLocalAddress(address);
    if (isLocal) {
        SetMachineAttribute(CWString("ip"), local.GetPrimaryIPAddress());
        for (int i = 0; i < local.GetMacCount() && i < CLocalMachine::kMaxMacAddresses; ++i)
            AddMacAddress(local.GetMacAddress(i));
    } else {
        SetMachineAttribute(CWString("ip"), address);
        CWString mac;
        if (m_comms->GetMacAddress(mac, address))
            AddMacAddress(mac);
    }

    if (name.IsEmpty())
        m_steps->LookupName(*this);
    else
        SetMachineAttribute(CWString("Name"), name);
    if (!domain.IsEmpty())
        SetMachineAttribute(CWString("Domain"), domain);
    m_steps->GetDomainRoleAndOSVersion(*this);

    if (macCount > 0)
        SetMachineAttribute(CWString("VirtualMachine"), CWString(hasPhysicalMac ? "false" : "true"));
}

bool CMachine::ContainsMacAddress(const CWString& mac) const
{
    if (mac.IsEmpty())
        return true;
    for (long n = 1; n <= macCount; ++n) {
        const char* value = GetMachineAttribute(MacAttributeName(n).c_str());
        if (value && *value && Wide(value).EqualsAtNoCase(mac, 0, -1))
            return true;
    }
    return false;
}

void CMachine::AddMacAddress(const CWString& mac)
{
    // An empty text is no address: it neither joins the list nor tells anything about the card.
    if (mac.IsEmpty() || CLocalMachine::IsExcludedMacAddress(mac))
        return;
    if (!ContainsMacAddress(mac)) {
        ++macCount;
        SetMachineAttribute(CWString(MacAttributeName(macCount)), mac);
    }
    if (!CLocalMachine::IsVirtualMacAddress(mac))
        hasPhysicalMac = true;
}

bool CMachine::Scan()
{
    statusFlags = 0;
    SetMachineAttribute(CWString("IsAgentPC"), CWString("true"));
    const bool registryScanned = m_steps->ScanRegistry(*this);
    const bool wmiScanned = m_steps->ScanWMI(*this);
    m_software = m_softwareList.WriteTo(m_machine);
    return registryScanned || wmiScanned;
}

void CMachine::SetMachineAttribute(const CWString& name, const CWString& value)
{
    if (!m_machine)
        return;
    m_machine->SetAttribute(name.GetNarrowString(), Narrow(value));
}

const char* CMachine::GetMachineAttribute(const char* name) const
{
    return m_machine && name ? m_machine->Attribute(name) : nullptr;
}

TiXmlElement* CMachine::AddHardwareItem(const CWString& type, long id)
{
    if (!m_machine)
        return nullptr;
    if (!m_hardware) {
        m_hardware = new TiXmlElement("hardware");
        m_machine->LinkEndChild(m_hardware);
    }
    auto* item = new TiXmlElement("item");
    item->SetAttribute(std::string("type"), Narrow(type));
    item->SetAttribute(std::string("id"), std::to_string(id));
    m_hardware->LinkEndChild(item);
    m_currentItem = item;
    return item;
}

void CMachine::AddItemProperty(const CWString& name, const CWString& value)
{
    if (!m_currentItem)
        return;
    auto* property = new TiXmlElement(name.GetNarrowString());
    property->LinkEndChild(new TiXmlText(Narrow(value)));
    m_currentItem->LinkEndChild(property);
}

CWString CMachine::GetName() const
{
    return Wide(GetMachineAttribute("Name"));
}

CWString CMachine::GetIp() const
{
    return Wide(GetMachineAttribute("ip"));
}

CWString CMachine::GetMacAttribute(long index) const
{
    if (index < 0 || index >= macCount)
        return CWString();
    return Wide(GetMachineAttribute(MacAttributeName(index + 1).c_str()));
}

bool CMachine::IsServer() const
{
    if (isLocal)
        return !HD_GetLocalMachine().IsWorkstation();
    return AttributeAsLong("DomainRole") > 1;
}

bool CMachine::IsPortable() const
{
    return m_chassis.IsPortable(AttributeAsLong("ChassisTypes"));
}

long CMachine::GetHardwareItemCount() const
{
    return (statusFlags & kNoWmiGeneralData) ? -1 : CountChildElements(m_hardware);
}

long CMachine::GetSoftwareItemCount() const
{
    return (statusFlags & kSoftwareIncomplete) ? -1 : CountChildElements(m_software);
}

bool CMachine::HasProductKey() const
{
    const char* key = GetMachineAttribute("ProductKey");
    if (!key)
        return false;
    return !Wide(key).EqualsAtNoCase("XXXXX", 0, 5);
}

std::string CMachine::Narrow(const CWString& value) const
{
    return HD_ToDocumentText(value, codePage);
}

CWString CMachine::Wide(const char* value) const
{
    std::u16string wide;
    if (value && *value && !HD_MultiByteToWide(codePage, value, std::char_traits<char>::length(value), false, wide))
        wide.clear();
    return CWString(wide);
}

long CMachine::AttributeAsLong(const char* name) const
{
    const char* value = GetMachineAttribute(name);
    return value ? std::strtol(value, nullptr, 10) : 0;
}
