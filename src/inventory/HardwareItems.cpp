#include "inventory/HardwareItems.h"

#include <algorithm>
#include <cstdlib>

namespace {

bool Is(const CWString& name, const char* expected) { return name.EqualsAtNoCase(expected, 0, -1); }

}  // namespace

bool HD_IsNamedByTypeSpecificProperty(int32_t hardwareType)
{
    return hardwareType == 7 || hardwareType == 9 || hardwareType == 11 || hardwareType == 12;
}

HardwarePropertyAction HD_ClassifyHardwareProperty(int32_t hardwareType, const CWString& name, const CWString& value,
                                                   bool itemHasName)
{
    using Action = HardwarePropertyAction;
    if (Is(name, "caption") || Is(name, "name") || Is(name, "product") || Is(name, "productname")) {
        if (HD_IsNamedByTypeSpecificProperty(hardwareType) && itemHasName)
            return {};
        return {Action::kSetName, value};
    }
    if (Is(name, "deviceid") || Is(name, "banklabel"))
        return value.IsBlank() ? Action{} : Action{Action::kSetId, value};
    if (Is(name, "manufacturer") || Is(name, "monitormanufacturer"))
        return {Action::kSetManufacturer, value};
    if (Is(name, "macaddress"))
        return {Action::kAddMacAddress, value};
    if (Is(name, "status"))
        return {Action::kSetStatus, value};
    if (Is(name, "model") || Is(name, "monitortype"))
        return {Action::kSetName, value};
    if (Is(name, "errorcorrecttype")) {
        const char* text = HD_ErrorCorrectTypeName(value.ToLong());
        return text ? Action{Action::kSetName, CWString(text)} : Action{};
    }
    if (Is(name, "memorytype")) {
        const char* text = HD_MemoryTypeName(value.ToLong());
        return text ? Action{Action::kSetName, CWString(text)} : Action{};
    }
    return {Action::kAddProperty, value};
}

const char* HD_MemoryTypeName(int32_t memoryType)
{
    switch (memoryType) {
    case 2: return "DRAM";
    case 3: return "Synchronous DRAM";
    case 4: return "Cache DRAM";
    case 5: return "EDO";
    case 6: return "EDRAM";
    case 7: return "VRAM";
    case 8: return "SRAM";
    case 10: return "ROM";
    case 11: return "Flash";
    case 12: return "EEPROM";
    case 13: return "FEPROM";
    case 14: return "EPROM";
    case 15: return "CDRAM";
    case 16: return "3DRAM";
    case 17: return "SDRAM";
    case 18: return "SGRAM";
    // From here on WMI takes SMBIOS's numbers and names (up to SMBIOS 3.x).
    case 19: return "RDRAM";
    case 20: return "DDR";
    case 21: return "DDR2";
    case 22: return "DDR2 FB-DIMM";
    case 24: return "DDR3";
    case 25: return "FBD2";
    case 26: return "DDR4";
    case 27: return "LPDDR";
    case 28: return "LPDDR2";
    case 29: return "LPDDR3";
    case 30: return "LPDDR4";
    case 31: return "Logical non-volatile device";
    case 32: return "HBM";
    case 33: return "HBM2";
    case 34: return "DDR5";
    case 35: return "LPDDR5";
    case 36: return "HBM3";
    default: return nullptr;
    }
}

const char* HD_ErrorCorrectTypeName(int32_t errorCorrectType)
{
    switch (errorCorrectType) {
    case 4: return "Parity";
    case 5: return "Single-bit ECC";
    case 6: return "Multi-bit ECC";
    default: return nullptr;
    }
}

CWString HD_MachineUuid(const CWString& value)
{
    size_t zeros = 0;
    size_t effs = 0;
    size_t others = 0;
    for (char16_t c : value.GetWideString()) {
        if (c == u'0')
            ++zeros;
        else if (c == u'F' || c == u'f')
            ++effs;
        else if (c != u'-')
            ++others;
    }
    if (others > 0 || (effs > 0 && zeros > 0))
        return value;
    return CWString();
}

std::optional<int32_t> HD_ChassisTypeToWrite(const char* existing, const CWString& value)
{
    const int32_t chassis = value.ToLong();
    const int32_t current = existing ? CWString(existing).ToLong() : 0;
    if (!existing || !*existing || current == 0)
        return chassis;
    if (chassis < 1)
        return std::nullopt;
    return std::min(chassis, current);
}
