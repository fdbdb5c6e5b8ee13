// The conversions of edit option texts: typed values, booleans, bit depths,
// physical sizes and `--connect-image` requests.
#include "app/KestruneProcessingError.h"
#include "app/edit/Editor_Impl.h"
#include "app/edit/GraphAttributeOptions.h"
#include "app/edit/OptionTextValues.h"
#include "data/Vec.h"

#include <gtest/gtest.h>

#include <string>

using namespace ProgramCommand;
using Ptv::Data::Vec;

namespace {

// The message of the processing error the call throws; empty when it
// throws none.
template <typename Call>
std::string processingErrorOf(Call call)
{
    // Only this exception type is turned into text. Any other one leaves the helper and fails the
    // test that called it, so a wrong exception type cannot pass as a message.
    try {
        call();
    } catch (const KestruneProcessingError& error) {
        return error.what();
    }
    // No expected message in the tables is empty, so a call that wrongly succeeds shows up as a
    // mismatch.
    return std::string();
}

// T has to be the exact type held in the boost::any, since any_cast does no conversion: a plain
// int would not match a stored one-component integer vector.
template <typename T>
T valueAs(const QString& text, unsigned type)
{
    const boost::any value = convertStringToValue(text, type);
    // The pointer form of any_cast gives null on a type mismatch instead of throwing, which lets
    // the next check report the type actually held.
    const T* typed = boost::any_cast<T>(&value);
    // An ASSERT macro cannot be used here, because it returns without a value and this function
    // returns T.
    EXPECT_NE(typed, nullptr) << text.toStdString() << " as " << type << " holds " << value.type().name();
    // The fallback can equal the expected value (false for a boolean), but the check above has
    // already recorded the failure by then.
    return typed ? *typed : T();
}

} // namespace

// The type codes are single bits: 4 is the boolean, and a vector of n components is 16 << (n - 1)
// for integers and 256 << (n - 1) for floats. Three floats are thus 256 << 2 = 1024.
TEST(EditOptionValues, TextsConvertToTheValueOfEachPackageType)
{
    EXPECT_EQ(valueAs<bool>(QStringLiteral("Enabled"), 4), true);
    EXPECT_EQ(valueAs<bool>(QStringLiteral("OFF"), 4), false);
    // The extra parentheses around the expected vector keep the preprocessor from splitting the
    // macro argument at the comma in the template arguments.
    EXPECT_EQ(valueAs<Ptv::Data::Vec1i>(QStringLiteral("7"), 16), (Vec<int, 1>(7)));
    EXPECT_EQ(valueAs<Ptv::Data::Vec2i>(QStringLiteral("-1,2"), 32), (Vec<int, 2>(-1, 2)));
    EXPECT_EQ(valueAs<Ptv::Data::Vec3i>(QStringLiteral("1,2,3"), 64), (Vec<int, 3>(1, 2, 3)));
    EXPECT_EQ(valueAs<Ptv::Data::Vec4i>(QStringLiteral("1,2,3,4"), 128), (Vec<int, 4>(1, 2, 3, 4)));
    EXPECT_EQ(valueAs<Ptv::Data::Vec1f>(QStringLiteral("0.5"), 256), (Vec<float, 1>(0.5f)));
    EXPECT_EQ(valueAs<Ptv::Data::Vec2f>(QStringLiteral("0.5,1e2"), 512), (Vec<float, 2>(0.5f, 100.f)));
    EXPECT_EQ(valueAs<Ptv::Data::Vec3f>(QStringLiteral("1,2,3"), 1024), (Vec<float, 3>(1.f, 2.f, 3.f)));
    EXPECT_EQ(valueAs<Ptv::Data::Vec4f>(QStringLiteral("1,2,3,4"), 2048), (Vec<float, 4>(1.f, 2.f, 3.f, 4.f)));
}

// Conversion and the finite check are separate steps: "nan" and "inf" convert without an error, so
// code that needs finite numbers has to ask isFiniteOptionValue afterwards.
TEST(EditOptionValues, OnlyFloatsThatAreNotNanOrInfiniteAreFinite)
{
    for (const char* text : {"nan", "inf", "-inf"}) {
        EXPECT_FALSE(isFiniteOptionValue(convertStringToValue(QString::fromLatin1(text), 256))) << text;
        // The bad number comes last here, so a check that looked only at the first component would
        // miss it.
        EXPECT_FALSE(isFiniteOptionValue(convertStringToValue(QStringLiteral("1,2,") + QString::fromLatin1(text), 1024)))
            << text;
    }
    // 3e30 is large but still within the range of a float, so it does not become infinite.
    EXPECT_TRUE(isFiniteOptionValue(convertStringToValue(QStringLiteral("1,-2.5,3e30,0"), 2048)));
    // Values that are not floats count as finite, so the check can be applied whatever the type.
    EXPECT_TRUE(isFiniteOptionValue(convertStringToValue(QStringLiteral("7"), 16)));
    EXPECT_TRUE(isFiniteOptionValue(convertStringToValue(QStringLiteral("on"), 4)));
}

TEST(EditOptionValues, TextsThatDoNotFitTheirTypeNameTextAndType)
{
    struct Case
    {
        const char* text;
        unsigned type;
        const char* message;
    };
    // The first seven texts fail for a known type: too few or too many components, an empty one, a
    // non-number, a fraction for an integer, an unknown word, no text. The last four fail on the
    // type alone, whatever the text, which the message quotes with its spaces. The code is printed
    // unsigned, so 0x80000000 reads 2147483648.
    const Case cases[] = {
        {"1,2", 1024, "String \"1,2\" of cannot be converted to a value of type FLOAT3"},
        {"1,2,3,4", 1024, "String \"1,2,3,4\" of cannot be converted to a value of type FLOAT3"},
        {"1,,2", 32, "String \"1,,2\" of cannot be converted to a value of type INTEGER2"},
        {"1,x", 32, "String \"1,x\" of cannot be converted to a value of type INTEGER2"},
        {"1.5", 16, "String \"1.5\" of cannot be converted to a value of type INTEGER1"},
        {"maybe", 4, "String \"maybe\" of cannot be converted to a value of type BOOLEAN"},
        {"", 256, "String \"\" of cannot be converted to a value of type FLOAT1"},
        {"1,0,0", 1, "Trying to convert string \"1,0,0\" to unknown type 1"},
        {" a,b@c ", 16384, "Trying to convert string \" a,b@c \" to unknown type 16384"},
        {"x", 2, "Trying to convert string \"x\" to unknown type 2"},
        {"x", 0x80000000u, "Trying to convert string \"x\" to unknown type 2147483648"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(processingErrorOf([&] { convertStringToValue(QString::fromUtf8(c.text), c.type); }), c.message)
            << c.text << " as " << c.type;
    }
}

TEST(EditOptionValues, BooleanWordsAndBitDepthNames)
{
    for (const char* word : {"true", "YES", "1", "On", "enabled", "activate"}) {
        // Starting from false proves that success sets the flag; the unknown word below starts
        // from true for the same reason.
        bool ok = false;
        EXPECT_TRUE(stringToBool(QString::fromLatin1(word), &ok)) << word;
        EXPECT_TRUE(ok) << word;
    }
    for (const char* word : {"false", "No", "0", "OFF", "disabled", "deactivate"}) {
        bool ok = false;
        EXPECT_FALSE(stringToBool(QString::fromLatin1(word), &ok)) << word;
        EXPECT_TRUE(ok) << word;
    }
    bool ok = true;
    // An unknown word still returns true, so the result means something only when the flag is set.
    EXPECT_TRUE(stringToBool(QStringLiteral("maybe"), &ok));
    EXPECT_FALSE(ok);

    struct Depth
    {
        const char* text;
        bool accepted;
        BitDepth depth;
    };
    // Unlike the boolean words, these names are case-sensitive: "float16" is accepted and
    // "Float16" is not. An empty depth comes back both for the accepted "auto" and for refused
    // names, so only the flag tells them apart.
    const Depth depths[] = {
        {"auto", true, std::nullopt}, {"absolute", true, std::nullopt}, {"8", true, 0},   {"int8", true, 0},
        {"16", true, 1},               {"int16", true, 1},               {"16f", true, 2}, {"float16", true, 2},
        {"32f", true, 3},              {"float32", true, 3},             {"Float16", false, std::nullopt},
        {"32", false, std::nullopt},   {"", false, std::nullopt},
    };
    for (const Depth& d : depths) {
        // Starting from the opposite of the expected flag makes a call that never writes it fail.
        bool accepted = !d.accepted;
        EXPECT_EQ(stringToBitDepth(QString::fromLatin1(d.text), &accepted), d.depth) << d.text;
        EXPECT_EQ(accepted, d.accepted) << d.text;
    }
}

TEST(EditOptionValues, PhysicalSizeIsExactlyThreeNumbers)
{
    bool ok = false;
    EXPECT_EQ(GraphAttributeOptions::parsePhysicalSize(QStringLiteral("10.5,10.5,8"), ok),
              (Vec<float, 3>(10.5f, 10.5f, 8.f)));
    EXPECT_TRUE(ok);
    // An empty part is neither skipped nor read as zero, and non-finite numbers are refused here
    // directly, unlike in convertStringToValue. The returned size is ignored because only the flag
    // matters on failure.
    for (const char* text : {"10.5,10.5", "1,2,3,4", "1,x,3", "", "1,,3", "nan,1,1", "1,inf,1", "1,1,-inf"}) {
        GraphAttributeOptions::parsePhysicalSize(QString::fromLatin1(text), ok);
        EXPECT_FALSE(ok) << text;
    }
}

TEST(EditOptionValues, ConnectImageValuesMakeOneRequestPerInput)
{
    // The part before the first @ names the input, and key and value pairs follow. The two img
    // values fill one request, so the path of the first survives beside the format of the second.
    // "alone" has no pairs and makes no request.
    const Editor_Impl::ImageRequests requests = Editor_Impl::parseConnectImageRequests(
        {QStringLiteral("mask@path@b.png@level@0.5"), QStringLiteral("img@path@a.png"),
         QStringLiteral("img@format@JPEG@tiling@yes@absolute-size@off@bit-depth@16f"), QStringLiteral("alone")});
    // The keys come out sorted, not in the order given: mask is passed first.
    ASSERT_EQ(requests.keys(), (QStringList{QStringLiteral("img"), QStringLiteral("mask")}));
    const ImageConnectionRequest& img = requests.value(QStringLiteral("img"));
    EXPECT_EQ(img.path, QStringLiteral("a.png"));
    EXPECT_EQ(img.format, QStringLiteral("JPEG"));
    EXPECT_TRUE(img.tiling);
    EXPECT_FALSE(img.absoluteSize);
    // 2 is the depth that "16f" stands for in the bit depth names above.
    EXPECT_EQ(img.bitDepth, BitDepth(2));
    const ImageConnectionRequest& mask = requests.value(QStringLiteral("mask"));
    EXPECT_EQ(mask.path, QStringLiteral("b.png"));
    EXPECT_FLOAT_EQ(mask.level, 0.5f);
    // Keys that were not given keep their defaults: no tiling and an empty bit depth.
    EXPECT_FALSE(mask.tiling);
    EXPECT_EQ(mask.bitDepth, BitDepth());
    // A later value overwrites an earlier one, across values too.
    EXPECT_EQ(Editor_Impl::parseConnectImageRequests({QStringLiteral("i@path@a@path@b")})
                  .value(QStringLiteral("i"))
                  .path,
              QStringLiteral("b"));
}

TEST(EditOptionValues, MalformedConnectImageValuesStopTheCommand)
{
    struct Case
    {
        const char* value;
        const char* message;
    };
    // An odd number of separators leaves a key without a value: "img@path@a@level" has three.
    // "img@@a" has two, so it passes that count and fails on its empty key instead. The level 1.5
    // is a valid number but is refused all the same.
    const Case cases[] = {
        {"img@path", "Parameters of option --connect-image should be written as @key@value pairs appended to the "
                     "image identifier or another parameter and therefore have an even number of separators @, not 1."},
        {"img@path@a@level", "Parameters of option --connect-image should be written as @key@value pairs appended to "
                             "the image identifier or another parameter and therefore have an even number of "
                             "separators @, not 3."},
        {"img@@a", "Option --connect-image received invalid parameter ."},
        {"img@size@2", "Option --connect-image received invalid parameter size."},
        {"img@bit-depth@Float16", "Option --connect-image received invalid parameter value \"Float16\" for bit-depth."},
        // Levels, tiling and sizes are checked as well.
        {"img@level@high", "Option --connect-image received invalid parameter value \"high\" for level."},
        {"img@level@1.5", "Option --connect-image received invalid parameter value \"1.5\" for level."},
        {"img@tiling@maybe", "Option --connect-image received invalid parameter value \"maybe\" for tiling."},
        {"img@absolute-size@2", "Option --connect-image received invalid parameter value \"2\" for absolute-size."},
    };
    for (const Case& c : cases) {
        // Each value is parsed in a list of its own, so the message can only come from that value.
        EXPECT_EQ(processingErrorOf([&] { Editor_Impl::parseConnectImageRequests({QString::fromUtf8(c.value)}); }),
                  c.message)
            << c.value;
    }
}
