#include <gtest/gtest.h>

#include <optional>

#include "inventory/HardwareItems.h"

namespace {

using Action = HardwarePropertyAction;

struct PropertyCase {
    int type;
    const char* name;
    const char* value;
    bool itemHasName;
    Action::Kind kind;
    const char* text;
};

}  // namespace

TEST(HardwareProperty, ClassifiesByNameIgnoringCase)
{
    const PropertyCase cases[] = {
        // Generic names: the last one wins for most types...
        {1, "Name", "Adapter", false, Action::kSetName, "Adapter"},
        {1, "PRODUCTNAME", "Adapter X", true, Action::kSetName, "Adapter X"},
        {4, "product", "Board", true, Action::kSetName, "Board"},
        {13, "Caption", "CPU", true, Action::kSetName, "CPU"},
        // ...but only fill an empty name for monitors, disks, memory modules and caches.
        {7, "Caption", "Monitor", false, Action::kSetName, "Monitor"},
        {7, "Name", "Monitor", true, Action::kNothing, ""},
        {9, "Caption", "Disk", true, Action::kNothing, ""},
        {11, "Name", "Memory", true, Action::kNothing, ""},
        {12, "Caption", "Cache", true, Action::kNothing, ""},
        {12, "Name", "Cache", false, Action::kSetName, "Cache"},
        // The type-specific names always win.
        {9, "Model", "Disk Model", true, Action::kSetName, "Disk Model"},
        {7, "MonitorType", "Generic PnP", true, Action::kSetName, "Generic PnP"},
        {11, "MemoryType", "17", true, Action::kSetName, "SDRAM"},
        {11, "MemoryType", "0", false, Action::kNothing, ""},
        {11, "MemoryType", "9", false, Action::kNothing, ""},
        {12, "ErrorCorrectType", "4", true, Action::kSetName, "Parity"},
        {12, "ErrorCorrectType", "5", true, Action::kSetName, "Single-bit ECC"},
        {12, "ErrorCorrectType", "6", true, Action::kSetName, "Multi-bit ECC"},
        {12, "ErrorCorrectType", "3", true, Action::kNothing, ""},
        // Ids only from non-blank values.
        {1, "DeviceID", "7", false, Action::kSetId, "7"},
        {11, "BankLabel", "BANK 0", false, Action::kSetId, "BANK 0"},
        {11, "BankLabel", "   ", false, Action::kNothing, ""},
        {1, "deviceid", "", false, Action::kNothing, ""},
        {1, "Manufacturer", "Maker", false, Action::kSetManufacturer, "Maker"},
        {7, "MonitorManufacturer", "Maker", false, Action::kSetManufacturer, "Maker"},
        {1, "MACAddress", "00:11:22:33:44:55", false, Action::kAddMacAddress, "00:11:22:33:44:55"},
        {1, "Status", "OK", false, Action::kSetStatus, "OK"},
        {1, "Status", "", false, Action::kSetStatus, ""},
        // Everything else becomes a child element, also for empty values.
        {1, "AdapterType", "Ethernet 802.3", false, Action::kAddProperty, "Ethernet 802.3"},
        {11, "Capacity", "4294967296", false, Action::kAddProperty, "4294967296"},
        {9, "Size", "", false, Action::kAddProperty, ""},
    };
    for (const PropertyCase& c : cases) {
        const Action action = HD_ClassifyHardwareProperty(c.type, c.name, c.value, c.itemHasName);
        EXPECT_EQ(action.kind, c.kind) << c.type << " " << c.name << "=" << c.value;
        EXPECT_EQ(action.text, CWString(c.text)) << c.type << " " << c.name << "=" << c.value;
    }
}

TEST(HardwareProperty, MemoryTypeNames)
{
    struct Case {
        int value;
        const char* name;
    };
    const Case cases[] = {
        {0, nullptr},      {1, nullptr},    {2, "DRAM"},   {3, "Synchronous DRAM"}, {4, "Cache DRAM"},
        {5, "EDO"},        {6, "EDRAM"},    {7, "VRAM"},   {8, "SRAM"},             {9, nullptr},
        {10, "ROM"},       {11, "Flash"},   {12, "EEPROM"}, {13, "FEPROM"},         {14, "EPROM"},
        {15, "CDRAM"},     {16, "3DRAM"},   {17, "SDRAM"}, {18, "SGRAM"},           {19, "RDRAM"},
        {20, "DDR"},       {21, "DDR2"},    {22, "DDR2 FB-DIMM"}, {23, nullptr},    {24, "DDR3"},
        {26, "DDR4"},      {27, "LPDDR"},   {30, "LPDDR4"}, {34, "DDR5"},           {35, "LPDDR5"},
        {36, "HBM3"},      {37, nullptr},   {-1, nullptr},
    };
    for (const Case& c : cases) {
        const char* name = HD_MemoryTypeName(c.value);
        if (!c.name)
            EXPECT_EQ(name, nullptr) << c.value;
        else
            EXPECT_STREQ(name, c.name) << c.value;
    }
}

TEST(MachineUuid, PlaceholdersOfZerosOrEffsBecomeEmpty)
{
    struct Case {
        const char* value;
        const char* written;
    };
    const Case cases[] = {
        {"4C4C4544-0033-4B10-8050-B4C04F4E4D31", "4C4C4544-0033-4B10-8050-B4C04F4E4D31"},
        {"00000000-0000-0000-0000-000000000000", ""},
        {"FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF", ""},
        {"ffffffff-ffff-ffff-ffff-ffffffffffff", ""},
        {"FFFFFFFF-FFFF-FFFF-FFFF-000000000000", "FFFFFFFF-FFFF-FFFF-FFFF-000000000000"},
        {"00000000-0000-0000-0000-00000000000A", "00000000-0000-0000-0000-00000000000A"},
        {"----", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HD_MachineUuid(c.value), CWString(c.written)) << c.value;
}

TEST(ChassisType, SmallestPositiveTypeWins)
{
    struct Case {
        const char* existing;
        const char* value;
        std::optional<int> written;
    };
    const Case cases[] = {
        {nullptr, "10", 10},
        {nullptr, "0", 0},
        {"", "3", 3},
        {"10", "3", 3},
        {"3", "10", 3},
        {"0", "9", 9},
        {"10", "0", std::nullopt},
        {"10", "-2", std::nullopt},
        {nullptr, "3,10", 3},  // an array: its first element
        {"junk", "5", 5},      // not a number reads as 0
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HD_ChassisTypeToWrite(c.existing, c.value), c.written)
            << (c.existing ? c.existing : "(absent)") << " " << c.value;
    }
}
