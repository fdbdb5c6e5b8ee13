/*
 * Checks that trimming strips spaces and tabs from the ends of a text but leaves newlines and
 * inner blanks.
 */
#include "iray/runtime/TextTrim.h"

#include <gtest/gtest.h>

#include <string>

using namespace Ptv::IRay;

TEST(TextTrimTest, BlanksAreSpacesAndTabs)
{
    // Text made of blanks alone comes back unchanged, not emptied.
    const struct
    {
        const char* text;
        const char* trimmed;
    } cases[] = {{"  a b\t", "a b"}, {" \t ", " \t "}, {"", ""}, {"\na\n", "\na\n"}, {"\ta\tb ", "a\tb"}};
    for (const auto& c : cases)
        EXPECT_EQ(trim(c.text), c.trimmed) << c.text;
    std::string left = "  x ";
    trimLeft(left);
    EXPECT_EQ(left, "x ");
    std::string right = "  x ";
    trimRight(right);
    EXPECT_EQ(right, "  x");
}
