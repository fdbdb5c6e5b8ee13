#pragma once

#include <cstddef>
#include <cstdint>

namespace Ptv::Core {

/// The published MurmurHash3 hash in its x86 32-bit variant over the bytes
/// (little-endian blocks, as on every platform this program runs on).
std::uint32_t murmurHash3x86_32(const void* data, std::size_t length, std::uint32_t seed = 0);

/// The same hash fed piece by piece, so that large inputs (files) need not
/// be held in memory: the pieces may have any sizes, the result equals the
/// one-shot hash of their concatenation.
class MurmurHash3x86_32
{
public:
    explicit MurmurHash3x86_32(std::uint32_t seed = 0);

    /// Adds the next bytes.
    void add(const void* data, std::size_t length);
    /// The hash of every byte added so far; more bytes may follow.
    std::uint32_t result() const;

private:
    void mixBlock(std::uint32_t block);

    std::uint32_t m_hash;
    std::uint64_t m_length = 0;
    unsigned char m_tail[4] = {0, 0, 0, 0};
    std::size_t m_tailSize = 0;
};

} // namespace Ptv::Core
