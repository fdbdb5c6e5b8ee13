/*
 * Runs bytes through zlib's crc32_z and keeps the result in m_value, so input split over several
 * update calls gives the CRC of one run.
 */
#include "archive/Crc32.h"

#include <algorithm>

#include <zlib.h>

namespace Ptv::Archive {

std::uint32_t Crc32::of(const void* data, std::uint64_t size)
{
    Crc32 crc;
    crc.update(data, size);
    return crc.value();
}

void Crc32::update(const void* data, std::uint64_t size)
{
    const auto* bytes = static_cast<const Bytef*>(data);
    // zlib complements on entry and exit, so zero fits as the start.
    uLong crc = m_value;
    // crc32_z takes a size_t length: feed long runs in pieces.
    constexpr std::uint64_t piece = 1ull << 30;
    while (size > 0) {
        const std::uint64_t length = std::min(size, piece);
        crc = crc32_z(crc, bytes, static_cast<z_size_t>(length));
        bytes += length;
        size -= length;
    }
    m_value = static_cast<std::uint32_t>(crc);
}

} // namespace Ptv::Archive
