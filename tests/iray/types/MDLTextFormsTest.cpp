/*
 * Checks the text form of MDL values in both directions: toString writes a value and fromString
 * reads one back into an existing object. Scalars come first, then vectors, matrices and colours
 * joined by ";", then arrays and structs with one bracket group per element. A refused text
 * returns false and must leave the old value whole, so many cases read the same object again after
 * a failed parse. The numeric cases are repeated under other locales, and the splitting helpers
 * are tested directly at the end.
 */
#include <gtest/gtest.h>

#include "iray/types/MDLArray.h"
#include "iray/types/MDLBoolean.h"
#include "iray/types/MDLColor.h"
#include "iray/types/MDLDouble.h"
#include "iray/types/MDLEnum.h"
#include "iray/types/MDLFloat.h"
#include "iray/types/MDLInteger.h"
#include "iray/types/MDLMatrix.h"
#include "iray/types/MDLParameterReference.h"
#include "iray/types/MDLString.h"
#include "iray/types/MDLStruct.h"
#include "iray/types/MDLText.h"
#include "iray/types/MDLTypeParameterReference.h"
#include "iray/types/MDLTypeString.h"
#include "iray/types/MDLVector.h"
#include "tests/module/NumericLocale.h"

#include <cfloat>

using namespace Ptv::IRay;

namespace {

// A negative size selects the overload without a size, which makes a deferred array whose element
// count follows the text it parses. With a size of 0 or more the count is fixed.
std::shared_ptr<MDLArray> arrayOf(const Type::SPtr& element, std::int32_t size)
{
    const auto type = size < 0 ? MDLTypeArray::create(element) : MDLTypeArray::create(element, size);
    return MDLArray::create(DataFactory(), type);
}

// The member order matters to callers: the first bracket group of a text goes to "f", the second
// to "s".
std::shared_ptr<MDLStruct> floatAndString()
{
    const std::vector<MDLTypeStruct::Member> members = {{MDLTypeFloat::create(), "f"}, {MDLTypeString::create(), "s"}};
    return MDLStruct::create(
        DataFactory(), std::make_shared<MDLTypeStruct>(DataFactory(), MDLPath("::m::s"), members, 0, Type::None));
}

} // namespace

TEST(MDLTextFormsTest, ScalarTexts)
{
    EXPECT_EQ(MDLFloat::create(1.5f)->toString(), "1.5");
    // Nine significant digits are enough to tell any two floats apart, so the text shows the
    // rounding of 0.1f instead of hiding it. Doubles get eighteen, and trailing zeros are dropped.
    EXPECT_EQ(MDLFloat::create(0.1f)->toString(), "0.100000001");
    EXPECT_EQ(MDLDouble::create(0.1)->toString(), "0.100000000000000006");
    EXPECT_EQ(MDLDouble::create(2.0)->toString(), "2");
    // FLT_MAX is about 3.4028234664e+38. Nine digits round it up to 3.40282347e+38, a number above
    // the largest float, so toString spends a tenth digit and stays just below it. formatNumber on
    // its own makes no such exception.
    EXPECT_EQ(MDLFloat::create(FLT_MAX)->toString(), "3.402823466e+38");
    EXPECT_EQ(formatNumber(FLT_MAX, 9), "3.40282347e+38");
    EXPECT_EQ(MDLInteger::create(-3)->toString(), "-3");
    EXPECT_EQ(MDLBoolean::create(true)->toString(), "true");
    EXPECT_EQ(MDLParameterReference::create(MDLTypeParameterReference::create(), 7)->toString(), "7");
    // The largest float reads back whole.
    const auto largest = MDLFloat::create(0.0f);
    EXPECT_TRUE(largest->fromString("3.402823466e+38"));
    EXPECT_EQ(largest->getValue(), FLT_MAX);
}

TEST(MDLTextFormsTest, ScalarParses)
{
    // Parsing a boolean refuses none of these texts: the empty text, "0" and "false" in any case
    // give false, the others true. The flag starts as true so that the first row has to change it.
    const auto flag = MDLBoolean::create(true);
    const struct
    {
        const char* text;
        bool value;
    } flags[] = {{"", false}, {"0", false}, {"FaLsE", false}, {"x", true}, {"1", true}, {"true", true}};
    for (const auto& c : flags) {
        EXPECT_TRUE(flag->fromString(c.text));
        EXPECT_EQ(flag->getValue(), c.value) << c.text;
    }

    const auto integer = MDLInteger::create(5);
    // Leading blanks are skipped and reading stops at the first character that is no digit, so the
    // rest of the text is ignored. A text without a leading number is refused.
    EXPECT_TRUE(integer->fromString("12abc"));
    EXPECT_EQ(integer->getValue(), 12);
    EXPECT_TRUE(integer->fromString("  -4"));
    EXPECT_EQ(integer->getValue(), -4);
    EXPECT_FALSE(integer->fromString("abc"));
    // Out of range: refused, value kept, nothing thrown.
    EXPECT_NO_THROW(EXPECT_FALSE(integer->fromString("99999999999")));
    // Still the -4 from before both refusals; 99999999999 lies far above the 32-bit limit of
    // 2147483647.
    EXPECT_EQ(integer->getValue(), -4);

    const auto number = MDLFloat::create(1.0f);
    EXPECT_NO_THROW(EXPECT_FALSE(number->fromString("1e39")));
    EXPECT_EQ(number->getValue(), 1.0f);
    EXPECT_TRUE(number->fromString("1e-40")); // rounds to a subnormal
    // Infinity is accepted when it is spelled out, though a finite text that overflows to it, like
    // "1e39" above, is refused.
    EXPECT_TRUE(number->fromString("inf"));
    const auto real = MDLDouble::create(1.0);
    EXPECT_NO_THROW(EXPECT_FALSE(real->fromString("1e999")));
    EXPECT_EQ(real->getValue(), 1.0);
}

// A number text that is not zero but rounds to zero is refused like one that
// overflows; a zero text and a subnormal result are kept.
TEST(MDLTextFormsTest, NumbersThatRoundToZeroAreRefused)
{
    // The smallest float above zero is about 1.4e-45, so 1e-50 is lost while 1e-40 survives as a
    // subnormal. For double that limit is about 4.9e-324, which separates 1e-400 from 1e-310.
    // "0e-50" is zero whatever its exponent, so nothing is lost and it is accepted.
    const struct
    {
        Data::SPtr value;
        const char* text;
        bool accepted;
    } cases[] = {
        {MDLFloat::create(1.0f), "1e-50", false},
        {MDLFloat::create(1.0f), "-1e-50", false},
        {MDLFloat::create(1.0f), "0e-50", true},
        {MDLFloat::create(1.0f), "1e-40", true},
        {MDLDouble::create(1.0), "1e-400", false},
        {MDLDouble::create(1.0), "0.0", true},
        {MDLDouble::create(1.0), "1e-310", true},
        {MDLColor::create(std::vector<float>{1.0f, 1.0f, 1.0f}), "0;1e-50;0", false},
    };
    for (const auto& c : cases) {
        // The rows hold different value classes behind Data, so the text is what they can all be
        // compared by.
        const std::string before = c.value->toString();
        EXPECT_EQ(c.value->fromString(c.text), c.accepted) << c.text;
        if (!c.accepted) {
            EXPECT_EQ(c.value->toString(), before) << c.text;
        }
    }
}

TEST(MDLTextFormsTest, VectorsMatricesAndColours)
{
    const auto vector = MDLVector::create(1.0f, 0.5f, 0.25f);
    EXPECT_EQ(vector->toString(), "1;0.5;0.25");
    EXPECT_TRUE(vector->fromString("7; 8;9"));
    EXPECT_EQ(vector->toString(), "7;8;9");
    // A separator at the end adds no fourth, empty component, whereas the empty component between
    // two separators below is refused.
    EXPECT_TRUE(vector->fromString("1;2;3;"));
    EXPECT_EQ(vector->toString(), "1;2;3");
    // A failing component changes nothing, not even the ones before it.
    EXPECT_FALSE(vector->fromString("7;;9"));
    EXPECT_EQ(vector->toString(), "1;2;3");
    EXPECT_FALSE(vector->fromString("7;8"));
    EXPECT_EQ(vector->toString(), "1;2;3");
    // The first two components are valid, so writing them while parsing would leave "7;8;3"
    // behind. Parsing has to finish before anything is stored.
    EXPECT_NO_THROW(EXPECT_FALSE(vector->fromString("7;8;1e39")));
    EXPECT_EQ(vector->toString(), "1;2;3");

    const auto flags = MDLVector::createBoolVector(3);
    // Components follow the rule of their scalar type: as with a single boolean, "x" reads as
    // true.
    EXPECT_TRUE(flags->fromString("true;0;x"));
    EXPECT_EQ(flags->toString(), "true;false;true");

    const auto matrix = MDLMatrix::createDoubleMatrix(2, 2);
    matrix->setValues(std::vector<double>{1, 2, 3, 4});
    EXPECT_EQ(matrix->toString(), "1;2;3;4");
    EXPECT_TRUE(matrix->fromString("4;3;2;1"));
    EXPECT_EQ(matrix->toString(), "4;3;2;1");

    const auto colour = MDLColor::create(std::vector<float>{1.0f, 0.5f, 0.25f});
    // Colours are written with six fixed decimals, unlike vectors, which write the same number as
    // "0.5".
    EXPECT_EQ(colour->toString(), "1.000000;0.500000;0.250000");
    EXPECT_FALSE(colour->fromString("0;0"));
    EXPECT_NO_THROW(EXPECT_FALSE(colour->fromString("0;0;1e39")));
    EXPECT_FALSE(colour->fromString("0;x;0"));
    EXPECT_EQ(colour->toString(), "1.000000;0.500000;0.250000");
    EXPECT_TRUE(colour->fromString("0.5;0;1"));
    EXPECT_EQ(colour->toString(), "0.500000;0.000000;1.000000");
}

// The texts of numbers are read and written with the classic conventions also
// when the process runs under a locale whose decimal point is a comma (and
// whose digit groups are marked by a point).
TEST(MDLTextFormsLocaleTest, NumberTextsReadAndWriteTheSameUnderEveryLocale)
{
    // Both readings of "1.000" must be values of the enum. With 1 alone, a thousand read by
    // mistake would be refused instead of showing up as "1000".
    const auto enumType = std::make_shared<MDLTypeEnum>(
        MDLPath("::m::e"), std::vector<MDLTypeEnum::Value>{{"one", "", 1, 0}, {"thousand", "", 1000, 1}}, 0,
        Type::None);
    for (const char* locale : numericLocales) {
        NumericLocale scope(locale);
        // Stops here when the locale is not installed, since the cases below would then pass
        // without having tried it.
        ASSERT_TRUE(scope.isActive()) << locale << " (scripts/install-deps.sh makes it)";
        // Built anew for each locale, because parsing overwrites the values and a result left from
        // one round could hide a failure in the next.
        const struct
        {
            Data::SPtr value;
            const char* text;
            const char* written;
        } cases[] = {
            {MDLFloat::create(0.0f), "0.5", "0.5"},
            {MDLFloat::create(0.0f), "-2.5e-1", "-0.25"},
            {MDLDouble::create(0.0), "0.125", "0.125"},
            {MDLVector::create(0.0f, 0.0f, 0.0f), "0.5;0.25;1.5", "0.5;0.25;1.5"},
            {MDLMatrix::createDoubleMatrix(2, 2), "0.5;1.5;2;0.125", "0.5;1.5;2;0.125"},
            {MDLColor::create(std::vector<float>{0.0f, 0.0f, 0.0f}), "0.75;0.5;1", "0.750000;0.500000;1.000000"},
            // "1.000" is 1 followed by other text, not a thousand in groups.
            {MDLEnum::create(enumType), "1.000", "1"},
        };
        for (const auto& c : cases) {
            EXPECT_TRUE(c.value->fromString(c.text)) << locale << ": " << c.text;
            EXPECT_EQ(c.value->toString(), c.written) << locale << ": " << c.text;
        }
        EXPECT_EQ(MDLColor::create(std::vector<float>{0.5f, 0.25f, 1.0f})->toString(), "0.500000;0.250000;1.000000")
            << locale;
    }
}

TEST(MDLTextFormsTest, ArraysAndStructs)
{
    const auto ints = arrayOf(MDLTypeInteger::create(), 3);
    ASSERT_TRUE(ints->fromString("[1][-2][3]"));
    EXPECT_EQ(ints->toString(), "[1][-2][3]");
    EXPECT_TRUE(ints->fromString("[4][5][6]"));
    EXPECT_EQ(ints->toString(), "[4][5][6]");
    EXPECT_FALSE(ints->fromString("[4],[5],[6]"));
    // Two groups do not fill a fixed size of three, so the text is refused instead of keeping the
    // old third element.
    EXPECT_FALSE(ints->fromString("[1][2]"));
    EXPECT_EQ(ints->toString(), "[4][5][6]");

    const auto deferred = arrayOf(MDLTypeFloat::create(), -1);
    EXPECT_TRUE(deferred->fromString("[1.5][2.5]"));
    EXPECT_EQ(deferred->toString(), "[1.5][2.5]");
    // Malformed texts change nothing and are refused; the empty text is no
    // element.
    EXPECT_FALSE(deferred->fromString("[4],[5],[6]"));
    EXPECT_FALSE(deferred->fromString("[4] [5]"));
    EXPECT_EQ(deferred->toString(), "[1.5][2.5]");
    // An element refusing its text keeps count and elements.
    EXPECT_FALSE(deferred->fromString("[9][x][7]"));
    EXPECT_EQ(deferred->toString(), "[1.5][2.5]");
    // On a deferred array the empty text is a valid value with zero elements, not a malformed one.
    EXPECT_TRUE(deferred->fromString(""));
    EXPECT_TRUE(deferred->getElements().empty());

    const auto vectors = arrayOf(MDLTypeVector::createFloat3(), -1);
    ASSERT_TRUE(vectors->fromString("[0;0;0][1;0.5;0.25]"));
    EXPECT_EQ(vectors->toString(), "[0;0;0][1;0.5;0.25]");
    // Groups are split by bracket depth: the outer pass yields "[1][2]" and "[3]", and each inner
    // array parses its own part. The inner type is deferred too, so lengths 2 and 1 can stand side
    // by side.
    const auto nested = arrayOf(MDLTypeArray::create(MDLTypeInteger::create()), -1);
    ASSERT_TRUE(nested->fromString("[[1][2]][[3]]"));
    EXPECT_EQ(nested->toString(), "[[1][2]][[3]]");

    const auto structure = floatAndString();
    ASSERT_TRUE(structure->fromString("[0.5][abc]"));
    EXPECT_EQ(structure->toString(), "[0.5][abc]");
    EXPECT_FALSE(structure->fromString("[x][def]"));
    EXPECT_EQ(structure->toString(), "[0.5][abc]");
    EXPECT_FALSE(structure->fromString("[1]"));
    // A text with an unbalanced bracket cannot be read back: the parse says
    // so and keeps the value.
    std::dynamic_pointer_cast<MDLString>(structure->getMembers()[1])->setValue("a]b");
    // Strings are written without escaping. Read back, "[0.5]" and "[a]" close as groups, and the
    // remaining "b]" belongs to none.
    const std::string text = structure->toString();
    EXPECT_EQ(text, "[0.5][a]b]");
    EXPECT_FALSE(structure->fromString(text));
    EXPECT_EQ(structure->getMember("s")->toString(), "a]b");
}

TEST(MDLTextFormsTest, EnumsAndHelpers)
{
    const auto value = MDLEnum::create(std::make_shared<MDLTypeEnum>(
        MDLPath("::m::e"), std::vector<MDLTypeEnum::Value>{{"a", "", 2, 0}, {"b", "", 3, 1}}, 0, Type::None));
    EXPECT_EQ(value->toString(), "2");
    EXPECT_TRUE(value->fromString(" 3xyz"));
    EXPECT_EQ(value->getValue(), 3);
    EXPECT_FALSE(value->fromString("red"));
    EXPECT_FALSE(value->fromString("99999999999"));
    // The text is a good number, but 4 is not a value of the type, which has 2 and 3.
    EXPECT_FALSE(value->fromString("4"));
    EXPECT_EQ(value->getValue(), 3);

    EXPECT_EQ(findClosingBracket("[a[b]c]", '[', ']', 0), 6);
    // The start position must hold an opening bracket; here it is the "a". A start past the end
    // also gives -1.
    EXPECT_EQ(findClosingBracket("[a[b]c]", '[', ']', 1), -1);
    EXPECT_EQ(findClosingBracket("[a", '[', ']', 0), -1);
    EXPECT_EQ(findClosingBracket("[]", '[', ']', 5), -1);

    EXPECT_EQ(splitString("", ';'), std::vector<std::string>{});
    EXPECT_EQ(splitString(";", ';'), std::vector<std::string>{""});
    // An empty part is kept between separators but not after the last one, so this gives three
    // parts and ";" gives one. The extra true argument drops empty parts altogether.
    EXPECT_EQ(splitString("a;;b;", ';'), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(splitString(";a;;b", ';', true), (std::vector<std::string>{"a", "b"}));
    bool wellFormed = false;
    EXPECT_EQ(splitBracketGroups("", '[', ']', &wellFormed), std::vector<std::string>{});
    EXPECT_TRUE(wellFormed);
    // Text outside the groups discards the groups already found. The result is then as empty as
    // for "", and the flag is what tells the two apart.
    EXPECT_EQ(splitBracketGroups("[a][b]x", '[', ']', &wellFormed), std::vector<std::string>{});
    EXPECT_FALSE(wellFormed);

    // Eight bytes are two groups of three and a rest of two, hence one "=" at the end. Decoding
    // skips the blank and the line break.
    EXPECT_EQ(toBase64("kestrune"), "a2VzdHJ1bmU=");
    EXPECT_EQ(fromBase64("a2Vz dHJ1\nbmU="), "kestrune");
}
