#include "config/CCredentialCodec.h"

#include "foundation/CAes.h"
#include "foundation/SecureZero.h"

namespace {

constexpr CAes::Block kZeroIv{};

// Every byte's quotient and remainder must land on a letter.
constexpr bool IsLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
static_assert(IsLetter(CCredentialCodec::kOldFormQuotientFirst) &&
              IsLetter(CCredentialCodec::kOldFormQuotientFirst + 255 / CCredentialCodec::kOldFormDivisor));
static_assert(IsLetter(CCredentialCodec::kOldFormRemainderFirst) &&
              IsLetter(CCredentialCodec::kOldFormRemainderFirst + CCredentialCodec::kOldFormDivisor - 1));

}  // namespace

std::string CCredentialCodec::EncodeLetters(std::span<const std::uint8_t> bytes)
{
    std::string letters;
    letters.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        letters.push_back(static_cast<char>('a' + (b >> 4)));
        letters.push_back(static_cast<char>('a' + (b & 0x0F)));
    }
    return letters;
}

std::vector<std::uint8_t> CCredentialCodec::DecodeLetters(std::string_view letters)
{
    std::vector<std::uint8_t> bytes(letters.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const unsigned hi = (static_cast<unsigned char>(letters[2 * i]) - 1u) & 0x0F;
        const unsigned lo = (static_cast<unsigned char>(letters[2 * i + 1]) - 1u) & 0x0F;
        bytes[i] = static_cast<std::uint8_t>((hi << 4) | lo);
    }
    return bytes;
}

std::string CCredentialCodec::EncryptToLetters(std::string_view plain, Key key)
{
    const std::size_t nul = plain.find('\0');
    if (nul != std::string_view::npos)
        plain = plain.substr(0, nul);
    const std::size_t padded =
        (plain.size() + CAes::kBlockSize - 1) / CAes::kBlockSize * CAes::kBlockSize;
    std::vector<std::uint8_t> data(padded, 0);
    for (std::size_t i = 0; i < plain.size(); ++i)
        data[i] = static_cast<std::uint8_t>(plain[i]);

    CAes aes(key);
    aes.EncryptCbc(data, kZeroIv);
    std::string letters = EncodeLetters(data);
    SecureZero(data.data(), data.size());
    return letters;
}

std::string CCredentialCodec::DecryptFromLetters(std::string_view letters, Key key)
{
    std::vector<std::uint8_t> data = DecodeLetters(letters);
    const std::size_t whole = data.size() / CAes::kBlockSize * CAes::kBlockSize;
    std::span<std::uint8_t> blocks(data.data(), whole);

    CAes aes(key);
    aes.DecryptCbc(blocks, kZeroIv);
    std::size_t end = 0;
    while (end < whole && data[end] != 0)
        ++end;
    std::string plain(reinterpret_cast<const char*>(data.data()), end);
    SecureZero(data.data(), data.size());
    return plain;
}

bool CCredentialCodec::IsCurrentForm(std::string_view letters)
{
    constexpr std::size_t kBlockLetters = 2 * CAes::kBlockSize;
    return !letters.empty() && letters.size() % kBlockLetters == 0 &&
           letters.find_first_not_of("abcdefghijklmnop") == std::string_view::npos;
}

bool CCredentialCodec::DecryptsToPaddedText(std::string_view letters, Key key)
{
    if (!IsCurrentForm(letters))
        return false;
    std::vector<std::uint8_t> data = DecodeLetters(letters);
    CAes aes(key);
    aes.DecryptCbc(data, kZeroIv);
    std::size_t end = 0;
    while (end < data.size() && data[end] >= 0x20)
        ++end;
    std::size_t fill = end;
    while (fill < data.size() && data[fill] == 0)
        ++fill;
    const bool padded = end > 0 && fill == data.size() && data.size() - end < CAes::kBlockSize;
    SecureZero(data.data(), data.size());
    return padded;
}

std::size_t CCredentialCodec::DecodeOldForm(const char* stored, char* dest, std::size_t destSize)
{
    if (!dest || destSize == 0)
        return 0;
    std::size_t count = 0;
    if (stored) {
        for (const char* p = stored; p[0] && p[1] && p[2] && count + 1 < destSize; p += 3) {
            const int quotient = static_cast<unsigned char>(p[0]) - kOldFormQuotientFirst;
            const int remainder = static_cast<unsigned char>(p[1]) - kOldFormRemainderFirst;
            dest[count++] = static_cast<char>((quotient * kOldFormDivisor + remainder) & 0xFF);
        }
    }
    dest[count] = '\0';
    return count;
}
