// The WMI step of a machine scan: the catalogue's rows with their property callbacks (identity
// attributes, serial number and chassis type, hardware items, hot fixes), the total memory and
// the Windows Installer products.

#include <tinyxml.h>

#include <cstring>
#include <string>

#include "diagnostics/CDebugger.h"
#include "diagnostics/WatchDog.h"
#include "document/CMachine.h"
#include "document/DocumentText.h"
#include "inventory/CInventorySteps.h"
#include "inventory/CMachineIdentity.h"
#include "inventory/HardwareItems.h"
#include "inventory/WmiQueryCatalogue.h"
#include "platform/CMemoryStatusSource.h"
#include "platform/COperatingSystemInfo.h"
#include "platform/CWMI.h"

int32_t g_currentHardwareType = 0;

namespace {

bool Is(const CWString& name, const char* expected) { return name.EqualsAtNoCase(expected, 0, -1); }

std::string DocumentText(const CWString& value)
{
    return HD_ToDocumentText(value, CMachine::kDocumentCodePage);
}

constexpr HRESULT kWbemTimedOut = 0x40004;
constexpr int kMaxRetries = 2;
// A numbered row gives at most this many items less one.
constexpr long kItemLimit = 1000;

bool SectionIs(const char* section, const char* expected) { return std::strcmp(section, expected) == 0; }

// Runs attempt until it succeeds or its status is something other than a time-out, with at most
// kMaxRetries immediate retries; a late success is logged with the number of retries.
template <typename Attempt>
bool WithRetries(const char16_t* message, Attempt attempt)
{
    HRESULT status = 0;
    if (attempt(status))
        return true;
    for (int retries = 1; retries <= kMaxRetries && status == kWbemTimedOut; ++retries) {
        status = 0;  // a query that can't be run leaves it as it was
        if (attempt(status)) {
            const std::u16string count = CWString(retries).GetWideString();
            HD_GetDebugger().WriteVerboseW(message, count.c_str(), u" retries");
            return true;
        }
    }
    return false;
}

}  // namespace

bool CInventorySteps::ScanWMI(CMachine& machine)
{
    machine.wmiConnected = false;
    machine.totalCapacity = 0;
    bool generalDataRead = false;
    std::uint64_t fallbackMemory = 0;

    CWMI* wmi = machine.GetWmi();
    const CWString name = machine.GetName();
    if (machine.IsLocal()) {
        fallbackMemory = GetFallbackMemory();
        m_identity->CheckAgentService(machine);
        machine.wmiConnected = wmi && m_user->ConnectWMI(*wmi, CWString("127.0.0.1"), name, CWString());
    } else {
        machine.wmiConnected = wmi && m_user->ConnectWMI(*wmi, machine.GetAddress(), name, CWString());
        // The agent-service query of another address over this connection is not part of the
        // identity steps yet.
    }

    if (machine.wmiConnected) {
        COperatingSystemInfo* os = machine.GetOsInfo();
        DWORD timeout = kWmiQueryTimeout;
        for (const WmiQueryDefinition* row = g_wmiQueries; row->section[0] != '\0'; ++row) {
            const bool hotFixes = SectionIs(row->section, "SOFTWARE_QUICKFIX");
            if (hotFixes && os && !os->IsWindowsVistaOrGreater() && !os->IsWindowsServer2008OrGreater())
                continue;
            if (hotFixes || SectionIs(row->section, "SOFTWARE_PRODUCT"))
                timeout = kWmiSoftwareQueryTimeout;
            if (!OpenWMIQueryWithRetries(*wmi, CWString(row->query), timeout))
                continue;
            const CWString section(row->section);
            long number = 1;
            do {
                HD_GetWatchDog().Heartbeat();
                if (SectionIs(row->section, "GENERAL")) {
                    generalDataRead = true;
                    wmi->EnumerateProperties(&CInventorySteps::GeneralCallback, &machine);
                } else if (SectionIs(row->section, "GENERAL2")) {
                    generalDataRead = true;
                    wmi->EnumerateProperties(&CInventorySteps::SystemSerialCallback, &machine);
                } else if (hotFixes) {
                    CWString id;
                    CWString description;
                    wmi->GetProperty(id, CWString("HotFixID"));
                    wmi->GetProperty(description, CWString("Description"));
                    machine.GetSoftwareList().AddHotFix(description, id);
                } else {
                    g_currentHardwareType = section.ToInt();
                    machine.AddHardwareItem(section, number + kItemLimit * g_currentHardwareType);
                    wmi->EnumerateProperties(&CInventorySteps::HardwareItemCallback, &machine);
                    ++number;
                }
            } while (number < kItemLimit && GetNextWMIRecordWithRetries(*wmi, timeout));
            wmi->CloseQuery();
        }
    }

    if (machine.totalCapacity == 0 && machine.IsLocal())
        machine.totalCapacity = fallbackMemory;
    if (static_cast<std::int64_t>(machine.totalCapacity) > 0)
        machine.SetMachineAttribute(CWString("TotalPhysicalMemory"),
                                    CWString(static_cast<unsigned long long>(machine.totalCapacity)));

    machine.GetSoftwareList().ScanMsiForSoftware();

    if (!generalDataRead)
        machine.statusFlags |= CMachine::kNoWmiGeneralData;
    return generalDataRead;
}

bool CInventorySteps::OpenWMIQueryWithRetries(CWMI& wmi, const CWString& query, DWORD timeoutMs)
{
    return WithRetries(u"CMachine::OpenWMIQueryWithRetries successful after ",
                       [&](HRESULT& status) { return wmi.OpenQuery(query, timeoutMs, &status); });
}

bool CInventorySteps::GetNextWMIRecordWithRetries(CWMI& wmi, DWORD timeoutMs)
{
    return WithRetries(u"CMachine::GetNextWMIRecordWithRetries successful after ",
                       [&](HRESULT& status) { return wmi.GetNextRecord(timeoutMs, &status); });
}

std::uint64_t CInventorySteps::GetFallbackMemory()
{
    std::uint64_t bytes = 0;
    if (!m_memory->GetTotalPhysicalMemory(bytes))
        return 0;
    // Whole KiB as a 32-bit count, as the scan has always reported it; the product is taken in
    // 64 bits so that 4 GiB and more are not cut.
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(bytes / 1024)) * 1024;
}

bool CInventorySteps::GeneralCallback(const CWString& name, const CWString& value, void* context)
{
    CMachine& machine = *static_cast<CMachine*>(context);
    if (Is(name, "caption")) {
        SetOperatingSystemName(machine, value);
    } else if (Is(name, "registereduser") || Is(name, "primaryownername")) {
        if (!value.IsEmpty())
            machine.SetMachineAttribute(CWString("UserName"), value);
    } else if (Is(name, "uuid")) {
        machine.SetMachineAttribute(name, HD_MachineUuid(value));
    } else {
        machine.SetMachineAttribute(name, value);
    }
    return true;
}

bool CInventorySteps::SystemSerialCallback(const CWString& name, const CWString& value, void* context)
{
    CMachine& machine = *static_cast<CMachine*>(context);
    if (Is(name, "serialnumber")) {
        CWString serial(value);
        serial.TrimChar(u' ', CWString::kTrimBoth);
        if (serial.IsEmpty())
            return true;
        // The first non-blank serial number of the rows wins: the BIOS's before the enclosure's.
        const char* current = machine.GetMachineAttribute("MachineSerial");
        if (!current || !*current)
            machine.SetMachineAttribute(CWString("MachineSerial"), serial);
    } else if (Is(name, "ChassisTypes")) {
        const std::string attribute = name.GetNarrowString();
        if (const auto chassis = HD_ChassisTypeToWrite(machine.GetMachineAttribute(attribute.c_str()), value))
            machine.SetMachineAttribute(name, CWString(static_cast<long>(*chassis)));
    }
    return true;
}

bool CInventorySteps::HardwareItemCallback(const CWString& name, const CWString& value, void* context)
{
    CMachine& machine = *static_cast<CMachine*>(context);
    TiXmlElement* item = machine.GetCurrentItem();
    const char* itemName = item ? item->Attribute("name") : nullptr;
    const HardwarePropertyAction action =
        HD_ClassifyHardwareProperty(g_currentHardwareType, name, value, itemName && *itemName);

    const char* attribute = nullptr;
    switch (action.kind) {
    case HardwarePropertyAction::kNothing:
        break;
    case HardwarePropertyAction::kSetName:
        attribute = "name";
        break;
    case HardwarePropertyAction::kSetId:
        attribute = "id";
        break;
    case HardwarePropertyAction::kSetManufacturer:
        attribute = "manufacturer";
        break;
    case HardwarePropertyAction::kSetStatus:
        attribute = "status";
        break;
    case HardwarePropertyAction::kAddMacAddress:
        machine.AddMacAddress(action.text);
        machine.AddItemProperty(name, action.text);
        break;
    case HardwarePropertyAction::kAddProperty:
        machine.AddItemProperty(name, action.text);
        break;
    }
    if (attribute && item)
        item->SetAttribute(std::string(attribute), DocumentText(action.text));

    if (Is(name, "Capacity"))
        machine.totalCapacity += static_cast<uint64_t>(value.ToInt64());
    return true;
}
