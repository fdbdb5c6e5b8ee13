/*
 * Checks the conversions between module values, USD values and plain C++ types, along with the
 * helpers for names and variant sets. The value and name tests are driven by tables whose rows
 * hold an input and the expected result, so a new case is a new row. Each row's label or name is
 * streamed into the checks, which tells a failing row from the others. The remaining tests call
 * the helpers directly, some on a small stage.
 */
#include "scene/sync/USDValueConversion.h"

#include "scene/shaders/USDAssetPathType.h"

#include "scene/UsdFixtureBuilder.h"

#include "module/EnumDesc.h"
#include "module/ValueDataT.h"
#include "platform/usd/GfMatrix.h"
#include "platform/usd/SdfAssetPath.h"
#include "platform/usd/TfToken.h"
#include "platform/usd/UsdVariantSets.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <stdexcept>

using namespace Ptv::SceneGraph;
using Ptv::Module::Type;
using Ptv::Module::Value;
using UsdFixture::path;

namespace {

// Value 1 has the name repeat. The table below also uses 7, which no item carries, to see what
// becomes of an enum value without a name.
std::shared_ptr<Ptv::Module::EnumDesc> makeWrapEnumDesc()
{
    auto desc = std::make_shared<Ptv::Module::EnumDesc>("wrap");
    desc->addItem("black", 0);
    desc->addItem("repeat", 1);
    return desc;
}

TEST(USDValueConversionTest, ModuleValuesBecomeUSDValuesByKind)
{
    // Filled with sixteen different numbers, 0.5 to 15.5, so that a transposed or shifted copy
    // cannot compare equal.
    Ptv::Module::Matrix4d matrix(0.0);
    for (std::size_t i = 0; i < 16; ++i)
        matrix.values[i] = double(i) + 0.5;
    GfMatrix4d expectedMatrix;
    expectedMatrix.Set(matrix.values.data());
    // Too large for an int, so a conversion that went through int would show up.
    const unsigned int big = std::numeric_limits<unsigned int>::max();

    struct Case
    {
        const char* what;
        Value value;
        VtValue expected; // empty: nothing to author
    };
    // Scalars and int, float and double arrays of two to four elements have a counterpart, and so
    // do colours, Matrix4d, strings and named enum values. Rows that expect an empty value mark
    // the limits: uint2 and bool2 give nothing although their scalars convert, and Matrix4f gives
    // nothing although Matrix4d does. Being a custom type is not enough either: an asset path
    // converts, Unrelated does not.
    const Case cases[] = {
        {"bool", Value::DataT<bool>::create(true), VtValue(true)},
        {"int", Value::DataT<int>::create(-3), VtValue(-3)},
        {"int2", Value::DataT<std::array<int, 2>>::create({1, 2}), VtValue(GfVec2i(1, 2))},
        {"int3", Value::DataT<std::array<int, 3>>::create({1, 2, 3}), VtValue(GfVec3i(1, 2, 3))},
        {"int4", Value::DataT<std::array<int, 4>>::create({1, 2, 3, 4}), VtValue(GfVec4i(1, 2, 3, 4))},
        {"uint", Value::DataT<unsigned int>::create(big), VtValue(big)},
        {"uint2", Value::DataT<std::array<unsigned int, 2>>::create({1u, 2u}), VtValue()},
        {"float", Value::DataT<float>::create(0.25f), VtValue(0.25f)},
        {"float2", Value::DataT<std::array<float, 2>>::create({1, 2}), VtValue(GfVec2f(1, 2))},
        {"float3", Value::DataT<std::array<float, 3>>::create({1, 2, 3}), VtValue(GfVec3f(1, 2, 3))},
        {"float4", Value::DataT<std::array<float, 4>>::create({1, 2, 3, 4}), VtValue(GfVec4f(1, 2, 3, 4))},
        {"double", Value::DataT<double>::create(1.0 / 3.0), VtValue(1.0 / 3.0)},
        {"double2", Value::DataT<std::array<double, 2>>::create({1, 2}), VtValue(GfVec2d(1, 2))},
        {"double3", Value::DataT<std::array<double, 3>>::create({1, 2, 3}), VtValue(GfVec3d(1, 2, 3))},
        {"double4", Value::DataT<std::array<double, 4>>::create({1, 2, 3, 4}), VtValue(GfVec4d(1, 2, 3, 4))},
        // A colour gives the same vector as the float vector of its components.
        {"ColorRGB", Value::DataT<Ptv::Module::ColorRGB>::create({0.1f, 0.2f, 0.3f}), VtValue(GfVec3f(0.1f, 0.2f, 0.3f))},
        {"ColorRGBA", Value::DataT<Ptv::Module::ColorRGBA>::create({0.1f, 0.2f, 0.3f, 0.4f}),
         VtValue(GfVec4f(0.1f, 0.2f, 0.3f, 0.4f))},
        {"Matrix4d", Value::DataT<Ptv::Module::Matrix4d>::create(matrix), VtValue(expectedMatrix)},
        {"string", Value::DataT<std::string>::create("text"), VtValue(std::string("text"))},
        {"enum", Value::fromEnum(Ptv::Module::Enum(makeWrapEnumDesc(), 1)), VtValue(TfToken("repeat"))},
        {"enum without item", Value::fromEnum(Ptv::Module::Enum(makeWrapEnumDesc(), 7)), VtValue()},
        {"asset path", makeUSDAssetPathValue(SdfAssetPath("tex/a.png", "/r/tex/a.png")),
         VtValue(SdfAssetPath("tex/a.png", "/r/tex/a.png"))},
        {"other custom", Value(Type::makeCustom("Unrelated")), VtValue()},
        {"bool2", Value::DataT<std::array<bool, 2>>::create({true, false}), VtValue()},
        {"Matrix4f", Value::DataT<Ptv::Module::Matrix4f>::create(Ptv::Module::Matrix4f()), VtValue()},
        {"void", Value(Type(Type::KindVoid)), VtValue()},
        {"list", Value::createDefault(Type::makeList(Type(Type::KindFloat), 2)), VtValue()},
        {"empty", Value(), VtValue()},
    };
    for (const Case& c : cases) {
        const VtValue converted = toUSDValue(c.value);
        EXPECT_EQ(converted.IsEmpty(), c.expected.IsEmpty()) << c.what;
        // Checked apart from the value, so that a failure shows whether a wrong type, such as a
        // float vector in place of a double one, or a wrong number is to blame.
        EXPECT_EQ(converted.GetTypeName(), c.expected.GetTypeName()) << c.what;
        EXPECT_TRUE(converted == c.expected) << c.what;
    }
    // Storage order is kept: element (0, 3) is the fourth stored number.
    EXPECT_EQ(toUSDValue(Value::DataT<Ptv::Module::Matrix4d>::create(matrix)).Get<GfMatrix4d>()[0][3], 3.5);
}

TEST(USDValueConversionTest, TrailingNumbersSplitOff)
{
    struct Case
    {
        const char* name;
        const char* stem;
        // -1 stands for a name that does not end in a digit, which keeps it apart from a real 0 as
        // in x_0.
        int number;
    };
    // Digits count just at the very end, so v2_x is left whole, and a name of digits alone leaves
    // an empty stem. Leading zeros are lost: a007 gives a and 7, so joining the parts again does
    // not always restore the name.
    const Case cases[] = {
        {"Material12", "Material", 12}, {"a007", "a", 7},    {"123", "", 123}, {"Mat", "Mat", -1},
        {"", "", -1},                   {"v2_x", "v2_x", -1}, {"x_0", "x_", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(splitTrailingNumber(c.name), (TrailingNumberSplit{c.stem, c.number})) << c.name;
    // A run of digits too long for an int throws instead of wrapping round, so a caller that
    // passes arbitrary names has to expect the exception.
    EXPECT_THROW(splitTrailingNumber("Mat99999999999"), std::out_of_range);
}

TEST(USDValueConversionTest, PathNamesAndFloatArrays)
{
    EXPECT_EQ(getUSDPathName(path("/root/Mesh_01")), QStringLiteral("Mesh_01"));
    EXPECT_EQ(getUSDPathName(path("/root")), QStringLiteral("root"));

    const std::vector<Vec2f> pairs{{0.f, 1.f}, {2.f, 3.f}, {4.f, 5.f}};
    // The count is in vectors, not in floats: three pairs are passed as 3 and give an array of
    // size 3.
    const VtArray<GfVec2f> array2 = toVtVec2fArray(pairs.data(), pairs.size());
    ASSERT_EQ(array2.size(), 3u);
    EXPECT_EQ(array2[2], GfVec2f(4.f, 5.f));
    EXPECT_EQ(toVec2fVector(array2), pairs);
    // A null pointer is accepted together with a count of zero, which is what an empty vector's
    // data() may return.
    EXPECT_TRUE(toVtVec2fArray(nullptr, 0).empty());
    EXPECT_TRUE(toVec2fVector(VtArray<GfVec2f>()).empty());

    const std::vector<Vec3f> triples{{0.f, 1.f, 2.f}, {3.f, 4.f, 5.f}};
    const VtArray<GfVec3f> array3 = toVtVec3fArray(triples.data(), triples.size());
    ASSERT_EQ(array3.size(), 2u);
    EXPECT_EQ(array3[1], GfVec3f(3.f, 4.f, 5.f));
    EXPECT_EQ(toVec3fVector(array3), triples);
}

TEST(USDValueConversionTest, VariantSetsAreTestedAndSelected)
{
    UsdStageRefPtr stage = UsdFixture::stage();
    const UsdPrim plain = stage->DefinePrim(path("/plain"));
    const UsdPrim prim = stage->DefinePrim(path("/asset"));
    const UsdVariantSet set = prim.GetVariantSets().AddVariantSet("look");
    set.AddVariant("red");
    set.AddVariant("blue");

    // A default-constructed UsdPrim is invalid; the helpers answer false for it, so callers need
    // not test the prim beforehand.
    EXPECT_FALSE(hasUSDVariantSets(UsdPrim()));
    EXPECT_FALSE(hasUSDVariantSets(plain));
    EXPECT_TRUE(hasUSDVariantSets(prim));

    EXPECT_TRUE(setUSDVariantSelection(prim, "look", "blue"));
    EXPECT_EQ(prim.GetVariantSet("look").GetVariantSelection(), "blue");
    // Three ways to be refused: a set the prim does not have, a prim without sets, and an invalid
    // prim.
    EXPECT_FALSE(setUSDVariantSelection(prim, "size", "big"));
    EXPECT_FALSE(setUSDVariantSelection(plain, "look", "red"));
    EXPECT_FALSE(setUSDVariantSelection(UsdPrim(), "look", "red"));
    // Read again after the refused calls to show that none of them disturbed the selection made
    // before.
    EXPECT_EQ(prim.GetVariantSet("look").GetVariantSelection(), "blue");
}

} // namespace
