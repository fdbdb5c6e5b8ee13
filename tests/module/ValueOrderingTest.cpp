/*
 * Pins down how two Values are ordered and how their minimum and maximum are formed. The two
 * follow different rules: comparisons return booleans and order arrays by their first differing
 * component, while min and max build a new Value component by component. Both require operands of
 * the same type, modifier included, and otherwise answer false or an empty Value. NaN and signed
 * zeros get their own cases, because there the result depends on operand order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "module/EnumDesc.h"
#include "module/ValueDataT.h"

namespace {

using namespace Ptv::Module;

template <typename T>
Value orderingMake(T payload)
{
    return Value::DataT<T>::create(std::move(payload));
}

// Builds the record by hand because DataT::create, as called in orderingMake, takes no modifier.
Value uniformFloat(float value)
{
    return Value(std::make_unique<Value::DataT<float>>(Type(Type::KindFloat, Type::ModifierUniform), value));
}

TEST(ModuleValueOrderingTest, Comparisons)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    using F2 = std::array<float, 2>;
    const auto enumDesc = std::make_shared<EnumDesc>("E");
    enumDesc->addItem("a", 0);
    enumDesc->addItem("b", 1);
    // For operands of one type the "or equal" results are the negation of the opposite strict
    // test, so values that can't be ordered give true for both. NaN against 1 is neither less nor
    // greater, hence false, true, false, true. Operands of different types give false four times
    // instead.
    const struct
    {
        const char* name;
        Value a;
        Value b;
        // Arrays compare lexicographically: {1, 9} is less than {2, 0} because 1 < 2 settles it.
        // Colours need the relation in every component: (0.1, 0.5, 0.3) against (0.2, 0.3, 0.4) is
        // neither less nor greater, since 0.1 < 0.2 but 0.5 > 0.3.
        bool less;
        bool lessOrEqual;
        bool greater;
        bool greaterOrEqual;
    } cases[] = {
        {"int", orderingMake(-1), orderingMake(1), true, true, false, false},
        {"uint", orderingMake(1u), orderingMake(4294967295u), true, true, false, false},
        {"equal", orderingMake(2.5), orderingMake(2.5), false, true, false, true},
        {"nan", orderingMake(nan), orderingMake(1.0f), false, true, false, true},
        {"nan vector", orderingMake(F2{1, nan}), orderingMake(F2{1, 2}), false, true, false, true},
        {"first component", orderingMake(F2{1, 9}), orderingMake(F2{2, 0}), true, true, false, false},
        {"int3", orderingMake(std::array<int, 3>{1, 2, 3}), orderingMake(std::array<int, 3>{1, 2, -3}), false, false, true, true},
        {"colours partial", orderingMake(ColorRGB(0.1f, 0.5f, 0.3f)), orderingMake(ColorRGB(0.2f, 0.3f, 0.4f)), false, true, false,
         true},
        {"colours all", orderingMake(ColorRGBA(0, 0, 0, 0)), orderingMake(ColorRGBA(1, 1, 1, 1)), true, true, false, false},
        {"modifiers", uniformFloat(1.0f), orderingMake(1.0f), false, false, false, false},
        {"kinds", orderingMake(1), orderingMake(1u), false, false, false, false},
        {"empty", Value(), orderingMake(1), false, false, false, false},
        {"strings", orderingMake(std::string("a")), orderingMake(std::string("b")), false, true, false, true},
        {"enums", Value::fromEnum(Enum(enumDesc, 0)), Value::fromEnum(Enum(enumDesc, 1)), false, true, false, true},
        {"bools", orderingMake(false), orderingMake(true), false, true, false, true},
    };
    // The four operators run on the same pair, so a row also shows that their answers agree with
    // each other.
    for (const auto& c : cases) {
        EXPECT_EQ(Value::lessThan(c.a, c.b), c.less) << c.name;
        EXPECT_EQ(Value::lessOrEqual(c.a, c.b), c.lessOrEqual) << c.name;
        EXPECT_EQ(Value::greaterThan(c.a, c.b), c.greater) << c.name;
        EXPECT_EQ(Value::greaterOrEqual(c.a, c.b), c.greaterOrEqual) << c.name;
    }
    // The payload comparisons read nothing of another record class.
    EXPECT_FALSE(Value::compareData(orderingMake(1), orderingMake(2.0f)));
    // 3 is greater than 2.0 as a number, yet the answer is false: payloads are not converted
    // between int and float.
    EXPECT_FALSE(Value::compareDataGreater(orderingMake(3), orderingMake(2.0f)));
    EXPECT_FALSE(Value::compareData(orderingMake(1), Value()));
    EXPECT_TRUE(Value::compareDataGreater(orderingMake(3), orderingMake(2)));
}

TEST(ModuleValueOrderingTest, MinimumAndMaximum)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(Value::max(orderingMake(3), orderingMake(3)) == orderingMake(3));
    // The maximum takes 2 from the second operand and 5 from the first, so the result equals
    // neither input. Choosing the larger whole array by lessThan would give {2, 0}.
    EXPECT_TRUE(Value::max(orderingMake(std::array<float, 2>{1, 5}), orderingMake(std::array<float, 2>{2, 0})) ==
                orderingMake(std::array<float, 2>{2, 5}));
    EXPECT_TRUE(Value::min(orderingMake(std::array<float, 2>{1, 5}), orderingMake(std::array<float, 2>{2, 0})) ==
                orderingMake(std::array<float, 2>{1, 0}));
    EXPECT_TRUE(Value::max(orderingMake(ColorRGB(1, 0, 0)), orderingMake(ColorRGB(0, 1, 1))) == orderingMake(ColorRGB(1, 1, 1)));
    EXPECT_TRUE(Value::min(orderingMake(ColorRGBA(1, 0, 0, 1)), orderingMake(ColorRGBA(0, 1, 1, 0))) ==
                orderingMake(ColorRGBA(0, 0, 0, 0)));
    EXPECT_TRUE(Value::max(orderingMake(-1), orderingMake(-2)) == orderingMake(-1));
    // Read as a signed int, 4294967295 would be -1 and would win the minimum.
    EXPECT_TRUE(Value::min(orderingMake(4294967295u), orderingMake(1u)) == orderingMake(1u));

    // Ties and NaN comparisons keep the first.
    EXPECT_FALSE(std::signbit(*Value::max(orderingMake(0.0f), orderingMake(-0.0f)).get<float>()));
    // Signed zeros compare equal, so only the sign bit reveals which operand was kept.
    EXPECT_TRUE(std::signbit(*Value::max(orderingMake(-0.0f), orderingMake(0.0f)).get<float>()));
    EXPECT_TRUE(std::isnan(*Value::max(orderingMake(nan), orderingMake(1.0f)).get<float>()));
    // With the operands swapped the answer changes from NaN to 1, so max is not commutative once a
    // NaN is involved.
    EXPECT_EQ(*Value::max(orderingMake(1.0f), orderingMake(nan)).get<float>(), 1.0f);

    // The result has modifier 0 and no metadata.
    const Value largest = Value::max(uniformFloat(1), uniformFloat(2));
    EXPECT_EQ(largest.getType(), Type(Type::KindFloat));
    EXPECT_EQ(*largest.get<float>(), 2.0f);

    // Kinds without order, and values of other types, give nothing.
    EXPECT_TRUE(Value::min(orderingMake(false), orderingMake(true)).isEmpty());
    // Strings and bools pass lessOrEqual above but have no minimum, so a true comparison doesn't
    // mean that min or max gives a value.
    EXPECT_TRUE(Value::min(orderingMake(std::string("a")), orderingMake(std::string("b"))).isEmpty());
    EXPECT_TRUE(Value::max(Value(), orderingMake(1)).isEmpty());
    EXPECT_TRUE(Value::max(orderingMake(1), orderingMake(1.0f)).isEmpty());
    // Equal kinds are not enough, because a differing modifier already makes the result empty.
    EXPECT_TRUE(Value::max(uniformFloat(1), orderingMake(2.0f)).isEmpty());
    // The element type matches, but arrays of two and three doubles are different kinds.
    EXPECT_TRUE(Value::max(orderingMake(std::array<double, 2>{1, 2}), orderingMake(std::array<double, 3>{1, 2, 3})).isEmpty());
}

} // namespace
