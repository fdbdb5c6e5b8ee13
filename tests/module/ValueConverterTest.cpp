/*
 * Tests the table that converts a Value from one base kind to another. The first test checks the
 * shape of the 36 by 36 grid of conversions, the next the numbers the rules produce, and the last
 * two the pairs without a rule, the identities and the enums. A conversion is picked by the source
 * and target kinds alone, and a pair without an entry gives an empty Value instead of an error.
 * Expected values are compared exactly, so a change in rounding, clamping or filling shows up
 * here.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "module/EnumDesc.h"
#include "module/TypeMetaList.h"
#include "module/ValueConverterBaseTypes.h"
#include "module/ValueDataT.h"

namespace {

using namespace Ptv::Module;

// Wraps a payload in a Value whose type follows from T, so the C++ type of the argument selects
// the source kind: 2.5f is a float, 2.5 a double and 5u a uint. A changed literal suffix tests
// another rule.
template <typename T>
Value convValue(T payload)
{
    return Value::DataT<T>::create(std::move(payload));
}

using B2 = std::array<bool, 2>;
using B3 = std::array<bool, 3>;
using B4 = std::array<bool, 4>;
using I2 = std::array<int, 2>;
using I3 = std::array<int, 3>;
using I4 = std::array<int, 4>;
using F2 = std::array<float, 2>;
using F3 = std::array<float, 3>;
using F4 = std::array<float, 4>;
using D2 = std::array<double, 2>;
using D3 = std::array<double, 3>;
using D4 = std::array<double, 4>;

const float convNaN = std::numeric_limits<float>::quiet_NaN();

TEST(ModuleValueConverterTest, TableShape)
{
    const ValueConverterBaseTypes converter;
    // One entry for each pair of kinds: 36 * 36 = 1296.
    EXPECT_EQ(ValueConverterBaseTypes::entryCount, 1296u);
    EXPECT_EQ(ValueConverterBaseTypes::dimension, 36u);
    // 300 rules, and the identities of the 36 kinds but the enum one,
    // which the enum rule replaces.
    EXPECT_EQ(ValueConverterBaseTypes::table().countEntries(), 335u);

    // Targets per source kind, besides the identity.
    const struct
    {
        int source;
        int targets;
    } rows[] = {{Type::KindBool, 17},    {Type::KindBool2, 17},  {Type::KindBool3, 17},   {Type::KindBool4, 17},
                {Type::KindInt, 18},     {Type::KindInt2, 14},   {Type::KindInt3, 14},    {Type::KindInt4, 14},
                {Type::KindFloat, 17},   {Type::KindFloat2, 17}, {Type::KindFloat3, 17},  {Type::KindFloat4, 17},
                {Type::KindDouble, 17},  {Type::KindDouble2, 17}, {Type::KindDouble3, 17}, {Type::KindDouble4, 17},
                {Type::KindColorRGB, 17}, {Type::KindColorRGBA, 17}, {Type::KindEnum, 2}};
    int total = 0;
    for (const auto& row : rows) {
        int count = 0;
        for (int target = 0; target < 36; ++target) {
            // The diagonal is left out because the identities are not rules. Enum is the
            // exception: its own slot holds a real rule, which accounts for one of its two
            // targets.
            if (target != row.source || row.source == Type::KindEnum)
                count += converter.getConversion(row.source, target) != nullptr;
        }
        EXPECT_EQ(count, row.targets) << row.source;
        total += count;
    }
    EXPECT_EQ(total, 300);
    // The uint kinds and every kind past ColorRGBA but enum: identity only.
    for (const int kind : {0, 1, 10, 11, 12, 13, 24, 25, 26, 27, 28, 29, 30, 31, 33, 34, 35}) {
        for (int target = 0; target < 36; ++target)
            EXPECT_EQ(converter.getConversion(kind, target) != nullptr, target == kind) << kind << " " << target;
    }
    // Kinds outside 0 to 35 find nothing, also where s * 36 + t would land
    // inside the grid.
    EXPECT_EQ(converter.getConversion(Type::KindInt, 36), nullptr);
    // Unchecked, 6 * 36 - 1 = 215 would be the identity of kind 35, at the end of row 5.
    EXPECT_EQ(converter.getConversion(Type::KindInt, -1), nullptr);
    // -1 * 36 + 40 = 4 falls inside row 0, so checking only the combined index would let it
    // through.
    EXPECT_EQ(converter.getConversion(-1, 40), nullptr);
    // 6 * 36 + 43 = 259 is 7 * 36 + 7, the identity of int2.
    EXPECT_EQ(converter.getConversion(Type::KindInt, 43), nullptr);
    // A local table starts empty, which lets the test write entries without touching the shared
    // one.
    ValueConverterBaseTypes::Table table;
    // 1 * 36 + 36 = 72 would overwrite the first entry of row 2; the setter must refuse and report
    // it.
    EXPECT_FALSE(table.setConversion(1, 36, &ValueConverterBaseTypes::identityConversion));
    // 2 * 36 - 1 = 71 would overwrite the last entry of row 1.
    EXPECT_FALSE(table.setConversion(2, -1, &ValueConverterBaseTypes::identityConversion));
    EXPECT_EQ(table.countEntries(), 0u);
    // The last valid corner, entry 1295, shows that the upper bound is not one too low.
    EXPECT_TRUE(table.setConversion(35, 35, &ValueConverterBaseTypes::identityConversion));
    EXPECT_EQ(table.countEntries(), 1u);
}

// The rows are grouped by what the target needs: rounding to int, narrowing to float, the test for
// zero, luminance, spreading a scalar, and matching up components.
TEST(ModuleValueConverterTest, NumericRules)
{
    const ValueConverterBaseTypes converter;
    // Narrowing a double that is too large, such as 1e300, gives infinity and does not clamp to
    // the largest float. Only the int rules clamp.
    const float inf = std::numeric_limits<float>::infinity();
    // The value 0.49999997 guards the rounding method. Adding 0.5 in single precision gives
    // exactly 1, so truncating afterwards would yield 1 where 0 is right. 16777217 is 2^24 + 1,
    // which a float can't hold, so it becomes 16777216. 1e-300 must be tested against zero as a
    // double, since it would vanish if narrowed to float first. NaN counts as true because it is
    // not equal to zero.
    const struct
    {
        // Only labels a failure, as the values alone would not tell which row broke.
        const char* name;
        // The source kind decides how several components become one. A number vector gives its
        // first, so int2 {0, 5} is false. A bool vector gives true if one component is set. A
        // colour gives its luminance, 0.34375 r + 0.5 g + 0.15625 b without alpha. Magenta is
        // 0.34375 + 0.15625 = 0.5, which rounds to the int 1, while red at 0.34375 rounds to 0.
        Value source;
        // The target kind decides the filling. A scalar is copied to each component, except that
        // alpha becomes 1: 7 gives RGBA (7, 7, 7, 1). Missing components become 0, and a missing
        // alpha becomes 1, so float2 {1, 2} gives (1, 2, 0, 1). An RGB source counts as opaque and
        // fills a fourth component with 1 even in int4, bool4 or float4, where a float3 source
        // gives 0. Surplus components are dropped.
        int target;
        // Carries the expected kind as well as the number, so a float 3 can't stand in for an int
        // 3.
        Value expected;
    } cases[] = {
        // float and double to int: halves away from zero, out of range to
        // the limit on its side, NaN to the lowest int
        {"2.5", convValue(2.5f), Type::KindInt, convValue(3)},
        {"-2.5", convValue(-2.5f), Type::KindInt, convValue(-3)},
        {"1.5", convValue(1.5f), Type::KindInt, convValue(2)},
        {"-1.5", convValue(-1.5f), Type::KindInt, convValue(-2)},
        {"-0.5", convValue(-0.5f), Type::KindInt, convValue(-1)},
        {"0.5", convValue(0.5f), Type::KindInt, convValue(1)},
        {"0.49999997", convValue(0.49999997f), Type::KindInt, convValue(0)},
        {"3e9", convValue(3.0e9f), Type::KindInt, convValue(INT_MAX)},
        {"-3e9", convValue(-3.0e9f), Type::KindInt, convValue(INT_MIN)},
        {"double 3e9", convValue(3.0e9), Type::KindInt, convValue(INT_MAX)},
        {"double 1e10 and -1e10 to int2", convValue(D2{1.0e10, -1.0e10}), Type::KindInt2,
         convValue(I2{INT_MAX, INT_MIN})},
        {"float NaN", convValue(convNaN), Type::KindInt, convValue(INT_MIN)},
        {"double inf", convValue(double(inf)), Type::KindInt, convValue(INT_MAX)},
        {"double -inf", convValue(-double(inf)), Type::KindInt, convValue(INT_MIN)},
        {"2147483647.4", convValue(2147483647.4), Type::KindInt, convValue(2147483647)},
        {"2147483647.6", convValue(2147483647.6), Type::KindInt, convValue(INT_MAX)},
        {"-2147483648.4", convValue(-2147483648.4), Type::KindInt, convValue(INT_MIN)},
        {"-2147483648.6", convValue(-2147483648.6), Type::KindInt, convValue(INT_MIN)},
        {"double 2.5 to int2", convValue(2.5), Type::KindInt2, convValue(I2{3, 3})},
        // to float
        {"16777217", convValue(16777217), Type::KindFloat, convValue(16777216.0f)},
        {"1e300", convValue(1.0e300), Type::KindFloat, convValue(inf)},
        {"-1e300", convValue(-1.0e300), Type::KindFloat, convValue(-inf)},
        {"largest float", convValue(double(std::numeric_limits<float>::max())), Type::KindFloat,
         convValue(std::numeric_limits<float>::max())},
        // to bool
        {"NaN to bool", convValue(convNaN), Type::KindBool, convValue(true)},
        {"-0 to bool", convValue(-0.0f), Type::KindBool, convValue(false)},
        {"1e-300 to bool", convValue(1.0e-300), Type::KindBool, convValue(true)},
        {"float2 x only", convValue(F2{convNaN, 0.0f}), Type::KindBool, convValue(true)},
        {"int2 x only", convValue(I2{0, 5}), Type::KindBool, convValue(false)},
        {"int2 to float", convValue(I2{0, 5}), Type::KindFloat, convValue(0.0f)},
        {"bool3 any", convValue(B3{false, true, false}), Type::KindInt, convValue(1)},
        {"bool4 any to float", convValue(B4{false, false, false, true}), Type::KindFloat, convValue(1.0f)},
        {"bool4 any to bool", convValue(B4{false, false, false, true}), Type::KindBool, convValue(true)},
        {"bool4 any to double", convValue(B4{false, false, false, true}), Type::KindDouble, convValue(1.0)},
        {"bool4 none", convValue(B4{false, false, false, false}), Type::KindInt, convValue(0)},
        // colours to scalars: luminance, alpha ignored
        {"red", convValue(ColorRGB(1, 0, 0)), Type::KindFloat, convValue(0.34375f)},
        {"green", convValue(ColorRGB(0, 1, 0)), Type::KindFloat, convValue(0.5f)},
        {"blue", convValue(ColorRGB(0, 0, 1)), Type::KindFloat, convValue(0.15625f)},
        {"white", convValue(ColorRGB(1, 1, 1)), Type::KindFloat, convValue(1.0f)},
        {"red to int", convValue(ColorRGB(1, 0, 0)), Type::KindInt, convValue(0)},
        {"green to int", convValue(ColorRGB(0, 1, 0)), Type::KindInt, convValue(1)},
        {"magenta to int", convValue(ColorRGB(1, 0, 1)), Type::KindInt, convValue(1)},
        {"RGBA red", convValue(ColorRGBA(1, 0, 0, 0.5f)), Type::KindFloat, convValue(0.34375f)},
        {"RGBA black", convValue(ColorRGBA(0, 0, 0, 1)), Type::KindBool, convValue(false)},
        {"RGBA white to double", convValue(ColorRGBA(1, 1, 1, 0.5f)), Type::KindDouble, convValue(1.0)},
        // scalars to several components
        {"int to RGBA", convValue(7), Type::KindColorRGBA, convValue(ColorRGBA(7, 7, 7, 1))},
        {"int to RGB", convValue(7), Type::KindColorRGB, convValue(ColorRGB(7, 7, 7))},
        {"bool to int3", convValue(true), Type::KindInt3, convValue(I3{1, 1, 1})},
        {"float to double4", convValue(0.1f), Type::KindDouble4,
         convValue(D4{double(0.1f), double(0.1f), double(0.1f), double(0.1f)})},
        // several components to several components
        {"bool3 to float4", convValue(B3{true, false, true}), Type::KindFloat4, convValue(F4{1, 0, 1, 0})},
        {"bool3 to RGBA", convValue(B3{true, false, true}), Type::KindColorRGBA, convValue(ColorRGBA(1, 0, 1, 1))},
        {"float2 to RGBA", convValue(F2{1, 2}), Type::KindColorRGBA, convValue(ColorRGBA(1, 2, 0, 1))},
        {"bool2 to RGBA", convValue(B2{true, false}), Type::KindColorRGBA, convValue(ColorRGBA(1, 0, 0, 1))},
        {"float2 to int3", convValue(F2{1.5f, -0.5f}), Type::KindInt3, convValue(I3{2, -1, 0})},
        {"RGB to int4", convValue(ColorRGB(0.5f, 0.25f, 1)), Type::KindInt4, convValue(I4{1, 0, 1, 1})},
        {"RGB to bool4", convValue(ColorRGB(0, 0.5f, 0)), Type::KindBool4, convValue(B4{false, true, false, true})},
        {"RGB to bool4 all", convValue(ColorRGB(0.2f, 0.4f, 0.6f)), Type::KindBool4,
         convValue(B4{true, true, true, true})},
        {"RGB to RGBA", convValue(ColorRGB(0.25f, 0.5f, 0.75f)), Type::KindColorRGBA,
         convValue(ColorRGBA(0.25f, 0.5f, 0.75f, 1))},
        {"RGB to float4", convValue(ColorRGB(0.25f, 0.5f, 0.75f)), Type::KindFloat4,
         convValue(F4{0.25f, 0.5f, 0.75f, 1})},
        {"float3 to float4", convValue(F3{0.25f, 0.5f, 0.75f}), Type::KindFloat4,
         convValue(F4{0.25f, 0.5f, 0.75f, 0})},
        {"RGBA to float4", convValue(ColorRGBA(0.1f, 0.2f, 0.3f, 0.4f)), Type::KindFloat4,
         convValue(F4{0.1f, 0.2f, 0.3f, 0.4f})},
        {"RGBA to double4 carries alpha", convValue(ColorRGBA(0.1f, 0.2f, 0.3f, 0.4f)), Type::KindDouble4,
         convValue(D4{double(0.1f), double(0.2f), double(0.3f), double(0.4f)})},
        {"RGBA to int4", convValue(ColorRGBA(0.1f, 0.2f, 0.3f, 0.4f)), Type::KindInt4, convValue(I4{0, 0, 0, 0})},
        {"RGBA to RGB", convValue(ColorRGBA(0.1f, 0.2f, 0.3f, 0.4f)), Type::KindColorRGB,
         convValue(ColorRGB(0.1f, 0.2f, 0.3f))},
        {"float4 to RGBA", convValue(F4{1, 2, 3, 0.5f}), Type::KindColorRGBA, convValue(ColorRGBA(1, 2, 3, 0.5f))},
        {"double4 to float2", convValue(D4{1, 2, 3, 4}), Type::KindFloat2, convValue(F2{1, 2})},
        {"double3 to float4", convValue(D3{1, 2, 3}), Type::KindFloat4, convValue(F4{1, 2, 3, 0})},
        {"int4 to RGB", convValue(I4{1, 2, 3, 4}), Type::KindColorRGB, convValue(ColorRGB(1, 2, 3))},
        {"double2 to bool2", convValue(D2{0.0, -0.0}), Type::KindBool2, convValue(B2{false, false})},
    };
    for (const auto& c : cases) {
        // The target has neither modifier nor metadata; for these kinds the kind number is enough
        // to pick the rule.
        const Value result = converter.convert(c.source, Type(c.target));
        EXPECT_EQ(result, c.expected) << c.name;
        // The result has to carry the plain target type, with modifier 0.
        EXPECT_EQ(result.getType(), Type(c.target)) << c.name;
    }

    // Single precision throughout, no fused multiply-add.
    const Value luminance = converter.convert(convValue(ColorRGB(0.2f, 0.4f, 0.6f)), Type(Type::KindFloat));
    ASSERT_NE(luminance.get<float>(), nullptr);
    // Widening a float to double is exact, so this literal pins a single float value. Computing in
    // double or in another way could land on a neighbour.
    EXPECT_EQ(double(*luminance.get<float>()), 0.36250001192092896);
}

TEST(ModuleValueConverterTest, EmptyResultsAndIdentities)
{
    const ValueConverterBaseTypes converter;
    const Value uintValue = convValue(5u);
    // There is no rule between int and uint in either direction, though the values would fit. The
    // caller gets an empty Value and must test for it.
    EXPECT_TRUE(converter.convert(uintValue, Type(Type::KindInt)).isEmpty());
    EXPECT_TRUE(converter.convert(convValue(5), Type(Type::KindUInt)).isEmpty());
    EXPECT_TRUE(converter.convert(convValue(I2{1, 2}), Type(Type::KindInt3)).isEmpty());
    EXPECT_TRUE(converter.convert(convValue(ColorRGB(1, 0, 0)), Type(Type::KindSpotColor)).isEmpty());
    // Strings are not parsed by this converter.
    EXPECT_TRUE(converter.convert(convValue(std::string("1.5")), Type(Type::KindFloat)).isEmpty());
    // Float to the empty kind 0 is a valid slot in the grid but holds no rule.
    EXPECT_TRUE(converter.convert(convValue(1.5f), Type()).isEmpty());
    EXPECT_TRUE(converter.convert(convValue(1.5f), Type(36)).isEmpty());
    EXPECT_TRUE(converter.convert(convValue(1.5f), Type(-1)).isEmpty());
    // int (6) to kind 36 would be entry 6 * 36 + 36, the first of row 7,
    // and to kind 43 the identity of int2 (7, 7), cloning the int.
    EXPECT_TRUE(converter.convert(convValue(7), Type(36)).isEmpty());
    EXPECT_TRUE(converter.convert(convValue(7), Type(43)).isEmpty());
    // 7 * 36 - 29 = 223 is 6 * 36 + 7, the rule from int to int2. Without a range check it would
    // be run on an int2 payload.
    EXPECT_TRUE(converter.convert(convValue(I2{1, 2}), Type(-29)).isEmpty());
    EXPECT_TRUE(converter.convert(Value(), Type(Type::KindFloat)).isEmpty());
    // Kind 0 has an identity entry, but the result of converting an empty Value is still empty.
    EXPECT_TRUE(converter.convert(Value(), Type()).isEmpty());

    // Identities keep the source's modifier; rules give modifier 0.
    const Value uniform(std::make_unique<Value::DataT<float>>(Type(Type::KindFloat, Type::ModifierUniform), 2.0f));
    const Value same = converter.convert(uniform, Type(Type::KindFloat, Type::ModifierVarying));
    // The requested varying is ignored: the identity keeps the source as it is, so callers can't
    // use a conversion to change the modifier.
    EXPECT_EQ(same.getType(), Type(Type::KindFloat, Type::ModifierUniform));
    EXPECT_EQ(same, uniform);
    const Value widened = converter.convert(uniform, Type(Type::KindDouble, Type::ModifierVarying));
    EXPECT_EQ(widened.getType(), Type(Type::KindDouble));
    EXPECT_EQ(widened, convValue(2.0));

    // A list keeps its element kind whatever list type is asked for.
    const Type floatList = Type::makeList(Type(Type::KindFloat), 2);
    const Value list = Value::DataT<std::vector<float>>::create({1.5f, 2.5f}, floatList);
    // Source and target are both KindList, so the identity is chosen by kind alone and the
    // elements stay floats. Callers must check the element type themselves.
    const Value copy = converter.convert(list, Type::makeList(Type(Type::KindInt), 2));
    EXPECT_EQ(copy, list);
    EXPECT_EQ(copy.getType(), floatList);

    // Converters share their table: one made per conversion answers alike.
    EXPECT_EQ(&ValueConverterBaseTypes::table(), &ValueConverterBaseTypes::table());
    EXPECT_EQ(ValueConverterBaseTypes().convert(convValue(2.5f), Type(Type::KindInt)), convValue(3));
}

// Enum rules work on item numbers, not on positions. The descriptions below are chosen so that the
// two differ, otherwise a mix-up would go unnoticed.
TEST(ModuleValueConverterTest, EnumRules)
{
    const ValueConverterBaseTypes converter;
    // Adds the items in the order given, so the position in the list is the index that indexOf
    // reports.
    const auto makeDesc = [](const char* name, std::initializer_list<int> values) {
        auto desc = std::make_shared<EnumDesc>(name);
        for (const int value : values)
            desc->addItem("item" + std::to_string(value), value);
        return desc;
    };
    const auto zeroOneTwo = makeDesc("Z", {0, 1, 2});
    // The value 5 sits at index 1, which tells a search by value from one by index.
    const auto oneFiveNine = makeDesc("O", {1, 5, 9});
    const auto noItems = makeDesc("N", {});
    // Returns 1234 if the Value holds no enum, a number that matches none of the small indices
    // expected below.
    const auto indexOf = [](const Value& value) {
        const Enum* e = value.get<Enum>();
        return e ? e->getRawIndex() : std::uint64_t(1234);
    };
    // Null can mean either that there is no enum or that the enum has no description, so the null
    // checks below are paired with a check of the kind or the index.
    const auto descOf = [](const Value& value) {
        const Enum* e = value.get<Enum>();
        return e ? e->getDesc() : nullptr;
    };

    // int to enum: the first item of that number, else the first item.
    Value result = converter.convert(convValue(5), Type::makeEnum(zeroOneTwo, Type::ModifierUniform));
    EXPECT_EQ(descOf(result), zeroOneTwo);
    EXPECT_EQ(indexOf(result), 0u);
    EXPECT_EQ(result.getType().getModifier(), Type::ModifierNone);
    EXPECT_EQ(result.getKind(), Type::KindEnum);
    EXPECT_EQ(indexOf(converter.convert(convValue(2), Type::makeEnum(zeroOneTwo))), 2u);
    EXPECT_EQ(indexOf(converter.convert(convValue(5), Type::makeEnum(oneFiveNine))), 1u);
    // 4 lies between the items 1 and 5 but no nearest match is tried; the first item is taken.
    EXPECT_EQ(indexOf(converter.convert(convValue(4), Type::makeEnum(oneFiveNine))), 0u);
    // A description without items has no first item to fall back on, so the result is an enum with
    // neither description nor item.
    result = converter.convert(convValue(4), Type::makeEnum(noItems));
    EXPECT_EQ(descOf(result), nullptr);
    EXPECT_EQ(indexOf(result), Enum::noItem);
    // A target type without metadata is handled the same way and still yields an enum, not an
    // empty Value.
    result = converter.convert(convValue(4), Type(Type::KindEnum));
    EXPECT_EQ(result.getKind(), Type::KindEnum);
    EXPECT_EQ(descOf(result), nullptr);

    // enum to enum by item number.
    const auto oneThree = makeDesc("T", {1, 3});
    // Item 3 is the second of {2, 3}, so its index is 1 and its value 3.
    const Value atThree = Value::fromEnum(Enum(makeDesc("S", {2, 3}), 3));
    result = converter.convert(atThree, Type::makeEnum(oneThree));
    EXPECT_EQ(descOf(result), oneThree);
    EXPECT_EQ(indexOf(result), 1u);
    // 5 is at index 1 in the source but at index 0 in the target, so copying the index would give
    // 1 and fail.
    EXPECT_EQ(indexOf(converter.convert(Value::fromEnum(Enum(oneFiveNine, 5)), Type::makeEnum(makeDesc("F", {5, 7})))),
              0u);
    // Without items to map to, the source comes back unchanged, with its own description and type.
    result = converter.convert(atThree, Type::makeEnum(noItems));
    EXPECT_EQ(descOf(result), descOf(atThree));
    EXPECT_EQ(indexOf(result), 1u);
    EXPECT_EQ(result.getType(), atThree.getType());
    // An enum without a description has no number to look up. It stays without an item and does
    // not take the target's first one.
    result = converter.convert(Value::fromEnum(Enum()), Type::makeEnum(oneThree));
    EXPECT_EQ(descOf(result), nullptr);
    EXPECT_EQ(indexOf(result), Enum::noItem);

    // enum to int: the item's value; nothing without description or item.
    EXPECT_EQ(converter.convert(atThree, Type(Type::KindInt)), convValue(3));
    EXPECT_TRUE(converter.convert(Value::fromEnum(Enum()), Type(Type::KindInt)).isEmpty());
    Enum outside(oneThree);
    outside.setValue(3);
    EXPECT_EQ(converter.convert(Value::fromEnum(outside), Type(Type::KindInt)), convValue(3));
    // 8 is not an item of {1, 3}. Unlike the way into an enum, the way out has no fallback to the
    // first item, so the result is empty.
    EXPECT_TRUE(converter.convert(Value::fromEnum(Enum(oneThree, 8)), Type(Type::KindInt)).isEmpty());
    // No other pair with enum.
    EXPECT_TRUE(converter.convert(atThree, Type(Type::KindFloat)).isEmpty());
    // A float must go through int first to reach an enum.
    EXPECT_TRUE(converter.convert(convValue(3.0f), Type::makeEnum(oneThree)).isEmpty());
}

} // namespace
