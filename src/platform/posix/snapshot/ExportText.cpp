#include "platform/posix/snapshot/ExportText.h"

#include <fstream>
#include <iterator>

#include "foundation/CodePages.h"

CSnapshotError::CSnapshotError(const std::string& file, int line, const std::string& reason)
    : std::runtime_error(file + ":" + std::to_string(line) + ": " + reason)
{
}

std::u16string ExportText(const std::string& bytes)
{
    std::u16string text;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const bool bom = bytes.size() >= 2 && b[0] == 0xFF && b[1] == 0xFE;
    // Some tools write UTF-16 without the mark: ASCII text then has every second byte zero.
    const bool unmarked = !bom && bytes.size() >= 2 && b[0] != 0 && b[1] == 0;
    if (bom || unmarked) {
        for (std::size_t i = bom ? 2 : 0; i + 1 < bytes.size(); i += 2)
            text += static_cast<char16_t>(b[i] | (b[i + 1] << 8));
    } else {
        std::string_view body(bytes);
        if (body.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
            body.remove_prefix(3);
        if (!HD_PortableMultiByteToWide(HD_CP_UTF8, body, true, text))
            HD_PortableMultiByteToWide(HD_CP_1252, body, false, text);
    }
    // A tool that adds its mark to a text that already has one leaves two (or more).
    const std::size_t marks = text.find_first_not_of(u'\xFEFF');
    text.erase(0, marks == std::u16string::npos ? text.size() : marks);
    return text;
}

std::vector<std::u16string> ExportLines(const std::string& bytes)
{
    std::vector<std::u16string> lines = ExportRawLines(ExportText(bytes));
    for (std::u16string& line : lines) {
        while (!line.empty() && line.back() == u'\r')
            line.pop_back();
    }
    if (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

std::vector<std::u16string> ExportRawLines(std::u16string_view text)
{
    std::vector<std::u16string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find(u'\n', start);
        if (end == std::u16string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string ReadSnapshotFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw CSnapshotError(path, 0, "cannot be read");
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw CSnapshotError(path, 0, "cannot be read");
    return bytes;
}

std::u16string FoldName(std::u16string_view name)
{
    std::u16string folded(name);
    for (char16_t& c : folded) {
        if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
            c = static_cast<char16_t>(c + 32);
    }
    return folded;
}

bool SameName(std::u16string_view a, std::u16string_view b)
{
    return a.size() == b.size() && FoldName(a) == FoldName(b);
}

std::string Utf8(std::u16string_view text)
{
    std::string out;
    HD_PortableWideToMultiByte(HD_CP_UTF8, text, '?', out);
    return out;
}

std::u16string Utf16(std::string_view utf8)
{
    std::u16string out;
    HD_PortableMultiByteToWide(HD_CP_UTF8, utf8, false, out);
    return out;
}

std::u16string Trim(std::u16string_view text)
{
    std::size_t begin = 0, end = text.size();
    while (begin < end && (text[begin] == u' ' || text[begin] == u'\t'))
        ++begin;
    while (end > begin && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return std::u16string(text.substr(begin, end - begin));
}
