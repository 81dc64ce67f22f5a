#include "document/DocumentText.h"

#include <algorithm>

namespace {

bool IsRefusedControl(char16_t c)
{
    if (c == u'\t' || c == u'\n' || c == u'\r' || c == u'\0')
        return false;
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

}  // namespace

std::string HD_ToDocumentText(const CWString& text, std::uint32_t codePage)
{
    std::string narrow;
    const std::u16string& wide = text.GetWideString();
    if (std::none_of(wide.begin(), wide.end(), IsRefusedControl)) {
        text.ToNarrowStringInCodePage(narrow, codePage, '?');
        return narrow;
    }
    std::u16string replaced(wide);
    std::replace_if(replaced.begin(), replaced.end(), IsRefusedControl, u'?');
    CWString(replaced).ToNarrowStringInCodePage(narrow, codePage, '?');
    return narrow;
}
