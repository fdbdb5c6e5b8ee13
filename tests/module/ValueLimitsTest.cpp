/*
 * Checks the constants that Value builds for a type: lowest, highest, smallest numeric value, zero
 * and default range maximum. A table pairs numeric kinds with literal expected values, and one
 * loop runs each row through the five makers under two modifiers. A second loop covers kinds that
 * have no such constants and must yield an empty Value.
 */
#include <gtest/gtest.h>

#include <climits>
#include <limits>

#include "module/ValueDataT.h"
#include "module/ValueLimits.h"

namespace {

using namespace Ptv::Module;

template <typename T>
Value limitsValue(T payload)
{
    return Value::DataT<T>::create(std::move(payload));
}

TEST(ModuleValueLimitsTest, ConstantsOfTheNumericKinds)
{
    // Written out as literals, so the expected values don't come from the same limits as the code
    // under test.
    const float floatMax = 3.4028235e38f;
    const double doubleMax = 1.7976931348623157e308;
    // For integers numericMin equals lowest, but for floating kinds it is the smallest positive
    // normal number, about 1.18e-38 for float. The default range ends at 10 for integers and at 1
    // for floating kinds. The lowest int is spelled -2147483647 - 1 because 2147483648 doesn't fit
    // an int, so T would be deduced as a wider type.
    const struct
    {
        int kind;
        Value lowest;
        Value highest;
        Value numericMin;
        Value zero;
        Value rangeMax;
    } cases[] = {
        {Type::KindInt, limitsValue(-2147483647 - 1), limitsValue(2147483647), limitsValue(-2147483647 - 1),
         limitsValue(0), limitsValue(10)},
        {Type::KindInt4, limitsValue(std::array<int, 4>{INT_MIN, INT_MIN, INT_MIN, INT_MIN}),
         limitsValue(std::array<int, 4>{INT_MAX, INT_MAX, INT_MAX, INT_MAX}),
         limitsValue(std::array<int, 4>{INT_MIN, INT_MIN, INT_MIN, INT_MIN}), limitsValue(std::array<int, 4>{}),
         limitsValue(std::array<int, 4>{10, 10, 10, 10})},
        {Type::KindUInt3, limitsValue(std::array<unsigned, 3>{0, 0, 0}),
         limitsValue(std::array<unsigned, 3>{4294967295u, 4294967295u, 4294967295u}),
         limitsValue(std::array<unsigned, 3>{0, 0, 0}), limitsValue(std::array<unsigned, 3>{0, 0, 0}),
         limitsValue(std::array<unsigned, 3>{10, 10, 10})},
        {Type::KindFloat, limitsValue(-floatMax), limitsValue(floatMax), limitsValue(1.17549435e-38f),
         limitsValue(0.0f), limitsValue(1.0f)},
        {Type::KindFloat2, limitsValue(std::array<float, 2>{-floatMax, -floatMax}),
         limitsValue(std::array<float, 2>{floatMax, floatMax}),
         limitsValue(std::array<float, 2>{1.17549435e-38f, 1.17549435e-38f}), limitsValue(std::array<float, 2>{}),
         limitsValue(std::array<float, 2>{1.0f, 1.0f})},
        {Type::KindDouble, limitsValue(-doubleMax), limitsValue(doubleMax), limitsValue(2.2250738585072014e-308),
         limitsValue(0.0), limitsValue(1.0)},
    };
    for (const auto& c : cases) {
        // The given type's modifier is not kept.
        for (const int modifier : {Type::ModifierNone, Type::ModifierUniform}) {
            const Type type(c.kind, modifier);
            EXPECT_EQ(Value::makeLowest(type), c.lowest) << c.kind;
            EXPECT_EQ(Value::makeHighest(type), c.highest) << c.kind;
            EXPECT_EQ(Value::makeNumericMin(type), c.numericMin) << c.kind;
            EXPECT_EQ(Value::makeZero(type), c.zero) << c.kind;
            EXPECT_EQ(Value::makeDefaultRangeMax(type), c.rangeMax) << c.kind;
            // Type(c.kind) has no modifier, so the uniform pass fails if the maker copies the
            // modifier it was given.
            EXPECT_EQ(Value::makeHighest(type).getType(), Type(c.kind)) << c.kind;
        }
    }
    EXPECT_GT(*Value::makeNumericMin(Type(Type::KindFloat)).get<float>(), 0.0f);
    // Calls the template directly for a vector type that has no row in the table. The extra
    // parentheses keep the macro from splitting its arguments at the commas.
    EXPECT_EQ((ValueLimits<std::array<double, 3>>::defaultRangeMax()), (std::array<double, 3>{1, 1, 1}));

    // Bool, colour and matrix kinds count as non-numeric here even though their payloads hold
    // numbers or flags.
    for (const int kind : std::initializer_list<int>{Type::KindEmpty, Type::KindVoid, Type::KindBool, Type::KindBool4, Type::KindColorRGB,
                           Type::KindColorRGBA, Type::KindMatrix4f, Type::KindString, Type::KindList, Type::KindEnum,
                           Type::KindCustom, 36}) {
        const Type type(kind);
        EXPECT_TRUE(Value::makeLowest(type).isEmpty()) << kind;
        EXPECT_TRUE(Value::makeHighest(type).isEmpty()) << kind;
        EXPECT_TRUE(Value::makeNumericMin(type).isEmpty()) << kind;
        EXPECT_TRUE(Value::makeZero(type).isEmpty()) << kind;
        EXPECT_TRUE(Value::makeDefaultRangeMax(type).isEmpty()) << kind;
    }
}

} // namespace
