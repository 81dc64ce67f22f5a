// A recorded machine's wmic dump of any bytes, for a class the first byte picks: it loads or is
// refused with the file and line, never otherwise. What loaded is a class whose instances all have
// the same properties, among them every one the schema gives the class (NULL where the dump lacks
// it), each typed as the schema says, and "SELECT *" answers every instance.
// The rest of the input also goes, as one value's text, through every CIM type's reading.
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "platform/posix/snapshot/ExportText.h"
#include "platform/posix/snapshot/SnapshotWmi.h"
#include "platform/posix/wql/CimTypes.h"

namespace {

// Classes with typed properties in the schema, one with typed arrays, and one without any.
const char16_t* const kClasses[] = {u"Win32_OperatingSystem", u"Win32_NetworkAdapter",  u"Win32_Processor",
                                    u"Win32_BIOS",            u"Win32_ComputerSystem",  u"Win32_DiskDrive",
                                    u"Win32_PhysicalMemory",  u"Win32_VideoController", u"Win32_SystemEnclosure",
                                    u"CIM_LogicalDevice",     u"Unknown_Class"};

// The variant an element (or scalar) of each CIM type arrives as.
CWmiValue::Type Variant(CimType type)
{
    switch (type) {
    case CimType::Boolean: return CWmiValue::kBool;
    case CimType::UInt8: return CWmiValue::kUI1;
    case CimType::SInt8: case CimType::SInt16: return CWmiValue::kI2;
    case CimType::UInt16: case CimType::UInt32: case CimType::SInt32: return CWmiValue::kI4;
    case CimType::Real32: return CWmiValue::kR4;
    case CimType::Real64: return CWmiValue::kR8;
    default: return CWmiValue::kBstr;
    }
}

bool IsDecimal(std::u16string_view text, bool isSigned)
{
    if (isSigned && !text.empty() && text.front() == u'-')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// A value that is not NULL has the shape of its type, and each element the type's variant.
void CheckVariant(const CimPropertyType& type, const CWmiValue& value)
{
    if (value.type == CWmiValue::kNull)
        return;
    FUZZ_CHECK(value.isArray == type.array);
    const std::vector<CWmiValue> scalar{value};
    for (const CWmiValue& element : type.array ? value.elements : scalar) {
        FUZZ_CHECK(element.type == Variant(type.type));
        FUZZ_CHECK(!element.isArray);
    }
}

// A value read as a type holds what the text says, in that type's variant.
void CheckTyped(const CimPropertyType& type, std::u16string_view text, const CWmiValue& value)
{
    if (text.empty()) {
        FUZZ_CHECK(value.type == CWmiValue::kNull);
        return;
    }
    FUZZ_CHECK(value.type != CWmiValue::kNull);
    CheckVariant(type, value);
    if (type.array)
        return;
    switch (type.type) {
    case CimType::UInt8: case CimType::UInt16: case CimType::UInt32: case CimType::UInt64:
        FUZZ_CHECK(IsDecimal(text, false));
        break;
    case CimType::SInt8: case CimType::SInt16: case CimType::SInt32: case CimType::SInt64:
        FUZZ_CHECK(IsDecimal(text, true));
        break;
    case CimType::Real32: case CimType::Real64:
        for (char16_t c : text)
            FUZZ_CHECK(c > 0x20 && c < 0x7F);
        break;
    case CimType::Boolean:
        FUZZ_CHECK(text == u"TRUE" || text == u"FALSE");
        break;
    default:
        FUZZ_CHECK(value.text == text);
        break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::u16string className = kClasses[data[0] % (sizeof kClasses / sizeof *kClasses)];
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    for (int type = 0; type <= int(CimType::DateTime); ++type) {
        for (bool array : {false, true}) {
            const CimPropertyType cim{static_cast<CimType>(type), array};
            const std::u16string text = Utf16FromBytes(bytes.substr(0, 64));
            CWmiValue value;
            if (CimValueFromText(cim, text, value))
                CheckTyped(cim, text, value);
        }
    }

    CSnapshotWmi wmi;
    try {
        wmi.Load(bytes, "fuzz.wmi", className);
    } catch (const CSnapshotError& error) {
        FUZZ_CHECK(std::strncmp(error.what(), "fuzz.wmi:", 9) == 0);
        return 0;
    }
    bool refusedAgain = false;
    try {
        wmi.Load(bytes, "again.wmi", className);
    } catch (const CSnapshotError&) {
        refusedAgain = true;
    }
    FUZZ_CHECK(refusedAgain);

    const std::vector<CWqlInstance>* instances = wmi.Instances(className);
    FUZZ_CHECK(instances);
    for (const CWqlInstance& instance : *instances) {
        FUZZ_CHECK(!instance.empty() && instance.size() == instances->front().size());
        for (const auto& [name, value] : instance) {
            bool inFirst = false;
            for (const auto& first : instances->front())
                inFirst = inFirst || SameName(first.first, name);
            FUZZ_CHECK(inFirst);
            if (const auto type = CimTypeOf(className, name))
                CheckVariant(*type, value);
        }
        for (const std::u16string& property : CimClassProperties(className)) {
            bool present = false;
            for (const auto& entry : instance)
                present = present || SameName(entry.first, property);
            FUZZ_CHECK(present);
        }
    }
    const CWqlResult all = ExecuteWql(u"SELECT * FROM " + className, wmi);
    FUZZ_CHECK(all.status == 0 && all.rows.size() == instances->size());
    return 0;
}
