#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "config/CCredentialCodec.h"
#include "foundation/CWString.h"

// The credential key: the first 24 bytes of a printable-ASCII text. Wiped when it goes away;
// it is never copied into anything that outlives the encryption or decryption that needs it.
class CCredentialKey {
public:
    CCredentialKey() = default;
    ~CCredentialKey() { Clear(); }
    CCredentialKey(const CCredentialKey&) = delete;
    CCredentialKey& operator=(const CCredentialKey&) = delete;

    // False, and the key stays unset, when the text is shorter than 24 bytes or one of the
    // first 24 is not printable ASCII (0x20-0x7E). Bytes after the 24th are ignored.
    bool SetFromText(std::span<const std::uint8_t> text);
    bool IsSet() const { return m_set; }
    CCredentialCodec::Key Bytes() const { return CCredentialCodec::Key(m_bytes); }
    void Clear();

private:
    std::array<std::uint8_t, CCredentialCodec::kKeySize> m_bytes{};
    bool m_set = false;
};

// Where the key comes from. `reason` tells why there is none; it never holds key material.
class CCredentialKeySource {
public:
    virtual ~CCredentialKeySource() = default;
    virtual bool LoadKey(CCredentialKey& key, std::string& reason) = 0;
};

// The key file of the installation, "credentials.key" in the application directory
// (see platform/KeyFile.h for its protection).
class CCredentialKeyFile : public CCredentialKeySource {
public:
    static constexpr const char* kFileName = "credentials.key";

    explicit CCredentialKeyFile(std::string path) : m_path(std::move(path)) {}
    bool LoadKey(CCredentialKey& key, std::string& reason) override;
    const std::string& Path() const { return m_path; }

    // Writes a key text to a key file in the protected form that LoadKey reads (for the
    // installation and for tests). Refuses a text that is not a valid key.
    static bool Write(const std::string& path, const std::string& keyText);

private:
    std::string m_path;
};

// Encrypts and decrypts stored passwords, loading the key for each call and dropping it after.
// Without a key both directions fail: nothing is ever stored in the clear.
class CCredentialCipher {
public:
    explicit CCredentialCipher(std::unique_ptr<CCredentialKeySource> keySource);
    virtual ~CCredentialCipher();

    // The current form of the text up to its NUL. An empty text gives the empty form (and needs
    // no key). False, with `letters` empty, when no key is available.
    virtual bool EncryptCredential(const char* plain, CWString& letters);
    // The plain text of a current-form value, taken as narrow (ANSI) text. An empty value gives
    // the empty text. False, with `plain` empty, when no key is available.
    virtual bool DecryptCredential(const char* letters, CWString& plain);
    // True when the key decrypts a current-form value to a text and its zero fill (see
    // CCredentialCodec::DecryptsToPaddedText); false when it does not or there is no key.
    virtual bool KeyDecryptsToPaddedText(const char* letters);
    // The old form; needs no key. Writes at most destSize - 1 bytes and a NUL.
    static std::size_t DecodeOldCredential(const char* stored, char* dest, std::size_t destSize)
    {
        return CCredentialCodec::DecodeOldForm(stored, dest, destSize);
    }

    // Why the last failing call had no key (empty after a success). Holds no secret.
    const std::string& LastKeyProblem() const { return m_lastKeyProblem; }

private:
    bool LoadKey(CCredentialKey& key);

    std::unique_ptr<CCredentialKeySource> m_keySource;
    std::string m_lastKeyProblem;
};
