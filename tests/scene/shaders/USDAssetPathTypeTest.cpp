/*
 * Tests the custom module type that carries an SdfAssetPath: when two such types or values are
 * equal, that they have no text form, and what their defaults are, alone and in lists.
 */
#include "scene/shaders/USDAssetPathType.h"

#include "module/TypeMetaCustom.h"
#include "module/ValueDataT.h"

#include <gtest/gtest.h>

using Ptv::Module::Type;
using Ptv::Module::Value;

namespace Ptv::SceneGraph {
namespace {

// A second payload class, needed only to make a custom type that differs from the asset path type
// in nothing but its class.
struct OtherCustomPayload
{
    int x = 0;
    friend bool operator==(const OtherCustomPayload&, const OtherCustomPayload&) = default;
};

TEST(USDAssetPathTypeTest, TypePrintsAsCustomAndComparesByClass)
{
    const Type first = makeUSDAssetPathType();
    const Type second = makeUSDAssetPathType();
    EXPECT_EQ(first.getKind(), Type::KindCustom);
    EXPECT_EQ(first.toString(), "custom");
    // Each call creates its own meta object, yet the types compare equal, so equality can't rest
    // on the pointer. The payload class and the modifier both count.
    EXPECT_NE(first.getMeta().get(), second.getMeta().get());
    EXPECT_TRUE(first == second);
    const Type other(Type::KindCustom, Type::ModifierNone,
                     std::make_shared<const Type::TypeMetaCustom<OtherCustomPayload>>());
    EXPECT_FALSE(first == other);
    EXPECT_FALSE(first == makeUSDAssetPathType(Type::ModifierUniform));
}

TEST(USDAssetPathTypeTest, ValuesCompareBothPaths)
{
    struct Case
    {
        SdfAssetPath a;
        SdfAssetPath b;
        bool equal;
    };
    // The resolved path matters as well: "t.png" resolved to "/r/t.png" differs from "t.png"
    // resolved to "/s/t.png".
    const Case cases[] = {{SdfAssetPath("t.png", "/r/t.png"), SdfAssetPath("t.png", "/r/t.png"), true},
                          {SdfAssetPath("t.png", "/r/t.png"), SdfAssetPath("t.png", "/s/t.png"), false},
                          {SdfAssetPath("t.png"), SdfAssetPath("u.png"), false},
                          {SdfAssetPath(), SdfAssetPath(), true}};
    for (const Case& c : cases)
        EXPECT_EQ(makeUSDAssetPathValue(c.a) == makeUSDAssetPathValue(c.b), c.equal) << c.a.GetAssetPath();

    const Value value = makeUSDAssetPathValue(SdfAssetPath("t.png", "/r/t.png"));
    ASSERT_NE(value.get<SdfAssetPath>(), nullptr);
    EXPECT_EQ(value.get<SdfAssetPath>()->GetResolvedPath(), "/r/t.png");
    const Value copy = value;
    EXPECT_TRUE(copy == value);
    // Copying a value shares the meta object, unlike two separate calls of makeUSDAssetPathType.
    EXPECT_EQ(copy.getType().getMeta().get(), value.getType().getMeta().get());
}

TEST(USDAssetPathTypeTest, NoTextForm)
{
    Value value = makeUSDAssetPathValue(SdfAssetPath("t.png", "/r/t.png"));
    EXPECT_EQ(value.customToString(), "");
    EXPECT_FALSE(value.readDataFromText("other.png"));
    // The refused read must leave the old value whole, including its resolved path.
    EXPECT_EQ(*value.get<SdfAssetPath>(), SdfAssetPath("t.png", "/r/t.png"));
    EXPECT_TRUE(Value::fromCustomText(makeUSDAssetPathType(), "t.png").isEmpty());
}

TEST(USDAssetPathTypeTest, Defaults)
{
    const Value single = Value::createDefault(makeUSDAssetPathType());
    ASSERT_NE(single.get<SdfAssetPath>(), nullptr);
    EXPECT_EQ(*single.get<SdfAssetPath>(), SdfAssetPath());

    // Size 3 gives three empty paths. Size 0 gives a real list without elements, so the pointer
    // below is still not null.
    for (std::uint64_t size : {3u, 0u})
    {
        const Value list = Value::createDefault(Type::makeList(makeUSDAssetPathType(), size));
        const auto* paths = list.get<std::vector<SdfAssetPath>>();
        ASSERT_NE(paths, nullptr) << size;
        EXPECT_EQ(paths->size(), size);
        for (const SdfAssetPath& path : *paths)
            EXPECT_EQ(path, SdfAssetPath());
    }
    const Value three = Value::createDefault(Type::makeList(makeUSDAssetPathType(), 3));
    Value changed = three;
    // Writes through the copy only. If copies shared their elements, three would change too and
    // the two would still compare equal.
    changed.get<std::vector<SdfAssetPath>>()->at(2) = SdfAssetPath("x");
    EXPECT_FALSE(changed == three);
}

} // namespace
} // namespace Ptv::SceneGraph
