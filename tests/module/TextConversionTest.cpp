/*
 * Checks the functions that turn text into bools, integers and reals and back, and two small
 * string helpers. The conversion tests are parameterised: the fixture switches to a numeric locale
 * before each body, so the same tables run under each name in numericLocales and must give
 * identical results. Each table row pairs a text with the expected value and the expected success
 * flag, and a failed read is expected to give zero or false. The splitting and case tests use no
 * locale and run once.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "module/TextConversion.h"
#include "tests/module/NumericLocale.h"

namespace {

using namespace Ptv::Module;

// The parameter is the name of a locale. A fatal failure in SetUp makes googletest skip the test
// body, so no table runs under the wrong locale.
class ModuleTextConversionTest : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        m_locale = std::make_unique<NumericLocale>(GetParam());
        ASSERT_TRUE(m_locale->isActive()) << GetParam() << " is missing: run scripts/install-deps.sh";
        // Under the decimal-comma locale the C library itself reads "1,5".
        if (std::string(GetParam()) != "C") {
            // Proves that the comma is really in force. Otherwise the row that reads "1,5" as 1
            // would pass without testing anything.
            ASSERT_EQ(std::strtod("1,5", nullptr), 1.5);
        }
    }
    void TearDown() override { m_locale.reset(); }

private:
    std::unique_ptr<NumericLocale> m_locale;
};

// Only the exact words 0, 1, false and true are accepted. Unlike the number readers, toBool allows
// no blanks around the word and no other letter case.
TEST_P(ModuleTextConversionTest, Booleans)
{
    const struct
    {
        const char* text;
        bool value;
        bool ok;
    } cases[] = {
        {"0", false, true}, {"false", false, true}, {"1", true, true},  {"true", true, true},   {"", false, false},
        {"yes", false, false}, {"True", false, false}, {" true", false, false}, {"1 ", false, false},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected flag, so a function that never writes it fails
        // the check.
        bool ok = !c.ok;
        EXPECT_EQ(toBool(c.text, &ok), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
        // The flag pointer may be left out, and the value must stay the same.
        EXPECT_EQ(toBool(c.text), c.value) << c.text;
    }
}

TEST_P(ModuleTextConversionTest, Integers)
{
    // Leading blanks and a sign are accepted and reading stops at the first character that does
    // not fit, so "12abc" gives 12 and "1.5" gives 1. At least one digit is needed. A number one
    // past either limit gives 0 and a false flag, not the limit itself.
    const struct
    {
        const char* text;
        int value;
        bool ok;
    } ints[] = {
        {"42", 42, true},
        {" 42", 42, true},
        {"\t-7", -7, true},
        {"+7", 7, true},
        {"12abc", 12, true},
        {"2147483647", 2147483647, true},
        {"-2147483648", std::numeric_limits<int>::min(), true},
        {"2147483648", 0, false},
        {"-2147483649", 0, false},
        {"99999999999999999999", 0, false},
        {"a1", 0, false},
        {"", 0, false},
        {"-", 0, false},
        {"1.5", 1, true},
    };
    for (const auto& c : ints) {
        bool ok = !c.ok;
        EXPECT_EQ(toInt(c.text, &ok), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
    // A minus sign wraps modulo 2^32: "-1" gives 4294967295 and "-4294967295" gives 1. The digits
    // themselves must still fit, so 4294967296 fails with either sign.
    const struct
    {
        const char* text;
        unsigned int value;
        bool ok;
    } uints[] = {
        {"4294967295", 4294967295u, true}, {"-1", 4294967295u, true},   {"-4294967295", 1u, true},
        {"4294967296", 0, false},          {"-4294967296", 0, false},   {" 8x", 8u, true},
        {"x8", 0, false},                  {"", 0, false},
    };
    for (const auto& c : uints) {
        bool ok = !c.ok;
        EXPECT_EQ(toUInt(c.text, &ok), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
}

TEST_P(ModuleTextConversionTest, Reals)
{
    // Overflow and underflow both fail: 1e39 is above the largest float and 1e-50 is below the
    // smallest subnormal, and each gives 0 instead of infinity or a silent zero. The text "inf" is
    // a valid number, and so is hexadecimal: 0x1p3 is 1 * 2^3 = 8.
    const struct
    {
        const char* text;
        float value;
        bool ok;
    } floats[] = {
        {"0.5", 0.5f, true},
        {" 2.5x", 2.5f, true},
        {"+3", 3.0f, true},
        {"-.25", -0.25f, true},
        {"1,5", 1.0f, true}, // a comma ends the number whatever the locale
        {"1e39", 0, false},
        {"-1e39", 0, false},
        {"1e-50", 0, false},
        {"3.402823466e+38", std::numeric_limits<float>::max(), true},
        {"0x1p3", 8.0f, true},
        {"inf", std::numeric_limits<float>::infinity(), true},
        {"abc", 0, false},
        {".", 0, false},
        {"", 0, false},
    };
    for (const auto& c : floats) {
        bool ok = !c.ok;
        EXPECT_EQ(toFloat(c.text, &ok), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
    bool ok = false;
    // NaN compares unequal to itself, so it can't be a row of the table.
    EXPECT_TRUE(std::isnan(toFloat("nan", &ok)));
    EXPECT_TRUE(ok);
    // -0 == 0 holds, so only the sign bit shows that the minus survived.
    EXPECT_TRUE(std::signbit(toFloat("-0", &ok)));
    // Subnormal results are numbers like any other.
    EXPECT_EQ(toFloat("9.9999461e-41", &ok), 1e-40f);
    EXPECT_TRUE(ok);
    EXPECT_EQ(toDouble("4.9e-324", &ok), std::numeric_limits<double>::denorm_min());
    EXPECT_TRUE(ok);
    // 2^-140 lies below the smallest normal float, 2^-126, but above the smallest subnormal,
    // 2^-149.
    EXPECT_EQ(toFloat("0x1p-140", &ok), std::ldexp(1.0f, -140));
    EXPECT_TRUE(ok);
    EXPECT_EQ(toDouble("0x1p-1070", &ok), std::ldexp(1.0, -1070));
    EXPECT_TRUE(ok);

    // 1e39 succeeds here though toFloat rejects it, so the range check must follow the result
    // type.
    const struct
    {
        const char* text;
        double value;
        bool ok;
    } doubles[] = {
        {"0.1", 0.1, true},  {"1e400", 0, false}, {"-1e400", 0, false}, {"1e-400", 0, false},
        {"1e39", 1e39, true}, {"7,5", 7.0, true}, {"x", 0, false},
    };
    for (const auto& c : doubles) {
        bool ok = !c.ok;
        EXPECT_EQ(toDouble(c.text, &ok), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
}

TEST_P(ModuleTextConversionTest, WritingReals)
{
    const float largest = std::numeric_limits<float>::max();
    const struct
    {
        float value;
        // -1 asks for the default precision. That is nine significant digits for 0.1f, but ten for
        // the largest float, which at nine would round up to 3.40282347e+38, above its own value.
        int precision;
        const char* text;
    } floats[] = {
        {0.1f, -1, "0.100000001"},   {1.0f, -1, "1"},       {1e10f, -1, "1e+10"},
        {largest, -1, "3.402823466e+38"}, {-largest, -1, "-3.402823466e+38"}, {0.5f, 3, "0.5"},
        {0.00001f, -1, "9.99999975e-06"}, {2.5f, -1, "2.5"}, {-0.0f, -1, "-0"},
        {1e-40f, -1, "9.9999461e-41"}, {0.1f, 2, "0.1"},
    };
    for (const auto& c : floats)
        EXPECT_EQ(floatToString(c.value, c.precision), c.text) << c.text;
    EXPECT_EQ(doubleToString(0.1), "0.100000000000000006");
    EXPECT_EQ(doubleToString(1.0), "1");
    EXPECT_EQ(doubleToString(1.0 / 3.0), "0.333333333333333315");
    // A negative precision means the default, which for double is 18 significant digits.
    EXPECT_EQ(doubleToString(0.1, -5), doubleToString(0.1, 18));
    EXPECT_EQ(doubleToString(0.1, 3), "0.1");
    std::string appended = "x=";
    // Appends to what the string already holds instead of replacing it.
    appendFloat(appended, 0.25f);
    EXPECT_EQ(appended, "x=0.25");
}

TEST_P(ModuleTextConversionTest, WrittenRealsReadBackExactly)
{
    // The fixed seed gives the same sequence on each run, so a failure can be repeated.
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i) {
        // Random bit patterns, unlike random values, spread over the whole exponent range and can
        // hit subnormals.
        const auto bits = std::uint32_t(random());
        float value;
        std::memcpy(&value, &bits, sizeof(value));
        // The text of a NaN does not carry its payload bits, so the bitwise comparison below could
        // not hold. Skipping here also skips the double of this round.
        if (std::isnan(value))
            continue;
        bool ok = false;
        const float read = toFloat(floatToString(value), &ok);
        ASSERT_TRUE(ok) << floatToString(value);
        // Compares bytes because == would accept 0 for -0.
        ASSERT_EQ(std::memcmp(&read, &value, sizeof(value)), 0) << floatToString(value);

        const std::uint64_t wide = random();
        double number;
        std::memcpy(&number, &wide, sizeof(number));
        if (std::isnan(number))
            continue;
        const double readNumber = toDouble(doubleToString(number), &ok);
        ASSERT_TRUE(ok) << doubleToString(number);
        ASSERT_EQ(std::memcmp(&readNumber, &number, sizeof(number)), 0) << doubleToString(number);
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, ModuleTextConversionTest, ::testing::ValuesIn(numericLocales),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Test names must be unique within the suite. Whatever is not "C"
                             // becomes DecimalComma, so a second such locale in the list would
                             // clash.
                             return std::string(info.param) == "C" ? std::string("Classic")
                                                                   : std::string("DecimalComma");
                         });

// A separator closes the part before it, so "a,b," has no empty part at the end and "," yields one
// empty part, while ",a" keeps its empty first part. Empty text yields no parts. With skipEmpty
// set, empty parts are dropped.
TEST(ModuleTextHelpersTest, Splitting)
{
    using Parts = std::vector<std::string>;
    const struct
    {
        const char* text;
        bool skipEmpty;
        Parts parts;
    } cases[] = {
        {"a,b", false, {"a", "b"}},     {"a,,b", false, {"a", "", "b"}}, {"a,,b", true, {"a", "b"}},
        {"a,b,", false, {"a", "b"}},    {",a", false, {"", "a"}},        {",a", true, {"a"}},
        {"", false, {}},                {",", false, {""}},              {"abc", false, {"abc"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitString(c.text, ',', c.skipEmpty), c.parts) << c.text;
}

TEST(ModuleTextHelpersTest, CaseInsensitiveComparison)
{
    EXPECT_TRUE(startsWithNoCase("Hello", "hE"));
    EXPECT_TRUE(startsWithNoCase("x", ""));
    EXPECT_FALSE(startsWithNoCase("he", "hello"));
    // Differs only at the third letter, so the whole prefix has to be compared.
    EXPECT_FALSE(startsWithNoCase("help", "hex"));
    EXPECT_TRUE(equalsNoCase("ABC", "abc"));
    // Equality needs the same length; a matching prefix is not enough.
    EXPECT_FALSE(equalsNoCase("ab", "abc"));
    EXPECT_TRUE(equalsNoCase("", ""));
}

} // namespace
