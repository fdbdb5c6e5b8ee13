/*
 * Hashes bytes to 128 bits, in one call or piece by piece, and wraps the result as a shader pass
 * identifier. Messages under 192 bytes take a short path on four words; longer ones run in 96-byte
 * blocks through a twelve-word state and end with a padded last block. Init sets the seeds, Update
 * buffers bytes and mixes whole blocks, and Final finishes on copies. One-shot and incremental
 * hashing must agree on the 192-byte threshold, the block boundaries and the padding, or equal
 * bytes would hash differently.
 */
#include "colormanagement/SpookyHash.h"

#include <cstring>

#include "colormanagement/GPUShaderPass.h"

namespace Ptv::ColorManagement {

namespace {

constexpr std::uint64_t SpookyConst = 0xDEADBEEFDEADBEEFull;

inline std::uint64_t spookyRot(std::uint64_t x, int k)
{
    // k must lie in 1 to 63, as the constants here do; 0 would shift right by all 64 bits, which
    // is undefined.
    return (x << k) | (x >> (64 - k));
}

// Words are read little-endian; the platforms the program is built for are.
inline std::uint64_t spookyWord(const std::uint8_t* p)
{
    std::uint64_t value;
    // memcpy lets p have any alignment, which caller data and message tails need.
    std::memcpy(&value, p, 8);
    return value;
}

inline std::uint32_t spookyHalfWord(const std::uint8_t* p)
{
    std::uint32_t value;
    std::memcpy(&value, p, 4);
    return value;
}

struct SpookyState
{
    std::uint64_t h[12];
};

// Absorbs 96 bytes, one word per row, and stirs neighbouring words with indices that wrap at 12.
// Rows read words changed by earlier rows, so reordering them changes the hash.
inline void spookyMix(const std::uint8_t* data, SpookyState& st)
{
    std::uint64_t* s = st.h;
    std::uint64_t d[12];
    for (int i = 0; i < 12; ++i)
        d[i] = spookyWord(data + 8 * i);
    s[0] += d[0];   s[2] ^= s[10];  s[11] ^= s[0];  s[0] = spookyRot(s[0], 11);   s[11] += s[1];
    s[1] += d[1];   s[3] ^= s[11];  s[0] ^= s[1];   s[1] = spookyRot(s[1], 32);   s[0] += s[2];
    s[2] += d[2];   s[4] ^= s[0];   s[1] ^= s[2];   s[2] = spookyRot(s[2], 43);   s[1] += s[3];
    s[3] += d[3];   s[5] ^= s[1];   s[2] ^= s[3];   s[3] = spookyRot(s[3], 31);   s[2] += s[4];
    s[4] += d[4];   s[6] ^= s[2];   s[3] ^= s[4];   s[4] = spookyRot(s[4], 17);   s[3] += s[5];
    s[5] += d[5];   s[7] ^= s[3];   s[4] ^= s[5];   s[5] = spookyRot(s[5], 28);   s[4] += s[6];
    s[6] += d[6];   s[8] ^= s[4];   s[5] ^= s[6];   s[6] = spookyRot(s[6], 39);   s[5] += s[7];
    s[7] += d[7];   s[9] ^= s[5];   s[6] ^= s[7];   s[7] = spookyRot(s[7], 57);   s[6] += s[8];
    s[8] += d[8];   s[10] ^= s[6];  s[7] ^= s[8];   s[8] = spookyRot(s[8], 55);   s[7] += s[9];
    s[9] += d[9];   s[11] ^= s[7];  s[8] ^= s[9];   s[9] = spookyRot(s[9], 54);   s[8] += s[10];
    s[10] += d[10]; s[0] ^= s[8];   s[9] ^= s[10];  s[10] = spookyRot(s[10], 22); s[9] += s[11];
    s[11] += d[11]; s[1] ^= s[9];   s[10] ^= s[11]; s[11] = spookyRot(s[11], 46); s[10] += s[0];
}

// Stirs the state without new input. The result is read from h[0] and h[1] alone, so the passes
// must carry the last block's bits into those two.
inline void spookyEndPartial(SpookyState& st)
{
    std::uint64_t* h = st.h;
    h[11] += h[1];  h[2] ^= h[11];  h[1] = spookyRot(h[1], 44);
    h[0] += h[2];   h[3] ^= h[0];   h[2] = spookyRot(h[2], 15);
    h[1] += h[3];   h[4] ^= h[1];   h[3] = spookyRot(h[3], 34);
    h[2] += h[4];   h[5] ^= h[2];   h[4] = spookyRot(h[4], 21);
    h[3] += h[5];   h[6] ^= h[3];   h[5] = spookyRot(h[5], 38);
    h[4] += h[6];   h[7] ^= h[4];   h[6] = spookyRot(h[6], 33);
    h[5] += h[7];   h[8] ^= h[5];   h[7] = spookyRot(h[7], 10);
    h[6] += h[8];   h[9] ^= h[6];   h[8] = spookyRot(h[8], 13);
    h[7] += h[9];   h[10] ^= h[7];  h[9] = spookyRot(h[9], 38);
    h[8] += h[10];  h[11] ^= h[8];  h[10] = spookyRot(h[10], 53);
    h[9] += h[11];  h[0] ^= h[9];   h[11] = spookyRot(h[11], 42);
    h[10] += h[0];  h[1] ^= h[10];  h[0] = spookyRot(h[0], 54);
}

// The last block is added to the state, not put through spookyMix; byte 95 of it must already hold
// the number of tail bytes.
inline void spookyEnd(const std::uint8_t* data, SpookyState& st)
{
    for (int i = 0; i < 12; ++i)
        st.h[i] += spookyWord(data + 8 * i);
    spookyEndPartial(st);
    spookyEndPartial(st);
    spookyEndPartial(st);
}

inline void spookyShortMix(std::uint64_t& h0, std::uint64_t& h1, std::uint64_t& h2, std::uint64_t& h3)
{
    h2 = spookyRot(h2, 50); h2 += h3; h0 ^= h2;
    h3 = spookyRot(h3, 52); h3 += h0; h1 ^= h3;
    h0 = spookyRot(h0, 30); h0 += h1; h2 ^= h0;
    h1 = spookyRot(h1, 41); h1 += h2; h3 ^= h1;
    h2 = spookyRot(h2, 54); h2 += h3; h0 ^= h2;
    h3 = spookyRot(h3, 48); h3 += h0; h1 ^= h3;
    h0 = spookyRot(h0, 38); h0 += h1; h2 ^= h0;
    h1 = spookyRot(h1, 37); h1 += h2; h3 ^= h1;
    h2 = spookyRot(h2, 62); h2 += h3; h0 ^= h2;
    h3 = spookyRot(h3, 34); h3 += h0; h1 ^= h3;
    h0 = spookyRot(h0, 5);  h0 += h1; h2 ^= h0;
    h1 = spookyRot(h1, 36); h1 += h2; h3 ^= h1;
}

// Closes the short path; its final rows end on h0 and h1, the two words that Short returns.
inline void spookyShortEnd(std::uint64_t& h0, std::uint64_t& h1, std::uint64_t& h2, std::uint64_t& h3)
{
    h3 ^= h2; h2 = spookyRot(h2, 15); h3 += h2;
    h0 ^= h3; h3 = spookyRot(h3, 52); h0 += h3;
    h1 ^= h0; h0 = spookyRot(h0, 26); h1 += h0;
    h2 ^= h1; h1 = spookyRot(h1, 51); h2 += h1;
    h3 ^= h2; h2 = spookyRot(h2, 28); h3 += h2;
    h0 ^= h3; h3 = spookyRot(h3, 9);  h0 += h3;
    h1 ^= h0; h0 = spookyRot(h0, 47); h1 += h0;
    h2 ^= h1; h1 = spookyRot(h1, 54); h2 += h1;
    h3 ^= h2; h2 = spookyRot(h2, 32); h3 += h2;
    h0 ^= h3; h3 = spookyRot(h3, 25); h0 += h3;
    h1 ^= h0; h0 = spookyRot(h0, 63); h1 += h0;
}

void spookyInitState(SpookyState& st, std::uint64_t seed1, std::uint64_t seed2)
{
    // The triple seed1, seed2, constant is repeated four times to fill the twelve words.
    for (int i = 0; i < 12; i += 3) {
        st.h[i] = seed1;
        st.h[i + 1] = seed2;
        st.h[i + 2] = SpookyConst;
    }
}

} // namespace

// Reads the seeds from the result words before overwriting them. For 50 bytes, one 32-byte round
// runs, 16 more bytes are mixed, and the last 2 go through the switch.
void SpookyHash::Short(const void* message, std::size_t length, std::uint64_t* hash1, std::uint64_t* hash2)
{
    const auto* p = static_cast<const std::uint8_t*>(message);
    std::size_t remainder = length % 32;
    std::uint64_t a = *hash1;
    std::uint64_t b = *hash2;
    std::uint64_t c = SpookyConst;
    std::uint64_t d = SpookyConst;

    if (length > 15) {
        const std::uint8_t* end = p + (length / 32) * 32;
        for (; p < end; p += 32) {
            c += spookyWord(p);
            d += spookyWord(p + 8);
            spookyShortMix(a, b, c, d);
            a += spookyWord(p + 16);
            b += spookyWord(p + 24);
        }
        // The remainder can be up to 31 here; taking 16 bytes leaves 0 to 15, the range the switch
        // covers.
        if (remainder >= 16) {
            c += spookyWord(p);
            d += spookyWord(p + 8);
            spookyShortMix(a, b, c, d);
            p += 16;
            remainder -= 16;
        }
    }

    // The length fills the top byte of d, above the tail bytes, which reach bit 55 at most. It
    // tells apart messages that differ only in trailing zero bytes.
    d += std::uint64_t(length) << 56;
    // Cases fall through to gather the tail: with 13 bytes left, p[12] goes to bits 32 to 39 of d,
    // then case 12 adds p[8] to p[11] below it and p[0] to p[7] to c.
    switch (remainder) {
    case 15:
        d += std::uint64_t(p[14]) << 48;
        [[fallthrough]];
    case 14:
        d += std::uint64_t(p[13]) << 40;
        [[fallthrough]];
    case 13:
        d += std::uint64_t(p[12]) << 32;
        [[fallthrough]];
    case 12:
        d += spookyHalfWord(p + 8);
        c += spookyWord(p);
        break;
    case 11:
        d += std::uint64_t(p[10]) << 16;
        [[fallthrough]];
    case 10:
        d += std::uint64_t(p[9]) << 8;
        [[fallthrough]];
    case 9:
        d += std::uint64_t(p[8]);
        [[fallthrough]];
    case 8:
        c += spookyWord(p);
        break;
    case 7:
        c += std::uint64_t(p[6]) << 48;
        [[fallthrough]];
    case 6:
        c += std::uint64_t(p[5]) << 40;
        [[fallthrough]];
    case 5:
        c += std::uint64_t(p[4]) << 32;
        [[fallthrough]];
    case 4:
        c += spookyHalfWord(p);
        break;
    case 3:
        c += std::uint64_t(p[2]) << 16;
        [[fallthrough]];
    case 2:
        c += std::uint64_t(p[1]) << 8;
        [[fallthrough]];
    case 1:
        c += std::uint64_t(p[0]);
        break;
    case 0:
        // No tail is left, as with an empty message, for which no byte is read at all.
        c += SpookyConst;
        d += SpookyConst;
        break;
    }
    spookyShortEnd(a, b, c, d);
    *hash1 = a;
    *hash2 = b;
}

void SpookyHash::Hash128(const void* message, std::size_t length, std::uint64_t* hash1, std::uint64_t* hash2)
{
    // Final uses the same threshold; changing one alone would split the two forms.
    if (length < BufSize) {
        Short(message, length, hash1, hash2);
        return;
    }
    SpookyState st;
    spookyInitState(st, *hash1, *hash2);
    const auto* p = static_cast<const std::uint8_t*>(message);
    // 200 bytes give two whole blocks and a tail of 8, so last[95] becomes 8.
    const std::uint8_t* end = p + (length / BlockSize) * BlockSize;
    for (; p < end; p += BlockSize)
        spookyMix(p, st);
    const std::size_t remainder = length - std::size_t(end - static_cast<const std::uint8_t*>(message));
    std::uint8_t last[BlockSize] = {};
    std::memcpy(last, end, remainder);
    // The tail has at most 95 bytes, so this slot is free; the count separates real zero bytes
    // from padding.
    last[BlockSize - 1] = std::uint8_t(remainder);
    spookyEnd(last, st);
    *hash1 = st.h[0];
    *hash2 = st.h[1];
}

void SpookyHash::Init(std::uint64_t seed1, std::uint64_t seed2)
{
    // The buffer needs no clearing, since only its first m_remainder bytes count. The other ten
    // state words are filled when the message first reaches 192 bytes.
    m_length = 0;
    m_remainder = 0;
    m_state[0] = seed1;
    m_state[1] = seed2;
}

void SpookyHash::Update(const void* message, std::size_t length)
{
    auto* buffer = reinterpret_cast<std::uint8_t*>(m_data);
    const std::size_t newLength = length + m_remainder;
    if (newLength < BufSize) {
        // An empty addition may come with a null pointer, which memcpy must not be given.
        if (length)
            std::memcpy(buffer + m_remainder, message, length);
        m_length += length;
        m_remainder = std::uint8_t(newLength);
        return;
    }

    SpookyState st;
    // Below 192 bytes, m_state holds just the two seeds. The test must come before m_length grows,
    // or the first long pass would load an unseeded state.
    if (m_length < BufSize)
        spookyInitState(st, m_state[0], m_state[1]);
    else
        std::memcpy(st.h, m_state, sizeof st.h);
    m_length += length;

    const auto* p = static_cast<const std::uint8_t*>(message);
    if (m_remainder) {
        // With 100 bytes buffered and 200 added, 92 fill the buffer and its two blocks are mixed;
        // of the 108 left, one block is mixed directly and 12 are kept.
        const std::size_t prefix = BufSize - m_remainder;
        std::memcpy(buffer + m_remainder, p, prefix);
        spookyMix(buffer, st);
        spookyMix(buffer + BlockSize, st);
        p += prefix;
        length -= prefix;
    }

    const std::uint8_t* end = p + (length / BlockSize) * BlockSize;
    for (; p < end; p += BlockSize)
        spookyMix(p, st);

    m_remainder = std::uint8_t(length % BlockSize);
    std::memcpy(buffer, end, m_remainder);
    std::memcpy(m_state, st.h, sizeof st.h);
}

void SpookyHash::Final(std::uint64_t* hash1, std::uint64_t* hash2) const
{
    if (m_length < BufSize) {
        *hash1 = m_state[0];
        *hash2 = m_state[1];
        // Up to here no block has been mixed, so m_data holds the whole message from its start.
        Short(m_data, m_length, hash1, hash2);
        return;
    }

    // Work on copies so that more bytes may follow.
    std::uint8_t data[BufSize];
    std::memcpy(data, m_data, BufSize);
    SpookyState st;
    std::memcpy(st.h, m_state, sizeof st.h);
    std::size_t remainder = m_remainder;
    std::uint8_t* last = data;
    // Small additions after a long one can leave up to 191 bytes: 200 bytes then 150 leave 158, so
    // one block is mixed and 62 remain.
    if (remainder >= BlockSize) {
        spookyMix(last, st);
        last += BlockSize;
        remainder -= BlockSize;
    }
    // Bytes past the tail may be left over from earlier additions and must not reach the hash.
    std::memset(last + remainder, 0, BlockSize - remainder);
    last[BlockSize - 1] = std::uint8_t(remainder);
    spookyEnd(last, st);
    *hash1 = st.h[0];
    *hash2 = st.h[1];
}

void SpookyHash::addText(const char* text)
{
    // Null adds nothing. Neither the terminator nor the length is hashed, so "ab" then "c" equals
    // "a" then "bc".
    if (text)
        Update(text, std::strlen(text));
}

void SpookyHash::addUInt32(std::uint32_t value)
{
    // Shifts fix the byte order: 0x01020304 is added as 04 03 02 01.
    const std::uint8_t bytes[4] = {std::uint8_t(value), std::uint8_t(value >> 8), std::uint8_t(value >> 16),
                                   std::uint8_t(value >> 24)};
    Update(bytes, 4);
}

void SpookyHash::addId(const ShaderPassId& id)
{
    std::uint8_t bytes[16];
    for (int i = 0; i < 8; ++i) {
        bytes[i] = std::uint8_t(id.first >> (8 * i));
        bytes[8 + i] = std::uint8_t(id.second >> (8 * i));
    }
    Update(bytes, 16);
}

ShaderPassId SpookyHash::id() const
{
    ShaderPassId result;
    // Final leaves the hasher as it was, so an identifier can be taken midway and more data added
    // after it.
    Final(&result.first, &result.second);
    return result;
}

SpookyHash makeShaderPassHash()
{
    SpookyHash hash;
    hash.Init(ShaderPassSeed1, ShaderPassSeed2);
    return hash;
}

} // namespace Ptv::ColorManagement
