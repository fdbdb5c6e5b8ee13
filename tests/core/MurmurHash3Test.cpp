/*
 * Checks the 32-bit hash in two ways: the one-shot function against known results, and the class
 * fed piece by piece against the one-shot function.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/MurmurHash3.h"

using Ptv::Core::murmurHash3x86_32;

// Published test vectors of MurmurHash3_x86_32.
TEST(MurmurHash3Test, PublishedVectors)
{
    const struct
    {
        // Rows with zero bytes need the explicit length, since a plain literal would end at the
        // first zero and hash as empty.
        std::string data;
        std::uint32_t seed;
        std::uint32_t hash;
    } cases[] = {
        {"", 0, 0},
        {"", 1, 0x514E28B7},
        {"", 0xffffffff, 0x81F16F39},
        {std::string("\xff\xff\xff\xff", 4), 0, 0x76293B50},
        {std::string("\x21\x43\x65\x87", 4), 0, 0xF55B516B},
        {std::string("\x21\x43\x65\x87", 4), 0x5082EDEE, 0x2362F9DE},
        {std::string("\x21\x43\x65", 3), 0, 0x7E4A8634},
        {std::string("\x21\x43", 2), 0, 0xA0F7B07A},
        {std::string("\x21", 1), 0, 0x72661CF4},
        {std::string("\x00\x00\x00\x00", 4), 0, 0x2362F9DE},
        {std::string("\x00\x00\x00", 3), 0, 0x85F0B427},
        {std::string("\x00\x00", 2), 0, 0x30F4C306},
        {std::string("\x00", 1), 0, 0x514E28B7},
        {"aaaa", 0x9747b28c, 0x5A97808A},
        {"Hello, world!", 0x9747b28c, 0x24884CBA},
        {"The quick brown fox jumps over the lazy dog", 0x9747b28c, 0x2FA826CD},
    };
    for (const auto& c : cases)
        EXPECT_EQ(murmurHash3x86_32(c.data.data(), c.data.size(), c.seed), c.hash) << c.data << " seed " << c.seed;
}

// Fed in pieces of any sizes, the hash equals the one-shot hash.
TEST(MurmurHash3Test, PiecesHashLikeTheWhole)
{
    std::string data;
    // The factor 131 shares no divisor with 251, so the bytes run through 0 to 250 before
    // repeating: 7, 138, 18 and so on.
    for (int i = 0; i < 1000; ++i)
        data.push_back(static_cast<char>((i * 131 + 7) % 251));
    const std::uint32_t whole = murmurHash3x86_32(data.data(), data.size(), 0x9747b28c);
    // Pieces of 1, 2, 3 and 5 end inside the hash's four-byte blocks, so leftover bytes must carry
    // over to the next add. With 999 a single byte is left for the last piece.
    for (const std::size_t piece : {std::size_t(1), std::size_t(2), std::size_t(3), std::size_t(5), std::size_t(64),
                                    std::size_t(999), std::size_t(1000)}) {
        Ptv::Core::MurmurHash3x86_32 hash(0x9747b28c);
        for (std::size_t at = 0; at < data.size(); at += piece)
            hash.add(data.data() + at, std::min(piece, data.size() - at));
        EXPECT_EQ(hash.result(), whole) << "pieces of " << piece;
    }
    Ptv::Core::MurmurHash3x86_32 fox(0x9747b28c);
    const std::string text = "The quick brown fox jumps over the lazy dog";
    fox.add(text.data(), 10);
    // An empty piece with a null pointer must change nothing, even here, two bytes into the third
    // block.
    fox.add(nullptr, 0);
    fox.add(text.data() + 10, text.size() - 10);
    EXPECT_EQ(fox.result(), 0x2FA826CDu);
}
