// Material instances and function calls made from definitions, their
// arguments, clones, sampler settings and proxies.
#include "../MDLFixtures.h"

#include "iray/materials/ElementReadAccess.h"
#include "iray/materials/FunctionDefinitionMgr.h"
#include "iray/materials/MaterialDefinitionMgr.h"
#include "iray/materials/MaterialInstance.h"
#include "iray/materials/MaterialInstanceProxy.h"
#include "iray/materials/ParametersController.h"
#include "iray/materials/TransactionGuard.h"
#include "iray/types/MDLBoolean.h"
#include "iray/types/MDLFloat.h"
#include "iray/types/MDLVector.h"

using namespace Ptv::IRay;

namespace {

// The test module, imported as inst.mdl. In scale only b has a default, so one function covers
// both a declared default and a type's own default; flags and tile receive the sampler values in
// the attachment test. The tests look definitions up by full signature, such as
// mdl::inst::scale(float,float), so changing a parameter list here changes the names they must
// use.
const char* const InstancesModule = R"(mdl 1.7;
export float scale(float a, float b = 2.0) = a;
export float flags(bool u = false, bool v = false) = 0.0;
export float3 tile(float3 s = float3(1.0)) = s;
export material m(color c = color(0.0), float r = 0.5) = material();
)";

// Wrappers made by make own or share database elements, and elementExists looks at the database
// without any wrapper. Together they let a test check what remains after a wrapper has ended.
class MaterialInstanceTest : public RendererTest::MDLFixture
{
protected:
    // The sink is emptied after the import so that a message logged while loading the module
    // cannot satisfy a later check of the log.
    void SetUp() override
    {
        MDLFixture::SetUp();
        ASSERT_TRUE(importModule("inst.mdl", InstancesModule));
        m_sink->clear();
    }
    // The context hands out a weak pointer. The callers use the locked result without testing it,
    // so the context's services must still be running.
    std::shared_ptr<FunctionDefinitionMgr> functions() const { return context().getFunctionDefinitionMgr().lock(); }
    FunctionDefinition::SPtr function(const std::string& name) const
    {
        return functions()->getFunctionDefinition(name);
    }
    // Asks the database by name in a transaction of its own, so it also works once the wrapper of
    // that name is gone.
    bool elementExists(const std::string& name) const
    {
        const TransactionGuard guard = TransactionGuard::plain(context());
        return rsdk::Handle<const rsdk::IInterface>(guard->access(name.c_str())).isValid();
    }
    // An empty argument list asks for the defaults, and a null definition asks for the one of an
    // element already stored under the name. The constructor does not report failure to the
    // caller; the tests read it from the returned object.
    MaterialInstance::SPtr make(const std::string& name, Definition::SPtr definition,
                                const std::vector<Data::SPtr>& arguments = {})
    {
        Context* ctx = &context();
        return std::make_shared<MaterialInstance>(ctx, name, std::move(definition), arguments);
    }
    // Returns -1 when the argument is missing or is not a float, so expected values in these tests
    // must not be -1. The check inside is an EXPECT because an ASSERT can only stand in a function
    // returning void.
    static float floatArgument(const MaterialInstance& instance, const std::string& name)
    {
        Data::SPtr value;
        EXPECT_TRUE(instance.getArgument(name, value)) << name;
        auto number = std::dynamic_pointer_cast<MDLFloat>(value);
        return number ? number->getValue() : -1.0f;
    }
};

} // namespace

TEST_F(MaterialInstanceTest, CreatedCallsHoldTheirArgumentsAndLeaveWithTheirOwner)
{
    // Both values differ from what the defaults would give (0 for a, 2 for b), so reading back 3
    // and 4 shows that the given arguments were stored, and in the right order.
    auto call = make("call", function("mdl::inst::scale(float,float)"),
                     {MDLFloat::create(3.0f), MDLFloat::create(4.0f)});
    ASSERT_TRUE(call->getParametersController());
    EXPECT_TRUE(call->getAnnotationsController());
    EXPECT_TRUE(call->existsInDatabase());
    EXPECT_FLOAT_EQ(floatArgument(*call, "a"), 3.0f);
    EXPECT_FLOAT_EQ(floatArgument(*call, "b"), 4.0f);
    ASSERT_TRUE(call->getReturnValue().type);
    EXPECT_EQ(call->getReturnValue().type->getName().str(), "mdl::float");

    // Without values the defaults are taken; a parameter without one gets
    // its type's default.
    auto defaults = make("defaults", function("mdl::inst::scale(float,float)"));
    // The module declares no default for a, so it gets the float type's 0; b gets its declared 2.
    EXPECT_FLOAT_EQ(floatArgument(*defaults, "a"), 0.0f);
    EXPECT_FLOAT_EQ(floatArgument(*defaults, "b"), 2.0f);

    // Each wrapper is the only holder of its element, so resetting the pointer must remove the
    // element as well.
    call.reset();
    defaults.reset();
    EXPECT_FALSE(elementExists("call"));
    EXPECT_FALSE(elementExists("defaults"));
}

TEST_F(MaterialInstanceTest, ExistingElementsAreWrappedNotCreated)
{
    // This instance creates the element and stays alive through the whole test, so the second
    // wrapper below is never the last holder.
    auto owner = make("owned", function("mdl::inst::scale(float,float)"),
                      {MDLFloat::create(5.0f), MDLFloat::create(1.0f)});
    // Read after the owner has stored its element, so any later increase could only come from the
    // second wrapper.
    const std::size_t stored = control()->elements_stored();
    {
        // No definition given: it is found from the element; the values
        // given are ignored.
        auto wrapper = make("owned", nullptr, {MDLFloat::create(9.0f)});
        // One value for a function of two parameters would be refused if a call were created from
        // it. Here it has no effect: the definition comes from the stored element and a is still
        // 5, not 9.
        ASSERT_TRUE(wrapper->getDefinition());
        EXPECT_EQ(wrapper->getDefinition()->getName(), "mdl::inst::scale(float,float)");
        EXPECT_FLOAT_EQ(floatArgument(*wrapper, "a"), 5.0f);
    }
    EXPECT_EQ(control()->elements_stored(), stored);
    // The inner wrapper has ended by now, and the element stays because the owner still holds it.
    EXPECT_TRUE(elementExists("owned"));

    // With neither a definition nor an element of that name the object is still constructed, but
    // it is empty. Code that makes instances has to ask existsInDatabase or test the controller.
    auto none = make("nothing_here", nullptr);
    EXPECT_FALSE(none->getDefinition());
    EXPECT_FALSE(none->getParametersController());
    EXPECT_FALSE(none->existsInDatabase());
}

TEST_F(MaterialInstanceTest, CreationFailuresAreLoggedAndAborted)
{
    // Baseline for the six aborts counted at the end: one for the wrong argument count and one for
    // each of the five special definitions.
    const std::size_t aborted = control()->transactions_aborted();
    auto wrongCount = make("wrong", function("mdl::inst::scale(float,float)"), {MDLFloat::create(1.0f)});
    EXPECT_FALSE(wrongCount->getParametersController());
    // The text names the definition without its mdl prefix, and the log level is 2.
    EXPECT_TRUE(m_sink->contains("[::inst::scale(float,float)] Arguments count do not match: definition parameter "
                                 "count (2) vs  user-provided parameter count (1).",
                                 2))
        << ::testing::PrintToString(m_sink->texts());
    EXPECT_FALSE(elementExists("wrong"));

    for (const auto& definition : {functions()->getCastDefinition(), functions()->getArrayIndexDefinition(),
                                   functions()->getTernaryOperatorDefinition(),
                                   functions()->getArrayConstructorDefinition(),
                                   functions()->getArrayLengthDefinition()}) {
        ASSERT_TRUE(definition);
        {
            // Without arguments the definition cannot be instantiated: -4.
            const TransactionGuard guard = TransactionGuard::plain(context());
            // The guard and the access live only in this block, so this transaction has ended
            // before make tries to create the instance.
            const ElementReadAccess access(guard.get(), definition->getName(), context().getMdlFactory());
            // Starts at 0, the success code, so the -4 checked below must have been written by the
            // call.
            std::int32_t error = 0;
            EXPECT_FALSE(instantiateWithDefaults(access, nullptr, &error)) << definition->getName();
            EXPECT_EQ(error, -4) << definition->getName();
        }
        // Emptied in each round so that the message found belongs to the definition at hand.
        m_sink->clear();
        // The same name serves all five rounds. That works because a failed creation stores
        // nothing; an element left behind would be wrapped by the next round instead of a new
        // creation being tried.
        auto failed = make("special", definition);
        EXPECT_FALSE(failed->existsInDatabase()) << definition->getName();
        EXPECT_TRUE(m_sink->contains("Fail to create IRay material instance from definition: " + definition->getName(),
                                     2))
            << definition->getName();
    }
    // 1 + 5 = 6: the five direct calls of instantiateWithDefaults fail too, but add no abort to
    // this count.
    EXPECT_EQ(control()->transactions_aborted(), aborted + 6);

    const TransactionGuard guard = TransactionGuard::plain(context());
    const ElementReadAccess plain(guard.get(), "mdl::inst::scale(float,float)", context().getMdlFactory());
    // Starts at a failing value here, so the 0 below must come from the call.
    std::int32_t error = -1;
    EXPECT_TRUE(instantiateWithDefaults(plain, nullptr, &error));
    EXPECT_EQ(error, 0);
}

TEST_F(MaterialInstanceTest, ArrayConstructorTakesAnyNumberOfValues)
{
    // The same definition yields calls of one and of three parameters, so the parameter count
    // follows the values given.
    for (std::size_t count : {1u, 3u}) {
        std::vector<Data::SPtr> values;
        for (std::size_t i = 0; i < count; ++i)
            values.push_back(MDLFloat::create(float(i)));
        auto array = make("array" + std::to_string(count), functions()->getArrayConstructorDefinition(), values);
        EXPECT_TRUE(array->existsInDatabase()) << count << ::testing::PrintToString(m_sink->texts());
        const TransactionGuard guard = TransactionGuard::plain(context());
        // Reads the stored call directly rather than through the wrapper, to see the parameters
        // the renderer really holds.
        auto call = rsdk::Handle<const rsdk::IInterface>(guard->access(array->getName().c_str()))
                        .as<const rsdk::IFunction_call>();
        ASSERT_TRUE(call);
        // Stops the test on a mismatch, because the loop below indexes the call by count. For
        // three values the names must be "0", "1" and "2".
        ASSERT_EQ(call->get_parameter_count(), count);
        for (std::size_t i = 0; i < count; ++i)
            EXPECT_EQ(std::string(call->get_parameter_name(i)), std::to_string(i));
    }
}

TEST_F(MaterialInstanceTest, RefusedArgumentKeepsThePreviousValue)
{
    auto call = make("kept", function("mdl::inst::scale(float,float)"),
                     {MDLFloat::create(1.0f), MDLFloat::create(7.0f)});
    EXPECT_TRUE(call->setArgument("b", MDLFloat::create(8.0f)));
    EXPECT_FLOAT_EQ(floatArgument(*call, "b"), 8.0f);
    // The scripted answer is used up by the next set_argument call, which is why the reset further
    // down can succeed.
    control()->script_result("IFunction_call::set_argument", -1);
    EXPECT_FALSE(call->setArgument("b", MDLFloat::create(9.0f)));
    // The value tells the outcomes apart: 9 would mean the refused value got in, 2 that the
    // argument fell back to its default, 8 that it was kept.
    EXPECT_FLOAT_EQ(floatArgument(*call, "b"), 8.0f);
    EXPECT_TRUE(call->resetArgument("b"));
    EXPECT_FLOAT_EQ(floatArgument(*call, "b"), 2.0f);
}

TEST_F(MaterialInstanceTest, ClonesCopyArgumentsUnderNewNames)
{
    auto material = make("mat", context().getMaterialDefinitionMgr().lock()->getMaterialDefinition("mdl::inst::m(color,float)"));
    ASSERT_TRUE(material->existsInDatabase());
    // Moves r away from its default of 0.5, so that the 0.25 found in the clones must have been
    // copied and not taken from the definition.
    ASSERT_TRUE(material->setArgument("r", MDLFloat::create(0.25f)));
    const ReturnValue returned = material->getReturnValue();
    // A material's return value carries annotations but no type, whereas the function call in the
    // first test reports mdl::float.
    EXPECT_TRUE(returned.annotations);
    EXPECT_FALSE(returned.type);

    auto copy = material->clone();
    ASSERT_TRUE(copy);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    // What follows it is chosen by clone and is left unchecked.
    EXPECT_EQ(copy->getName().rfind("mat_clone_", 0), 0u) << copy->getName();
    EXPECT_TRUE(copy->existsInDatabase());
    EXPECT_FLOAT_EQ(floatArgument(*copy, "r"), 0.25f);
    // Zeros that getTilingScale must overwrite with its unscaled value of 1 on each axis.
    float x = 0, y = 0, z = 0;
    copy->getTilingScale(x, y, z);
    EXPECT_EQ(std::vector<float>({x, y, z}), std::vector<float>({1.0f, 1.0f, 1.0f}));
    EXPECT_FALSE(copy->isTilingScaleUsed());

    auto named = material->clone("named_copy");
    EXPECT_EQ(named->getName(), "named_copy");
    EXPECT_FLOAT_EQ(floatArgument(*named, "r"), 0.25f);
}

TEST_F(MaterialInstanceTest, SamplerSettingsArePushedIntoTheirCalls)
{
    auto material = make("sampled", context().getMaterialDefinitionMgr().lock()->getMaterialDefinition("mdl::inst::m(color,float)"));
    // The settings a new instance starts with: flip V is on and flip U is off, and the tiling is
    // 1.
    EXPECT_FALSE(material->getFlipU());
    EXPECT_TRUE(material->getFlipV());
    EXPECT_FLOAT_EQ(material->getTiling(), 1.0f);

    auto tileProxy = std::make_shared<MaterialInstanceProxy>(make("tile_call", function("mdl::inst::tile(float3)")));
    auto flagProxy = std::make_shared<MaterialInstanceProxy>(make("flag_call", function("mdl::inst::flags(bool,bool)")));
    // Each entry links a setting to a call and to the name of the parameter that takes it. Two
    // settings may share one call, as both flips do here.
    auto data = std::make_shared<ParameterAttachmentData>();
    data->entries[MaterialInstance::Tiling] = {tileProxy, "s"};
    data->entries[MaterialInstance::FlipU] = {flagProxy, "u"};
    data->entries[MaterialInstance::FlipV] = {flagProxy, "v"};
    EXPECT_FALSE(material->hasTilingParameter());
    // The attachment is kept under the material's parameter c, and the same name detaches it at
    // the end.
    material->setAttachmentData("c", data);
    EXPECT_TRUE(material->hasTilingParameter());
    EXPECT_TRUE(material->hasFlipUParameter());
    EXPECT_TRUE(material->hasFlipVParameter());

    // Compares values as text, so one helper serves both the boolean and the vector arguments.
    const auto argumentText = [](const MaterialInstanceProxy& proxy, const std::string& name) {
        Data::SPtr value;
        proxy.getMaterialInstance()->getArgument(name, value);
        return value ? value->toString() : std::string();
    };
    // Applied when attached: flip V true.
    EXPECT_EQ(argumentText(*flagProxy, "v"), MDLBoolean::create(true)->toString());
    EXPECT_EQ(argumentText(*tileProxy, "s"), MDLVector::create(1.0f, 1.0f, 1.0f)->toString());

    // The single tiling value is spread over all three components of the float3.
    material->setTiling(2.0f);
    EXPECT_EQ(argumentText(*tileProxy, "s"), MDLVector::create(2.0f, 2.0f, 2.0f)->toString());
    material->setTilingScale(1.0f, 2.0f, 3.0f);
    material->setTilingScaleUsed(true);
    // With the scale in use each component is the tiling times its scale: 2 * (1, 2, 3) = (2, 4,
    // 6).
    EXPECT_EQ(argumentText(*tileProxy, "s"), MDLVector::create(2.0f, 4.0f, 6.0f)->toString());

    // An unchanged setting pushes nothing; NaN always pushes.
    tileProxy->getMaterialInstance()->setArgument("s", MDLVector::create(5.0f, 5.0f, 5.0f));
    // The fives were written straight into the call, past the material. They serve as a marker:
    // any push would replace them with the tiling.
    material->setTiling(2.0f);
    EXPECT_EQ(argumentText(*tileProxy, "s"), MDLVector::create(5.0f, 5.0f, 5.0f)->toString());
    material->setTilingScaleUsed(false);
    // NaN compares unequal even to itself, so a comparison with the stored setting cannot find it
    // unchanged.
    material->setTiling(std::nanf(""));
    material->setTiling(std::nanf(""));
    EXPECT_NE(argumentText(*tileProxy, "s"), MDLVector::create(5.0f, 5.0f, 5.0f)->toString());

    material->setFlipU(true);
    EXPECT_EQ(argumentText(*flagProxy, "u"), MDLBoolean::create(true)->toString());
    control()->script_result("IFunction_call::set_argument", -1);
    // The setter reports nothing to its caller here; a refused push shows only as a message of
    // level 1 in the log.
    material->setFlipV(false);
    EXPECT_TRUE(m_sink->contains("Unable to set the FlipV parameter value", 1));

    material->detachTexture("c");
    EXPECT_FALSE(material->hasTilingParameter());
}

TEST_F(MaterialInstanceTest, ProxiesAnnounceOnlyRealChanges)
{
    auto first = make("first", function("mdl::inst::tile(float3)"));
    auto second = make("second", function("mdl::inst::tile(float3)"));
    MaterialInstanceProxy proxy(first);
    int announced = 0;
    QObject::connect(&proxy, &MaterialInstanceProxy::signalMaterialInstanceChanged, [&] { ++announced; });
    // The proxy already holds this instance, so nothing is announced. The change to the second
    // instance and the change to null then count one each, giving 2.
    proxy.setMaterialInstance(first);
    EXPECT_EQ(announced, 0);
    proxy.setMaterialInstance(second);
    proxy.setMaterialInstance(nullptr);
    EXPECT_EQ(announced, 2);
    EXPECT_FALSE(proxy.getMaterialInstance());
}
