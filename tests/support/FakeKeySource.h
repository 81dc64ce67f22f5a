#pragma once

#include <cstdint>
#include <string>

#include "config/CCredentialCipher.h"

// A credential key source for tests: a fixed test key, or none. Counts the loads.
class FakeKeySource : public CCredentialKeySource {
public:
    // Used only by tests; values encrypted with it are in the test files.
    static constexpr const char* kKeyText = "TestKey-0123456789abcdef";

    explicit FakeKeySource(bool available = true, int* loads = nullptr)
        : m_available(available), m_loads(loads)
    {
    }
    // The current form of a text under the test key, or under another key text of 24 bytes.
    static std::string CurrentForm(const std::string& plain, const char* keyText = kKeyText)
    {
        return CCredentialCodec::EncryptToLetters(
            plain, CCredentialCodec::Key(reinterpret_cast<const std::uint8_t*>(keyText), CCredentialCodec::kKeySize));
    }

    bool LoadKey(CCredentialKey& key, std::string& reason) override
    {
        if (m_loads)
            ++*m_loads;
        if (!m_available) {
            reason = "key file missing";
            return false;
        }
        return key.SetFromText({reinterpret_cast<const std::uint8_t*>(kKeyText), 24});
    }

private:
    bool m_available;
    int* m_loads;
};
