/*
 * Checks how USD types and values are turned into module types and values, and how matrix values
 * compare. Conversions that find no counterpart must return an empty type or value and log one
 * warning, while empty input stays silent, so a log recorder runs beside the conversion tests. The
 * matrix comparison comes first, because the value conversion test relies on it to compare a
 * converted matrix with the expected one.
 */
#include "scene/entities/USDModuleConversion.h"

#include "scene/SceneLogRecorder.h"

#include "module/ValueDataT.h"
#include "platform/usd/SdfAssetPath.h"
#include "platform/usd/SdfValueTypeName.h"
#include "platform/usd/VtArray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Ptv::SceneGraph;
using Ptv::Module::Matrix4d;
using Ptv::Module::Type;
using Ptv::Module::Value;

namespace {

// Element i holds i, so all sixteen differ and a swapped or transposed element shows up in a
// comparison.
Matrix4d countingMatrix()
{
    Matrix4d matrix(0.0);
    for (std::size_t i = 0; i < 16; ++i)
        matrix.values[i] = double(i);
    return matrix;
}

TEST(USDModuleConversionTest, Matrix4dRecordsCompareExactly)
{
    const Value a = Value::DataT<Matrix4d>::create(countingMatrix());
    EXPECT_EQ(a.getType(), Type(Type::KindMatrix4d));
    EXPECT_TRUE(a == Value::DataT<Matrix4d>::create(countingMatrix()));
    EXPECT_TRUE(a == Value(a));

    Matrix4d nudged = countingMatrix();
    // The next representable double after 15 is the smallest possible change, so any tolerance in
    // the comparison would fail here.
    nudged.values[15] = std::nextafter(15.0, 16.0);
    EXPECT_FALSE(a == Value::DataT<Matrix4d>::create(nudged));

    // A NaN element equals nothing, not even the same NaN.
    Matrix4d withNaN = countingMatrix();
    withNaN.values[6] = std::numeric_limits<double>::quiet_NaN();
    const Value nan = Value::DataT<Matrix4d>::create(withNaN);
    EXPECT_FALSE(nan == Value::DataT<Matrix4d>::create(withNaN));
    // Comparing the object with itself rules out a shortcut that treats equal addresses as equal
    // values.
    EXPECT_FALSE(nan == nan);

    // Same numbers, other record kinds or types.
    const Matrix4d counting = countingMatrix();
    std::vector<double> numbers(counting.values.begin(), counting.values.end());
    // The same sixteen numbers as a list of doubles are still a different value.
    EXPECT_FALSE(a == Value::DataT<std::vector<double>>::create(numbers, Type::makeList(Type(Type::KindDouble), 16)));
    // Kind and numbers match here; only the metadata borrowed from a custom type differs. Both
    // operand orders are checked, since the comparison must be symmetric.
    const Value withMeta(std::make_unique<Value::DataT<Matrix4d>>(
        Type(Type::KindMatrix4d, Type::ModifierNone, Type::makeCustom("Extra").getMeta()), countingMatrix()));
    EXPECT_FALSE(a == withMeta);
    EXPECT_FALSE(withMeta == a);
    EXPECT_FALSE(a == Value(std::make_unique<Value::DataT<Matrix4d>>(Type(Type::KindMatrix4d, Type::ModifierUniform),
                                                                      countingMatrix())));
}

TEST(USDModuleConversionTest, ModuleTypesOfUSDValueTypes)
{
    SceneLogRecorder log(QStringLiteral("SceneGraph"));
    struct Case
    {
        const char* what;
        // Stored as a function so that the lookup runs inside the loop, after the log is cleared.
        // Looked up while building the table, its warnings would be lost.
        std::function<Type()> lookup;
        int kind;
        int warnings;
    };
    const auto& names = SdfValueTypeNames;
    const Case cases[] = {
        {"TfType float", [] { return getModuleType(TfType::Find<float>()); }, Type::KindFloat, 0},
        {"TfType matrix", [] { return getModuleType(TfType::Find<GfMatrix4d>()); }, Type::KindMatrix4d, 0},
        {"token int", [] { return getModuleType(TfToken("int")); }, Type::KindInt, 0},
        {"value type color3f", [&] { return getModuleType(names->Color3f); }, Type::KindFloat3, 0},
        {"value type asset", [&] { return getModuleType(names->Asset); }, Type::KindCustom, 0},
        {"value type float[]", [&] { return getModuleType(names->FloatArray); }, Type::KindList, 0},
        // No name: no lookup, no warning.
        {"empty value type", [] { return getModuleType(SdfValueTypeName()); }, Type::KindEmpty, 0},
        {"value type token", [&] { return getModuleType(names->Token); }, Type::KindEmpty, 1},
        {"indicator token", [] { return getModuleType(NdrSdfTypeIndicator(SdfValueTypeNames->Token, TfToken("float"))); },
         Type::KindFloat, 0},
        {"indicator double", [] { return getModuleType(NdrSdfTypeIndicator(SdfValueTypeNames->Double, TfToken("float"))); },
         Type::KindDouble, 0},
    };
    for (const Case& c : cases) {
        // Clearing here makes the warning count belong to this case alone.
        log.clear();
        EXPECT_EQ(c.lookup().getKind(), c.kind) << c.what;
        EXPECT_EQ(log.lines().size(), c.warnings) << c.what;
    }
}

TEST(USDModuleConversionTest, USDValuesBecomeModuleValues)
{
    SceneLogRecorder log(QStringLiteral("SceneGraph"));
    const Value vector = toModuleValue(VtValue(GfVec3f(1, 2, 3)));
    EXPECT_EQ(vector.getKind(), Type::KindFloat3);
    const std::array<float, 3> expectedVector{1, 2, 3};
    // The extra parentheses keep the comma in the template arguments from splitting the macro's
    // arguments.
    EXPECT_EQ((*vector.get<std::array<float, 3>>()), expectedVector);

    GfMatrix4d matrix;
    // Both matrices are filled from the same sixteen numbers in the same order, so a conversion
    // that transposes would not compare equal.
    matrix.Set(countingMatrix().values.data());
    const Value expectedMatrix = Value::DataT<Matrix4d>::create(countingMatrix());
    EXPECT_TRUE(toModuleValue(VtValue(matrix)) == expectedMatrix);

    // The type-info map makes asset paths values of the custom asset-path
    // type (kind 35), keeping the resolved path, rather than strings.
    const Value asset = toModuleValue(VtValue(SdfAssetPath("textures/a.png", "/r/textures/a.png")));
    EXPECT_EQ(asset.getKind(), Type::KindCustom);
    EXPECT_EQ(asset.get<SdfAssetPath>()->GetAssetPath(), "textures/a.png");
    EXPECT_TRUE(log.lines().isEmpty());

    EXPECT_TRUE(toModuleValue(VtValue()).isEmpty());
    EXPECT_TRUE(log.lines().isEmpty());
    // A 3 x 3 matrix has no module counterpart here: the result is empty as for an empty value,
    // but this time one line is logged.
    EXPECT_TRUE(toModuleValue(VtValue(GfMatrix3d(1.0))).isEmpty());
    EXPECT_EQ(log.lines().size(), 1);
}

} // namespace
