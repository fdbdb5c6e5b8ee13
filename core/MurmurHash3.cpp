/*
 * Hashes bytes in four-byte blocks: add() mixes whole blocks into m_hash and keeps the last zero
 * to three bytes in m_tail for the next call. result() folds that tail and the total length into a
 * copy of the state, so adding can go on afterwards.
 */
#include "core/MurmurHash3.h"

namespace Ptv::Core {

namespace {

constexpr std::uint32_t murmurC1 = 0xcc9e2d51;
constexpr std::uint32_t murmurC2 = 0x1b873593;

inline std::uint32_t murmurRotateLeft(std::uint32_t value, int bits)
{
    // bits must stay within 1 to 31, since a shift by 32 is undefined; the callers pass 13 and 15.
    return (value << bits) | (value >> (32 - bits));
}

inline std::uint32_t murmurReadBlock(const unsigned char* bytes)
{
    // Built byte by byte, so the data needs no alignment: 01 02 03 04 gives 0x04030201.
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
           std::uint32_t(bytes[3]) << 24;
}

inline std::uint32_t murmurScramble(std::uint32_t k)
{
    k *= murmurC1;
    k = murmurRotateLeft(k, 15);
    return k * murmurC2;
}

} // namespace

std::uint32_t murmurHash3x86_32(const void* data, std::size_t length, std::uint32_t seed)
{
    MurmurHash3x86_32 hash(seed);
    hash.add(data, length);
    return hash.result();
}

MurmurHash3x86_32::MurmurHash3x86_32(std::uint32_t seed)
    : m_hash(seed)
{
}

void MurmurHash3x86_32::mixBlock(std::uint32_t block)
{
    m_hash ^= murmurScramble(block);
    m_hash = murmurRotateLeft(m_hash, 13);
    m_hash = m_hash * 5 + 0xe6546b64;
}

void MurmurHash3x86_32::add(const void* data, std::size_t length)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    m_length += length;
    // Complete the block left over from the previous piece first.
    while (m_tailSize > 0 && m_tailSize < 4 && length > 0) {
        m_tail[m_tailSize++] = *bytes++;
        --length;
    }
    // With 3 bytes kept and 6 added, one completes this block, four go through the loop below and
    // one is kept.
    if (m_tailSize == 4) {
        mixBlock(murmurReadBlock(m_tail));
        m_tailSize = 0;
    }
    for (; length >= 4; bytes += 4, length -= 4)
        mixBlock(murmurReadBlock(bytes));
    for (; length > 0; --length)
        m_tail[m_tailSize++] = *bytes++;
}

std::uint32_t MurmurHash3x86_32::result() const
{
    std::uint32_t h = m_hash;
    std::uint32_t k = 0;
    // At most 3 here, because add() mixes a full tail at once.
    switch (m_tailSize) {
    case 3:
        k ^= std::uint32_t(m_tail[2]) << 16;
        [[fallthrough]];
    case 2:
        k ^= std::uint32_t(m_tail[1]) << 8;
        [[fallthrough]];
    case 1:
        k ^= m_tail[0];
        h ^= murmurScramble(k);
        break;
    default:
        break;
    }

    // The length is mixed in as a 32-bit value, as the reference does.
    h ^= std::uint32_t(m_length);
    // The shifts carry high bits down, which multiplication alone cannot do.
    h ^= h >> 16;
    h *= 0x85ebca6b;
    h ^= h >> 13;
    h *= 0xc2b2ae35;
    h ^= h >> 16;
    return h;
}

} // namespace Ptv::Core
