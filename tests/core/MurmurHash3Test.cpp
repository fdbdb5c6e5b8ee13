#include <gtest/gtest.h>

#include <string>

#include "core/MurmurHash3.h"

using Ptv::Core::murmurHash3x86_32;

// Published test vectors of MurmurHash3_x86_32.
TEST(MurmurHash3Test, PublishedVectors)
{
    const struct
    {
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
