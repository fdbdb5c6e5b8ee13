// Values and expressions across the border with the renderer.
#include "MDLFixtures.h"

#include "iray/ExpressionConversion.h"
#include "iray/FunctionCall.h"
#include "iray/FunctionDefinition.h"
#include "iray/InterfaceImplement.h"
#include "iray/MDLArray.h"
#include "iray/MDLBSDF.h"
#include "iray/MDLCall.h"
#include "iray/MDLColor.h"
#include "iray/MDLDouble.h"
#include "iray/MDLFloat.h"
#include "iray/MDLInteger.h"
#include "iray/MDLLightProfileReference.h"
#include "iray/MDLMatrix.h"
#include "iray/MDLParameterReference.h"
#include "iray/MDLString.h"
#include "iray/MDLStruct.h"
#include "iray/MDLTextureReference.h"
#include "iray/MDLTypeArray.h"
#include "iray/MDLTypeFloat.h"
#include "iray/MDLVDF.h"
#include "iray/MDLVector.h"
#include "iray/ParametersController.h"
#include "iray/TransactionGuard.h"
#include "iray/ValueConversion.h"

#include <cfloat>
#include <cmath>
#include <limits>

using namespace Ptv::IRay;

namespace {

// Converts values, expressions and annotation blocks between the program's data objects and the
// renderer's interfaces, and checks what survives the trip and what is refused. The fixture opens
// one plain transaction and creates the value, type and expression factories from it; read() turns
// a renderer value into data, write() goes the other way, and roundTrip() chains the two. Tests
// that need a stored element open a transaction of their own, store the element and then look it
// up by name. Refusals show as null results, and where a message matters the log sink is cleared
// first so that earlier text does not count.
class ValueConversionTest : public RendererTest::MDLFixture
{
protected:
    void SetUp() override
    {
        MDLFixture::SetUp();
        // The transaction comes before the factories, since all three are created from its handle.
        m_guard = std::make_unique<TransactionGuard>(TransactionGuard::plain(context()));
        m_values = context().createValueFactory(m_guard->get());
        m_types = context().createTypeFactory(m_guard->get());
        m_expressions = context().createExpressionFactory(m_guard->get());
    }
    void TearDown() override
    {
        // Factories go before the transaction they were created from, in the reverse order of
        // SetUp.
        m_expressions.reset();
        m_types.reset();
        m_values.reset();
        m_guard.reset();
        MDLFixture::TearDown();
    }
    // Takes over the pointer a factory's create function returns, so a test can pass that call
    // straight in. The handle releases the value after the conversion, which means the argument
    // must not be used again by the caller.
    Data::SPtr read(rsdk::IValue* value) const
    {
        const rsdk::Handle<rsdk::IValue> held(value);
        return valueToData(context(), held.get());
    }
    rsdk::Handle<rsdk::IValue> write(const Data::SPtr& data) const { return dataToValue(context(), m_guard->get(), data); }
    /// A value read back from the renderer value of the data.
    Data::SPtr roundTrip(const Data::SPtr& data) const
    {
        const auto value = write(data);
        // A failure in either direction ends as null, so a test sees one result to check whichever
        // half refused.
        return value ? valueToData(context(), value.get()) : nullptr;
    }

    std::unique_ptr<TransactionGuard> m_guard;
    rsdk::Handle<rsdk::IValue_factory> m_values;
    rsdk::Handle<rsdk::IType_factory> m_types;
    rsdk::Handle<rsdk::IExpression_factory> m_expressions;
};

// Casts the data to T and returns a copy of its value. The type is decayed because getValue() may
// return a reference into an object the caller does not keep. A failed cast is recorded as a test
// failure and yields a default value; the decltype in that branch is not evaluated, so the null
// pointer is never followed.
template<class T>
auto valueOf(const Data::SPtr& data)
{
    const auto typed = std::dynamic_pointer_cast<T>(data);
    EXPECT_TRUE(typed);
    return typed ? std::decay_t<decltype(typed->getValue())>(typed->getValue())
                 : std::decay_t<decltype(typed->getValue())>();
}

} // namespace

TEST_F(ValueConversionTest, NumbersAreClampedToTheirRange)
{
    const float infinity = std::numeric_limits<float>::infinity();
    // Infinities become the largest finite number of the type with the sign kept, for float here
    // and for double below.
    EXPECT_EQ(valueOf<MDLFloat>(read(m_values->create_float(infinity))), FLT_MAX);
    EXPECT_EQ(valueOf<MDLFloat>(read(m_values->create_float(-infinity))), -FLT_MAX);
    // NaN is not clamped to either bound. It has to be tested with isnan, since NaN compares
    // unequal even to itself.
    EXPECT_TRUE(std::isnan(valueOf<MDLFloat>(read(m_values->create_float(std::nanf(""))))));
    EXPECT_EQ(valueOf<MDLDouble>(read(m_values->create_double(std::numeric_limits<double>::infinity()))), DBL_MAX);
    EXPECT_EQ(valueOf<MDLDouble>(read(m_values->create_double(-std::numeric_limits<double>::infinity()))), -DBL_MAX);
    EXPECT_EQ(valueOf<MDLInteger>(read(m_values->create_int(-7))), -7);
    EXPECT_EQ(read(m_values->create_float(1.5f))->getType()->getModifier(), Type::None);
    EXPECT_FALSE(valueToData(context(), nullptr));
    m_sink->clear();
    // Null converts to null in both directions, and the writing side does so without logging
    // anything.
    EXPECT_FALSE(write(nullptr));
    EXPECT_TRUE(m_sink->texts().empty());
}

TEST_F(ValueConversionTest, ResourcesWithoutText)
{
    // A renderer string without text is read as an empty string, so the data side has no null text
    // to handle.
    EXPECT_EQ(valueOf<MDLString>(read(m_values->create_string(nullptr))), "");
    // The shape used here has no counterpart of its own on the data side; the reference comes back
    // typed as a plain texture_2d.
    const rsdk::Handle<const rsdk::IType_texture> bsdfData(m_types->create_texture(rsdk::IType_texture::TS_BSDF_DATA));
    const auto texture = std::dynamic_pointer_cast<MDLTextureReference>(read(m_values->create_texture(bsdfData.get(), nullptr)));
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->getValue(), "");
    EXPECT_EQ(texture->getType()->getName().str(), "mdl::texture_2d");
    EXPECT_EQ(valueOf<MDLLightProfileReference>(read(m_values->create_light_profile(nullptr))), "");
    const rsdk::Handle<const rsdk::IType_bsdf> bsdf(m_types->create_bsdf());
    // The renderer's invalid distribution function is what an empty BSDF looks like there. It
    // reads as an MDLBSDF, and an MDLBSDF without text is written back as that same kind below.
    EXPECT_TRUE(std::dynamic_pointer_cast<MDLBSDF>(read(m_values->create_invalid_df(bsdf.get()))));

    // Back: an empty text gives no name, a distribution function with a
    // text nothing.
    const auto empty = write(MDLTextureReference::create(0, Type::None));
    const auto renderTexture = empty.as<rsdk::IValue_texture>();
    ASSERT_TRUE(renderTexture);
    // Null in the renderer stands for the empty text in the data, so writing "" must give null
    // again and not a resource with an empty name.
    EXPECT_EQ(renderTexture->get_value(), nullptr);
    const auto named = MDLBSDF::create();
    named->setValue("x");
    EXPECT_FALSE(write(named));
    EXPECT_EQ(write(MDLBSDF::create())->get_kind(), rsdk::IValue::VK_INVALID_DF);
}

TEST_F(ValueConversionTest, ColoursTakeThreeComponents)
{
    struct Case
    {
        std::vector<float> components;
        std::vector<float> expected;
    };
    // Two components are filled up with 0 for the missing blue, and of four components the last is
    // dropped. In both cases three come back.
    const Case cases[] = {{{0.25f, 0.5f}, {0.25f, 0.5f, 0.0f}}, {{0.1f, 0.2f, 0.3f, 0.4f}, {0.1f, 0.2f, 0.3f}}};
    for (const Case& c : cases) {
        const auto color = std::dynamic_pointer_cast<MDLColor>(roundTrip(MDLColor::create(c.components)));
        ASSERT_TRUE(color);
        EXPECT_EQ(color->getValue(), c.expected);
    }
}

TEST_F(ValueConversionTest, CompoundsRoundTrip)
{
    const auto vector = MDLVector::create(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(roundTrip(vector)->toString(), "1;2;3");
    auto matrix = MDLMatrix::createFloatMatrix(3, 2);
    // Six different numbers, so that an element that moved or was lost between columns and rows
    // changes the sequence compared below.
    matrix->setValues(std::vector<float>{1, 2, 3, 4, 5, 6});
    const auto matrixBack = std::dynamic_pointer_cast<MDLMatrix>(roundTrip(matrix));
    ASSERT_TRUE(matrixBack);
    std::vector<float> values;
    EXPECT_TRUE(matrixBack->getValues(values));
    EXPECT_EQ(values, (std::vector<float>{1, 2, 3, 4, 5, 6}));

    // A struct of a module type.
    const rsdk::Handle<const rsdk::IType_struct> returned(m_types->create_struct("::base::texture_return"));
    // The type is requested as "::base::texture_return" and comes back on the data side with the
    // "mdl" prefix.
    const auto structure = std::dynamic_pointer_cast<MDLStruct>(read(m_values->create_struct(returned.get())));
    ASSERT_TRUE(structure);
    EXPECT_EQ(structure->getType()->getName().str(), "mdl::base::texture_return");
    // One member is changed before the trip, so that a conversion which drops members and returns
    // a default structure would not pass the text comparison.
    std::dynamic_pointer_cast<MDLFloat>(structure->getMember("mono"))->setValue(0.5f);
    EXPECT_EQ(roundTrip(structure)->toString(), structure->toString());

    // A deferred-size array keeps its elements.
    auto array = MDLArray::create(DataFactory(&context()), MDLTypeArray::create(MDLTypeFloat::create()));
    // The array type has no fixed size. The length lives in the value alone and must be set on the
    // new renderer array before its elements are written.
    array->resize(4);
    const auto arrayBack = std::dynamic_pointer_cast<MDLArray>(roundTrip(array));
    ASSERT_TRUE(arrayBack);
    EXPECT_EQ(arrayBack->getElements().size(), 4u);
}

TEST_F(ValueConversionTest, ARefusedArraySizeIsLogged)
{
    auto array = MDLArray::create(DataFactory(&context()), MDLTypeArray::create(MDLTypeFloat::create()));
    array->resize(5);
    const auto value = write(array);
    // First the normal case: the size is accepted and all five elements fit. It shows that the 0
    // seen later comes from the scripted refusal.
    ASSERT_TRUE(value);
    EXPECT_EQ(value.as<rsdk::IValue_array>()->get_size(), 5u);
    m_sink->clear();
    control()->script_result("IValue_array::set_size", -1);
    const auto refused = write(array);
    // A refused size does not make the conversion fail. The caller gets an array of size 0, and
    // the log is where the loss shows.
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused.as<rsdk::IValue_array>()->get_size(), 0u);
    const auto texts = m_sink->texts();
    // One message for the refused size, then one for each of the five elements, whose indices 0 to
    // 4 all lie outside an array of size 0: 1 + 5 = 6.
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts[0], "The array is a static array");
    for (std::size_t i = 1; i < texts.size(); ++i)
        EXPECT_EQ(texts[i], "index is out of bounds.");
}

TEST_F(ValueConversionTest, ConstantKinds)
{
    // Calls and parameter references stand for something evaluated elsewhere, and null is no
    // constant either. An empty VDF does count as one, although it holds no text.
    EXPECT_FALSE(isConstantData(MDLCall::create("x")));
    EXPECT_FALSE(isConstantData(MDLParameterReference::createReferencing(MDLTypeFloat::create(), 0)));
    EXPECT_FALSE(isConstantData(nullptr));
    EXPECT_TRUE(isConstantData(MDLVDF::create()));
    EXPECT_TRUE(isConstantData(MDLFloat::create(1.0f)));
}

TEST_F(ValueConversionTest, Expressions)
{
    // A parameter reference of index 3 goes back and forth.
    const rsdk::Handle<const rsdk::IType_float> floatType(m_types->create_float());
    const rsdk::Handle<rsdk::IExpression> parameter(m_expressions->create_parameter(floatType.get(), 3));
    const auto reference = std::dynamic_pointer_cast<MDLParameterReference>(expressionToData(context(), parameter.get()));
    ASSERT_TRUE(reference);
    // Index and type travel separately, so both are checked: the index alone would not show a lost
    // type.
    EXPECT_EQ(reference->getIndex(), 3u);
    EXPECT_EQ(reference->getReferencedType()->getName().str(), "mdl::float");
    const auto back = dataToExpression(context(), m_guard->get(), reference);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->get_kind(), rsdk::IExpression::EK_PARAMETER);
    EXPECT_EQ(back.as<rsdk::IExpression_parameter>()->get_index(), 3u);

    // Call values name calls or instances only.
    m_sink->clear();
    const std::string definition = "mdl::base::rotation_translation_scale(float3,float3,float3)";
    // The name belongs to a definition, and a call expression needs a call or an instance. The
    // refusal is logged with the name in front, which is why the message for an empty name begins
    // with a blank.
    EXPECT_FALSE(dataToExpression(context(), m_guard->get(), MDLCall::create(definition)));
    EXPECT_TRUE(m_sink->contains(definition + " appears to be invalid whereas it was expected to a be a mdl::call", 1));
    EXPECT_FALSE(dataToExpression(context(), m_guard->get(), MDLCall::create()));
    EXPECT_TRUE(m_sink->contains(" appears to be invalid whereas it was expected to a be a mdl::call", 1));
    const rsdk::Handle<const rsdk::IInterface> element(m_guard->get()->access("mdl::df::diffuse_reflection_bsdf(color,float,string)"));
    EXPECT_TRUE(element);
    {
        // The inner scope ends the writing transaction before the reader below is opened. With
        // both open together the reader might not see the stored call.
        TransactionGuard writer(context());
        const rsdk::Handle<const rsdk::IInterface> material(writer->access(definition.c_str()));
        const auto function = material.as<const rsdk::IFunction_definition>();
        rsdk::Handle<rsdk::IFunction_call> call(function->create_function_call(nullptr));
        ASSERT_EQ(writer->store(call.get(), "the_call"), 0);
    }
    // The fixture's transaction dates from SetUp, before "the_call" was stored. A transaction
    // begun after the store is used instead.
    TransactionGuard reader = TransactionGuard::plain(context());
    const auto expression = dataToExpression(context(), reader.get(), MDLCall::create("the_call"));
    ASSERT_TRUE(expression);
    EXPECT_EQ(expression->get_kind(), rsdk::IExpression::EK_CALL);
    const auto call = std::dynamic_pointer_cast<MDLCall>(expressionToData(context(), expression.get()));
    ASSERT_TRUE(call);
    EXPECT_EQ(call->getName(), "the_call");
    // The call value holds just the element's name; the definition is found through the stored
    // call. An unknown name therefore gives no definition.
    EXPECT_EQ(call->getFunctionDefinition(context())->getName(), definition);
    EXPECT_FALSE(MDLCall::create("nothing")->getFunctionDefinition(context()));
    // A constant that does not convert makes no expression.
    const auto named = MDLBSDF::create();
    named->setValue("x");
    // A BSDF with a text has no renderer value, as in ResourcesWithoutText, and that null is
    // passed on instead of being wrapped in an expression.
    EXPECT_FALSE(dataToExpression(context(), reader.get(), named));
}

TEST_F(ValueConversionTest, CallValuesWrapTheirExistingElement)
{
    const std::string definition = "mdl::base::rotation_translation_scale(float3,float3,float3)";
    {
        TransactionGuard writer(context());
        const rsdk::Handle<const rsdk::IInterface> element(writer->access(definition.c_str()));
        const auto function = element.as<const rsdk::IFunction_definition>();
        rsdk::Handle<rsdk::IFunction_call> made(function->create_function_call(nullptr));
        ASSERT_EQ(writer->store(made.get(), "wrapped_call"), 0);
    }
    // Both counters are read after the call was stored, so the comparison below covers the
    // wrapping alone.
    const std::size_t stored = control()->elements_stored();
    const std::size_t removed = control()->elements_removed();
    {
        // The wrapper lives in this scope so that it is destroyed before the counters are
        // compared. Checked any earlier, the removal count would say nothing about its destructor.
        const auto call = MDLCall::create("wrapped_call")->createFunctionCall(context());
        ASSERT_TRUE(call);
        EXPECT_EQ(call->getName(), "wrapped_call");
        ASSERT_TRUE(call->getDefinition());
        EXPECT_EQ(call->getDefinition()->getName(), definition);
        ASSERT_TRUE(call->getParametersController());
        // The three parameters are the three float3 of the definition's signature, reached through
        // the wrapped call.
        EXPECT_EQ(call->getParametersController()->getParameterCount(), 3u);
    }
    EXPECT_EQ(control()->elements_stored(), stored) << "the element is wrapped, not made";
    EXPECT_EQ(control()->elements_removed(), removed) << "and stays when the wrapper goes";
    // Neither an empty name, an unknown one nor the name of a definition leads to a wrapper.
    EXPECT_FALSE(MDLCall::create()->createFunctionCall(context()));
    EXPECT_FALSE(MDLCall::create("nothing")->createFunctionCall(context()));
    EXPECT_FALSE(MDLCall::create(definition)->createFunctionCall(context())) << "a definition is no call";
}

TEST_F(ValueConversionTest, AnnotationBlocksOfElements)
{
    // Four places carry four different annotations: the function, its parameter, the material and
    // its parameter. The name of the first annotation is thus enough to tell which block was
    // returned.
    importModule("ann.mdl", "mdl 1.7;\nimport ::anno::*;\n"
                            "export float f(float a = 0.0 [[ ::anno::display_name(\"A\") ]])\n"
                            "  [[ ::anno::description(\"F\") ]] = a;\n"
                            "export material m(color c = color(0.0) [[ ::anno::hidden() ]]) [[ ::anno::author(\"me\") ]]\n"
                            "  = material();\n");
    // One transaction serves the whole test, so the instance stored below can be read again
    // without ending it.
    TransactionGuard writer(context());
    {
        const rsdk::Handle<const rsdk::IInterface> found(writer->access("mdl::ann::m(color)"));
        rsdk::Handle<rsdk::IMaterial_instance> instance(
            found.as<const rsdk::IMaterial_definition>()->create_material_instance(nullptr));
        ASSERT_EQ(writer->store(instance.get(), "instance"), 0);
    }
    // Treats a missing block and an empty one alike, as "none", and otherwise looks at the first
    // annotation alone.
    auto nameOf = [](const rsdk::Handle<const rsdk::IAnnotation_block>& block) {
        if (!block || block->get_size() == 0)
            return std::string("none");
        return std::string(rsdk::Handle<const rsdk::IAnnotation>(block->get_annotation(0))->get_name());
    };
    // With 0 the block of the element itself is returned; with 2 it is that of the parameter named
    // last.
    EXPECT_EQ(nameOf(getElementAnnotationBlock(writer.get(), 0, "mdl::ann::f(float)", "")), "::anno::description(string)");
    EXPECT_EQ(nameOf(getElementAnnotationBlock(writer.get(), 2, "mdl::ann::f(float)", "a")), "::anno::display_name(string)");
    // An instance has no annotations written on it in the source. Asking for "instance" gives
    // those of the material definition it was made from.
    EXPECT_EQ(nameOf(getElementAnnotationBlock(writer.get(), 0, "instance", "")), "::anno::author(string)");
    EXPECT_EQ(nameOf(getElementAnnotationBlock(writer.get(), 2, "instance", "c")), "::anno::hidden()");
    // The values 1 and 3 find no block for these elements, which must be a quiet empty result and
    // not a failure.
    EXPECT_EQ(nameOf(getElementAnnotationBlock(writer.get(), 1, "instance", "")), "none");
    EXPECT_EQ(nameOf(getElementAnnotationBlock(writer.get(), 3, "mdl::ann::f(float)", "")), "none");
    EXPECT_FALSE(getParameterAnnotationList(writer.get(), 0, "instance"));
    const auto copy = copyAnnotationBlock(
        context(), writer.get(), getElementAnnotationBlock(writer.get(), 0, "mdl::ann::f(float)", "").get());
    EXPECT_EQ(nameOf(rsdk::Handle<const rsdk::IAnnotation_block>(copy)), "::anno::description(string)");

    // A block that answers no annotation at a position: the copy leaves it
    // out and copies the others.
    class GappedBlock final : public InterfaceImplement<rsdk::IAnnotation_block>
    {
    public:
        // Wraps a real block and puts a gap in front of it. The handle keeps the wrapped block
        // alive for as long as the wrapper is used.
        explicit GappedBlock(rsdk::Handle<const rsdk::IAnnotation_block> block) : m_block(std::move(block)) {}
        std::size_t get_size() const override { return m_block->get_size() + 1; }
        const rsdk::IAnnotation* get_annotation(std::size_t index) const override
        {
            // Positions shift by one: index 0 answers null and index 1 gives the wrapped
            // annotation 0.
            return index == 0 ? nullptr : m_block->get_annotation(index - 1);
        }
        // Additions are refused, as the copy is meant to read from this block and write to its
        // own.
        std::int32_t add_annotation(const rsdk::IAnnotation*) override { return -1; }

    private:
        rsdk::Handle<const rsdk::IAnnotation_block> m_block;
    };
    const rsdk::Handle<GappedBlock> gapped(
        new GappedBlock(getElementAnnotationBlock(writer.get(), 0, "mdl::ann::f(float)", "")));
    const rsdk::Handle<const rsdk::IAnnotation_block> copied(
        copyAnnotationBlock(context(), writer.get(), gapped.get()));
    ASSERT_TRUE(copied);
    // The wrapper reports two positions, one of them the gap, so the copy holds 2 - 1 = 1
    // annotation.
    EXPECT_EQ(copied->get_size(), 1u);
    EXPECT_EQ(nameOf(copied), "::anno::description(string)");
}
