#include "platform/posix/wql/CimTypes.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

struct Entry {
    const char16_t* className;  // null: any class
    const char16_t* property;
    CimType type;
    bool array;
};

using T = CimType;

// The properties of the query catalogue, the operating-system and product-key queries and the
// agent-service check, by class: what a class has. The rows without a class only type the
// properties every device class inherits.
const Entry kTable[] = {
    {u"Win32_ComputerSystemProduct", u"UUID", T::String, false},
    {u"Win32_OperatingSystem", u"RegisteredUser", T::String, false},
    {u"Win32_OperatingSystem", u"Caption", T::String, false},
    {u"Win32_OperatingSystem", u"SerialNumber", T::String, false},
    {u"Win32_OperatingSystem", u"Version", T::String, false},
    {u"Win32_ComputerSystem", u"PrimaryOwnerName", T::String, false},
    {u"Win32_ComputerSystem", u"UserName", T::String, false},
    {u"Win32_ComputerSystem", u"Name", T::String, false},
    {u"Win32_ComputerSystem", u"Manufacturer", T::String, false},
    {u"Win32_ComputerSystem", u"Model", T::String, false},
    {u"Win32_ComputerSystem", u"Domain", T::String, false},
    {u"Win32_BIOS", u"SerialNumber", T::String, false},
    {u"Win32_BIOS", u"Name", T::String, false},
    {u"Win32_BIOS", u"Caption", T::String, false},
    {u"Win32_BIOS", u"Manufacturer", T::String, false},
    {u"Win32_BIOS", u"SMBIOSBIOSVersion", T::String, false},
    {u"Win32_BIOS", u"Version", T::String, false},
    {u"Win32_BIOS", u"Status", T::String, false},
    {u"Win32_SystemEnclosure", u"SerialNumber", T::String, false},
    {u"Win32_NetworkAdapter", u"Name", T::String, false},
    {u"Win32_NetworkAdapter", u"ProductName", T::String, false},
    {u"Win32_NetworkAdapter", u"Manufacturer", T::String, false},
    {u"Win32_NetworkAdapter", u"AdapterType", T::String, false},
    {u"Win32_NetworkAdapter", u"MACAddress", T::String, false},
    {u"Win32_NetworkAdapter", u"DeviceID", T::String, false},
    {u"Win32_NetworkAdapter", u"Status", T::String, false},
    {u"Win32_SoundDevice", u"Name", T::String, false},
    {u"Win32_SoundDevice", u"ProductName", T::String, false},
    {u"Win32_SoundDevice", u"Caption", T::String, false},
    {u"Win32_SoundDevice", u"Manufacturer", T::String, false},
    {u"Win32_SoundDevice", u"DeviceID", T::String, false},
    {u"Win32_SoundDevice", u"Status", T::String, false},
    {u"Win32_BaseBoard", u"Name", T::String, false},
    {u"Win32_BaseBoard", u"Caption", T::String, false},
    {u"Win32_BaseBoard", u"Manufacturer", T::String, false},
    {u"Win32_BaseBoard", u"SerialNumber", T::String, false},
    {u"Win32_BaseBoard", u"Product", T::String, false},
    {u"Win32_BaseBoard", u"Status", T::String, false},
    {u"Win32_Keyboard", u"Name", T::String, false},
    {u"Win32_Keyboard", u"Caption", T::String, false},
    {u"Win32_Keyboard", u"Layout", T::String, false},
    {u"Win32_Keyboard", u"DeviceID", T::String, false},
    {u"Win32_Keyboard", u"Status", T::String, false},
    {u"Win32_PointingDevice", u"Name", T::String, false},
    {u"Win32_PointingDevice", u"Caption", T::String, false},
    {u"Win32_PointingDevice", u"Manufacturer", T::String, false},
    {u"Win32_PointingDevice", u"DeviceID", T::String, false},
    {u"Win32_PointingDevice", u"Status", T::String, false},
    {u"Win32_DesktopMonitor", u"Name", T::String, false},
    {u"Win32_DesktopMonitor", u"Caption", T::String, false},
    {u"Win32_DesktopMonitor", u"MonitorManufacturer", T::String, false},
    {u"Win32_DesktopMonitor", u"MonitorType", T::String, false},
    {u"Win32_DesktopMonitor", u"DeviceID", T::String, false},
    {u"Win32_DesktopMonitor", u"Status", T::String, false},
    {u"Win32_VideoController", u"Name", T::String, false},
    {u"Win32_VideoController", u"Caption", T::String, false},
    {u"Win32_VideoController", u"DriverVersion", T::String, false},
    {u"Win32_VideoController", u"DeviceID", T::String, false},
    {u"Win32_VideoController", u"Status", T::String, false},
    {u"Win32_DiskDrive", u"Name", T::String, false},
    {u"Win32_DiskDrive", u"Caption", T::String, false},
    {u"Win32_DiskDrive", u"Manufacturer", T::String, false},
    {u"Win32_DiskDrive", u"InterfaceType", T::String, false},
    {u"Win32_DiskDrive", u"DeviceID", T::String, false},
    {u"Win32_DiskDrive", u"Status", T::String, false},
    {u"Win32_DiskDrive", u"Model", T::String, false},
    {u"Win32_PhysicalMemory", u"SKU", T::String, false},
    {u"Win32_PhysicalMemory", u"SerialNumber", T::String, false},
    {u"Win32_PhysicalMemory", u"Name", T::String, false},
    {u"Win32_PhysicalMemory", u"Caption", T::String, false},
    {u"Win32_PhysicalMemory", u"BankLabel", T::String, false},
    {u"Win32_PhysicalMemory", u"Status", T::String, false},
    {u"Win32_CacheMemory", u"Name", T::String, false},
    {u"Win32_CacheMemory", u"Caption", T::String, false},
    {u"Win32_CacheMemory", u"DeviceID", T::String, false},
    {u"Win32_CacheMemory", u"Status", T::String, false},
    {u"Win32_Processor", u"Name", T::String, false},
    {u"Win32_Processor", u"Caption", T::String, false},
    {u"Win32_Processor", u"Manufacturer", T::String, false},
    {u"Win32_Processor", u"DeviceID", T::String, false},
    {u"Win32_Processor", u"Status", T::String, false},
    {u"Win32_TapeDrive", u"Name", T::String, false},
    {u"Win32_TapeDrive", u"Caption", T::String, false},
    {u"Win32_TapeDrive", u"Manufacturer", T::String, false},
    {u"Win32_TapeDrive", u"DeviceID", T::String, false},
    {u"Win32_TapeDrive", u"Status", T::String, false},
    {u"Win32_CDROMDrive", u"Name", T::String, false},
    {u"Win32_CDROMDrive", u"Caption", T::String, false},
    {u"Win32_CDROMDrive", u"Manufacturer", T::String, false},
    {u"Win32_CDROMDrive", u"DeviceID", T::String, false},
    {u"Win32_CDROMDrive", u"Status", T::String, false},
    {u"Win32_FloppyDrive", u"Name", T::String, false},
    {u"Win32_FloppyDrive", u"Caption", T::String, false},
    {u"Win32_FloppyDrive", u"Manufacturer", T::String, false},
    {u"Win32_FloppyDrive", u"DeviceID", T::String, false},
    {u"Win32_FloppyDrive", u"Status", T::String, false},
    {u"Win32_QuickFixEngineering", u"HotFixID", T::String, false},
    {u"Win32_QuickFixEngineering", u"Description", T::String, false},
    {u"Win32_Service", u"State", T::String, false},
    {u"Win32_Service", u"DisplayName", T::String, false},
    {u"SoftwareLicensingProduct", u"PartialProductKey", T::String, false},
    {u"SoftwareLicensingProduct", u"ApplicationId", T::String, false},
    {u"OfficeSoftwareProtectionProduct", u"PartialProductKey", T::String, false},
    {u"OfficeSoftwareProtectionProduct", u"ApplicationId", T::String, false},
    {u"Win32_OperatingSystem", u"LastBootUpTime", T::DateTime, false},
    {u"Win32_OperatingSystem", u"InstallDate", T::DateTime, false},
    {u"Win32_OperatingSystem", u"OSProductSuite", T::UInt32, false},
    {u"Win32_OperatingSystem", u"OSType", T::UInt16, false},
    {u"Win32_OperatingSystem", u"ServicePackMajorVersion", T::UInt16, false},
    {u"Win32_OperatingSystem", u"ServicePackMinorVersion", T::UInt16, false},
    {u"Win32_OperatingSystem", u"NumberOfLicensedUsers", T::UInt32, false},
    {u"Win32_OperatingSystem", u"ProductType", T::UInt32, false},
    {u"Win32_OperatingSystem", u"SuiteMask", T::UInt32, false},
    {u"Win32_OperatingSystem", u"TotalVisibleMemorySize", T::UInt64, false},
    {u"Win32_OperatingSystem", u"LocalDateTime", T::DateTime, false},
    {u"Win32_OperatingSystem", u"Primary", T::Boolean, false},
    {u"Win32_ComputerSystem", u"NumberOfProcessors", T::UInt32, false},
    {u"Win32_ComputerSystem", u"NumberOfLogicalProcessors", T::UInt32, false},
    {u"Win32_ComputerSystem", u"DomainRole", T::UInt16, false},
    {u"Win32_ComputerSystem", u"TotalPhysicalMemory", T::UInt64, false},
    {u"Win32_ComputerSystem", u"PartOfDomain", T::Boolean, false},
    {u"Win32_ComputerSystem", u"Roles", T::String, true},
    {u"Win32_BIOS", u"BIOSVersion", T::String, true},
    {u"Win32_BIOS", u"BiosCharacteristics", T::UInt16, true},
    {u"Win32_BIOS", u"ReleaseDate", T::DateTime, false},
    {u"Win32_BIOS", u"PrimaryBIOS", T::Boolean, false},
    {u"Win32_BIOS", u"SMBIOSPresent", T::Boolean, false},
    {u"Win32_SystemEnclosure", u"ChassisTypes", T::UInt16, true},
    {u"Win32_NetworkAdapter", u"AdapterTypeId", T::UInt16, false},
    {u"Win32_NetworkAdapter", u"Index", T::UInt32, false},
    {u"Win32_NetworkAdapter", u"InterfaceIndex", T::UInt32, false},
    {u"Win32_NetworkAdapter", u"NetEnabled", T::Boolean, false},
    {u"Win32_NetworkAdapter", u"PhysicalAdapter", T::Boolean, false},
    {u"Win32_NetworkAdapter", u"Speed", T::UInt64, false},
    {u"Win32_NetworkAdapter", u"NetConnectionStatus", T::UInt16, false},
    {u"Win32_Keyboard", u"NumberOfFunctionKeys", T::UInt16, false},
    {u"Win32_PointingDevice", u"NumberOfButtons", T::UInt8, false},
    {u"Win32_PointingDevice", u"DeviceInterface", T::UInt16, false},
    {u"Win32_PointingDevice", u"PointingType", T::UInt16, false},
    {u"Win32_DesktopMonitor", u"ScreenHeight", T::UInt32, false},
    {u"Win32_DesktopMonitor", u"ScreenWidth", T::UInt32, false},
    {u"Win32_VideoController", u"CurrentHorizontalResolution", T::UInt32, false},
    {u"Win32_VideoController", u"CurrentVerticalResolution", T::UInt32, false},
    {u"Win32_VideoController", u"CurrentNumberOfColors", T::UInt64, false},
    {u"Win32_VideoController", u"CurrentRefreshRate", T::UInt32, false},
    {u"Win32_VideoController", u"AdapterRAM", T::UInt32, false},
    {u"Win32_VideoController", u"DriverDate", T::DateTime, false},
    {u"Win32_DiskDrive", u"Partitions", T::UInt32, false},
    {u"Win32_DiskDrive", u"Size", T::UInt64, false},
    {u"Win32_DiskDrive", u"Index", T::UInt32, false},
    {u"Win32_DiskDrive", u"Capabilities", T::UInt16, true},
    {u"Win32_PhysicalMemory", u"MemoryType", T::UInt16, false},
    {u"Win32_PhysicalMemory", u"Capacity", T::UInt64, false},
    {u"Win32_PhysicalMemory", u"Speed", T::UInt32, false},
    {u"Win32_PhysicalMemory", u"FormFactor", T::UInt16, false},
    {u"Win32_PhysicalMemory", u"SMBIOSMemoryType", T::UInt32, false},
    {u"Win32_CacheMemory", u"ErrorCorrectType", T::UInt16, false},
    {u"Win32_CacheMemory", u"Location", T::UInt16, false},
    {u"Win32_CacheMemory", u"Level", T::UInt16, false},
    {u"Win32_CacheMemory", u"InstalledSize", T::UInt32, false},
    {u"Win32_CacheMemory", u"Availability", T::UInt16, false},
    {u"Win32_Processor", u"MaxClockSpeed", T::UInt32, false},
    {u"Win32_Processor", u"CurrentClockSpeed", T::UInt32, false},
    {u"Win32_Processor", u"L2CacheSize", T::UInt32, false},
    {u"Win32_Processor", u"L3CacheSize", T::UInt32, false},
    {u"Win32_Processor", u"NumberOfCores", T::UInt32, false},
    {u"Win32_Processor", u"NumberOfLogicalProcessors", T::UInt32, false},
    {u"Win32_Processor", u"Architecture", T::UInt16, false},
    {u"Win32_Processor", u"AddressWidth", T::UInt16, false},
    {u"Win32_Processor", u"DataWidth", T::UInt16, false},
    {u"Win32_Processor", u"Family", T::UInt16, false},
    {u"Win32_Processor", u"LoadPercentage", T::UInt16, false},
    {u"Win32_Processor", u"ProcessorType", T::UInt16, false},
    {u"Win32_QuickFixEngineering", u"InstallDate", T::DateTime, false},
    {u"Win32_Service", u"ProcessId", T::UInt32, false},
    {u"Win32_Service", u"AcceptStop", T::Boolean, false},
    {u"SoftwareLicensingProduct", u"LicenseStatus", T::UInt32, false},
    {u"SoftwareLicensingProduct", u"GracePeriodRemaining", T::UInt32, false},
    {u"SoftwareLicensingProduct", u"LicenseIsAddon", T::Boolean, false},
    {u"OfficeSoftwareProtectionProduct", u"LicenseStatus", T::UInt32, false},
    {u"OfficeSoftwareProtectionProduct", u"GracePeriodRemaining", T::UInt32, false},
    {u"OfficeSoftwareProtectionProduct", u"LicenseIsAddon", T::Boolean, false},
    // CIM_ManagedSystemElement and CIM_LogicalDevice, inherited by every device class.
    {nullptr, u"InstallDate", T::DateTime, false},
    {nullptr, u"Availability", T::UInt16, false},
    {nullptr, u"ConfigManagerErrorCode", T::UInt32, false},
    {nullptr, u"ConfigManagerUserConfig", T::Boolean, false},
    {nullptr, u"ErrorCleared", T::Boolean, false},
    {nullptr, u"LastErrorCode", T::UInt32, false},
    {nullptr, u"PNPDeviceID", T::String, false},
    {nullptr, u"PowerManagementCapabilities", T::UInt16, true},
    {nullptr, u"PowerManagementSupported", T::Boolean, false},
    {nullptr, u"StatusInfo", T::UInt16, false},
};

char16_t Fold(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

bool Same(std::u16string_view a, const char16_t* b)
{
    std::size_t i = 0;
    for (; b[i]; ++i) {
        if (i >= a.size() || Fold(a[i]) != Fold(b[i]))
            return false;
    }
    return i == a.size();
}

bool ParseInteger(std::u16string_view text, bool isSigned, long long& out)
{
    if (text.empty() || text.size() > 20)
        return false;
    std::string narrow;
    for (char16_t c : text) {
        if (!((c >= u'0' && c <= u'9') || (isSigned && c == u'-' && narrow.empty())))
            return false;
        narrow += static_cast<char>(c);
    }
    errno = 0;
    char* end = nullptr;
    if (isSigned) {
        out = std::strtoll(narrow.c_str(), &end, 10);
    } else {
        const unsigned long long value = std::strtoull(narrow.c_str(), &end, 10);
        if (value > static_cast<unsigned long long>(std::numeric_limits<long long>::max()))
            return false;
        out = static_cast<long long>(value);
    }
    return errno == 0 && end && *end == '\0';
}

bool ScalarFromText(CimType type, std::u16string_view text, CWmiValue& value)
{
    long long number = 0;
    switch (type) {
    case T::String:
    case T::DateTime:
        value = CWmiValue::String(std::u16string(text));
        return true;
    case T::UInt64:
    case T::SInt64: {
        std::u16string_view digits = text;
        if (type == T::SInt64 && !digits.empty() && digits.front() == u'-')
            digits.remove_prefix(1);
        if (digits.empty() || digits.size() > 20)
            return false;
        for (char16_t c : digits) {
            if (c < u'0' || c > u'9')
                return false;
        }
        value = CWmiValue::String(std::u16string(text));
        return true;
    }
    case T::Boolean:
        if (text == u"TRUE" || text == u"FALSE") {
            value = CWmiValue::Boolean(text == u"TRUE");
            return true;
        }
        return false;
    case T::Real32:
    case T::Real64: {
        // wmic prints reals in plain ASCII; anything else must not be cut to bytes for strtod.
        if (std::any_of(text.begin(), text.end(), [](char16_t c) {
                return !((c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'+' || c == u'e' || c == u'E');
            }))
            return false;
        std::string narrow(text.begin(), text.end());
        char* end = nullptr;
        const double real = std::strtod(narrow.c_str(), &end);
        if (narrow.empty() || *end)
            return false;
        value = CWmiValue::Real(type == T::Real32 ? CWmiValue::kR4 : CWmiValue::kR8, real);
        return true;
    }
    default:
        break;
    }
    const bool isSigned = type == T::SInt8 || type == T::SInt16 || type == T::SInt32;
    if (!ParseInteger(text, isSigned, number))
        return false;
    struct Range {
        long long low, high;
        CWmiValue::Type variant;
    };
    Range range{};
    switch (type) {
    case T::UInt8: range = {0, 255, CWmiValue::kUI1}; break;
    case T::SInt8: range = {-128, 127, CWmiValue::kI2}; break;
    case T::UInt16: range = {0, 65535, CWmiValue::kI4}; break;
    case T::SInt16: range = {-32768, 32767, CWmiValue::kI2}; break;
    case T::UInt32: range = {0, 4294967295LL, CWmiValue::kI4}; break;
    default: range = {-2147483648LL, 2147483647LL, CWmiValue::kI4}; break;
    }
    if (number < range.low || number > range.high)
        return false;
    value = CWmiValue::Integer(range.variant, static_cast<std::int32_t>(static_cast<std::uint32_t>(number)));
    return true;
}

CWmiValue::Type ElementVariant(CimType type)
{
    CWmiValue probe;
    ScalarFromText(type, type == T::Boolean ? u"TRUE" : u"0", probe);
    return static_cast<CWmiValue::Type>(probe.type);
}

// The elements of {a,"b",c}: split at commas outside quotes, quotes removed.
bool SplitArray(std::u16string_view text, std::vector<std::u16string>& elements)
{
    if (text.size() < 2 || text.front() != u'{' || text.back() != u'}')
        return false;
    text = text.substr(1, text.size() - 2);
    if (text.empty())
        return true;
    std::u16string element;
    bool quoted = false;
    for (char16_t c : text) {
        if (c == u'"') {
            quoted = !quoted;
        } else if (c == u',' && !quoted) {
            elements.push_back(std::move(element));
            element.clear();
        } else {
            element += c;
        }
    }
    if (quoted)
        return false;
    elements.push_back(std::move(element));
    return true;
}

} // namespace

std::optional<CimPropertyType> CimTypeOf(std::u16string_view className, std::u16string_view property)
{
    for (const Entry& entry : kTable) {
        if (entry.className && Same(className, entry.className) && Same(property, entry.property))
            return CimPropertyType{entry.type, entry.array};
    }
    for (const Entry& entry : kTable) {
        if (!entry.className && Same(property, entry.property))
            return CimPropertyType{entry.type, entry.array};
    }
    return std::nullopt;
}

std::vector<std::u16string> CimClassProperties(std::u16string_view className)
{
    std::vector<std::u16string> properties;
    for (const Entry& entry : kTable) {
        if (entry.className && Same(className, entry.className))
            properties.emplace_back(entry.property);
    }
    return properties;
}

bool CimValueFromText(const CimPropertyType& type, std::u16string_view text, CWmiValue& value)
{
    if (text.empty()) {
        value = CWmiValue::Null();
        return true;
    }
    if (!type.array)
        return ScalarFromText(type.type, text, value);
    std::vector<std::u16string> texts;
    if (!SplitArray(text, texts))
        return false;
    std::vector<CWmiValue> elements(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (!ScalarFromText(type.type, texts[i], elements[i]))
            return false;
    }
    value = CWmiValue::Array(ElementVariant(type.type), std::move(elements));
    return true;
}

CWmiValue UntypedValueFromText(std::u16string_view text)
{
    CWmiValue value;
    if (!CimValueFromText(CimPropertyType{T::String, true}, text, value))
        CimValueFromText(CimPropertyType{T::String, false}, text, value);
    return value;
}
