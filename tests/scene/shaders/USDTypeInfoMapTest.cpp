/*
 * Tests how USD values, type indicators and single elements convert to their module counterparts,
 * and the type map behind this. A value's C++ type selects an entry in the map; a type without an
 * entry gives an empty result and a warning. Type indicators go through the Sdf type first and
 * fall back to the registry's type name. The fixture records the log, so silence on success is
 * checked as well as the warning on failure.
 */
#include "scene/shaders/USDTypeInfoMap.h"

#include "scene/entities/USDModuleConversion.h"

#include "core/Log.h"
#include "module/ValueDataT.h"
#include "platform/usd/SdfAssetPath.h"
#include "platform/usd/SdfValueTypeName.h"
#include "platform/usd/VtArray.h"

#include <gtest/gtest.h>

#include <QList>

#include <limits>

namespace Ptv::SceneGraph {
namespace {

namespace Log = Ptv::Core::Log;
using Ptv::Module::Type;
using Ptv::Module::Value;

// Keeps entries of every level and category, so an empty list means that nothing at all was
// logged.
class TypeInfoLogRecorder : public Log::AbstractDelegate
{
public:
    void log(int level, const QString& category, const QString& text) override
    {
        entries.append({level, category, text});
    }
    struct Entry
    {
        int level;
        QString category;
        QString text;
    };
    QList<Entry> entries;
};

class USDTypeInfoMapTest : public ::testing::Test
{
protected:
    void SetUp() override { Log::pushDelegate(recorder); }
    void TearDown() override { Log::removeDelegate(recorder); }
    QSharedPointer<TypeInfoLogRecorder> recorder = QSharedPointer<TypeInfoLogRecorder>::create();
};

TEST_F(USDTypeInfoMapTest, ValuesConvertByTheirType)
{
    GfMatrix4d matrix(1.0);
    // Row 0, column 3 must arrive at values[3], since 4 * 0 + 3 = 3. A transposed copy would put
    // the 7 at index 12.
    matrix[0][3] = 7.0;
    // Lies above the largest int, so it needs the unsigned kind to be held as it is.
    const unsigned int big = std::numeric_limits<unsigned int>::max();

    struct Case
    {
        const char* what;
        VtValue value;
        int kind;
        // Gets the converted value only after the loop has made sure that it isn't empty.
        std::function<bool(const Value&)> holds;
    };
    const std::vector<Case> cases = {
        {"float", VtValue(0.5f), Type::KindFloat, [](const Value& v) { return *v.get<float>() == 0.5f; }},
        {"GfVec3f", VtValue(GfVec3f(1, 2, 3)), Type::KindFloat3,
         [](const Value& v) { return *v.get<std::array<float, 3>>() == std::array<float, 3>{1, 2, 3}; }},
        {"GfVec2i", VtValue(GfVec2i(4, -5)), Type::KindInt2,
         [](const Value& v) { return *v.get<std::array<int, 2>>() == std::array<int, 2>{4, -5}; }},
        {"GfVec4d", VtValue(GfVec4d(1, 2, 3, 4)), Type::KindDouble4,
         [](const Value& v) { return *v.get<std::array<double, 4>>() == std::array<double, 4>{1, 2, 3, 4}; }},
        {"GfMatrix4d", VtValue(matrix), Type::KindMatrix4d,
         [](const Value& v) { return v.get<Ptv::Module::Matrix4d>()->values[3] == 7.0; }},
        {"unsigned int", VtValue(big), Type::KindUInt, [](const Value& v) { return *v.get<unsigned int>() == big; }},
        {"bool", VtValue(true), Type::KindBool, [](const Value& v) { return *v.get<bool>(); }},
        {"double", VtValue(2.25), Type::KindDouble, [](const Value& v) { return *v.get<double>() == 2.25; }},
        {"string", VtValue(std::string("x")), Type::KindString,
         [](const Value& v) { return *v.get<std::string>() == "x"; }},
        {"VtArray<float>", VtValue(VtArray<float>{0.1f, 0.2f, 0.3f}), Type::KindList,
         [](const Value& v) {
             // The type's list size is 0 although the list holds three floats: the number of
             // elements belongs to the value, not to the type.
             return v.getType().getListElementType().getKind() == Type::KindFloat && v.getType().getListSize() == 0 &&
                    *v.get<std::vector<float>>() == std::vector<float>{0.1f, 0.2f, 0.3f};
         }},
        {"empty VtArray<int>", VtValue(VtArray<int>()), Type::KindList,
         [](const Value& v) { return v.get<std::vector<int>>() && v.get<std::vector<int>>()->empty(); }},
        {"VtArray<GfVec2d>", VtValue(VtArray<GfVec2d>{GfVec2d(1, 2), GfVec2d(3, 4)}), Type::KindList,
         [](const Value& v) {
             const auto* list = v.get<std::vector<std::array<double, 2>>>();
             return list && list->size() == 2 && (*list)[1] == std::array<double, 2>{3, 4} &&
                    v.getType().getListElementType().getKind() == Type::KindDouble2;
         }},
        {"VtArray<bool>", VtValue(VtArray<bool>{true, false, true}), Type::KindList,
         [](const Value& v) { return Value::createDefault(v.getType()).getKind() == Type::KindList && !v.isEmpty(); }},
        {"SdfAssetPath", VtValue(SdfAssetPath("a.png", "/r/a.png")), Type::KindCustom,
         [](const Value& v) {
             return v.getType().toString() == "custom" && *v.get<SdfAssetPath>() == SdfAssetPath("a.png", "/r/a.png");
         }},
    };
    for (const Case& c : cases)
    {
        const Value converted = toModuleValue(c.value);
        ASSERT_FALSE(converted.isEmpty()) << c.what;
        EXPECT_EQ(converted.getKind(), c.kind) << c.what;
        // Conversion adds no modifier, whatever the source type.
        EXPECT_EQ(converted.getType().getModifier(), Type::ModifierNone) << c.what;
        EXPECT_TRUE(c.holds(converted)) << c.what;
        const auto info = findTypeInfo(c.value.GetType());
        ASSERT_TRUE(info) << c.what;
        EXPECT_EQ(info->get().type.getKind(), c.kind) << c.what;
        // Two lookups must return a reference to the very same entry, not to equal copies.
        EXPECT_EQ(&info->get(), &findTypeInfo(c.value.GetType())->get()) << c.what;
    }
    // Covers the whole loop: neither the conversions nor the lookups of known types may log
    // anything. The empty VtValue comes after this check, so only its result is tested.
    EXPECT_TRUE(recorder->entries.isEmpty());
    EXPECT_TRUE(toModuleValue(VtValue()).isEmpty());
}

TEST_F(USDTypeInfoMapTest, UnknownTypesWarnEveryTime)
{
    struct Case
    {
        const char* what;
        VtValue value;
    };
    // An array of asset paths has no entry of its own, although a single SdfAssetPath and arrays
    // of other element types convert.
    const Case cases[] = {{"VtArray<SdfAssetPath>", VtValue(VtArray<SdfAssetPath>{SdfAssetPath("a")})},
                          {"TfToken", VtValue(TfToken("t"))},
                          {"GfMatrix3d", VtValue(GfMatrix3d(1.0))}};
    for (const Case& c : cases)
    {
        recorder->entries.clear();
        EXPECT_TRUE(toModuleValue(c.value).isEmpty()) << c.what;
        EXPECT_FALSE(findTypeInfo(c.value.GetType())) << c.what;
        // One warning from toModuleValue and one from findTypeInfo. A map that reported each
        // unknown type just once would leave a single entry here.
        ASSERT_EQ(recorder->entries.size(), 2) << c.what;
        for (const auto& entry : recorder->entries)
        {
            EXPECT_EQ(entry.level, Log::WarningLevel);
            EXPECT_EQ(entry.category, "SceneGraph");
            EXPECT_EQ(entry.text.toStdString(), "Do Not recognize Type: " + c.value.GetTypeName()) << c.what;
        }
    }
}

TEST_F(USDTypeInfoMapTest, ModuleTypesOfTypeIndicators)
{
    struct Case
    {
        SdfValueTypeName sdfType;
        const char* ndrType;
        int kind; // -1: no entry, a warning
    };
    const auto& types = SdfValueTypeNames;
    // FloatArray with the name "float" gives a list, so the Sdf type decides wherever it is
    // usable. The name counts only for Token or a missing Sdf type: Token with "float" gives a
    // float.
    const Case cases[] = {
        {types->Float, "float", Type::KindFloat},
        {types->Color3f, "color", Type::KindFloat3},
        {types->Normal3f, "normal", Type::KindFloat3},
        {types->FloatArray, "float", Type::KindList},
        {types->Asset, "asset", Type::KindCustom},
        {types->Matrix4d, "matrix", Type::KindMatrix4d},
        // Token or no Sdf type: the registry's type name is looked up.
        {types->Token, "float", Type::KindFloat},
        {SdfValueTypeName(), "int", Type::KindInt},
        // An unknown type name is the unknown TfType, whose typeid is void:
        // the "void" entry answers, without a warning.
        {types->Token, "terminal", Type::KindVoid},
        {SdfValueTypeName(), "noSuchType", Type::KindVoid},
        {types->Matrix3d, "matrix3d", -1},
    };
    for (const Case& c : cases)
    {
        recorder->entries.clear();
        const Type type = getModuleType(NdrSdfTypeIndicator(c.sdfType, TfToken(c.ndrType)));
        // The -1 is no kind but a marker of this table: it stands for the empty kind together with
        // exactly one warning. The void rows expect no warning.
        EXPECT_EQ(type.getKind(), c.kind < 0 ? Type::KindEmpty : c.kind) << c.ndrType;
        EXPECT_EQ(recorder->entries.size(), c.kind < 0 ? 1 : 0) << c.ndrType;
    }
}

TEST(USDModuleConversionTest, ElementConverters)
{
    EXPECT_EQ(toModuleArray(GfVec3i(1, 2, 3)), (std::array<int, 3>{1, 2, 3}));
    EXPECT_EQ(toModuleArray(GfVec2f(0.5f, 1.5f)), (std::array<float, 2>{0.5f, 1.5f}));
    GfMatrix4d matrix(0.0);
    // Gives each cell its own number, so any mix-up of rows and columns shows. Row 2, column 3
    // holds 23 and must land at index 4 * 2 + 3 = 11, where a transposed copy would have 32.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            matrix[row][column] = row * 10 + column;
    const Ptv::Module::Matrix4d converted = toModuleMatrix4d(matrix);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(converted.values[std::size_t(4 * row + column)], row * 10 + column);
    // The result is empty even though the VtValue passed in holds an int.
    EXPECT_TRUE(toEmptyModuleValue(VtValue(3)).isEmpty());
}

} // namespace
} // namespace Ptv::SceneGraph
