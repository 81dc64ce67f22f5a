// Code-page conversions and the case-insensitive operations of CWString on any text. Text that a
// code page can hold survives the trip through it unchanged.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "foundation/CWString.h"
#include "foundation/CodePages.h"
#include "fuzz/FuzzCheck.h"

namespace {

constexpr std::uint32_t kPages[] = {HD_CP_1252, HD_CP_28591, HD_CP_UTF8};

void BytesFirst(std::uint32_t page, const std::string& bytes)
{
    std::u16string wide;
    FUZZ_CHECK(HD_PortableMultiByteToWide(page, bytes, false, wide));
    std::u16string strict;
    const bool wellFormed = HD_PortableMultiByteToWide(page, bytes, true, strict);
    if (page != HD_CP_UTF8) {
        FUZZ_CHECK(wellFormed && strict == wide && wide.size() == bytes.size());
    } else if (!wellFormed) {
        FUZZ_CHECK(strict.empty());
        return;
    }
    FUZZ_CHECK(strict == wide);
    std::string back;
    FUZZ_CHECK(HD_PortableWideToMultiByte(page, wide, '?', back));
    if (page != HD_CP_1252) {
        FUZZ_CHECK(back == bytes);
        return;
    }
    // Windows-1252 leaves a few bytes undefined: they may come back as the replacement.
    FUZZ_CHECK(back.size() == bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i)
        FUZZ_CHECK(back[i] == bytes[i] || back[i] == '?');
}

void WideFirst(std::uint32_t page, const std::u16string& wide)
{
    std::string bytes;
    FUZZ_CHECK(HD_PortableWideToMultiByte(page, wide, '?', bytes));
    std::u16string back;
    FUZZ_CHECK(HD_PortableMultiByteToWide(page, bytes, false, back));
    if (page == HD_CP_UTF8) {
        bool paired = true;
        for (std::size_t i = 0; i < wide.size(); ++i) {
            const char16_t c = wide[i];
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF)
                ++i;
            else if (c >= 0xD800 && c <= 0xDFFF)
                paired = false;
        }
        if (paired)
            FUZZ_CHECK(back == wide);
    } else if (bytes.find('?') == std::string::npos) {
        FUZZ_CHECK(back == wide);
    }
}

void CaseInsensitive(const std::u16string& text, const std::u16string& pattern, int start)
{
    const CWString subject(text);
    const CWString wanted(pattern);
    const int found = subject.FindNoCase(wanted, start);
    if (found >= 0) {
        FUZZ_CHECK(found >= (start < 0 ? 0 : start));
        FUZZ_CHECK(static_cast<std::size_t>(found) + pattern.size() <= text.size());
        FUZZ_CHECK(subject.EqualsAtNoCase(wanted, found, static_cast<int>(pattern.size())));
    }
    CWString upper(text);
    upper.MakeUpper();
    CWString lower(text);
    lower.MakeLower();
    FUZZ_CHECK(upper.GetLength() == text.size() && lower.GetLength() == text.size());
    FUZZ_CHECK(upper.EqualsAtNoCase(subject, 0, -1) && lower.EqualsAtNoCase(upper, 0, -1));
    (void)subject.EqualsAtNoCase(wanted, start, static_cast<int>(pattern.size()));
    (void)subject.StartsWith(wanted);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::uint32_t page = kPages[input.ConsumeIntegralInRange<std::size_t>(0, 2)];
    const int start = input.ConsumeIntegralInRange(-2, 40);
    const std::string patternBytes = input.ConsumeRandomLengthString(16);
    const std::string rest = input.ConsumeRemainingBytesAsString();

    BytesFirst(page, rest);
    const std::u16string wide = Utf16FromBytes(rest);
    WideFirst(page, wide);

    std::u16string pattern(patternBytes.begin(), patternBytes.end());
    CaseInsensitive(wide, pattern, start);
    return 0;
}
