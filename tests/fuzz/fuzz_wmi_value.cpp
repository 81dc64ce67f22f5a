// WMI values of any type and shape as the platform hands them over, and CIM date-times of any
// text: text conversion, array joining and date parsing never fail in a way other than saying so.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

#include "config/WmiDateTime.h"
#include "fuzz/FuzzCheck.h"
#include "platform/WmiValue.h"

namespace {

constexpr CWmiValue::Type kTypes[] = {
    CWmiValue::kEmpty, CWmiValue::kNull, CWmiValue::kI2,   CWmiValue::kI4,   CWmiValue::kR4,
    CWmiValue::kR8,    CWmiValue::kDate, CWmiValue::kBstr, CWmiValue::kDispatch, CWmiValue::kError,
    CWmiValue::kBool,  CWmiValue::kVariant, CWmiValue::kUnknown, CWmiValue::kI1, CWmiValue::kUI1,
    CWmiValue::kUI2,   CWmiValue::kUI4,  CWmiValue::kI8,   CWmiValue::kUI8,  CWmiValue::kInt,
    CWmiValue::kUInt};

CWmiValue Scalar(FuzzedDataProvider& input, CWmiValue::Type type)
{
    CWmiValue value;
    value.type = type;
    value.integer = input.ConsumeIntegral<std::int64_t>();
    value.real = input.ConsumeFloatingPoint<double>();
    const std::string bytes = input.ConsumeRandomLengthString(32);
    value.text = Utf16FromBytes(bytes);
    return value;
}

CWmiValue Value(FuzzedDataProvider& input)
{
    const CWmiValue::Type type = input.PickValueInArray(kTypes);
    if (!input.ConsumeBool())
        return Scalar(input, type);
    std::vector<CWmiValue> elements(input.ConsumeIntegralInRange<std::size_t>(0, 8));
    for (CWmiValue& element : elements)
        element = Scalar(input, input.ConsumeBool() ? type : input.PickValueInArray(kTypes));
    CWmiValue array = input.ConsumeBool() ? CWmiValue::Array(type, std::move(elements))
                                          : CWmiValue::UnreadableArray(type);
    return array;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const char16_t separator = input.ConsumeBool() ? u'.' : u',';
    const CWmiValue value = Value(input);
    std::u16string text;
    if (!WmiValueToText(value, separator, text))
        FUZZ_CHECK(text.empty());
    text.clear();
    if (!WmiArrayToText(value, separator, text))
        FUZZ_CHECK(text.empty());

    const std::string date = input.ConsumeRemainingBytesAsString();
    const SYSTEMTIME fields = CimDateTimeFields(date);
    FILETIME fileTime{};
    (void)SystemTimeToFileTimeChecked(fields, fileTime);
    std::int64_t seconds = 0;
    int scanned = 0;
    const std::string terminated(date.c_str());
    if (HD_WmiDateTimeToTime(terminated.c_str(), seconds, scanned))
        FUZZ_CHECK(scanned == 6);
    FUZZ_CHECK(scanned >= 0 && scanned <= 6);
    return 0;
}
