#pragma once

// The CIM types of the WMI properties the inventory reads, and how WMI hands each type to a
// client: 8-bit unsigned as VT_UI1, 16-bit signed as VT_I2, the other integers up to 32 bits as
// VT_I4 (unsigned 32-bit values in their signed form), 64-bit integers and date-times as text,
// booleans as VT_BOOL, arrays as SAFEARRAYs of their element's variant type.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/WmiValue.h"

enum class CimType { String, Boolean, UInt8, SInt8, UInt16, SInt16, UInt32, SInt32, UInt64, SInt64, Real32, Real64, DateTime };

struct CimPropertyType {
    CimType type = CimType::String;
    bool array = false;
};

// The schema's type of a property of a class (names compare ignoring case); none for a property
// the table does not know.
std::optional<CimPropertyType> CimTypeOf(std::u16string_view className, std::u16string_view property);

// The properties the table gives a class of its own (not the rows every device class shares):
// what a recording of the class can be asked for; none for a class the table does not know.
std::vector<std::u16string> CimClassProperties(std::u16string_view className);

// A value from its text as wmic /format:list prints it: empty for NULL, arrays as {a,b} with
// string elements quoted. False for text that is no value of the type (a number that is none or
// out of range, a boolean other than TRUE / FALSE, an array without braces).
bool CimValueFromText(const CimPropertyType& type, std::u16string_view text, CWmiValue& value);

// The same for a property of no known type: a string, or a string array for text in braces.
CWmiValue UntypedValueFromText(std::u16string_view text);
