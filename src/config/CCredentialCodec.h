#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The two stored forms of a password in settings.ini, without the key handling:
// - current form: AES-192-CBC with a zero IV over the text zero-padded to whole blocks, each
//   cipher byte written as two letters 'a' + high nibble, 'a' + low nibble;
// - old form: three characters per byte, quotient and remainder by a small divisor shifted into
//   two letter ranges, then one random filler letter. It is only ever read, never written.
class CCredentialCodec {
public:
    static constexpr std::size_t kKeySize = 24;  // AES-192
    using Key = std::span<const std::uint8_t, kKeySize>;

    // The old form's scramble. These must equal the values of the agent that wrote the stored
    // passwords, or migrated passwords come out as different bytes; change them only together
    // with the agent.
    static constexpr int kOldFormDivisor = 26;
    static constexpr char kOldFormQuotientFirst = 'A';   // quotient 0..9   -> 'A'..'J'
    static constexpr char kOldFormRemainderFirst = 'a';  // remainder 0..25 -> 'a'..'z'

    // Two letters 'a'..'p' per byte, high nibble first.
    static std::string EncodeLetters(std::span<const std::uint8_t> bytes);
    // N / 2 bytes from N letters (an odd last letter is dropped); each letter gives the low four
    // bits of its code minus one, so any character decodes to something.
    static std::vector<std::uint8_t> DecodeLetters(std::string_view letters);

    // The plain text up to its first NUL, zero-padded to whole blocks (none added to an exact
    // multiple; an empty text gives an empty result), encrypted and written as letters.
    static std::string EncryptToLetters(std::string_view plain, Key key);
    // Inverse of EncryptToLetters: decrypts the whole blocks that the letters hold and returns the
    // bytes before the first zero byte. Invalid input yields whatever those bytes are.
    static std::string DecryptFromLetters(std::string_view letters, Key key);
    // True for a value EncryptToLetters can have made: a non-empty whole number of blocks, letters
    // 'a'..'p' only.
    static bool IsCurrentForm(std::string_view letters);
    // True when a current-form value decrypts under the key to what EncryptToLetters makes of a
    // text: bytes without control characters, then less than a block of zero fill. The fill
    // alone proves little (a wrong key seldom yields a zero byte at all); sixteen random bytes
    // pass as text about one time in eight.
    static bool DecryptsToPaddedText(std::string_view letters, Key key);

    // Decodes the old form into dest (destSize bytes, always NUL-terminated when destSize > 0),
    // stopping at the end of the text or at a group lacking its second or third character.
    // Returns the count of bytes written before the NUL.
    static std::size_t DecodeOldForm(const char* stored, char* dest, std::size_t destSize);
};
