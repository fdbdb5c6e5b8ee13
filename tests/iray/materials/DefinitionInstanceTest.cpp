// Function calls and definition instances over material instance proxies.
#include "../MDLFixtures.h"

#include "iray/materials/DefinitionInstance.h"
#include "iray/materials/FunctionCall.h"
#include "iray/materials/FunctionDefinitionMgr.h"
#include "iray/materials/MaterialDefinitionMgr.h"
#include "iray/materials/MaterialInstance.h"
#include "iray/materials/MaterialInstanceMgr.h"
#include "iray/materials/MaterialInstanceProxy.h"
#include "iray/materials/ParametersController.h"
#include "iray/types/MDLFloat.h"

using namespace Ptv::IRay;

namespace {

// The tests rely on the defaults 1.0 and 0.5, and on add having two parameters, which makes a list
// of one value too short.
const char* const CallsModule = R"(mdl 1.7;
export float add(float a = 1.0, float b = 2.0) = a;
export material mat(float r = 0.5) = material();
)";

class DefinitionInstanceTest : public RendererTest::MDLFixture
{
protected:
    void SetUp() override
    {
        MDLFixture::SetUp();
        ASSERT_TRUE(importModule("calls.mdl", CallsModule));
    }
    FunctionDefinition::SPtr add() const
    {
        // The signature is part of the name; mdl::calls comes from the file name calls.mdl used in
        // SetUp.
        return context().getFunctionDefinitionMgr().lock()->getFunctionDefinition("mdl::calls::add(float,float)");
    }
    MaterialDefinition::SPtr mat() const
    {
        return context().getMaterialDefinitionMgr().lock()->getMaterialDefinition("mdl::calls::mat(float)");
    }
    // Gives -1 for a null pointer or a value that is not a float. No test here expects a negative
    // number, so such a value fails the comparison instead of crashing.
    static float value(const Data::SPtr& data)
    {
        auto number = std::dynamic_pointer_cast<MDLFloat>(data);
        return number ? number->getValue() : -1.0f;
    }
    Context* ctx() const { return &context(); }
};

} // namespace

TEST_F(DefinitionInstanceTest, FunctionCallsAreRegisteredUnderNewKeys)
{
    auto call = FunctionCall::create(ctx(), add(), {MDLFloat::create(4.0f), MDLFloat::create(5.0f)});
    ASSERT_TRUE(call);
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test.
    // The generated rest of the name is left open.
    EXPECT_EQ(call->getName().rfind("mdl::calls::add(float,float)_", 0), 0u) << call->getName();
    ASSERT_TRUE(call->getReturnType());
    EXPECT_EQ(call->getReturnType()->getName().str(), "mdl::float");
    EXPECT_TRUE(call->getReturnValue().annotations);
    // A call has two names: the element name checked above, built from the definition, and the key
    // under which the manager registers its proxy.
    const std::string key = context().getMaterialInstanceMgr().lock()->getMaterialInstanceName(call->getProxy());
    EXPECT_EQ(key.rfind("function_call_", 0), 0u) << key;

    auto named = FunctionCall::create(ctx(), "named_call", add());
    ASSERT_TRUE(named);
    EXPECT_EQ(named->getName(), "named_call");
    Data::SPtr a;
    // No arguments were passed, so the parameter shows its declared default.
    ASSERT_TRUE(named->getParametersController()->getArgument("a", a));
    EXPECT_FLOAT_EQ(value(a), 1.0f);

    // A call whose element cannot be made is no call.
    EXPECT_FALSE(FunctionCall::create(ctx(), add(), {MDLFloat::create(1.0f)}));
    // One value is given for two parameters. The explicit name makes no difference: both forms
    // answer null.
    EXPECT_FALSE(FunctionCall::create(ctx(), "broken_call", add(), {MDLFloat::create(1.0f)}));
}

TEST_F(DefinitionInstanceTest, OneHandleForMaterialsAndFunctions)
{
    // The nulls are typed to pick one overload each, and each of them must answer null.
    EXPECT_FALSE(DefinitionInstance::create(ctx(), Definition::SPtr()));
    EXPECT_FALSE(DefinitionInstance::create(ctx(), FunctionCall::SPtr()));
    EXPECT_FALSE(DefinitionInstance::create(ctx(), MaterialInstanceProxy::SPtr()));

    auto material = DefinitionInstance::create(ctx(), mat());
    ASSERT_TRUE(material);
    EXPECT_TRUE(material->getProxy());
    // Tells the two kinds apart: a handle made from a material has a proxy but no function call,
    // while the one made from add below does have a call.
    EXPECT_FALSE(material->getFunctionCall());
    EXPECT_EQ(material->getDefinition()->getName(), "mdl::calls::mat(float)");
    EXPECT_EQ(material->getName().rfind("mdl::calls::mat(float)_", 0), 0u);
    EXPECT_EQ(context().getMaterialInstanceMgr().lock()->getMaterialInstanceName(material->getProxy())
                  .rfind("definition_instance_material_", 0),
              0u);
    // The new value 0.75 belongs to this instance. The default read afterwards is still 0.5, so
    // setting an argument must not write through to the definition.
    EXPECT_TRUE(material->setArgument("r", MDLFloat::create(0.75f), -1));
    Data::SPtr r;
    ASSERT_TRUE(material->getArgument("r", r));
    EXPECT_FLOAT_EQ(value(r), 0.75f);
    ASSERT_TRUE(material->getDefaultArgument("r", r));
    EXPECT_FLOAT_EQ(value(r), 0.5f);

    auto function = DefinitionInstance::create(ctx(), add(), {MDLFloat::create(3.0f), MDLFloat::create(6.0f)});
    ASSERT_TRUE(function);
    EXPECT_TRUE(function->getFunctionCall());
    EXPECT_EQ(function->getReturnValue().type->getName().str(), "mdl::float");
    Data::SPtr b;
    ASSERT_TRUE(function->getArgument("b", b));
    EXPECT_FLOAT_EQ(value(b), 6.0f);

    // A refused value on a call leaves the argument alone.
    control()->script_result("IFunction_call::set_argument", -1);
    // The scripted -1 makes the SDK call report failure, which must come back as false. The
    // argument then still reads 6 and not 7.
    EXPECT_FALSE(function->setArgument("b", MDLFloat::create(7.0f), -1));
    ASSERT_TRUE(function->getArgument("b", b));
    EXPECT_FLOAT_EQ(value(b), 6.0f);

    // A released proxy answers empty results.
    context().getMaterialInstanceMgr().lock()->releaseMaterialInstance(
        context().getMaterialInstanceMgr().lock()->getMaterialInstanceName(material->getProxy()));
    // The test still holds the handle, but the handle does not keep a released proxy usable. Each
    // call has to notice this and give an empty string, null or false.
    EXPECT_EQ(material->getName(), "");
    EXPECT_FALSE(material->getDefinition());
    EXPECT_FALSE(material->getParametersController());
    EXPECT_FALSE(material->setArgument("r", MDLFloat::create(0.1f), -1));

    // Registering under a second key shares the instance: the comparison is of pointers, so a copy
    // with equal arguments would fail.
    auto registered = context().getMaterialInstanceMgr().lock()->setMaterialInstance("from_instance", function);
    EXPECT_EQ(registered->getMaterialInstance(), function->getMaterialInstance());
}
