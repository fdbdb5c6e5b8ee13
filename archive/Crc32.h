#pragma once

#include <cstdint>

namespace Ptv::Archive {

/// CRC-32 of the 7z format (IEEE 802.3 polynomial, reflected, initial value
/// all ones, result complemented), computed piece by piece.
class Crc32
{
public:
    /// The CRC of one run of bytes.
    static std::uint32_t of(const void* data, std::uint64_t size);

    /// Adds the bytes to the running CRC.
    void update(const void* data, std::uint64_t size);
    /// The CRC of every byte added so far.
    std::uint32_t value() const { return m_value; }

private:
    std::uint32_t m_value = 0;
};

} // namespace Ptv::Archive
