#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/CWString.h"

// MD5 message digest (RFC 1321). Feed bytes with Update, then Final once; Reset starts over.
class MD5 {
public:
    using Digest = std::array<std::uint8_t, 16>;

    MD5();
    virtual ~MD5() = default;

    void Reset();
    void Update(const void* data, std::size_t size);
    // Pads, returns the digest and leaves the object reset for a new message.
    Digest Final();

    // The digest of a NUL-terminated text's bytes (none: the empty text) as 32 lowercase
    // hexadecimal digits.
    virtual CWString DigestText(const char* text);

    // 32 lowercase hexadecimal digits of a whole buffer's digest.
    static std::string HexDigest(const void* data, std::size_t size);
    static std::string ToHex(const Digest& digest);

private:
    void Transform(const std::uint8_t block[64]);

    std::uint32_t state_[4];
    std::uint64_t length_ = 0;  // bytes seen so far
    std::uint8_t buffer_[64];
};
