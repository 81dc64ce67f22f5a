#pragma once

#include <cstddef>

class CCredentialCipher;
class CSettings;

// Stored passwords in settings.ini: read in the current form, or in the old form and then
// rewritten in the current form; written back only ever encrypted.
class CCredentialSettings {
public:
    // Where one password lives: its current-form key and, if it has one, its old-form key.
    struct Entry {
        const char16_t* section;
        const char16_t* currentKey;
        const char16_t* oldKey;     // none: no old form
        bool deleteOldAfterMigration;  // else the old key is left with an empty value
    };
    static const Entry kAccount;      // GENERAL USERKEY / PASSWORD
    static const Entry kAlternative;  // GENERAL ALTUSERKEY / ALTPASSWORD
    static const Entry kProxy;        // PROXYSERVER USERKEY / PASSWORD
    static const Entry kUpstream;     // PROXYSERVER UPSTREAMPASSWORD

    enum class Result {
        Empty,          // nothing stored (for the upstream password: the member is unchanged)
        Decrypted,      // read from the current form
        Migrated,       // read from the old form and rewritten in the current form
        DecryptFailed,  // a current-form value but no key: the member is empty
        NotMigrated,    // read from the old form, which stays: no key, or the write failed
        WrongKey,       // read from the old form, which stays: the key does not decrypt the
                        // current-form values already stored
        Cut,            // a stored value too long to be read whole: the member is empty and the
                        // value must neither be migrated nor saved over
    };

    CCredentialSettings(CSettings& store, CCredentialCipher& cipher) : m_store(store), m_cipher(cipher) {}

    // Loads a password into `member` (a buffer of `size` bytes, always NUL-terminated),
    // migrating an old-form value. The upstream password (no old form) keeps the member's value
    // when nothing is stored. Before the first migration the key is checked against the
    // current-form values in the file; when it does not decrypt them, nothing is migrated by this
    // object and one line says so.
    Result Load(const Entry& entry, char* member, std::size_t size);

    // Writes the password encrypted to the entry's current-form key. False, and nothing is
    // written, when it cannot be encrypted.
    bool Save(const Entry& entry, const char* plain);

private:
    enum class KeyCheck { Unknown, Fits, Wrong };
    bool KeyFitsStoredValues();

    CSettings& m_store;
    CCredentialCipher& m_cipher;
    KeyCheck m_keyCheck = KeyCheck::Unknown;
};
