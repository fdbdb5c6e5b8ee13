/*
 * Checks CheckedSize, a size that remembers when its arithmetic did not fit, first through a table
 * of products, sums and magnitudes and then through its limits and running sums. Being invalid
 * carries through later steps, so even a multiplication by zero does not bring a lost size back.
 */
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "platform/CheckedSize.h"

using Ptv::Platform::CheckedSize;

TEST(CheckedSizeTest, ProductsAndSumsThatDoNotFitStayInvalid)
{
    constexpr std::uint64_t Largest = std::numeric_limits<std::uint64_t>::max();
    struct Case
    {
        const char* name;
        CheckedSize size;
        bool valid;
        std::uint64_t value;
    };
    // An invalid size reads as the largest number, which a valid size may hold too. Only isValid()
    // tells the two apart, so both are checked for each case.
    const Case cases[] = {
        {"a row of 2^28 + 1 float RGBA pixels", CheckedSize(16u) * 268435457u, true, 268435457ull * 16},
        {"sides of 2^32 - 1 and 16 bytes a pixel", CheckedSize(0xFFFFFFFFu) * 0xFFFFFFFFu * 16u, false, Largest},
        {"2^32 x 2^32", CheckedSize(std::uint64_t(1) << 32) * (std::uint64_t(1) << 32), false, Largest},
        {"the largest number and one", CheckedSize(Largest) + 1, false, Largest},
        {"the largest number and nothing", CheckedSize(Largest) + 0, true, Largest},
        {"a negative count", CheckedSize(-1) * 0, false, Largest},
        {"a sum of what overflowed", (CheckedSize(Largest) * 2 + 1) * 0, false, Largest},
        {"the magnitude of -16", CheckedSize::magnitude(-16), true, 16},
        {"the magnitude of the smallest stride", CheckedSize::magnitude(std::numeric_limits<std::int64_t>::min()), true,
         std::uint64_t(1) << 63},
        {"nothing", CheckedSize(), true, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.size.isValid(), c.valid) << c.name;
        EXPECT_EQ(c.size.value(), c.value) << c.name;
    }
}

TEST(CheckedSizeTest, LimitsAndTypes)
{
    // 16 * (2^28 + 1) is 2^32 + 16, just too large for 32 bits.
    const CheckedSize row = CheckedSize(16u) * 268435457u;
    EXPECT_FALSE(row.fits<std::uint32_t>());
    EXPECT_TRUE(row.fits<std::int64_t>());
    EXPECT_TRUE(row.isWithin(row.value()));
    EXPECT_FALSE(row.isWithin(row.value() - 1));
    EXPECT_FALSE(CheckedSize::magnitude(std::numeric_limits<std::int64_t>::min()).fits<std::int64_t>());
    // An invalid size passes no limit, however large.
    EXPECT_FALSE((CheckedSize(std::uint64_t(1) << 63) * 2).isWithin(std::numeric_limits<std::uint64_t>::max()));
    // Starts valid at zero, then adds 0, 3, 6 and 9.
    CheckedSize total;
    for (int i = 0; i < 4; ++i)
        total += CheckedSize(i) * 3;
    EXPECT_EQ(total.value(), 18u);
}
