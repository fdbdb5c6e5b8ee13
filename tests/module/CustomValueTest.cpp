#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "module/MetaProviderRegistry.h"
#include "module/OpaqueMetaCustom.h"
#include "module/OpaqueMetaProvider.h"
#include "module/TypeMetaCustom.h"
#include "module/ValueParser.h"
#include "module/ValueWriter.h"
#include "platform/usd/SdfAssetPath.h"

namespace {

using namespace Ptv::Module;
using Ptv::Usd::SdfAssetPath;
using AssetMeta = Type::TypeMetaCustom<SdfAssetPath>;

Type assetType(int modifier = Type::ModifierNone)
{
    return Type(Type::KindCustom, modifier, std::make_shared<const AssetMeta>());
}

/// A provider whose metadata is always missing.
class EmptyProvider : public MetaProvider
{
public:
    std::shared_ptr<const Type::Meta> createMeta() const override { return nullptr; }
};

TEST(ModuleCustomValueTest, AssetPaths)
{
    EXPECT_TRUE(SdfAssetPath("a.png", "/textures/a.png") == SdfAssetPath("a.png", "/textures/a.png"));
    EXPECT_FALSE(SdfAssetPath("a.png", "/x/a.png") == SdfAssetPath("a.png", "/y/a.png"));
    EXPECT_TRUE(SdfAssetPath("a.png") != SdfAssetPath("b.png"));
    EXPECT_EQ(SdfAssetPath("a.png").GetResolvedPath(), "");

    // Every asset-path metadata equals every other, names aside; no other
    // class of metadata equals it.
    EXPECT_EQ(assetType(), assetType());
    EXPECT_TRUE(AssetMeta("named").equals(AssetMeta()));
    EXPECT_FALSE(AssetMeta().equals(OpaqueMetaCustom("")));
    EXPECT_FALSE(OpaqueMetaCustom("").equals(AssetMeta()));
    EXPECT_NE(assetType(), assetType(Type::ModifierUniform));
    EXPECT_EQ(assetType().toString(), "custom");
    EXPECT_EQ(Type(Type::KindCustom, 0, std::make_shared<const AssetMeta>("Asset")).toString(), "custom{Asset}");

    const Value empty = Value::createDefault(assetType());
    ASSERT_NE(empty.get<SdfAssetPath>(), nullptr);
    EXPECT_EQ(*empty.get<SdfAssetPath>(), SdfAssetPath());
    EXPECT_EQ(empty.getData()->getRawData(), empty.get<SdfAssetPath>());

    Value path(std::make_unique<Value::DataT<SdfAssetPath>>(assetType(), SdfAssetPath("a.png", "/t/a.png")));
    const Value copy = path;
    EXPECT_TRUE(copy == path);
    EXPECT_EQ(copy.getData()->getMeta().get(), path.getData()->getMeta().get());
    EXPECT_FALSE(copy == empty);
    EXPECT_FALSE(path == Value(std::make_unique<Value::DataT<SdfAssetPath>>(assetType(Type::ModifierUniform),
                                                                           SdfAssetPath("a.png", "/t/a.png"))));

    const Value paths = Value::createDefault(Type::makeList(assetType(), 3));
    ASSERT_NE(paths.get<std::vector<SdfAssetPath>>(), nullptr);
    EXPECT_EQ(*paths.get<std::vector<SdfAssetPath>>(), std::vector<SdfAssetPath>(3));
    EXPECT_TRUE(Value::createDefault(Type::makeList(assetType(), std::uint64_t(1) << 40)).isEmpty());

    // No text form: written empty, reported as not reading back; no text
    // reads into an asset path.
    bool ok = true;
    EXPECT_EQ(path.toTypedString(&ok), "custom()");
    EXPECT_FALSE(ok);
    EXPECT_EQ(path.customToString(), "");
    EXPECT_FALSE(path.readDataFromText("b.png"));
    EXPECT_EQ(path.get<SdfAssetPath>()->GetAssetPath(), "a.png");
    EXPECT_TRUE(parseValue("x", assetType(), &ok).isEmpty());
    EXPECT_FALSE(ok);
    EXPECT_TRUE(Value::fromCustomText(assetType(), "").isEmpty());
}

TEST(ModuleCustomValueTest, OpaqueValuesKeepTheirText)
{
    registerOpaqueCustomType("Foo");
    const Type foo = Type::fromString("custom{Foo}");
    ASSERT_NE(dynamic_cast<const OpaqueMetaCustom*>(foo.getMeta().get()), nullptr);
    EXPECT_EQ(foo.toString(), "custom{Foo}");
    EXPECT_EQ(foo, Type::makeCustom("Foo"));
    EXPECT_NE(foo, Type::makeCustom("foo"));
    EXPECT_EQ(Type::fromString("uniform custom{Foo}").getKind(), 0);
    EXPECT_EQ(Type::fromString("uniform custom{Foo}").getModifier(), 1);
    EXPECT_TRUE(OpaqueMetaCustom("Foo").equals(OpaqueMetaCustom("Foo")));
    EXPECT_FALSE(OpaqueMetaCustom("Foo").equals(OpaqueMetaCustom("FOO")));

    const Value defaults = Value::createDefault(foo);
    ASSERT_NE(defaults.get<OpaqueCustomValue>(), nullptr);
    EXPECT_EQ(defaults.get<OpaqueCustomValue>()->text, "");

    // Every text is stored as it is, and written back unchanged.
    for (const char* text : {"", "a b", "{x}", "\"q\"", "line\nbreak", "(", "a,b"}) {
        bool ok = false;
        const Value value = parseValue(std::string("custom{Foo}(") + text + ")", foo, &ok);
        ASSERT_TRUE(ok) << text;
        EXPECT_EQ(value.get<OpaqueCustomValue>()->text, text);
        EXPECT_EQ(value.customToString(), text);
        EXPECT_EQ(value.toTypedString(&ok), std::string("custom{Foo}(") + text + ")");
        EXPECT_TRUE(ok) << text;
        EXPECT_TRUE(parseValue(value.toTypedString(), foo) == value) << text;
    }
    // Read only with the type given.
    bool ok = true;
    EXPECT_TRUE(parseValue("custom{Foo}(x)", Type(), &ok).isEmpty());
    EXPECT_FALSE(ok);

    // Same text, other type name or modifier: unequal.
    Value x = Value::fromCustomText(foo, "x");
    registerOpaqueCustomType("Bar");
    EXPECT_FALSE(x == Value::fromCustomText(Type::makeCustom("Bar"), "x"));
    EXPECT_FALSE(x == Value::fromCustomText(Type::makeCustom("Foo", Type::ModifierUniform), "x"));
    // A clone changed through its metadata leaves the source as it was.
    Value clone = x;
    EXPECT_TRUE(clone.readDataFromText("y"));
    EXPECT_EQ(x.customToString(), "x");
    EXPECT_EQ(clone.getData()->getMeta().get(), x.getData()->getMeta().get());

    // Lists of opaque values: defaults of the list's size, no text form.
    const Type list = Type::makeList(foo, 2);
    const Value texts = Value::createDefault(list);
    ASSERT_NE(texts.get<std::vector<OpaqueCustomValue>>(), nullptr);
    EXPECT_EQ(texts.get<std::vector<OpaqueCustomValue>>()->size(), 2u);
    EXPECT_TRUE(parseValue("(a,b)", list, &ok).isEmpty());
    EXPECT_FALSE(ok);
    EXPECT_FALSE(texts == Value::createDefault(Type::makeList(foo, 3)));
}

TEST(ModuleCustomValueTest, TypesForwardTheCustomHooksOfTheirMetadata)
{
    registerOpaqueCustomType("Hooked");
    const Type hooked = Type::makeCustom("Hooked");
    const Value made = hooked.createDefault();
    ASSERT_NE(made.get<OpaqueCustomValue>(), nullptr);
    EXPECT_EQ(made.getType(), hooked);
    const Value list = hooked.createDefaultList(Type::makeList(hooked, 3));
    ASSERT_NE(list.get<std::vector<OpaqueCustomValue>>(), nullptr);
    EXPECT_EQ(list.get<std::vector<OpaqueCustomValue>>()->size(), 3u);
    OpaqueCustomValue payload;
    EXPECT_TRUE(hooked.valueFromString(&payload, "text"));
    EXPECT_EQ(payload.text, "text");
    EXPECT_EQ(hooked.valueToString(&payload), "text");
    // The hooks of the asset-path metadata are the base's: no text.
    SdfAssetPath asset("a.png");
    EXPECT_FALSE(assetType().valueFromString(&asset, "b.png"));
    EXPECT_EQ(assetType().valueToString(&asset), "");

    // Without metadata: none, none, the empty text, false.
    for (const Type& bare : {Type(Type::KindCustom), Type(Type::KindFloat), Type()}) {
        EXPECT_TRUE(bare.createDefault().isEmpty()) << bare.getKind();
        EXPECT_TRUE(bare.createDefaultList(Type::makeList(bare, 2)).isEmpty()) << bare.getKind();
        EXPECT_EQ(bare.valueToString(&payload), "") << bare.getKind();
        EXPECT_FALSE(bare.valueFromString(&payload, "other")) << bare.getKind();
        EXPECT_EQ(payload.text, "text") << bare.getKind();
    }
}

/// A provider whose metadata names another custom type: it makes that type
/// while it is asked, as metadata that describes its members would.
class NestingProvider : public MetaProvider
{
public:
    NestingProvider(std::string name, std::string inner)
        : m_name(std::move(name))
        , m_inner(std::move(inner))
    {
    }
    std::shared_ptr<const Type::Meta> createMeta() const override
    {
        const Type inner = Type::makeCustom(m_inner);
        return std::make_shared<const OpaqueMetaCustom>(m_name + "/" + inner.getMeta()->getName());
    }

private:
    std::string m_name;
    std::string m_inner;
};

/// Runs the call on a thread of its own and gives its result, or fails the
/// test when the call has not returned after a minute (a deadlock; the
/// thread is left behind).
std::string withinAMinute(const std::function<std::string()>& call)
{
    auto task = std::make_shared<std::packaged_task<std::string()>>(call);
    std::future<std::string> result = task->get_future();
    std::thread([task] { (*task)(); }).detach();
    if (result.wait_for(std::chrono::minutes(1)) != std::future_status::ready) {
        ADD_FAILURE() << "the call never returned";
        return "<deadlock>";
    }
    return result.get();
}

TEST(ModuleCustomValueTest, ProvidersMayMakeOtherCustomTypes)
{
    MetaProviderRegistry& registry = MetaProviderRegistry::instance();
    registry.registerProvider("NestInner", std::make_unique<OpaqueMetaProvider>("NestInner"));
    registry.registerProvider("NestOuter", std::make_unique<NestingProvider>("NestOuter", "NestInner"));
    registry.registerProvider("NestTop", std::make_unique<NestingProvider>("NestTop", "NestOuter"));
    ASSERT_EQ(withinAMinute([] { return Type::fromString("custom{NestOuter}").getMeta()->getName(); }),
              "NestOuter/NestInner");
    ASSERT_EQ(withinAMinute([] { return Type::makeCustom("NestTop").getMeta()->getName(); }),
              "NestTop/NestOuter/NestInner");

    // A provider that asks for its own type (through another one) gets the
    // opaque metadata of the name there, instead of recursing without end.
    registry.registerProvider("NestSelf", std::make_unique<NestingProvider>("NestSelf", "NestSelf"));
    registry.registerProvider("NestPing", std::make_unique<NestingProvider>("NestPing", "NestPong"));
    registry.registerProvider("NestPong", std::make_unique<NestingProvider>("NestPong", "NestPing"));
    ASSERT_EQ(withinAMinute([] { return Type::makeCustom("NestSelf").getMeta()->getName(); }), "NestSelf/NestSelf");
    ASSERT_EQ(withinAMinute([] { return Type::makeCustom("NestPing").getMeta()->getName(); }),
              "NestPing/NestPong/NestPing");
    // Asked again, from a fresh start, the same.
    ASSERT_EQ(withinAMinute([] { return Type::makeCustom("NestPing").getMeta()->getName(); }),
              "NestPing/NestPong/NestPing");
}

TEST(ModuleCustomValueTest, ProviderRegistry)
{
    MetaProviderRegistry& registry = MetaProviderRegistry::instance();
    EXPECT_EQ(&registry, &Type::customMetaProviders());
    EXPECT_FALSE(registry.hasProvider("Unregistered"));
    EXPECT_EQ(registry.createMeta("Unregistered"), nullptr);
    EXPECT_EQ(Type::fromString("custom{Unregistered}"), Type(Type::KindCustom));
    EXPECT_EQ(Type::fromString("custom"), Type(Type::KindCustom));
    EXPECT_TRUE(Value::createDefault(Type::fromString("custom{Unregistered}")).isEmpty());

    // The first provider of a name stays; a refused one is destroyed.
    EXPECT_TRUE(registry.registerProvider("Kept", std::make_unique<OpaqueMetaProvider>("Kept")));
    EXPECT_TRUE(registry.registerProvider("Kept", std::make_unique<EmptyProvider>()));
    EXPECT_NE(registry.createMeta("Kept"), nullptr);

    // A provider without metadata: the type text gives no metadata, the
    // maker falls back to opaque metadata.
    EXPECT_TRUE(registry.registerProvider("Hollow", std::make_unique<EmptyProvider>()));
    EXPECT_EQ(Type::fromString("custom{Hollow}").getMeta(), nullptr);
    EXPECT_NE(dynamic_cast<const OpaqueMetaCustom*>(Type::makeCustom("Hollow").getMeta().get()), nullptr);
    EXPECT_NE(dynamic_cast<const OpaqueMetaCustom*>(Type::makeCustom("Unlisted").getMeta().get()), nullptr);
    EXPECT_EQ(Type::makeCustom("", 2).toString(), "varying custom");
}

} // namespace
