// The WMI catalogue's property callbacks: identity attributes, serial number and chassis type,
// hardware items.

#include <tinyxml.h>

#include <string>

#include "document/CMachine.h"
#include "inventory/CInventorySteps.h"
#include "inventory/HardwareItems.h"

int32_t g_currentHardwareType = 0;

namespace {

bool Is(const CWString& name, const char* expected) { return name.EqualsAtNoCase(expected, 0, -1); }

std::string DocumentText(const CWString& value)
{
    std::string narrow;
    value.ToNarrowStringInCodePage(narrow, CMachine::kDocumentCodePage, '?');
    return narrow;
}

}  // namespace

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
