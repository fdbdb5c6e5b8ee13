// The registry of material instances under caller-chosen keys.
#include "MDLFixtures.h"

#include "iray/FunctionDefinitionMgr.h"
#include "iray/MDLFloat.h"
#include "iray/MaterialInstance.h"
#include "iray/MaterialInstanceMgr.h"
#include "iray/MaterialInstanceProxy.h"

using namespace Ptv::IRay;

namespace {

// Two functions of the same shape, so that an instance made from the other definition can be told
// by its name.
const char* const ManagedModule = R"(mdl 1.7;
export float one(float a = 1.0) = a;
export float two(float b = 2.0) = b;
)";

class MaterialInstanceMgrTest : public RendererTest::MDLFixture
{
protected:
    // The import needs the search path that the base set-up registers, so it comes second. A fatal
    // failure in here keeps the test body from running.
    void SetUp() override
    {
        MDLFixture::SetUp();
        ASSERT_TRUE(importModule("managed.mdl", ManagedModule));
        ASSERT_TRUE(manager());
    }
    std::shared_ptr<MaterialInstanceMgr> manager() const { return context().getMaterialInstanceMgr().lock(); }
    // The name is the one in the database and includes the parameter types, as in
    // "mdl::managed::one(float)".
    FunctionDefinition::SPtr function(const std::string& name) const
    {
        return context().getFunctionDefinitionMgr().lock()->getFunctionDefinition(name);
    }
};

} // namespace

TEST_F(MaterialInstanceMgrTest, SameKeyAndDefinitionGiveTheSameProxy)
{
    const auto one = function("mdl::managed::one(float)");
    auto proxy = manager()->createMaterialInstance("key", one);
    ASSERT_TRUE(proxy);
    const MaterialInstance::SPtr first = proxy->getMaterialInstance();
    ASSERT_TRUE(first);
    // Taken after the first creation, so that a difference later on can only come from the
    // repeated call.
    const std::size_t stored = control()->elements_stored();
    int announced = 0;
    QObject::connect(proxy.get(), &MaterialInstanceProxy::signalMaterialInstanceChanged, [&] { ++announced; });

    // Key and definition alone decide whether there is anything to do. The argument 5.0 leads to
    // no new instance, no new database element and no signal.
    EXPECT_EQ(manager()->createMaterialInstance("key", one, {MDLFloat::create(5.0f)}), proxy);
    EXPECT_EQ(proxy->getMaterialInstance(), first);
    EXPECT_EQ(control()->elements_stored(), stored);
    EXPECT_EQ(announced, 0);

    // A new definition re-points the proxy: to none, then to the new one.
    EXPECT_EQ(manager()->createMaterialInstance("key", function("mdl::managed::two(float)")), proxy);
    EXPECT_EQ(announced, 2);
    ASSERT_TRUE(proxy->getMaterialInstance());
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix
    // and leaves the rest of the name open.
    EXPECT_EQ(proxy->getMaterialInstance()->getName().rfind("mdl::managed::two(float)_", 0), 0u);
    EXPECT_TRUE(proxy->getMaterialInstance()->existsInDatabase());
    EXPECT_EQ(manager()->getMaterialInstanceName(proxy), "key");
}

TEST_F(MaterialInstanceMgrTest, KeysLiveAsLongAsTheirProxies)
{
    // A null definition is no failure: the key is registered with a proxy that holds no instance.
    auto empty = manager()->createMaterialInstance("empty", nullptr);
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->getMaterialInstance());
    auto kept = manager()->createMaterialInstance("kept", function("mdl::managed::one(float)"));
    auto dropped = manager()->createMaterialInstance("dropped", function("mdl::managed::one(float)"));
    // The names come in the order of registration and are not sorted.
    EXPECT_EQ(manager()->getMaterialInstanceNames(), (std::vector<std::string>{"empty", "kept", "dropped"}));

    // The manager does not keep proxies alive. When the last holder lets go, the key disappears
    // without a call to the manager.
    dropped.reset();
    EXPECT_FALSE(manager()->getMaterialInstanceProxy("dropped"));
    EXPECT_EQ(manager()->getMaterialInstanceNames(), (std::vector<std::string>{"empty", "kept"}));

    // Releasing a key empties its proxy but does not unregister it, because the proxy is still
    // held here. Holders must therefore expect a proxy without an instance.
    manager()->releaseMaterialInstance("kept");
    EXPECT_EQ(manager()->getMaterialInstanceProxy("kept"), kept);
    EXPECT_FALSE(kept->getMaterialInstance());
    manager()->releaseMaterialInstance("unknown");

    // A proxy made without the manager has no key, and the lookup answers with an empty name.
    auto stranger = std::make_shared<MaterialInstanceProxy>(nullptr);
    EXPECT_EQ(manager()->getMaterialInstanceName(stranger), "");

    // The proxy was emptied above, so this passes a null instance. The key is registered all the
    // same.
    auto set = manager()->setMaterialInstance("set", kept->getMaterialInstance());
    EXPECT_FALSE(set->getMaterialInstance());
    EXPECT_EQ(manager()->getMaterialInstanceName(set), "set");
}

TEST_F(MaterialInstanceMgrTest, FailedInstancesGiveNoProxy)
{
    auto proxy = manager()->createMaterialInstance("bad", function("mdl::managed::one(float)"));
    ASSERT_TRUE(proxy->getMaterialInstance());
    // Two values for one parameter: the instance cannot be made.
    EXPECT_FALSE(manager()->createMaterialInstance("other", function("mdl::managed::two(float)"),
                                                   {MDLFloat::create(1.0f), MDLFloat::create(2.0f)}));
    // A failure under a new key must not leave an entry behind.
    EXPECT_FALSE(manager()->getMaterialInstanceProxy("other"));
    EXPECT_FALSE(manager()->createMaterialInstance("bad", function("mdl::managed::two(float)"),
                                                   {MDLFloat::create(1.0f), MDLFloat::create(2.0f)}));
    // For a key in use, the old instance is given up before the new one is made. When that fails
    // the proxy held here ends up empty and does not get its former instance back.
    EXPECT_FALSE(proxy->getMaterialInstance());
}

TEST_F(MaterialInstanceMgrTest, ReleasedProxiesLeaveTheOtherKeysInOrder)
{
    // Proxies released from the front, the middle and the back, and a key
    // registered anew while its first proxy lives on.
    std::vector<MaterialInstanceProxy::SPtr> proxies;
    for (const char* key : {"a", "b", "c", "d", "e"})
        proxies.push_back(manager()->setMaterialInstance(key, MaterialInstance::SPtr()));
    // This is a second reference to the proxy in proxies[2], and it decides below how long "c"
    // lives.
    const auto instance = manager()->createMaterialInstance("c", function("mdl::managed::one(float)"));
    EXPECT_EQ(instance, proxies[2]) << "the key's proxy is re-pointed";
    manager()->setMaterialInstance("c", MaterialInstance::SPtr());
    // Re-pointing "c" twice has not moved it to the end: a key keeps its place while its proxy
    // lives.
    EXPECT_EQ(manager()->getMaterialInstanceNames(), (std::vector<std::string>{"a", "b", "c", "d", "e"}));

    // Resetting a pointer leaves its slot in the vector, so the indices 1 to 4 still stand for "b"
    // to "e".
    proxies[0].reset(); // "a"
    EXPECT_EQ(manager()->getMaterialInstanceNames(), (std::vector<std::string>{"b", "c", "d", "e"}));
    proxies[2].reset();
    EXPECT_EQ(manager()->getMaterialInstanceProxy("c"), instance) << "the instance's holder keeps it";
    proxies[4].reset(); // "e"
    EXPECT_EQ(manager()->getMaterialInstanceNames(), (std::vector<std::string>{"b", "c", "d"}));
    // With "a" gone, "d" has moved from fourth to third place. Lookups in both directions must
    // follow such shifts, or they would return a neighbour's key or proxy.
    EXPECT_EQ(manager()->getMaterialInstanceName(proxies[3]), "d");
    EXPECT_EQ(manager()->getMaterialInstanceName(instance), "c");
    proxies[1].reset(); // "b", from the middle
    EXPECT_EQ(manager()->getMaterialInstanceNames(), (std::vector<std::string>{"c", "d"}));
    EXPECT_EQ(manager()->getMaterialInstanceProxy("d"), proxies[3]);
    // Lets go of "d". The proxy of "c" lives on through the other reference.
    proxies.clear();
    EXPECT_EQ(manager()->getMaterialInstanceNames(), std::vector<std::string>{"c"});

    // A proxy under the key of a released one starts a new entry, at the end.
    auto fresh = manager()->setMaterialInstance("a", MaterialInstance::SPtr());
    EXPECT_EQ(manager()->getMaterialInstanceNames(), (std::vector<std::string>{"c", "a"}));
    EXPECT_EQ(manager()->getMaterialInstanceName(fresh), "a");
}

TEST_F(MaterialInstanceMgrTest, KeptObjectsLiveUntilReleased)
{
    auto object = std::make_shared<int>(7);
    auto other = std::make_shared<int>(8);
    manager()->keepObject(object);
    manager()->keepObject(object);
    manager()->keepObject(other);
    manager()->keepObject(nullptr);
    // The test's own reference and one for each of the two calls make three, so repeated keeping
    // is not merged. The null adds nothing.
    EXPECT_EQ(object.use_count(), 3);
    EXPECT_EQ(other.use_count(), 2);
    // The raw pointer merely identifies the object, and the one call drops both references kept
    // for it.
    manager()->releaseKeptObject(object.get());
    EXPECT_EQ(object.use_count(), 1) << "every reference to it goes";
    EXPECT_EQ(other.use_count(), 2);
    // Neither null nor an object already released has an entry, and both calls leave the other
    // objects alone.
    manager()->releaseKeptObject(nullptr);
    manager()->releaseKeptObject(object.get());
    EXPECT_EQ(other.use_count(), 2);
    // A weak pointer adds no reference of its own. After the reset below, the manager's reference
    // is the last one that can keep the object alive.
    const std::weak_ptr<int> watched = other;
    other.reset();
    EXPECT_FALSE(watched.expired()) << "the manager keeps it";
}
