#include <gtest/gtest.h>

#include "module/PropertyDesc.h"
#include "module/TypeList.h"

using Ptv::Module::PropertyDesc;
using Ptv::Module::Type;
using Ptv::Module::TypeList;

TEST(ModuleTypeListTest, IndexAndMembership)
{
    TypeList list;
    EXPECT_TRUE(list.isEmpty());
    list.add(Type(Type::KindFloat));
    list.add(Type(Type::KindFloat));
    list.add(Type(Type::KindInt, Type::ModifierUniform));
    EXPECT_EQ(list.getTypes().size(), 3u);
    EXPECT_EQ(list.find("float"), Type(Type::KindFloat));
    EXPECT_EQ(list.find("uniform int"), Type(Type::KindInt, Type::ModifierUniform));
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
