/*
 * Checks lists of types and the property descriptions built on them. A type list is searched by
 * type name or by type, and replacing its content must replace what can be found by name too. A
 * property takes one type or a list of accepted ones, derives a default value from its type, and
 * lets a new default in only if it is compatible; otherwise the old one stays.
 */
#include <gtest/gtest.h>

#include "module/PropertyDesc.h"
#include "module/TypeList.h"
#include "module/ValueDataT.h"

using Ptv::Module::PropertyDesc;
using Ptv::Module::Type;
using Ptv::Module::TypeList;

TEST(ModuleTypeListTest, IndexAndMembership)
{
    TypeList list;
    EXPECT_TRUE(list.isEmpty());
    list.add(Type(Type::KindFloat));
    // Repeated types are kept: two floats and a uniform int make three entries.
    list.add(Type(Type::KindFloat));
    list.add(Type(Type::KindInt, Type::ModifierUniform));
    EXPECT_EQ(list.getTypes().size(), 3u);
    EXPECT_EQ(list.find("float"), Type(Type::KindFloat));
    EXPECT_EQ(list.find("uniform int"), Type(Type::KindInt, Type::ModifierUniform));
    // The modifier is part of the name and of the comparison, so a list holding only "uniform int"
    // has no "int". A failed search gives an empty type.
    EXPECT_TRUE(list.find("int").isEmpty());
    EXPECT_TRUE(list.contains(Type(Type::KindInt, Type::ModifierUniform)));
    EXPECT_FALSE(list.contains(Type(Type::KindInt)));

    const TypeList intFloat({Type(Type::KindInt), Type(Type::KindFloat)});
    EXPECT_TRUE(intFloat.containsAny(TypeList({Type(Type::KindFloat3), Type(Type::KindFloat)})));
    EXPECT_FALSE(intFloat.containsAny(TypeList({Type(Type::KindFloat3)})));
    EXPECT_FALSE(intFloat.containsAny(TypeList()));

    list.setSingle(Type(Type::KindBool));
    EXPECT_EQ(list.getTypes(), std::vector<Type>{Type(Type::KindBool)});
    EXPECT_TRUE(list.find("float").isEmpty());
    list.assign({Type(Type::KindString)});
    EXPECT_TRUE(list.find("bool").isEmpty());
    EXPECT_EQ(list.find("string"), Type(Type::KindString));
    list.clear();
    EXPECT_TRUE(list.isEmpty());
    EXPECT_TRUE(list.find("string").isEmpty());
}

TEST(ModulePropertyDescTest, Construction)
{
    const PropertyDesc single("amount", Type(Type::KindFloat));
    EXPECT_EQ(single.getName(), "amount");
    EXPECT_EQ(single.getType(), Type(Type::KindFloat));
    EXPECT_TRUE(single.getAcceptedTypes().isEmpty());
    EXPECT_EQ(single.getWidgetDesc(), nullptr);

    // The first type of the list becomes the property's own type, and it stays among the accepted
    // ones, so both are counted. A property built from a single type has no accepted list at all.
    const PropertyDesc accepting("input",
                                 std::vector<Type>{Type(Type::KindColorRGBA, Type::ModifierVarying),
                                                   Type(Type::KindFloat, Type::ModifierVarying)});
    EXPECT_EQ(accepting.getType(), Type(Type::KindColorRGBA, Type::ModifierVarying));
    EXPECT_EQ(accepting.getAcceptedTypes().getTypes().size(), 2u);
    EXPECT_EQ(accepting.getAcceptedTypes().find("varying float"), Type(Type::KindFloat, Type::ModifierVarying));

    const PropertyDesc none("nothing", std::vector<Type>{});
    EXPECT_TRUE(none.getType().isEmpty());
}

TEST(ModulePropertyDescTest, UsageOrName)
{
    PropertyDesc desc("baseColor", Type(Type::KindColorRGB));
    EXPECT_EQ(desc.getUsageOrName(), "baseColor");
    desc.getMetadata().setUsage("diffuse");
    EXPECT_EQ(desc.getUsageOrName(), "diffuse");
    desc.getMetadata().set("usage", "");
    EXPECT_EQ(desc.getUsageOrName(), "baseColor");
}

TEST(ModulePropertyDescTest, DefaultsAndCompatibility)
{
    using Ptv::Module::Value;
    const PropertyDesc floatProperty("f", Type(Type::KindFloat));
    // Asserted rather than expected, since the next line dereferences the pointer and a null one
    // has to end the test here.
    ASSERT_NE(floatProperty.getDefaultValue().get<float>(), nullptr);
    EXPECT_EQ(*floatProperty.getDefaultValue().get<float>(), 0.0f);
    // Only lists have an element default; for a plain float it is empty.
    EXPECT_TRUE(floatProperty.getElementDefault().isEmpty());

    const PropertyDesc custom("c", Type::makeCustom("Asset"));
    // No default can be derived for a custom type, so its value stays empty.
    EXPECT_TRUE(custom.getDefaultValue().isEmpty());
    const PropertyDesc given("g", Type(Type::KindFloat), Value::DataT<float>::create(2.5f));
    EXPECT_EQ(*given.getDefaultValue().get<float>(), 2.5f);

    const Type float3List = Type::makeList(Type(Type::KindFloat3), 3);
    const PropertyDesc list("l", float3List);
    // The element default is one zeroed float3, while the default value is a whole list and
    // carries the list type with its size of 3.
    EXPECT_EQ(list.getElementDefault(), (Value::DataT<std::array<float, 3>>::create({0, 0, 0})));
    EXPECT_EQ(list.getDefaultValue().getType(), float3List);

    const PropertyDesc none("nothing", std::vector<Type>{});
    EXPECT_TRUE(none.getDefaultValue().isEmpty());

    // Kinds must match; a sized list needs the same size.
    PropertyDesc target("t", Type(Type::KindFloat, Type::ModifierUniform));
    // An int is not converted to float: the call leaves the default at 0. The empty value below is
    // ignored in the same way, without an error.
    target.setDefaultValue(Value::DataT<int>::create(4));
    EXPECT_EQ(*target.getDefaultValue().get<float>(), 0.0f);
    target.setDefaultValue(Value());
    EXPECT_FALSE(target.getDefaultValue().isEmpty());
    // Accepted although the property is uniform and the value was created without a modifier: the
    // kind counts here.
    target.setDefaultValue(Value::DataT<float>::create(4.0f));
    EXPECT_EQ(*target.getDefaultValue().get<float>(), 4.0f);

    const auto floats = [](std::uint64_t size) {
        return Value::DataT<std::vector<float>>::create(std::vector<float>(size, 1.0f),
                                                        Type::makeList(Type(Type::KindFloat), size));
    };
    PropertyDesc sized("s", Type::makeList(Type(Type::KindFloat), 3));
    EXPECT_FALSE(sized.isCompatible(floats(4)));
    sized.setDefaultValue(floats(4));
    // The list of 4 was dropped and the property's own default of 3 elements is still there.
    EXPECT_EQ(sized.getDefaultValue().getType().getListSize(), 3u);
    EXPECT_TRUE(sized.isCompatible(floats(3)));
    // A size of 0 leaves the length open, so a list of 4 fits. The element kind does not stand in
    // the way either: this is a list of ints, and it takes the floats as they are.
    PropertyDesc open("o", Type::makeList(Type(Type::KindInt), 0));
    EXPECT_TRUE(open.isCompatible(floats(4)));
    open.setDefaultValue(floats(4));
    EXPECT_EQ(open.getDefaultValue(), floats(4));
    EXPECT_FALSE(open.isCompatible(Value()));
}
