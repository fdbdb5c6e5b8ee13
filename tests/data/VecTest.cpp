/*
 * Pins down the comparison and the text form of the fixed-size vectors through
 * boost::lexical_cast, then the colour types that hold them. Reading differs by component type:
 * integers may be parted by a blank, comma or semicolon and must all be valid, while floats are
 * parted by blanks and an unreadable or empty component becomes zero. A change to one of the two
 * readers therefore should not be carried over to the other.
 */
#include <cfloat>
#include <cmath>
#include <limits>

#include <boost/lexical_cast.hpp>
#include <gtest/gtest.h>

#include "data/Color.h"
#include "data/Vec.h"

using namespace Ptv::Data;

TEST(Vec, NewVectorIsZeroAndComparesByComponent)
{
    Vec<int, 3> a;
    EXPECT_EQ(a, (Vec<int, 3>(0, 0, 0)));
    Vec<float, 2> b(1.0f, 2.0f);
    EXPECT_EQ(b[1], 2.0f);
    EXPECT_NE(b, (Vec<float, 2>(1.0f, 3.0f)));
    // NaN differs from itself, so comparing the bytes of two vectors would give the wrong answer
    // here.
    Vec<float, 1> n(std::numeric_limits<float>::quiet_NaN());
    EXPECT_NE(n, n);
    static_assert(sizeof(Vec<float, 4>) == 4 * sizeof(float));
}

TEST(Vec, WritesComponentsWithSingleBlanks)
{
    EXPECT_EQ(boost::lexical_cast<std::string>(Vec<int, 3>(1, -2, 3)), "1 -2 3");
    EXPECT_EQ(boost::lexical_cast<std::string>(Vec<int, 1>(7)), "7");
    EXPECT_EQ(boost::lexical_cast<std::string>(Vec<float, 2>(0.5f, 1.0f)), "0.5 1");
    EXPECT_EQ(boost::lexical_cast<std::string>(Vec<float, 1>(0.1f)), "0.100000001");
    // Ten digits here, against nine for 0.1f; the float reading test takes this same text back to
    // FLT_MAX.
    EXPECT_EQ(boost::lexical_cast<std::string>(Vec<float, 1>(FLT_MAX)), "3.402823466e+38");
    EXPECT_EQ(boost::lexical_cast<std::string>(Vec<float, 1>(-std::numeric_limits<float>::quiet_NaN())), "nan");
}

TEST(Vec, ReadsIntegerVectors)
{
    struct Case { const char* text; bool ok; Vec<int, 3> value; };
    // One blank at the end is accepted, a doubled or leading one is not. A number too large for
    // int is refused, not clamped. The value of a refused row is not compared.
    const Case cases[] = {
        {"1 2 3", true, {1, 2, 3}},
        {"1,2,3", true, {1, 2, 3}},
        {"1;2;3", true, {1, 2, 3}},
        {"1 2 3 ", true, {1, 2, 3}},
        {"1  2 3", false, {}},
        {" 1 2 3", false, {}},
        {"1 2", false, {}},
        {"1 2 3 4", false, {}},
        {"1 2 99999999999", false, {}},
    };
    for (const Case& c : cases) {
        Vec<int, 3> v;
        const bool ok = boost::conversion::try_lexical_convert(std::string(c.text), v);
        EXPECT_EQ(ok, c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    using V1 = Vec<int, 1>;
    EXPECT_EQ(boost::lexical_cast<V1>(std::string("5 ")), V1(5));
    using V2 = Vec<int, 2>;
    EXPECT_THROW(boost::lexical_cast<V2>(std::string("5")), boost::bad_lexical_cast);
}

TEST(Vec, ReadsFloatVectors)
{
    struct Case { const char* text; bool ok; Vec<float, 3> value; };
    // "1  2" splits into "1", an empty part and "2", giving 1, 0, 2. "1,2,3" has no blank, so it
    // is a single part where three are needed.
    const Case cases[] = {
        {"1 2 3", true, {1.f, 2.f, 3.f}},
        {"1 x 3", true, {1.f, 0.f, 3.f}},
        {"1  2", true, {1.f, 0.f, 2.f}},
        {"1 2 3 ", true, {1.f, 2.f, 3.f}},
        {"1,2,3", false, {}},
        {"1 2", false, {}},
        {"1 2 3 4", false, {}},
    };
    for (const Case& c : cases) {
        Vec<float, 3> v;
        const bool ok = boost::conversion::try_lexical_convert(std::string(c.text), v);
        EXPECT_EQ(ok, c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    using V4 = Vec<float, 4>;
    EXPECT_EQ(boost::lexical_cast<V4>(std::string("1 0 0 1")), V4(1.f, 0.f, 0.f, 1.f));
    const Vec<float, 1> big = boost::lexical_cast<Vec<float, 1>>(std::string("3.402823466e+38"));
    EXPECT_EQ(big[0], FLT_MAX);
}

TEST(Color, HoldsVectorAndSpotColour)
{
    Color3 c;
    EXPECT_EQ(c.value, (Vec<float, 3>()));
    EXPECT_EQ(c.spotColorBookId, 0u);
    EXPECT_FALSE(c.hasSpotColor());
    Color4 d(Vec<float, 4>(1.f, 0.f, 0.f, 1.f), 3, "red");
    EXPECT_TRUE(d.hasSpotColor());
    // The name counts in the comparison, even when vector and book id agree.
    EXPECT_NE(d, Color4(d.value, 3, "blue"));
    EXPECT_EQ(d, Color4(d.value, 3, "red"));
}
