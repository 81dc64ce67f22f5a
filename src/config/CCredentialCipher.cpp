#include "config/CCredentialCipher.h"

#include <vector>

#include "foundation/SecureZero.h"
#include "platform/KeyFile.h"

bool CCredentialKey::SetFromText(std::span<const std::uint8_t> text)
{
    Clear();
    if (text.size() < m_bytes.size())
        return false;
    for (std::size_t i = 0; i < m_bytes.size(); ++i) {
        if (text[i] < 0x20 || text[i] > 0x7E) {
            Clear();
            return false;
        }
        m_bytes[i] = text[i];
    }
    m_set = true;
    return true;
}

void CCredentialKey::Clear()
{
    SecureZero(m_bytes.data(), m_bytes.size());
    m_set = false;
}

bool CCredentialKeyFile::LoadKey(CCredentialKey& key, std::string& reason)
{
    key.Clear();
    std::vector<std::uint8_t> text;
    const KeyFileStatus status = HD_ReadKeyFile(m_path, text);
    bool ok = false;
    if (status != KeyFileStatus::Ok)
        reason = std::string("key file ") + m_path + " " + HD_KeyFileStatusText(status);
    else if (!key.SetFromText(text))
        reason = "key file " + m_path + " does not hold a key of 24 printable characters";
    else
        ok = true;
    SecureZero(text.data(), text.size());
    return ok;
}

bool CCredentialKeyFile::Write(const std::string& path, const std::string& keyText)
{
    std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(keyText.data()),
                                        keyText.size());
    CCredentialKey check;
    if (!check.SetFromText(bytes))
        return false;
    return HD_WriteKeyFile(path, bytes);
}

CCredentialCipher::CCredentialCipher(std::unique_ptr<CCredentialKeySource> keySource)
    : m_keySource(std::move(keySource))
{
}

CCredentialCipher::~CCredentialCipher() = default;

bool CCredentialCipher::LoadKey(CCredentialKey& key)
{
    m_lastKeyProblem.clear();
    if (m_keySource && m_keySource->LoadKey(key, m_lastKeyProblem))
        return true;
    if (m_lastKeyProblem.empty())
        m_lastKeyProblem = "no credential key source";
    return false;
}

bool CCredentialCipher::EncryptCredential(const char* plain, CWString& letters)
{
    letters.Clear();
    m_lastKeyProblem.clear();
    if (!plain || !*plain)
        return true;
    CCredentialKey key;
    if (!LoadKey(key))
        return false;
    letters = CWString(CCredentialCodec::EncryptToLetters(plain, key.Bytes()));
    return true;
}

bool CCredentialCipher::DecryptCredential(const char* letters, CWString& plain)
{
    plain.Clear();
    m_lastKeyProblem.clear();
    if (!letters || !*letters)
        return true;
    CCredentialKey key;
    if (!LoadKey(key))
        return false;
    std::string bytes = CCredentialCodec::DecryptFromLetters(letters, key.Bytes());
    plain = CWString(bytes);
    SecureZero(bytes.data(), bytes.size());
    return true;
}

bool CCredentialCipher::KeyDecryptsToPaddedText(const char* letters)
{
    CCredentialKey key;
    if (!letters || !LoadKey(key))
        return false;
    return CCredentialCodec::DecryptsToPaddedText(letters, key.Bytes());
}
