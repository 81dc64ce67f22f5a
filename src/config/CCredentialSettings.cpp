#include "config/CCredentialSettings.h"

#include <cstring>
#include <string>

#include "config/CCredentialCipher.h"
#include "config/CSettings.h"
#include "config/ConfigLog.h"
#include "foundation/SecureZero.h"

const CCredentialSettings::Entry CCredentialSettings::kAccount{u"GENERAL", u"USERKEY", u"PASSWORD", true};
const CCredentialSettings::Entry CCredentialSettings::kAlternative{u"GENERAL", u"ALTUSERKEY", u"ALTPASSWORD",
                                                                   false};
const CCredentialSettings::Entry CCredentialSettings::kProxy{u"PROXYSERVER", u"USERKEY", u"PASSWORD", false};
const CCredentialSettings::Entry CCredentialSettings::kUpstream{u"PROXYSERVER", u"UPSTREAMPASSWORD", nullptr,
                                                                false};

namespace {

// The longest value the agent stores for a password of 255 bytes is 765 characters in the old
// form (three a byte) and 512 letters in the current one. A value that fills this buffer is
// longer than any of them and can only be seen cut.
constexpr int kStoredSize = 1024;

// Reads a stored value into a buffer of kStoredSize bytes; false when it filled the buffer.
bool ReadWhole(CSettings& store, char* buffer, const char16_t* section, const char16_t* key)
{
    return store.ReadText(buffer, kStoredSize, section, key, CWString()) < kStoredSize - 1;
}

// Copies the narrow form of `text` into the member and wipes the copy it made. False, with the
// member empty, when it does not fit.
bool StoreNarrow(const CWString& text, char* member, std::size_t size)
{
    std::string narrow = text.ToNarrowString();
    const bool fits = narrow.size() < size;
    const std::size_t count = fits ? narrow.size() : 0;
    std::memcpy(member, narrow.data(), count);
    member[count] = '\0';
    SecureZero(narrow.data(), narrow.size());
    return fits;
}

}  // namespace

CCredentialSettings::Result CCredentialSettings::Load(const Entry& entry, char* member, std::size_t size)
{
    if (!member || size == 0)
        return Result::Empty;
    char stored[kStoredSize];
    const bool whole = ReadWhole(m_store, stored, entry.section, entry.currentKey);
    if (!whole || stored[0]) {
        CWString plain;
        const bool ok = whole && m_cipher.DecryptCredential(stored, plain);
        SecureZero(stored, sizeof stored);
        if (!StoreNarrow(plain, member, size) || !whole)
            return Result::Cut;
        return ok ? Result::Decrypted : Result::DecryptFailed;
    }
    if (!entry.oldKey)
        return Result::Empty;

    if (!ReadWhole(m_store, stored, entry.section, entry.oldKey)) {
        SecureZero(stored, sizeof stored);
        member[0] = '\0';
        return Result::Cut;
    }
    char decoded[kStoredSize / 3 + 1];
    const std::size_t length = CCredentialCipher::DecodeOldCredential(stored, decoded, sizeof decoded);
    SecureZero(stored, sizeof stored);
    const bool fits = length < size;
    std::memcpy(member, decoded, fits ? length + 1 : 0);
    SecureZero(decoded, sizeof decoded);
    if (!fits) {
        member[0] = '\0';
        return Result::Cut;
    }
    if (!member[0])
        return Result::Empty;

    CWString letters;
    if (!m_cipher.EncryptCredential(member, letters))
        return Result::NotMigrated;
    if (!KeyFitsStoredValues())
        return Result::WrongKey;
    // The old form goes only once the new one is on disk, so a failed write loses nothing.
    if (!m_store.WriteString(entry.section, entry.currentKey, letters.GetWideText()))
        return Result::NotMigrated;
    if (entry.deleteOldAfterMigration)
        m_store.DeleteKey(entry.section, entry.oldKey);
    else
        m_store.WriteString(entry.section, entry.oldKey, u"");
    return Result::Migrated;
}

bool CCredentialSettings::KeyFitsStoredValues()
{
    if (m_keyCheck != KeyCheck::Unknown)
        return m_keyCheck == KeyCheck::Fits;
    // A migration under another key than the one the stored values were written with would put
    // the only copy of a password where nothing can read it.
    bool checked = false;
    for (const Entry* entry : {&kAccount, &kAlternative, &kProxy, &kUpstream}) {
        char stored[kStoredSize];
        // Values cut or not in the current form show nothing about the key.
        if (!ReadWhole(m_store, stored, entry->section, entry->currentKey) ||
            !CCredentialCodec::IsCurrentForm(stored))
            continue;
        checked = true;
        if (!m_cipher.KeyDecryptsToPaddedText(stored)) {
            m_keyCheck = KeyCheck::Wrong;
            HD_ConfigLog("CCredentialSettings::Load the credential key does not decrypt the stored passwords: "
                         "passwords in the old form are left as they are");
            return false;
        }
    }
    // With nothing to check against, the next migration asks again.
    if (checked)
        m_keyCheck = KeyCheck::Fits;
    return true;
}
bool CCredentialSettings::Save(const Entry& entry, const char* plain)
{
    CWString letters;
    if (!m_cipher.EncryptCredential(plain, letters))
        return false;
    return m_store.WriteString(entry.section, entry.currentKey, letters.GetWideText());
}
