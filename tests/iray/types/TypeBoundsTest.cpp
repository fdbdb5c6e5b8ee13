// Struct and array types as deep and as large as a module may make them:
// within the bounds every road (import, the parameters controller, type and
// value queries, a material instance and its copy, the module's save) runs
// on a bounded stack; past them the import, the type manager and the stand-in's
// factories refuse the type with a message or an empty answer.
#include "../MDLFixtures.h"

#include "iray/materials/MaterialDefinitionMgr.h"
#include "iray/materials/MaterialInstance.h"
#include "iray/materials/ParametersController.h"
#include "iray/materials/TransactionGuard.h"
#include "iray/types/Data.h"
#include "iray/types/MDLArray.h"
#include "iray/types/MDLStruct.h"
#include "iray/types/DataFactory.h"
#include "iray/types/MDLTypeArray.h"
#include "iray/types/MDLTypeFloat.h"
#include "iray/types/RendererTypes.h"
#include "iray/types/TypeMgr.h"
#include "iray/types/TypePrinting.h"
#include "platform/rsdk/Values.h"
#include "support/RunOnStack.h"

#include <QFile>
#include <QTemporaryDir>

#include <sstream>

using namespace Ptv::IRay;

namespace {

/// The deepest a type may nest, and the most values it may hold.
constexpr int MaxDepth = 64;
constexpr std::size_t MaxValues = std::size_t(1) << 20;

/// "S0" holding the first field's type, then `levels` structs each holding
/// the one before once (`fields` 1) or twice; a material of the last, then
/// the rest of the text.
std::string nestedStructs(int levels, const std::string& first, int fields, const std::string& rest = {})
{
    std::string text = "mdl 1.7;\nexport struct S0 { " + first + " a; };\n";
    for (int k = 1; k <= levels; ++k) {
        const std::string inner = "S" + std::to_string(k - 1);
        text += "export struct S" + std::to_string(k) + " { " + inner + " a;"
                + (fields > 1 ? " " + inner + " b;" : std::string()) + " };\n";
    }
    return text + "export material m(S" + std::to_string(levels) + " p) = material();\n" + rest;
}

class TypeBoundsTest : public RendererTest::MDLFixture
{
protected:
    std::shared_ptr<TypeMgr> types() const { return context().getTypeMgr().lock(); }
    /// Whether the sink has a line holding the text.
    bool logged(const std::string& text) const
    {
        for (const std::string& line : m_sink->texts()) {
            if (line.find(text) != std::string::npos)
                return true;
        }
        return false;
    }
};

} // namespace

TEST_F(TypeBoundsTest, StructsAsDeepAsATypeMayNestTakeEveryRoadOnASmallStack)
{
    // S62 nests 63 levels, an array of it 64: the deepest a type may be.
    constexpr int levels = MaxDepth - 2;
    const std::string last = "S" + std::to_string(levels);
    const std::string material = "mdl::deep::m(::deep::" + last + ")";
    const std::string source =
        nestedStructs(levels, "float", 1, "export float f(" + last + "[1] q) = 0.0;\n");
    QTemporaryDir saved;
    ASSERT_TRUE(saved.isValid());
    bool ran = false;
    // The walks over types and values take a level each up to the bound:
    // with the sanitizers' frames (some 5 KiB a level for the type
    // conversion) they need four times the small stack there.
    ASSERT_TRUE(TestSupport::runOnStackOf(4 * TestSupport::smallStackBytes, [&] {
        const MDLModule::SPtr module = importModule("deep.mdl", source);
        ASSERT_TRUE(module);

        ParametersController parameters(context(), material);
        ASSERT_EQ(parameters.getParameterCount(), 1u);
        const Type::SPtr type = parameters.getParameterType(0);
        ASSERT_TRUE(type);
        EXPECT_EQ(type->getName().str(), "mdl::deep::" + last);

        const Type::SPtr registered = types()->getType("mdl::deep::" + last);
        ASSERT_TRUE(registered);
        EXPECT_EQ(registered->getDepth(), std::uint32_t(levels + 1));
        const Type::SPtr array = types()->getType("mdl::deep::" + last + "[1]");
        ASSERT_TRUE(array);
        const Data::SPtr value = type->createDefaultData(DataFactory(&context()), type);
        ASSERT_TRUE(value);
        const std::string text = getDataString(value);
        const Data::SPtr read = type->createDefaultData(DataFactory(&context()), type);
        EXPECT_TRUE(setDataFromString(read, text));
        EXPECT_EQ(getDataString(read), text);

        const auto definition = context().getMaterialDefinitionMgr().lock()->getMaterialDefinition(material);
        ASSERT_TRUE(definition);
        Context* owner = &context();
        const auto instance = std::make_shared<MaterialInstance>(owner, "deep_instance", definition);
        Data::SPtr argument;
        ASSERT_TRUE(instance->getArgument("p", argument));
        EXPECT_EQ(getDataString(argument), text);
        const auto copy = instance->clone("deep_copy");
        ASSERT_TRUE(copy);
        Data::SPtr copied;
        ASSERT_TRUE(copy->getArgument("p", copied));
        EXPECT_EQ(getDataString(copied), text);

        const std::string path = saved.filePath("deep.mdl").toStdString();
        ASSERT_TRUE(module->save(path));
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll().contains(("struct " + last + " {").c_str()));
        ran = true;
    }));
    EXPECT_TRUE(ran);
}

TEST_F(TypeBoundsTest, DeeperStructsAreRefusedAtTheImport)
{
    // A struct one level too deep, and one far deeper: the import refuses
    // both at the first struct past the bound, so nothing of them reaches a
    // walk over types or values.
    for (const int levels : {MaxDepth, 3000}) {
        m_sink->clear();
        const std::string name = "deeper" + std::to_string(levels);
        bool ran = false;
        ASSERT_TRUE(TestSupport::runOnSmallStack([&] {
            const MDLModule::SPtr module = importModule(name + ".mdl", nestedStructs(levels, "float", 1));
            if (module) {
                // What a refused import would have kept from the walks.
                ParametersController parameters(context(), "mdl::" + name + "::m(::" + name + "::S"
                                                                + std::to_string(levels) + ")");
                parameters.getParameterType(0);
            }
            EXPECT_FALSE(module) << levels;
            ran = true;
        }));
        EXPECT_TRUE(ran) << levels;
        // S63 nests 64 levels; S64 is the first too deep, on line 66.
        EXPECT_TRUE(logged(":66: type 'S64' nests deeper than 64 levels")) << levels;
    }
}

TEST_F(TypeBoundsTest, StructsHoldingMoreThanATypeMayAreRefusedAtTheImport)
{
    // Each level doubles what the one before holds: a 500-byte module whose
    // last struct would hold 2^31 floats. A struct counts one value of its
    // own, so S0 holds 524,289 and S1 1,048,579.
    m_sink->clear();
    EXPECT_FALSE(importModule("doubling.mdl", nestedStructs(12, "float[524288]", 2)));
    EXPECT_TRUE(logged(":3: type 'S1' holds more than 1048576 values"));

    // Within the bound the same shape makes its instance: 2^8 arrays of 16
    // floats, and the structs around them.
    const auto module = importModule("fits.mdl", nestedStructs(8, "float[16]", 2));
    ASSERT_TRUE(module);
    const auto definition = context().getMaterialDefinitionMgr().lock()->getMaterialDefinition(
        "mdl::fits::m(::fits::S8)");
    ASSERT_TRUE(definition);
    Context* owner = &context();
    const auto instance = std::make_shared<MaterialInstance>(owner, "fits_instance", definition);
    Data::SPtr argument;
    EXPECT_TRUE(instance->getArgument("p", argument));
}

TEST_F(TypeBoundsTest, ArrayTypesMadeFromANameCountWhatTheirStructsHold)
{
    // S8 holds 2^8 * 2,048 floats and its structs: about half the bound.
    ASSERT_TRUE(importModule("half.mdl", nestedStructs(8, "float[2048]", 2)));
    // The material's parameter makes its struct types known.
    ParametersController parameters(context(), "mdl::half::m(::half::S8)");
    ASSERT_TRUE(parameters.getParameterType(0));
    EXPECT_EQ(parameters.getParameterType(0)->getValueCount(), 524799u);
    for (const auto& [name, built] : std::vector<std::pair<std::string, bool>>{
             {"mdl::half::S8[1]", true}, {"mdl::half::S8[]", true}, {"mdl::half::S8[2]", false},
             {"mdl::half::S7[4]", false}, {"mdl::half::S7[3]", true}, {"mdl::half::S8[1][2]", false}}) {
        m_sink->clear();
        EXPECT_EQ(bool(types()->getType(name)), built) << name;
        EXPECT_EQ(m_sink->contains("Type not found '" + name + "'", 1), !built) << name;
    }
}

TEST_F(TypeBoundsTest, ConstructedArraysAreBoundedAsWrittenOnes)
{
    // A deferred-size constructor takes its size from its elements: each
    // element holds 17 values (a matrix of 16 and its struct), so 61,681 of
    // them hold one more than the bound; they are refused before any of them
    // is made. A thousand fit.
    const auto source = [](std::size_t count) {
        std::string elements = "w()";
        for (std::size_t i = 1; i < count; ++i)
            elements += ",w()";
        return "mdl 1.7;\nexport struct w { float4x4 m = float4x4(0.0); };\n"
               "export float f(w[] a = w[](" + elements + ")) = 0.0;\n";
    };
    const std::size_t past = MaxValues / 17 + 1;
    m_sink->clear();
    EXPECT_FALSE(importModule("constructed.mdl", source(past)));
    EXPECT_TRUE(logged(":3: type 'w' holds more than 1048576 values"));
    EXPECT_TRUE(importModule("fitting.mdl", source(1000)));
}

TEST_F(TypeBoundsTest, TheStandInsFactoriesRefuseTypesPastTheBounds)
{
    TransactionGuard guard(context());
    const rsdk::Handle<rsdk::IType_factory> factory = context().createTypeFactory(guard.get());
    const rsdk::Handle<rsdk::IValue_factory> values(context().createExpressionFactory(guard.get())->get_value_factory());
    rsdk::Handle<const rsdk::IType> type(factory->create_float());
    // Arrays of arrays nest one level each; aliases too.
    for (int depth = 1; depth <= MaxDepth; ++depth) {
        type = rsdk::Handle<const rsdk::IType>(factory->create_immediate_sized_array(type.get(), 1));
        ASSERT_TRUE(type) << depth;
    }
    EXPECT_FALSE(rsdk::Handle<const rsdk::IType>(factory->create_immediate_sized_array(type.get(), 1)));
    EXPECT_FALSE(rsdk::Handle<const rsdk::IType>(factory->create_deferred_sized_array(type.get(), "N")));
    EXPECT_FALSE(rsdk::Handle<const rsdk::IType>(factory->create_alias(type.get(), 2, nullptr)));

    const rsdk::Handle<const rsdk::IType> floats(factory->create_float());
    const rsdk::Handle<const rsdk::IType> large(factory->create_immediate_sized_array(floats.get(), MaxValues));
    ASSERT_TRUE(large);
    EXPECT_FALSE(rsdk::Handle<const rsdk::IType>(factory->create_immediate_sized_array(large.get(), 2)));
    EXPECT_FALSE(rsdk::Handle<const rsdk::IType>(factory->create_immediate_sized_array(floats.get(), MaxValues + 1)));

    // A deferred-size array value grows as far as a sized one could hold.
    const rsdk::Handle<const rsdk::IType_array> open(factory->create_deferred_sized_array(floats.get(), "N"));
    rsdk::Handle<rsdk::IValue_array> array(values->create_array(open.get()));
    ASSERT_TRUE(array);
    EXPECT_EQ(array->set_size(MaxValues + 1), -2);
    EXPECT_EQ(array->get_size(), 0u);
    EXPECT_EQ(array->set_size(3), 0);
    EXPECT_EQ(array->get_size(), 3u);
}

TEST_F(TypeBoundsTest, ExpressionsAsDeepAsTheReaderTakesImportOnASmallStack)
{
    // The reader refuses expressions nested deeper than 256 levels; up to
    // there, reading and resolving the defaults take a level of each per
    // nesting, which fits four times the small stack with the sanitizers'
    // frames (a thread of the program has 8 MiB).
    constexpr int levels = 255;
    std::string calls = "1.0";
    std::string negations = "1.0";
    for (int i = 0; i < levels; ++i) {
        calls = "float(" + calls + ")";
        negations = "-" + negations;
    }
    const std::string source = "mdl 1.7;\nexport float f(float a = " + calls + ", float b = " + negations
                               + ") = a;\n";
    bool ran = false;
    ASSERT_TRUE(TestSupport::runOnStackOf(4 * TestSupport::smallStackBytes, [&] {
        EXPECT_TRUE(importModule("nested.mdl", source));
        ParametersController parameters(context(), "mdl::nested::f(float,float)");
        Data::SPtr value;
        EXPECT_TRUE(parameters.getArgument("b", value));
        EXPECT_EQ(getDataString(value), "-1");
        ran = true;
    }));
    EXPECT_TRUE(ran);
}

TEST_F(TypeBoundsTest, TypesBuiltPastTheBoundsMakeNoValueAndPrintInALoop)
{
    // Code may nest array types itself (a chain of array constructors): such
    // a type makes no value and has no renderer type, and prints at any
    // depth on a small stack.
    Type::SPtr type = MDLTypeFloat::create();
    constexpr int depth = 3000;
    for (int i = 0; i < depth; ++i)
        type = MDLTypeArray::create(type, 1);
    EXPECT_EQ(type->getDepth(), std::uint32_t(depth));
    EXPECT_FALSE(type->createDefaultData(DataFactory(&context()), type));
    {
        TransactionGuard guard(context());
        EXPECT_FALSE(toRendererType(context(), guard.get(), type));
    }
    std::string printed;
    ASSERT_TRUE(TestSupport::runOnSmallStack([&] {
        std::ostringstream stream;
        stream << *type;
        printed = stream.str();
    }));
    std::string expected;
    for (int i = 0; i < depth; ++i)
        expected += "[auto] array[1] of ";
    EXPECT_EQ(printed, expected + "[auto] float");

    // Within the bounds the same chain makes its value.
    Type::SPtr shallow = MDLTypeFloat::create();
    for (int i = 0; i < MaxDepth; ++i)
        shallow = MDLTypeArray::create(shallow, 1);
    EXPECT_TRUE(shallow->createDefaultData(DataFactory(&context()), shallow));
}

TEST_F(TypeBoundsTest, AModifierTakesALevelAtTheImportAsInTheLayer)
{
    // `uniform S` is an alias of S, a level of its own for the factory and
    // for the conversion into the program's types: S62 (63 levels) is the
    // deepest a uniform parameter may have, and the import refuses S63 with
    // the type's name rather than leaving the parameter without a type.
    const auto uniformOf = [](int levels) {
        std::string text = nestedStructs(levels, "float", 1);
        const std::string plain = "material m(S" + std::to_string(levels) + " p)";
        text.replace(text.find(plain), plain.size(), "material m(uniform S" + std::to_string(levels) + " p)");
        return text;
    };
    bool ran = false;
    ASSERT_TRUE(TestSupport::runOnStackOf(4 * TestSupport::smallStackBytes, [&] {
        m_sink->clear();
        ASSERT_TRUE(importModule("uniform62.mdl", uniformOf(MaxDepth - 2)));
        ParametersController parameters(context(), "mdl::uniform62::m(::uniform62::S62)");
        ASSERT_EQ(parameters.getParameterCount(), 1u);
        const Type::SPtr type = parameters.getParameterType(0);
        ASSERT_TRUE(type);
        EXPECT_EQ(type->getName().str(), "mdl::uniform62::S62");
        EXPECT_EQ(type->getModifier(), Type::Uniform);
        EXPECT_FALSE(logged("nests deeper"));

        m_sink->clear();
        EXPECT_FALSE(importModule("uniform63.mdl", uniformOf(MaxDepth - 1)));
        EXPECT_TRUE(logged("type 'uniform S63' nests deeper than 64 levels"));
        EXPECT_FALSE(logged("MDL type ''"));
        ran = true;
    }));
    EXPECT_TRUE(ran);
}

// A type past the bound is named as the module writes it, modifier and
// array sizes with it: "uniform S62[2]" is what the author looks for.
TEST_F(TypeBoundsTest, ATypePastTheBoundIsNamedAsWritten)
{
    struct Case
    {
        int levels;
        const char* written;
    };
    for (const Case& each : {Case{MaxDepth - 2, "uniform S62[2]"}, Case{MaxDepth - 1, "S63[1]"}}) {
        SCOPED_TRACE(each.written);
        bool ran = false;
        ASSERT_TRUE(TestSupport::runOnStackOf(4 * TestSupport::smallStackBytes, [&] {
            std::string text = nestedStructs(each.levels, "float", 1);
            const std::string plain = "material m(S" + std::to_string(each.levels) + " p)";
            text.replace(text.find(plain), plain.size(), std::string("material m(") + each.written + " p)");
            m_sink->clear();
            EXPECT_FALSE(importModule("written" + std::to_string(each.levels) + ".mdl", text));
            EXPECT_TRUE(logged(std::string("type '") + each.written + "' nests deeper than 64 levels"));
            ran = true;
        }));
        EXPECT_TRUE(ran);
    }
}

TEST_F(TypeBoundsTest, ArrayValuesPastTheBoundAreRefusedWhereTheyAreMade)
{
    ASSERT_TRUE(importModule("values.mdl", "mdl 1.7;\n"
                                           "export material m(float[] a = float[](1.0, 2.0, 3.0)) = material();\n"));
    const auto definition =
        context().getMaterialDefinitionMgr().lock()->getMaterialDefinition("mdl::values::m(float[])");
    ASSERT_TRUE(definition);
    Context* owner = &context();
    const auto instance = std::make_shared<MaterialInstance>(owner, "values_instance", definition);
    Data::SPtr argument;
    ASSERT_TRUE(instance->getArgument("a", argument));
    const auto array = std::dynamic_pointer_cast<MDLArray>(argument);
    ASSERT_TRUE(array);
    ASSERT_EQ(array->getElements().size(), 3u);

    // Grown past what a value may hold: refused, the elements as they were.
    EXPECT_FALSE(array->resize(MaxValues + 1));
    EXPECT_EQ(array->getElements().size(), 3u);
    EXPECT_TRUE(array->resize(4));
    EXPECT_EQ(array->getElements().size(), 4u);

    // Elements put in by hand past the bound make no renderer value: the
    // argument is refused with one message and keeps its three elements.
    array->getElements().resize(MaxValues + 1, array->getElements().front());
    m_sink->clear();
    EXPECT_FALSE(instance->setArgument("a", array));
    EXPECT_EQ(m_sink->texts().size(), 1u);
    EXPECT_TRUE(logged("holds more than 1048576 values"));
    Data::SPtr kept;
    ASSERT_TRUE(instance->getArgument("a", kept));
    const auto keptArray = std::dynamic_pointer_cast<MDLArray>(kept);
    ASSERT_TRUE(keptArray);
    EXPECT_EQ(getDataString(keptArray), "[1][2][3]");
}

TEST_F(TypeBoundsTest, AnArrayPastTheBoundInsideAStructRefusesTheWholeValue)
{
    ASSERT_TRUE(importModule("members.mdl",
                             "mdl 1.7;\n"
                             "export struct H { float[4] v; };\n"
                             "export material m(H h = H(float[4](1.0, 1.0, 1.0, 1.0))) = material();\n"));
    const auto definition =
        context().getMaterialDefinitionMgr().lock()->getMaterialDefinition("mdl::members::m(::members::H)");
    ASSERT_TRUE(definition);
    Context* owner = &context();
    const auto instance = std::make_shared<MaterialInstance>(owner, "members_instance", definition);
    Data::SPtr argument;
    ASSERT_TRUE(instance->getArgument("h", argument));
    const auto structure = std::dynamic_pointer_cast<MDLStruct>(argument);
    ASSERT_TRUE(structure);
    const std::string before = getDataString(structure);
    const auto member = std::dynamic_pointer_cast<MDLArray>(structure->getMembers().front());
    ASSERT_TRUE(member);
    // The member's elements put in by hand past the bound: the struct makes
    // no value, with one message, and the argument keeps its members (a
    // member left out made the struct's default, reported set).
    member->getElements().resize(MaxValues + 1, member->getElements().front());
    m_sink->clear();
    EXPECT_FALSE(instance->setArgument("h", structure));
    EXPECT_EQ(m_sink->texts().size(), 1u);
    EXPECT_TRUE(logged("holds more than 1048576 values"));
    Data::SPtr kept;
    ASSERT_TRUE(instance->getArgument("h", kept));
    EXPECT_EQ(getDataString(kept), before);
}
