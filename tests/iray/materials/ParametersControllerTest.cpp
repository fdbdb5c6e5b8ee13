// Parameters of definitions and calls (tables, textures, usages, gamma,
// attachments) and the argument operations with the renderer's codes.
#include "../MDLFixtures.h"

#include "iray/materials/ParametersController.h"
#include "iray/materials/TransactionGuard.h"
#include "iray/types/MDLCall.h"
#include "iray/types/MDLFloat.h"
#include "iray/types/MDLParameterReference.h"
#include "iray/types/MDLTextureReference.h"
#include "iray/types/MDLTypeFloat.h"
#include "platform/rsdk/Scene.h"

using namespace Ptv::IRay;

namespace {

// Each parameter stands for one case: textures with and without a file, usage or gamma annotation,
// a varying and a uniform float, several other types, and free, which has no default. The tests
// also use positions, such as 1 for other, 3 for amount, 4 for level and 9 for free, so a new
// parameter belongs at the end, with the checks of the count of ten adjusted.
const char* const SamplerModule = R"(mdl 1.7;
import ::anno::*;
import ::tex::*;
import ::ptv::base::annotations::*;
export float3 sample(
    uniform texture_2d map = texture_2d("a.png") [[ ::ptv::base::annotations::gamma_type(::tex::gamma_linear) ]],
    texture_2d other = texture_2d("b.png", ::tex::gamma_srgb)
        [[ ::ptv::base::annotations::gamma_type(type: ::tex::gamma_default), ::anno::usage("normal") ]],
    texture_2d third = texture_2d() [[ ::ptv::base::annotations::sampler_usage("color", "s") ]],
    float amount = 1.0,
    uniform float level = 0.0,
    color tint = color(1.0),
    float3 direction = float3(0.0),
    float2 offset = float2(0.0),
    int count = 2,
    float free)
= float3(0.0);
)";

// The database name lists the parameter types in order, without names, defaults or uniform. It has
// to be kept in step with the module above.
const char* const SampleName = "mdl::sampler::sample(texture_2d,texture_2d,texture_2d,float,float,color,float3,float2,int,float)";

// The tests run a controller either on the definition itself, where arguments can only be read, or
// on a call stored by storeCall, where they can be changed.
class ParametersControllerTest : public RendererTest::MDLFixture
{
protected:
    void SetUp() override
    {
        MDLFixture::SetUp();
        // The texture defaults in the module name these two files, so they are written before the
        // module is imported.
        m_folder.write("a.png", "a");
        m_folder.write("b.png", "b");
        // Comes before the sampler module, which imports these annotations.
        ASSERT_TRUE(importModule("ptv/base/annotations.mdl", RendererTest::AnnotationsModuleSource));
        ASSERT_TRUE(importModule("sampler.mdl", SamplerModule));
    }
    /// Stores a call of the sample function with "free" set and "map" (when
    /// given) naming another texture.
    void storeCall(const char* name, const char* map = nullptr)
    {
        // The tests read their time stamps and transaction counts after this helper has returned,
        // so that its own transaction is not part of what they measure.
        TransactionGuard guard(context());
        const rsdk::Handle<const rsdk::IInterface> found(guard->access(SampleName));
        const auto definition = found.as<const rsdk::IFunction_definition>();
        const auto expressions = context().createExpressionFactory(guard.get());
        const rsdk::Handle<rsdk::IValue_factory> values(expressions->get_value_factory());
        rsdk::Handle<rsdk::IExpression_list> arguments(expressions->create_expression_list());
        // The parameter free has no default, so the call cannot be created without a value for it.
        // The 3 is found again when a parameter reference to index 9 is resolved.
        const rsdk::Handle<rsdk::IValue> free(values->create_float(3.0f));
        const rsdk::Handle<rsdk::IExpression> freeArgument(expressions->create_constant(free.get()));
        arguments->add_expression("free", freeArgument.get());
        // Arguments left out of the list take the definition's defaults, so without a name the
        // call keeps a.png for map.
        if (map) {
            const rsdk::Handle<rsdk::IType_factory> types(values->get_type_factory());
            const rsdk::Handle<const rsdk::IType_texture> texture(types->create_texture(rsdk::IType_texture::TS_2D));
            const rsdk::Handle<rsdk::IValue> value(values->create_texture(texture.get(), map));
            const rsdk::Handle<rsdk::IExpression> argument(expressions->create_constant(value.get()));
            arguments->add_expression("map", argument.get());
        }
        // The call exists only in memory at this point. The store below gives it the name under
        // which a controller can find it.
        rsdk::Handle<rsdk::IFunction_call> call(definition->create_function_call(arguments.get()));
        ASSERT_TRUE(call);
        ASSERT_EQ(guard->store(call.get(), name), 0);
    }
    bool elementExists(const std::string& name) const
    {
        const TransactionGuard guard = TransactionGuard::plain(context());
        return rsdk::Handle<const rsdk::IInterface>(guard->access(name.c_str())).isValid();
    }
    // Gives -1 when the argument is not a float, so that value must not be used as an expected
    // one.
    float argumentValue(ParametersController& controller, const char* name) const
    {
        Data::SPtr value;
        EXPECT_TRUE(controller.getArgument(std::string(name), value));
        const auto number = std::dynamic_pointer_cast<MDLFloat>(value);
        return number ? number->getValue() : -1.0f;
    }
};

} // namespace

TEST_F(ParametersControllerTest, TableTexturesAndUsages)
{
    ParametersController controller(context(), SampleName);
    EXPECT_EQ(controller.getElementKind(), rsdk::ELEMENT_TYPE_FUNCTION_DEFINITION);
    ASSERT_EQ(controller.getParameters()->size(), 10u);
    EXPECT_EQ(controller.getParameterCount(), 10u);
    EXPECT_EQ(controller.getParameterName(3), "amount");
    EXPECT_EQ(controller.getParameterType(4)->getModifier(), Type::Uniform);
    // The ten parameters have the indices 0 to 9. One past the end gives null, and an unknown name
    // gives index -1 below.
    EXPECT_FALSE(controller.getParameter(10));
    EXPECT_EQ(controller.getParameterIndex("none"), -1);
    EXPECT_TRUE(controller.isParameterEnabled(0));

    // Texture defaults give each parameter a copy of the default texture.
    const auto map = controller.getParameter("map");
    ASSERT_TRUE(map && map->getTexture());
    Data::SPtr defaultMap;
    ASSERT_TRUE(controller.getDefaultValue("map", defaultMap));
    // The name of the texture the default refers to. A parameter's own copy is named after it,
    // followed by an underscore and a further part.
    const std::string named = std::dynamic_pointer_cast<MDLTextureReference>(defaultMap)->getValue();
    EXPECT_NE(map->getTexture()->getName(), named);
    EXPECT_EQ(map->getTexture()->getName().rfind(named + "_", 0), 0u);
    EXPECT_TRUE(elementExists(map->getTexture()->getName()));
    // The default for a.png states no gamma, which reads as 0, while b.png is declared as sRGB and
    // reads as 2.2.
    EXPECT_EQ(map->getTexture()->getGamma(), 0.0f);
    EXPECT_EQ(controller.getParameter("other")->getTexture()->getGamma(), 2.2f); // the copy keeps the gamma
    // An empty texture_2d() refers to no texture, so there is nothing to copy.
    EXPECT_FALSE(controller.getParameter("third")->getTexture());

    // A texture parameter without usage gets one naming it.
    EXPECT_TRUE(map->getAnnotations()->hasAnnotation("::anno::usage(string)"));
    EXPECT_EQ(map->getUsage(), ""); // local, not read back
    std::vector<std::string> names;
    map->getAnnotations()->getAnnotationNames(names);
    // The added usage is listed ahead of the gamma_type annotation that the module itself declares
    // for map.
    EXPECT_EQ(names.front(), "::anno::usage(string)");
    EXPECT_EQ(controller.getParameter("other")->getUsage(), "normal");
    EXPECT_EQ(controller.getParameter("third")->getUsage(), "color");
    // The vector is used a second time, so the names from map have to go before the whole list is
    // compared.
    names.clear();
    controller.getParameter("third")->getAnnotations()->getAnnotationNames(names);
    // The sampler_usage annotation already supplies the usage, through its first string "color",
    // so no ::anno::usage is added to this parameter.
    EXPECT_EQ(names, std::vector<std::string>{"::ptv::base::annotations::sampler_usage(string,string)"});
    EXPECT_EQ(controller.getParametersByUsage("normal").size(), 1u);
    EXPECT_EQ(controller.getParameterUsage(1), "normal");
    // An index past the end gives an empty usage, the same answer as for a parameter without one.
    EXPECT_EQ(controller.getParameterUsage(99), "");

    // The gamma type is read from the annotation, not from the texture: other is GammaDefault
    // although its texture has gamma 2.2. The annotation's value is found both when given by
    // position, as for map, and when given by name, as for other.
    EXPECT_EQ(map->getGammaType(), Parameter::GammaLinear);
    EXPECT_EQ(controller.getParameter("other")->getGammaType(), Parameter::GammaDefault);
    EXPECT_EQ(controller.getParameter("third")->getGammaType(), Parameter::GammaUnknown);
}

TEST_F(ParametersControllerTest, WhatCanTakeATexture)
{
    ParametersController controller(context(), SampleName);
    struct Case
    {
        const char* parameter;
        bool attachable;
    };
    // The types float, color and float3 can be driven by a texture, float2 and int cannot. Being
    // uniform rules out level, though amount has the same type, but it does not rule out map,
    // which is a texture itself.
    const Case cases[] = {{"map", true},        {"amount", true}, {"level", false}, {"tint", true},
                          {"direction", true},  {"offset", false}, {"count", false}};
    for (const Case& c : cases)
        EXPECT_EQ(controller.getParameter(c.parameter)->canAttachTexture(context()), c.attachable) << c.parameter;
}

TEST_F(ParametersControllerTest, TextureSignalsAroundAChange)
{
    ParametersController controller(context(), SampleName);
    const auto map = controller.getParameter("map");
    // Both handlers write to one list, so the order of the two signals is checked along with their
    // number.
    std::vector<std::string> signals;
    QObject::connect(map.get(), &Parameter::signalTextureAboutToChanged, [&] { signals.push_back("about"); });
    QObject::connect(map.get(), &Parameter::signalTextureChanged, [&] { signals.push_back("changed"); });
    // Setting the texture the parameter already holds is no change and must stay silent.
    map->setTexture(map->getTexture());
    EXPECT_TRUE(signals.empty());
    const auto created = Texture::create(context());
    ASSERT_TRUE(created);
    map->setTexture(created);
    EXPECT_EQ(signals, (std::vector<std::string>{"about", "changed"}));
    EXPECT_EQ(map->getTexture(), created);
    // Mode 1 is accepted and gives a gamma of 2.2. Mode 5 is refused through the return value.
    EXPECT_TRUE(created->setGammaMode(1));
    EXPECT_EQ(created->getGamma(), 2.2f);
    EXPECT_FALSE(created->setGammaMode(5));
}

TEST_F(ParametersControllerTest, CallsTakeTheirTextureFromTheDefinition)
{
    // The call is given a texture that differs from the definition's default, so the two possible
    // sources can be told apart below.
    storeCall("call", "some_other_texture");
    ParametersController controller(context(), "call");
    EXPECT_EQ(controller.getElementKind(), rsdk::ELEMENT_TYPE_FUNCTION_CALL);
    Data::SPtr argument;
    ASSERT_TRUE(controller.getArgument(std::string("map"), argument));
    EXPECT_EQ(std::dynamic_pointer_cast<MDLTextureReference>(argument)->getValue(), "some_other_texture");
    Data::SPtr defaultMap;
    ASSERT_TRUE(controller.getDefaultValue("map", defaultMap));
    const std::string named = std::dynamic_pointer_cast<MDLTextureReference>(defaultMap)->getValue();
    // The argument names some_other_texture, yet the parameter's texture is a copy of the
    // definition's default, recognised by the start of its name.
    EXPECT_EQ(controller.getParameter("map")->getTexture()->getName().rfind(named + "_", 0), 0u);
}

TEST_F(ParametersControllerTest, SettingArguments)
{
    storeCall("call");
    ParametersController controller(context(), "call");
    // The baselines are taken after the call is stored and the controller is built, so the checks
    // below measure the single edit alone.
    const std::uint32_t stamp = context().getTransactionTimeStamp();
    const std::size_t committed = control()->transactions_committed();
    const std::size_t aborted = control()->transactions_aborted();
    EXPECT_TRUE(controller.setArgument("amount", MDLFloat::create(0.25f)));
    // One successful edit is one step of the time stamp and one committed transaction.
    EXPECT_EQ(context().getTransactionTimeStamp(), stamp + 1);
    EXPECT_EQ(control()->transactions_committed(), committed + 1);
    EXPECT_EQ(control()->transactions_aborted(), aborted);
    EXPECT_EQ(argumentValue(controller, "amount"), 0.25f);

    // A parameter reference takes the current argument at its index.
    EXPECT_TRUE(controller.setArgument("amount", MDLParameterReference::createReferencing(MDLTypeFloat::create(), 9)));
    // Index 9 is free, stored as 3 by storeCall, so amount changes from 0.25 to 3.
    EXPECT_EQ(argumentValue(controller, "amount"), 3.0f);

    // A call value whose element is gone fails; the argument stays.
    m_sink->clear();
    // A fresh baseline, so this abort is counted apart from the two edits that went before.
    const std::size_t abortedBefore = control()->transactions_aborted();
    EXPECT_FALSE(controller.setArgument("amount", MDLCall::create("gone")));
    EXPECT_EQ(control()->transactions_aborted(), abortedBefore + 1);
    EXPECT_TRUE(m_sink->contains("gone appears to be invalid whereas it was expected to a be a mdl::call", 1));
    EXPECT_EQ(argumentValue(controller, "amount"), 3.0f);

    // Resetting: to the default, or to the type's default without one.
    EXPECT_TRUE(controller.resetArgument("amount"));
    // The default declared in the module. The parameter free declares none and falls back to the
    // float type's 0 below.
    EXPECT_EQ(argumentValue(controller, "amount"), 1.0f);
    EXPECT_TRUE(controller.resetArgument("free"));
    EXPECT_EQ(argumentValue(controller, "free"), 0.0f);
    EXPECT_FALSE(controller.resetArgument("none"));
    // The explicit type selects the overload that takes an index. An index beyond the ten
    // parameters is refused just like an unknown name.
    EXPECT_FALSE(controller.resetArgument(std::size_t(99)));
    controller.setArgument("amount", MDLFloat::create(0.5f));
    controller.resetArguments();
    EXPECT_EQ(argumentValue(controller, "amount"), 1.0f);
}

TEST_F(ParametersControllerTest, ResettingEveryArgumentIsOneTransactionAndOneEdit)
{
    storeCall("call");
    ParametersController controller(context(), "call");
    // The three arguments are moved away from what the reset must restore: amount and level have
    // declared defaults of 1 and 0, while free has none.
    ASSERT_TRUE(controller.setArgument("amount", MDLFloat::create(0.5f)));
    ASSERT_TRUE(controller.setArgument("level", MDLFloat::create(4.0f)));
    ASSERT_TRUE(controller.setArgument("free", MDLFloat::create(7.0f)));
    // Read after the three edits, since each of those runs a transaction of its own.
    const std::size_t created = control()->transactions_created();
    const std::size_t committed = control()->transactions_committed();
    controller.resetArguments();
    // One transaction, committed, for all ten parameters.
    EXPECT_EQ(control()->transactions_created(), created + 1);
    EXPECT_EQ(control()->transactions_committed(), committed + 1);
    // To the default, or to the type's default without one.
    EXPECT_EQ(argumentValue(controller, "amount"), 1.0f);
    // Resetting one argument after another would reach the same values, so it is the transaction
    // counts above that show the reset was done as one edit.
    EXPECT_EQ(argumentValue(controller, "level"), 0.0f);
    EXPECT_EQ(argumentValue(controller, "free"), 0.0f);
}

TEST_F(ParametersControllerTest, RefusalsAreLoggedAndAborted)
{
    storeCall("call");
    ParametersController controller(context(), "call");
    struct Case
    {
        std::int32_t code;
        const char* text;
    };
    // Pairs each answer of the renderer with the text to be logged. The codes -1 to -7 have texts
    // of their own. Both -8, beyond that range, and the positive 3 get the general text, so only 0
    // may be treated as success.
    const Case cases[] = {
        {-1, "Invalid parameters(NULL pointer)."},
        {-2, "Parameter name does not exist."},
        {-3, "The argument type does not match the parameter type."},
        {-4, "The material instance is immutable(because it appears in a default of a material definition)."},
        {-5, "The parameter type is uniform, but the argument type is varying."},
        {-6, "The argument expression is not a constant nor a call."},
        {-7, "The argument contains references to DB elements in a scope that is more private scope than the scope "
             "of this material instance."},
        {-8, "Unexpected SDK error"},
        {3, "Unexpected SDK error"},
    };
    for (const Case& c : cases) {
        m_sink->clear();
        // Taken anew in each round, so every code is shown to abort exactly one transaction and to
        // commit none.
        const std::size_t committed = control()->transactions_committed();
        const std::size_t aborted = control()->transactions_aborted();
        // Replaces the renderer's answer for the set_argument call that the next line causes.
        control()->script_result("IFunction_call::set_argument", c.code);
        EXPECT_FALSE(controller.setArgument("amount", MDLFloat::create(0.75f))) << c.code;
        // Comparing the whole list also shows that each refusal logs one message and no more.
        EXPECT_EQ(m_sink->texts(), std::vector<std::string>{c.text}) << c.code;
        EXPECT_EQ(m_sink->lines().front().level, 1);
        EXPECT_EQ(control()->transactions_aborted(), aborted + 1) << c.code;
        EXPECT_EQ(control()->transactions_committed(), committed) << c.code;
    }
    // After nine refused attempts to write 0.75 the argument still has its default of 1.
    EXPECT_EQ(argumentValue(controller, "amount"), 1.0f);
    // The renderer's own answer for a name the call lacks.
    m_sink->clear();
    // No answer is scripted here: the unknown name goes through to the renderer, which refuses it
    // with the text that belongs to -2.
    EXPECT_FALSE(controller.setArgument("none", MDLFloat::create(0.75f)));
    EXPECT_TRUE(m_sink->contains("Parameter name does not exist.", 1));
    // Resetting an argument ends in the same set_argument call, so a refusal there makes the reset
    // fail too.
    control()->script_result("IFunction_call::set_argument", -3);
    EXPECT_FALSE(controller.resetArgument("amount"));
}

TEST_F(ParametersControllerTest, DefinitionsAndMissingElementsTakeNoArguments)
{
    // A controller on a definition can read values, but there is no call behind it whose arguments
    // could be changed.
    ParametersController definition(context(), SampleName);
    const std::uint32_t stamp = context().getTransactionTimeStamp();
    EXPECT_FALSE(definition.setArgument("amount", MDLFloat::create(0.5f)));
    EXPECT_FALSE(definition.resetArgument("amount"));
    // The unchanged stamp shows that both edits were turned down without counting as a change of
    // the database.
    EXPECT_EQ(context().getTransactionTimeStamp(), stamp);
    EXPECT_EQ(argumentValue(definition, "amount"), 1.0f); // a definition's argument is its default
    // A marker value: the two failing reads below must leave the caller's pointer as it was. The
    // second fails because free has no default that could stand for its argument.
    Data::SPtr kept = MDLFloat::create(9.0f);
    EXPECT_FALSE(definition.getDefaultValue("", kept));
    EXPECT_FALSE(definition.getArgument(std::string("free"), kept));
    EXPECT_EQ(std::dynamic_pointer_cast<MDLFloat>(kept)->getValue(), 9.0f);

    storeCall("call");
    ParametersController call(context(), "call");
    // A new baseline, needed because a call has been stored since the first stamp was read.
    const std::uint32_t callStamp = context().getTransactionTimeStamp();
    // An empty name or a null value is refused without moving the stamp, whereas an unknown but
    // non-empty name is passed on to the renderer.
    EXPECT_FALSE(call.setArgument("", MDLFloat::create(0.5f)));
    EXPECT_FALSE(call.setArgument("amount", nullptr));
    EXPECT_EQ(context().getTransactionTimeStamp(), callStamp);

    ParametersController missing(context(), "no_such_element");
    // Building a controller for a missing element succeeds. The kind of -1 is how a caller tells
    // it from one with an element behind it.
    EXPECT_EQ(missing.getElementKind(), -1);
    EXPECT_TRUE(missing.getParameters()->empty());
    EXPECT_EQ(missing.getParameterCount(), 0u);
    // The table is empty, so even index 0 is out of range and gives null.
    EXPECT_FALSE(missing.getParameterType(0));
    // Parameters count as enabled even when there are none, so this answer says nothing about
    // whether the parameter exists.
    EXPECT_TRUE(missing.isParameterEnabled(0));
    EXPECT_FALSE(missing.getArgument(std::size_t(0), kept));
    EXPECT_FALSE(missing.setArgument("amount", MDLFloat::create(0.5f)));
    EXPECT_FALSE(missing.resetArgument("amount"));
}
