#include "inventory/UserSoftwareFile.h"

#include <string_view>

#include "foundation/MD5.h"
#include "foundation/TextPlatform.h"
#include "platform/ScanFiles.h"

namespace {

constexpr std::string_view kFormat = "assetscan user software\t";
constexpr std::string_view kVersion = "1";
constexpr std::string_view kLineEnd = "\r\n";
constexpr char kHex[] = "0123456789ABCDEF";

void AppendField(std::string& out, const std::u16string& text)
{
    out += '\t';
    for (char16_t unit : text) {
        if (unit >= 0x20 && unit < 0x7F && unit != u'%') {
            out += static_cast<char>(unit);
            continue;
        }
        out += '%';
        for (int shift = 12; shift >= 0; shift -= 4)
            out += kHex[(unit >> shift) & 0xF];
    }
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// One field's text; false for anything Encode does not write.
bool DecodeField(std::string_view field, std::u16string& text)
{
    text.clear();
    for (std::size_t i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (c != '%') {
            if (c < 0x20 || c >= 0x7F)
                return false;
            text += static_cast<char16_t>(c);
            continue;
        }
        if (field.size() - i < 5)
            return false;
        unsigned unit = 0;
        for (std::size_t k = 1; k <= 4; ++k) {
            const int digit = HexValue(field[i + k]);
            if (digit < 0)
                return false;
            unit = unit * 16 + static_cast<unsigned>(digit);
        }
        text += static_cast<char16_t>(unit);
        i += 4;
    }
    return true;
}

std::vector<std::string_view> SplitFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t tab = line.find('\t');
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos)
            return fields;
        line.remove_prefix(tab + 1);
    }
}

}  // namespace

std::string CUserSoftwareFile::Encode(const std::vector<UserSoftwareList>& lists)
{
    std::string out;
    out.append(kFormat).append(kVersion).append(kLineEnd);
    for (const UserSoftwareList& list : lists) {
        out += "profile";
        AppendField(out, list.sid);
        out.append(kLineEnd);
        for (const SoftwareItem& item : list.items) {
            out += "item";
            AppendField(out, item.GetName().GetWideString());
            AppendField(out, item.GetVersion().GetWideString());
            AppendField(out, item.GetInstallDate().GetWideString());
            out.append(kLineEnd);
        }
    }
    const std::string digest = MD5::HexDigest(out.data(), out.size());
    out.append("end\t").append(digest).append(kLineEnd);
    return out;
}

UserSoftwareFileState CUserSoftwareFile::Decode(const std::string& bytes, std::vector<UserSoftwareList>& lists)
{
    lists.clear();
    const std::string_view all(bytes);
    if (all.size() > kMaxFileBytes)
        return UserSoftwareFileState::kTooLarge;
    if (all.substr(0, kFormat.size()) != kFormat) {
        // An empty file, or one that ends inside the first line, was cut short.
        return kFormat.substr(0, all.size()) == all ? UserSoftwareFileState::kDamaged : UserSoftwareFileState::kForeign;
    }
    const std::size_t firstEnd = all.find(kLineEnd);
    if (firstEnd == std::string_view::npos)
        return UserSoftwareFileState::kDamaged;
    if (all.substr(kFormat.size(), firstEnd - kFormat.size()) != kVersion)
        return UserSoftwareFileState::kUnknownVersion;

    // The end line comes last and carries the digest of everything before it.
    constexpr std::size_t kEndLineSize = 4 + 32 + 2;
    if (all.size() < firstEnd + 2 + kEndLineSize)
        return UserSoftwareFileState::kDamaged;
    const std::size_t endLine = all.size() - kEndLineSize;
    const std::string_view end = all.substr(endLine);
    if (end.substr(0, 4) != "end\t" || end.substr(36) != kLineEnd ||
        end.substr(4, 32) != MD5::HexDigest(all.data(), endLine))
        return UserSoftwareFileState::kDamaged;

    std::vector<UserSoftwareList> read;
    std::string_view body = all.substr(firstEnd + 2, endLine - firstEnd - 2);
    while (!body.empty()) {
        const std::size_t lineEnd = body.find(kLineEnd);
        if (lineEnd == std::string_view::npos)
            return UserSoftwareFileState::kDamaged;
        const std::vector<std::string_view> fields = SplitFields(body.substr(0, lineEnd));
        body.remove_prefix(lineEnd + 2);
        if (fields[0] == "profile" && fields.size() == 2) {
            UserSoftwareList list;
            if (!DecodeField(fields[1], list.sid) || list.sid.empty())
                return UserSoftwareFileState::kDamaged;
            read.push_back(std::move(list));
        } else if (fields[0] == "item" && fields.size() == 4 && !read.empty()) {
            std::u16string text[3];
            for (int i = 0; i < 3; ++i) {
                if (!DecodeField(fields[i + 1], text[i]))
                    return UserSoftwareFileState::kDamaged;
            }
            if (text[0].empty())
                return UserSoftwareFileState::kDamaged;
            read.back().items.emplace_back(CWString(text[0]), CWString(text[1]), CWString(text[2]));
        } else {
            return UserSoftwareFileState::kDamaged;
        }
    }
    lists = std::move(read);
    return UserSoftwareFileState::kRead;
}

UserSoftwareFileState CUserSoftwareFile::Load(std::vector<UserSoftwareList>& lists)
{
    lists.clear();
    if (m_path.empty())
        return UserSoftwareFileState::kMissing;
    std::string bytes;
    switch (HD_ReadFileUpTo(m_path.c_str(), kMaxFileBytes, bytes)) {
    case FileRead::kRead:
        return Decode(bytes, lists);
    case FileRead::kEmpty:
        return Decode(std::string(), lists);
    case FileRead::kMissing:
        return UserSoftwareFileState::kMissing;
    case FileRead::kTooLarge:
        return UserSoftwareFileState::kTooLarge;
    case FileRead::kUnreadable:
        break;
    }
    return UserSoftwareFileState::kUnreadable;
}

bool CUserSoftwareFile::Save(const std::vector<UserSoftwareList>& lists)
{
    if (m_path.empty())
        return true;
    return HD_ReplaceFileContents(m_path.c_str(), Encode(lists));
}

const char16_t* CUserSoftwareFile::Describe(UserSoftwareFileState state)
{
    switch (state) {
    case UserSoftwareFileState::kRead:
        return u"read";
    case UserSoftwareFileState::kMissing:
        return u"missing";
    case UserSoftwareFileState::kForeign:
        return u"not a list of this program";
    case UserSoftwareFileState::kUnknownVersion:
        return u"of an unknown version";
    case UserSoftwareFileState::kDamaged:
        return u"cut short or damaged";
    case UserSoftwareFileState::kTooLarge:
        return u"too large";
    case UserSoftwareFileState::kUnreadable:
        return u"unreadable";
    }
    return u"unreadable";
}
