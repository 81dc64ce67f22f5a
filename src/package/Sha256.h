#pragma once

// SHA-256 (FIPS 180-4), for the publisher id of a package's full name.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace package {

class Sha256 {
public:
    Sha256();
    void Update(const void* data, size_t size);
    std::array<uint8_t, 32> Final();

    // The digest of the bytes, as 64 lower-case hexadecimal digits.
    static std::string HexDigest(const void* data, size_t size);

private:
    void Block(const uint8_t* block);

    uint32_t m_state[8];
    uint8_t m_buffer[64];
    size_t m_buffered = 0;
    uint64_t m_length = 0;  // bytes hashed so far
};

}  // namespace package
