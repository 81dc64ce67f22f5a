// settings.ini as another program or a damaged disk may leave it: parse, query and edit any
// bytes. An entry written with plain names and value must read back the same, in this store and
// after the bytes are parsed again.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

#include "config/IniText.h"
#include "fuzz/FuzzCheck.h"

namespace {

// Names and values that the file format can carry unchanged: printable ASCII without the
// characters that delimit sections, entries, comments and quotes, and without outer blanks.
std::u16string PlainText(FuzzedDataProvider& input, bool allowEmpty)
{
    std::u16string text;
    for (char c : input.ConsumeRandomLengthString(24)) {
        if (c < 0x21 || c > 0x7E || c == '[' || c == ']' || c == '=' || c == ';' || c == '"' || c == '\'')
            continue;
        text.push_back(static_cast<char16_t>(c));
    }
    if (text.empty() && !allowEmpty)
        text = u"k";
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::u16string section = PlainText(input, false);
    const std::u16string key = PlainText(input, false);
    const std::u16string value = PlainText(input, true);
    const int operation = input.ConsumeIntegralInRange(0, 3);
    const std::string bytes = input.ConsumeRemainingBytesAsString();

    CIniText ini(bytes);
    std::u16string found;
    std::vector<std::u16string> entries;
    if (ini.FindValue(section, key, found))
        (void)CIniText::ParseProfileInt(CIniText::Unquote(found));
    (void)ini.SectionEntries(section, entries);
    for (const std::u16string& entry : entries)
        (void)CIniText::ParseProfileInt(entry);

    switch (operation) {
    case 0:
        ini.DeleteKey(section, key);
        break;
    case 1:
        ini.DeleteSection(section);
        break;
    case 2:
        ini.ReplaceSection(section, {key + u"=" + value});
        break;
    default:
        ini.SetValue(section, key, value);
        break;
    }
    if (operation >= 2) {
        FUZZ_CHECK(ini.FindValue(section, key, found));
        FUZZ_CHECK(found == value);
        CIniText reread(ini.Bytes());
        FUZZ_CHECK(reread.FindValue(section, key, found));
        FUZZ_CHECK(found == value);
    }
    return 0;
}
