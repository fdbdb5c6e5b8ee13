#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "module/EnumDesc.h"
#include "module/ValueDataT.h"

namespace {

using namespace Ptv::Module;

template <typename T>
Value make(T payload)
{
    return Value::DataT<T>::create(std::move(payload));
}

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
    const struct
    {
        const char* name;
        Value a;
        Value b;
        bool less;
        bool lessOrEqual;
        bool greater;
        bool greaterOrEqual;
    } cases[] = {
        {"int", make(-1), make(1), true, true, false, false},
        {"uint", make(1u), make(4294967295u), true, true, false, false},
        {"equal", make(2.5), make(2.5), false, true, false, true},
        {"nan", make(nan), make(1.0f), false, true, false, true},
        {"nan vector", make(F2{1, nan}), make(F2{1, 2}), false, true, false, true},
        {"first component", make(F2{1, 9}), make(F2{2, 0}), true, true, false, false},
        {"int3", make(std::array<int, 3>{1, 2, 3}), make(std::array<int, 3>{1, 2, -3}), false, false, true, true},
        {"colours partial", make(ColorRGB(0.1f, 0.5f, 0.3f)), make(ColorRGB(0.2f, 0.3f, 0.4f)), false, true, false,
         true},
        {"colours all", make(ColorRGBA(0, 0, 0, 0)), make(ColorRGBA(1, 1, 1, 1)), true, true, false, false},
        {"modifiers", uniformFloat(1.0f), make(1.0f), false, false, false, false},
        {"kinds", make(1), make(1u), false, false, false, false},
        {"empty", Value(), make(1), false, false, false, false},
        {"strings", make(std::string("a")), make(std::string("b")), false, true, false, true},
        {"enums", Value::fromEnum(Enum(enumDesc, 0)), Value::fromEnum(Enum(enumDesc, 1)), false, true, false, true},
        {"bools", make(false), make(true), false, true, false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Value::lessThan(c.a, c.b), c.less) << c.name;
        EXPECT_EQ(Value::lessOrEqual(c.a, c.b), c.lessOrEqual) << c.name;
        EXPECT_EQ(Value::greaterThan(c.a, c.b), c.greater) << c.name;
        EXPECT_EQ(Value::greaterOrEqual(c.a, c.b), c.greaterOrEqual) << c.name;
    }
    // The payload comparisons read nothing of another record class.
    EXPECT_FALSE(Value::compareData(make(1), make(2.0f)));
    EXPECT_FALSE(Value::compareDataGreater(make(3), make(2.0f)));
    EXPECT_FALSE(Value::compareData(make(1), Value()));
    EXPECT_TRUE(Value::compareDataGreater(make(3), make(2)));
}

TEST(ModuleValueOrderingTest, MinimumAndMaximum)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(Value::max(make(3), make(3)) == make(3));
    EXPECT_TRUE(Value::max(make(std::array<float, 2>{1, 5}), make(std::array<float, 2>{2, 0})) ==
                make(std::array<float, 2>{2, 5}));
    EXPECT_TRUE(Value::min(make(std::array<float, 2>{1, 5}), make(std::array<float, 2>{2, 0})) ==
                make(std::array<float, 2>{1, 0}));
    EXPECT_TRUE(Value::max(make(ColorRGB(1, 0, 0)), make(ColorRGB(0, 1, 1))) == make(ColorRGB(1, 1, 1)));
    EXPECT_TRUE(Value::min(make(ColorRGBA(1, 0, 0, 1)), make(ColorRGBA(0, 1, 1, 0))) ==
                make(ColorRGBA(0, 0, 0, 0)));
    EXPECT_TRUE(Value::max(make(-1), make(-2)) == make(-1));
    EXPECT_TRUE(Value::min(make(4294967295u), make(1u)) == make(1u));

    // Ties and NaN comparisons keep the first.
    EXPECT_FALSE(std::signbit(*Value::max(make(0.0f), make(-0.0f)).get<float>()));
    EXPECT_TRUE(std::signbit(*Value::max(make(-0.0f), make(0.0f)).get<float>()));
    EXPECT_TRUE(std::isnan(*Value::max(make(nan), make(1.0f)).get<float>()));
    EXPECT_EQ(*Value::max(make(1.0f), make(nan)).get<float>(), 1.0f);

    // The result has modifier 0 and no metadata.
    const Value largest = Value::max(uniformFloat(1), uniformFloat(2));
    EXPECT_EQ(largest.getType(), Type(Type::KindFloat));
    EXPECT_EQ(*largest.get<float>(), 2.0f);

    // Kinds without order, and values of other types, give nothing.
    EXPECT_TRUE(Value::min(make(false), make(true)).isEmpty());
    EXPECT_TRUE(Value::min(make(std::string("a")), make(std::string("b"))).isEmpty());
    EXPECT_TRUE(Value::max(Value(), make(1)).isEmpty());
    EXPECT_TRUE(Value::max(make(1), make(1.0f)).isEmpty());
    EXPECT_TRUE(Value::max(uniformFloat(1), make(2.0f)).isEmpty());
    EXPECT_TRUE(Value::max(make(std::array<double, 2>{1, 2}), make(std::array<double, 3>{1, 2, 3})).isEmpty());
}

} // namespace
