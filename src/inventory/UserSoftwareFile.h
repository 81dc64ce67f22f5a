#pragma once

// The scanner's own memory of the software installed for each user profile, so that a user's
// software stays listed while they are logged off and their hive is not loaded.
//
// File format (ASCII, CR LF line ends, fields separated by a tab):
//   assetscan user software<TAB>1              the format's name and version
//   profile<TAB><SID>                          starts a profile's list
//   item<TAB><name><TAB><version><TAB><date>   one uninstall entry, in the order it was listed
//   end<TAB><32 hex digits>                    MD5 of every byte before this line
// Text fields hold UTF-16: printable ASCII stands for itself except "%", and every other code
// unit (controls, tab, line breaks, "%", anything beyond ASCII, unpaired surrogates) is written
// as "%" and four upper-case hexadecimal digits. A file that lacks its end line or whose digest
// does not match was cut short or damaged and is not used.

#include <cstddef>
#include <string>
#include <vector>

#include "inventory/CSoftware.h"

struct UserSoftwareList {
    std::u16string sid;
    std::vector<SoftwareItem> items;  // name, version and install date
};

enum class UserSoftwareFileState { kRead, kMissing, kForeign, kUnknownVersion, kDamaged, kTooLarge, kUnreadable };

class CUserSoftwareFile {
public:
    // More than this is no file this program wrote.
    static constexpr std::size_t kMaxFileBytes = 16u << 20;

    // The file at path; an empty path remembers nothing (Load finds no file, Save writes none).
    explicit CUserSoftwareFile(std::string path) : m_path(std::move(path)) {}
    virtual ~CUserSoftwareFile() = default;

    // The lists of the file. Anything but kRead leaves lists empty.
    virtual UserSoftwareFileState Load(std::vector<UserSoftwareList>& lists);
    // Replaces the file with these lists (crash-safe: a temporary file and a rename). False, with
    // the thread's last error set, when the file keeps its previous content.
    virtual bool Save(const std::vector<UserSoftwareList>& lists);

    const std::string& GetPath() const { return m_path; }

    static std::string Encode(const std::vector<UserSoftwareList>& lists);
    static UserSoftwareFileState Decode(const std::string& bytes, std::vector<UserSoftwareList>& lists);
    // How the debug log names a state ("damaged", ...).
    static const char16_t* Describe(UserSoftwareFileState state);

private:
    std::string m_path;
};
