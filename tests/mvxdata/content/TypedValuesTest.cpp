// Typed values: the flag of a held value, conversion between flags and
// parsing from text.

#include <cmath>
#include <limits>
#include <sstream>

#include <gtest/gtest.h>

#include "data/Color.h"
#include "mvxdata/content/TypedValues.h"
#include "mvxdata/desc/Type.h"

namespace {

using namespace Ptv::MVXData::Desc::Type;
using Ptv::Data::Color;
using Ptv::Data::Vec;

/// Text of a typed value for comparisons: "<flag>:<components>", colours
/// with "|<book>,<id>".
std::string describe(const boost::any& value)
{
    // Has to come first: an empty boost::any reports void as its type and would otherwise end up
    // as "other".
    if (value.empty())
        return "empty";
    // Generic, so that it serves int and float vectors of every size. Streams print 2.0f as "2",
    // which makes int and float components look alike; the prefix with the type name is what tells
    // them apart.
    auto join = [](const auto& vector) {
        std::string text;
        for (int i = 0; i < vector.size(); ++i) {
            if (i)
                text += ' ';
            std::ostringstream number;
            number << vector[i];
            text += number.str();
        }
        return text;
    };
    if (value.type() == typeid(bool))
        return boost::any_cast<bool>(value) ? "bool:1" : "bool:0";
    if (value.type() == typeid(std::string))
        return "text:" + boost::any_cast<std::string>(value);
    // boost::any compares exact types, so a colour never matches the plain vector it contains.
    // That lets a test see whether the spot colour data was kept or dropped.
    if (value.type() == typeid(Color<Vec<float, 3>>)) {
        const auto& color = boost::any_cast<const Color<Vec<float, 3>>&>(value);
        return "color3:" + join(color.value) + "|" + std::to_string(color.spotColorBookId) + "," + color.spotColorId;
    }
    if (value.type() == typeid(Color<Vec<float, 4>>)) {
        const auto& color = boost::any_cast<const Color<Vec<float, 4>>&>(value);
        return "color4:" + join(color.value) + "|" + std::to_string(color.spotColorBookId) + "," + color.spotColorId;
    }
// Each element type and size is a type of its own and needs its own comparison. The expansion
// returns from describe on a match and falls through to the next one otherwise.
#define DESCRIBE_VEC(T, N, NAME)                                                                                  \
    if (value.type() == typeid(Vec<T, N>))                                                                        \
        return std::string(NAME) + ":" + join(boost::any_cast<const Vec<T, N>&>(value));
    DESCRIBE_VEC(int, 1, "int1")
    DESCRIBE_VEC(int, 2, "int2")
    DESCRIBE_VEC(int, 3, "int3")
    DESCRIBE_VEC(int, 4, "int4")
    DESCRIBE_VEC(float, 1, "float1")
    DESCRIBE_VEC(float, 2, "float2")
    DESCRIBE_VEC(float, 3, "float3")
    DESCRIBE_VEC(float, 4, "float4")
#undef DESCRIBE_VEC
    return "other";
}

TEST(TypedValues, TypeOfValue)
{
    EXPECT_EQ(typeOfValue(Vec<int, 1>(1)), INTEGER1);
    EXPECT_EQ(typeOfValue(Vec<int, 4>(1, 2, 3, 4)), INTEGER4);
    EXPECT_EQ(typeOfValue(Vec<float, 2>(1, 2)), FLOAT2);
    // A colour reports the flag of its components, so the flag alone does not tell whether a spot
    // colour is attached.
    EXPECT_EQ(typeOfValue(Color<Vec<float, 3>>(Vec<float, 3>(1, 2, 3))), FLOAT3);
    EXPECT_EQ(typeOfValue(Color<Vec<float, 4>>()), FLOAT4);
    EXPECT_EQ(typeOfValue(true), BOOLEAN);
    EXPECT_EQ(typeOfValue(std::string("x")), STRING);
    // Unsigned int and double have no flag although they are numbers; only the listed holder types
    // are recognised.
    EXPECT_EQ(typeOfValue(7u), NO_TYPE);
    EXPECT_EQ(typeOfValue(1.5), NO_TYPE);
    EXPECT_EQ(typeOfValue(boost::any()), NO_TYPE);
    for (int flag : {int(BOOLEAN), int(INTEGER1), int(INTEGER4), int(FLOAT1), int(FLOAT4), int(STRING)})
        EXPECT_TRUE(isSingleValueType(flag)) << flag;
    // COLOR, GRAYSCALE and PATH can be asked for when parsing but are not the flag of one held
    // type, and neither is a combination of two flags.
    for (int flag : {int(NO_TYPE), int(COLOR), int(GRAYSCALE), int(PATH), int(VOID), FLOAT1 | FLOAT2})
        EXPECT_FALSE(isSingleValueType(flag)) << flag;
}

struct ConvertCase
{
    const char* label;
    boost::any value;
    // Flag the value is said to hold; NO_TYPE leaves it to convertValue to infer it from the
    // value.
    int source;
    int target;
    /// The converted value, or "refused".
    std::string expected;
};

// Keeps failure messages readable, as the boost::any inside would otherwise be shown as raw bytes.
void PrintTo(const ConvertCase& entry, std::ostream* out)
{
    *out << entry.label;
}

class Convert : public testing::TestWithParam<ConvertCase>
{
};

TEST_P(Convert, ConvertsOrRefuses)
{
    const ConvertCase& entry = GetParam();
    // A marker of a type that conversions to numbers never produce, so a refusal that still wrote
    // to the result is noticed.
    boost::any result = std::string("untouched");
    const bool converted = convertValue(result, entry.target, entry.value, entry.source);
    if (entry.expected == "refused") {
        EXPECT_FALSE(converted);
        EXPECT_EQ(describe(result), "text:untouched");
        return;
    }
    EXPECT_TRUE(converted);
    EXPECT_EQ(describe(result), entry.expected);
}

const ConvertCase convertCases[] = {
    {"Float1ToInt3Truncates", Vec<float, 1>(2.9f), FLOAT1, INTEGER3, "int3:2 0 0"},
    {"NegativeFloatTruncatesTowardZero", Vec<float, 1>(-2.9f), FLOAT1, INTEGER3, "int3:-2 0 0"},
    {"Int2ToFloat4", Vec<int, 2>(3, -4), INTEGER2, FLOAT4, "float4:3 -4 0 0"},
    {"Float4ToInt2", Vec<float, 4>(1.5f, 2.5f, 3.5f, 4.5f), FLOAT4, INTEGER2, "int2:1 2"},
    {"InferredSource", Vec<float, 4>(1.5f, 2.5f, 3.5f, 4.5f), NO_TYPE, INTEGER2, "int2:1 2"},
    {"ColorToFloat3DropsSpot", Color<Vec<float, 4>>(Vec<float, 4>(1, 2, 3, 4), 7, "Red"), FLOAT4, FLOAT3,
     "float3:1 2 3"},
    {"SameFlagKeepsColor", Color<Vec<float, 3>>(Vec<float, 3>(1, 2, 3), 7, "Red"), FLOAT3, FLOAT3,
     "color3:1 2 3|7,Red"},
    {"SameFlagBoolean", true, BOOLEAN, BOOLEAN, "bool:1"},
    {"SameFlagString", std::string("abc"), STRING, STRING, "text:abc"},
    {"BooleanToInteger", true, BOOLEAN, INTEGER1, "refused"},
    {"StringToFloat", std::string("1"), STRING, FLOAT1, "refused"},
    {"IntegerToBoolean", Vec<int, 1>(1), INTEGER1, BOOLEAN, "refused"},
    {"ToColor", Vec<float, 4>(1, 2, 3, 4), FLOAT4, COLOR, "refused"},
    {"ToGrayscale", Vec<float, 1>(1), FLOAT1, GRAYSCALE, "refused"},
    {"EmptyToFloat", boost::any(), NO_TYPE, FLOAT1, "refused"},
    {"EmptyToNoType", boost::any(), NO_TYPE, NO_TYPE, "empty"},
    {"MaskTarget", Vec<float, 1>(1), FLOAT1, FLOAT1 | FLOAT2, "refused"},
    {"SourceFlagNotHeld", Vec<float, 2>(1, 2), FLOAT3, INTEGER3, "refused"},
    {"UnsignedAsInteger1", 4294967295u, INTEGER1, FLOAT2, "float2:-1 0"},
    {"NaNToInt", Vec<float, 2>(std::numeric_limits<float>::quiet_NaN(), 1e20f), FLOAT2, INTEGER2,
     "int2:0 2147483647"},
};

INSTANTIATE_TEST_SUITE_P(TypedValues, Convert, testing::ValuesIn(convertCases),
                         [](const testing::TestParamInfo<ConvertCase>& info) { return std::string(info.param.label); });

struct ParseCase
{
    const char* label;
    const char* text;
    // Flag of the wanted type; unlike a conversion target it may also be GRAYSCALE, COLOR or PATH.
    int type;
    /// The parsed value, or "refused".
    const char* expected;
};

void PrintTo(const ParseCase& entry, std::ostream* out)
{
    *out << entry.label;
}

class Parse : public testing::TestWithParam<ParseCase>
{
};

TEST_P(Parse, ParsesOrRefuses)
{
    const ParseCase& entry = GetParam();
    boost::any result = std::string("untouched");
    // The separator is a comma for the whole table; other separators have a test of their own.
    const bool parsed = parseValue(QString::fromUtf8(entry.text), entry.type, ',', result);
    if (std::string(entry.expected) == "refused") {
        EXPECT_FALSE(parsed);
        EXPECT_EQ(describe(result), "text:untouched");
        return;
    }
    EXPECT_TRUE(parsed);
    EXPECT_EQ(describe(result), entry.expected);
}

// A number is true unless it is 0, and the words true and false are accepted in any case.
// 4294967295 fits no int but is accepted for its bits and gives -1. The number of parts must match
// exactly. After a bar comes the spot colour as book and id: "1,2,3|7,Red 032" gives book 7, while
// a separator within the id makes a third part and is refused. Without a bar the result is a plain
// vector, even for COLOR. Strings are taken whole, separators and bars included.
const ParseCase parseCases[] = {
    {"BoolFalseWord", "FALSE", BOOLEAN, "bool:0"},
    {"BoolTrueWord", "True", BOOLEAN, "bool:1"},
    {"BoolZero", "0", BOOLEAN, "bool:0"},
    {"BoolTwo", "2", BOOLEAN, "bool:1"},
    {"BoolMinusOne", "-1", BOOLEAN, "bool:1"},
    // Text that is neither a number nor true/false is not a boolean.
    {"BoolOtherWord", "yes", BOOLEAN, "refused"},
    {"BoolEmpty", "", BOOLEAN, "refused"},
    {"BoolTypo", "flase", BOOLEAN, "refused"},
    {"Int1Negative", "-5", INTEGER1, "int1:-5"},
    {"Int1UnsignedBits", "4294967295", INTEGER1, "int1:-1"},
    {"Int1TwoParts", "1,2", INTEGER1, "refused"},
    {"Int1Word", "five", INTEGER1, "refused"},
    {"Int3", "1,-2,3", INTEGER3, "int3:1 -2 3"},
    {"Int3TooFew", "1,2", INTEGER3, "refused"},
    {"Int4EmptyPart", "1,2,,4", INTEGER4, "refused"},
    {"Int2", "7,8", INTEGER2, "int2:7 8"},
    {"Float1", "0.25", FLOAT1, "float1:0.25"},
    {"Grayscale", "0.5", GRAYSCALE, "float1:0.5"},
    {"Float2", "1.5,-2", FLOAT2, "float2:1.5 -2"},
    {"Float2Word", "1.5,x", FLOAT2, "refused"},
    {"Float3", "1,2,3", FLOAT3, "float3:1 2 3"},
    {"Float3Spot", "1,2,3|7,Red 032", FLOAT3, "color3:1 2 3|7,Red 032"},
    {"Float3EmptyPart", "1,,3", FLOAT3, "refused"},
    {"Float3TwoParts", "1,2", FLOAT3, "refused"},
    {"Float3SpotIdWithSeparator", "1,2,3|7,Red,032", FLOAT3, "refused"},
    {"Float3SpotBookNotNumber", "1,2,3|x,Red", FLOAT3, "refused"},
    {"Float4", "0.5,0.5,0.5,1", FLOAT4, "float4:0.5 0.5 0.5 1"},
    {"Float4ThreePieces", "1|2|3", FLOAT4, "refused"},
    {"Float4SpotOnePart", "0,0,0,1|", FLOAT4, "refused"},
    {"ColorLikeFloat4", "0,0,0,1", COLOR, "float4:0 0 0 1"},
    {"ColorSpot", "0,0,0,1|2,Blue", COLOR, "color4:0 0 0 1|2,Blue"},
    {"String", "a, b|c", STRING, "text:a, b|c"},
    {"PathLikeString", "x/y", PATH, "text:x/y"},
    {"Unknown", "1", VOID, "refused"},
    {"NoType", "1", NO_TYPE, "refused"},
};

INSTANTIATE_TEST_SUITE_P(TypedValues, Parse, testing::ValuesIn(parseCases),
                         [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.label); });

TEST(TypedValues, ParseWithOtherSeparator)
{
    boost::any result;
    ASSERT_TRUE(parseValue(u"1;2;3", FLOAT3, ';', result));
    EXPECT_EQ(describe(result), "float3:1 2 3");
    // With another separator the commas no longer split, so the text is a single part and FLOAT3
    // is refused.
    EXPECT_FALSE(parseValue(u"1,2,3", FLOAT3, ';', result));
}

TEST(TypedValues, ComponentReaders)
{
    unsigned int number = 9;
    EXPECT_TRUE(parseUnsigned(u"42", number));
    EXPECT_EQ(number, 42u);
    // A refused text leaves the output alone: number still holds the 42 from the call before.
    EXPECT_FALSE(parseUnsigned(u"-1", number));
    EXPECT_EQ(number, 42u);
    float value = 0;
    EXPECT_TRUE(parseFloat(u"1e3", value));
    EXPECT_EQ(value, 1000.f);
    std::string text;
    // The result is UTF-8, so the single UTF-16 unit for ö comes out as two bytes.
    parseText(u"wörld", text);
    EXPECT_EQ(text, "w\xc3\xb6rld");
    Vec<int, 2> ints;
    // One part for two components is refused; the vector is not looked at until the next call has
    // succeeded.
    EXPECT_FALSE(parseIntVector<2>(u"1", ',', ints));
    EXPECT_TRUE(parseIntVector<2>(u"1,2", ',', ints));
    // The extra parentheses keep the commas of the template arguments from splitting the macro's
    // arguments.
    EXPECT_EQ(ints, (Vec<int, 2>(1, 2)));
}

} // namespace
