#pragma once

#include <cstddef>
#include <cstdint>

// 32-bit numbers stored least significant byte first, as REG_DWORD data and the scan log's
// records hold them. A load of fewer than four bytes takes the missing high bytes as zero.
inline std::uint32_t HD_LoadLittleEndian32(const std::uint8_t* in, std::size_t size = 4)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4 && i < size; ++i)
        value |= std::uint32_t(in[i]) << (8 * i);
    return value;
}

inline void HD_StoreLittleEndian32(std::uint8_t* out, std::uint32_t value)
{
    for (std::size_t i = 0; i < 4; ++i)
        out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}
