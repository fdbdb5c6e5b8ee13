// Operand trees built from renderer values and read back into them, array
// resizing, type questions and the typed values of compositing-graph
// instance parameters.
#include "MDLGraphFixture.h"

#include <array>
#include <optional>
#include <unordered_set>

#include <QDateTime>

#include "data/ModificationContext.h"
#include "data/XmlDataReader.h"
#include "data/XmlDataWriter.h"
#include "iray/types/DataFactory.h"
#include "iray/types/MDLArray.h"
#include "iray/types/MDLFloat.h"
#include "iray/types/MDLStruct.h"
#include "iray/types/MDLTypeFloat.h"
#include "mdldata/MDLDataFactory.h"
#include "mdldata/content/MDLGraph.h"
#include "mdldata/content/MDLGraphNodeImplementationMDLInstance.h"
#include "mdldata/content/MDLGraphNodeImplementationMVXInstance.h"
#include "mdldata/content/MDLOperandArray.h"
#include "mdldata/content/MDLOperandStruct.h"
#include "mdldata/content/Parameter.h"
#include "mdldatacontrol/MDLGraphController.h"
#include "mdldatacontrol/MDLOperandConversions.h"
#include "mdldatacontrol/MDLParameterValues.h"
#include "mvxdata/content/ConstantValues.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdata/desc/Type.h"
#include "tests/module/NumericLocale.h"

using namespace MDLGraphTesting;
using namespace Zel::MDLDataControl;
using Zel::MDLData::Content::MDLOperandArray;
using Zel::MDLData::Content::MDLOperandStruct;
using Zel::MDLData::Content::MDLOperandValue;

namespace {

// Provides renderer defaults on one side and hand-built operand trees on the other, so that each
// direction of the conversion can be tested without relying on the other. The operands are
// returned as owners and have to be released into a graph list when a node is to keep them.
class OperandConversions : public MDLRendererTest
{
protected:
    Ptv::IRay::Data::SPtr defaultOf(const std::string& typeName) const
    {
        return Ptv::IRay::DataFactory(&context()).createData(type(typeName));
    }
    /// An array operand of the type with items named "a", "b", ... holding
    /// the value texts.
    static std::unique_ptr<MDLOperandArray> arrayOperand(const std::string& typeName,
                                                         const std::vector<std::string>& values)
    {
        auto array = std::make_unique<MDLOperandArray>();
        array->name.setValueNoHistory("items");
        array->type.setValueNoHistory(typeName);
        // Names are single characters counted up from 'a', so they are letters for at most 26
        // values.
        char name = 'a';
        // The items are typed "float" whatever the array's type name says, so only arrays of
        // floats should be asked for.
        for (const std::string& value : values)
            array->items.pushBackNoHistory(valueOperand(std::string(1, name++), "float", value).release());
        return array;
    }
    /// A "mdl::types::layer" struct operand named "layer" whose members are
    /// value operands of the names, types and texts.
    static std::unique_ptr<MDLOperandStruct> layerOperand(const std::vector<std::array<std::string, 3>>& members)
    {
        auto layer = std::make_unique<MDLOperandStruct>();
        layer->name.setValueNoHistory("layer");
        layer->type.setValueNoHistory("mdl::types::layer");
        // Members keep the order and the types given by the caller, which need not match those of
        // the layer type. Tests use this to leave members out or to give one a type that does not
        // fit.
        for (const auto& [name, type, value] : members)
            layer->members.pushBackNoHistory(valueOperand(name, type, value).release());
        return layer;
    }
};

/// The milliseconds a base-36 time stamp stands for.
qint64 stampMilliseconds(const std::string& stamp)
{
    bool ok = false;
    // Digits run from 0 to 9 and then from a to z, so "zz" stands for 35 * 36 + 35 = 1295.
    const qint64 value = QString::fromStdString(stamp).toLongLong(&ok, 36);
    // A text that is no base-36 number gives -1, which lies before any current time and so fails
    // the lower bound in the callers.
    return ok ? value : -1;
}

} // namespace

TEST_F(OperandConversions, StructValueGivesMembersInTypeOrderRefusingLinks)
{
    // The flag given here applies to the outer operand only: the struct accepts connections, while
    // the members made along with it refuse them.
    const auto operand = createOperandFromData("layer", defaultOf("mdl::types::layer"), true);
    auto* structure = dynamic_cast<MDLOperandStruct*>(operand.get());
    ASSERT_TRUE(structure);
    EXPECT_EQ(structure->name.value(), "layer");
    EXPECT_EQ(structure->type.value(), "mdl::types::layer");
    EXPECT_TRUE(structure->metaData.acceptConnection.value());
    std::vector<std::string> names;
    for (const MDLOperandBase* member : structure->members.items()) {
        names.push_back(member->name.value());
        EXPECT_FALSE(member->metaData.acceptConnection.value()) << member->name.value();
        EXPECT_NE(dynamic_cast<const MDLOperandValue*>(member), nullptr) << member->name.value();
    }
    // The order comes from the type's own member list. Anything that reads the stored members by
    // position depends on it.
    EXPECT_EQ(names, (std::vector<std::string>{"weight", "tint", "count"}));
}

TEST_F(OperandConversions, VectorsColoursAndMatricesAreOneValueOperand)
{
    // All of these become one operand holding the whole text, even those with several components:
    // a float3x3 is neither an array of columns nor a struct with nine members.
    for (const char* name : {"mdl::float3", "mdl::color", "mdl::float3x3", "mdl::bool", "mdl::string"}) {
        const Ptv::IRay::Data::SPtr data = defaultOf(name);
        ASSERT_TRUE(data) << name;
        const auto operand = createOperandFromData("v", data, false);
        auto* value = dynamic_cast<MDLOperandValue*>(operand.get());
        ASSERT_TRUE(value) << name;
        EXPECT_EQ(value->value.value(), data->toString()) << name;
        EXPECT_EQ(value->type.value(), data->getType()->getName().str()) << name;
    }
    // No data gives no operand, so callers have to check the result before they store it.
    EXPECT_FALSE(createOperandFromData("none", nullptr, true));
}

TEST_F(OperandConversions, ArrayItemsAreNamedByOneTimeStampAndTheirIndex)
{
    // Reading the clock on both sides of the call gives the range in which the stamp inside the
    // names must lie, with both ends allowed.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const auto operand = createOperandFromData("list", defaultOf("mdl::float[3]"), false);
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    auto* array = dynamic_cast<MDLOperandArray*>(operand.get());
    ASSERT_TRUE(array);
    ASSERT_EQ(array->items.size(), 3u);
    const std::string first = array->items.itemAt(0)->name.value();
    // Cutting off one character is enough because the indexes 0 to 2 have one digit each; what
    // remains is the time stamp.
    const std::string stamp = first.substr(0, first.size() - 1);
    // All items must share the stamp of the first one. If the clock were read again for each item,
    // a millisecond passing in between would give the names different beginnings.
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(array->items.itemAt(i)->name.value(), stamp + std::to_string(i));
    const qint64 milliseconds = stampMilliseconds(stamp);
    EXPECT_GE(milliseconds, before);
    EXPECT_LE(milliseconds, after);
    for (char c : stamp)
        EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')) << stamp;

    // The index is appended in decimal, so index 12 takes two characters, and two have to be cut
    // off before the rest can be read as a stamp.
    const std::string name = makeArrayItemName(12);
    ASSERT_GT(name.size(), 2u);
    EXPECT_EQ(name.substr(name.size() - 2), "12");
    EXPECT_GE(stampMilliseconds(name.substr(0, name.size() - 2)), before);
}

TEST_F(OperandConversions, NewItemNamesAvoidTheNamesOfTheItemsAlreadyThere)
{
    // Items named as index 1 would be for the next two seconds: the name of
    // an item inserted at 1 now must still be new.
    auto array = arrayOperand("mdl::float[]", {});
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    std::unordered_set<std::string> taken;
    // The range starts 10 ms back and ends 2000 ms ahead, which makes 2010 taken names. A name
    // made simply from the present time and the index would therefore hit one of them if the call
    // comes within two seconds.
    for (qint64 ms = now - 10; ms < now + 2000; ++ms) {
        const std::string name = QString::number(ms, 36).toStdString() + "1";
        taken.insert(name);
        array->items.pushBackNoHistory(valueOperand(name, "float", "0").release());
    }
    const std::string name = makeUniqueArrayItemName(array->items, 1);
    EXPECT_EQ(taken.count(name), 0u) << name;
    // Whatever is done to avoid a taken name, the index must stay at the end.
    EXPECT_EQ(name.back(), '1');
}

TEST_F(OperandConversions, OperandTreesReadBackIntoValues)
{
    // A struct whose member was given another type keeps that member's
    // default; the others take their texts.
    const auto layer = layerOperand({{"weight", "float", "0.75"}, {"count", "float", "9"}});
    const auto value = std::dynamic_pointer_cast<Ptv::IRay::MDLStruct>(createIrayDataFromOperand(*layer));
    ASSERT_TRUE(value);
    EXPECT_EQ(value->getMember("weight")->toString(), "0.75");
    // The layer's own "count" is not a float, so the text "9" is not used and the member stays at
    // 0. The missing "tint" does not stop the struct from being built either.
    EXPECT_EQ(value->getMember("count")->toString(), "0");

    // A float text that does not parse leaves the default.
    const auto bad = valueOperand("f", "float", "abc");
    const auto number = createIrayDataFromOperand(*bad);
    // A text that cannot be parsed still gives a value, the default of its type, and not null.
    ASSERT_TRUE(number);
    EXPECT_EQ(number->toString(), "0");

    // Four items into a deferred-size array give four elements, into an
    // array of two only the first two.
    const auto items = {std::string("1"), std::string("2"), std::string("3"), std::string("4")};
    const auto deferred = std::dynamic_pointer_cast<Ptv::IRay::MDLArray>(
        createIrayDataFromOperand(*arrayOperand("mdl::float[]", items)));
    ASSERT_TRUE(deferred);
    // With "[]" the number of items decides the size of the array. With "[2]" below, the type
    // decides, and the items "3" and "4" are passed over.
    EXPECT_EQ(deferred->toString(), "[1][2][3][4]");
    const auto sized = std::dynamic_pointer_cast<Ptv::IRay::MDLArray>(
        createIrayDataFromOperand(*arrayOperand("mdl::float[2]", items)));
    ASSERT_TRUE(sized);
    EXPECT_EQ(sized->toString(), "[1][2]");
}

// The value texts of operands are read into renderer values and written back
// with the classic conventions, also under a locale whose decimal point is a
// comma: the same texts come back under every locale.
TEST_F(OperandConversions, OperandTextsReadAndWriteTheSameUnderADecimalCommaLocale)
{
    for (const char* locale : numericLocales) {
        // Declared inside the loop so that the locale is in force before the texts are parsed and
        // stays so until they have been written again.
        NumericLocale scope(locale);
        // A locale that is not installed has to fail the test, since otherwise the loop would run
        // under the usual decimal point and prove nothing.
        ASSERT_TRUE(scope.isActive()) << locale << " (scripts/install-deps.sh makes it)";
        // "count" is left out on purpose; it has to come back as its type's default, "count=0", in
        // the list below.
        const auto layer = layerOperand({{"weight", "float", "0.75"}, {"tint", "color", "0.5;0.25;1"}});
        const auto value = std::dynamic_pointer_cast<Ptv::IRay::MDLStruct>(createIrayDataFromOperand(*layer));
        ASSERT_TRUE(value) << locale;

        const auto written = createOperandFromData("layer", value, true);
        auto* structure = dynamic_cast<MDLOperandStruct*>(written.get());
        ASSERT_TRUE(structure) << locale;
        std::vector<std::string> texts;
        for (const MDLOperandBase* member : structure->members.items()) {
            const auto* operand = dynamic_cast<const MDLOperandValue*>(member);
            texts.push_back(member->name.value() + "=" + (operand ? operand->value.value() : "?"));
        }
        // A float is written as short as possible, while the components of a colour get six
        // decimals: "0.5;0.25;1" returns as "0.500000;0.250000;1.000000". What matters is that the
        // separator stays a point under every locale in the list.
        EXPECT_EQ(texts, (std::vector<std::string>{"weight=0.75", "tint=0.500000;0.250000;1.000000", "count=0"}))
            << locale;
    }
}

TEST_F(OperandConversions, ResizingAnArrayIsOneStepEitherWay)
{
    auto* constant = new Zel::MDLData::Content::MDLGraphNodeImplementationConstant();
    constant->operands.pushBackNoHistory(arrayOperand("mdl::float[]", {"1", "2", "3", "4", "5"}).release());
    world->addNode(7, constant);
    auto* array = dynamic_cast<MDLOperandArray*>(constant->operands.itemAt(0));
    const Ptv::IRay::Type::SPtr element = type("mdl::float");
    // Each call runs as a modification of its own, so one undo takes back the whole change of
    // size, however many items it adds or drops.
    const auto resize = [&](std::uint64_t count) {
        world->services.modifier->executeModification(
            [&](Ptv::Data::ModificationContext& context) { return resizeOperandArray(*array, context, count, element); },
            QStringLiteral("resize"));
    };
    const auto names = [&] {
        std::vector<std::string> result;
        for (const MDLOperandBase* item : array->items.items())
            result.push_back(item->name.value());
        return result;
    };
    qsizetype mark = world->mark();
    // Shrinking from 5 to 2 drops items from the end, so "a" and "b" stay and keep their names.
    resize(2);
    EXPECT_EQ(world->commandsSince(mark), QStringList{"resize"});
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "b"}));
    // Undo has to bring back the very items that were dropped, with the names they had, and not
    // new ones with generated names.
    world->undoSince(mark);
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    world->redoUndone();
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "b"}));

    mark = world->mark();
    resize(5);
    const std::vector<std::string> grown = names();
    ASSERT_EQ(grown.size(), 5u);
    for (std::size_t i = 2; i < 5; ++i) {
        // New items are named for the position they take, so those at 2, 3 and 4 end in that
        // digit. The character arithmetic works for single digits only.
        EXPECT_EQ(grown[i].back(), char('0' + i)) << grown[i];
        // Added items start with the default of the element type that was passed in, here the text
        // "0" for a float.
        EXPECT_EQ(dynamic_cast<MDLOperandValue*>(array->items.itemAt(i))->value.value(), "0");
    }
    world->undoSince(mark);
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(OperandConversions, SameTypeIgnoresModifiers)
{
    const Ptv::IRay::Type::SPtr floatType = type("mdl::float");
    // The same float type with the uniform modifier added; it differs from the plain one in
    // nothing else.
    const Ptv::IRay::Type::SPtr uniformFloat =
        floatType->cloneWithModifier(Ptv::IRay::DataFactory(&context()), Ptv::IRay::Type::Uniform);
    // Two missing types count as the same, while a missing one never equals a present one. Callers
    // that need a real type have to check for null themselves.
    EXPECT_TRUE(isSameType(nullptr, nullptr));
    EXPECT_FALSE(isSameType(nullptr, floatType));
    EXPECT_FALSE(isSameType(floatType, nullptr));
    EXPECT_TRUE(isSameType(floatType, uniformFloat));
    EXPECT_FALSE(isSameType(floatType, type("mdl::int")));
}

TEST_F(MDLGraphTest, WithoutRendererOperandsHaveNoTypeAndNoValue)
{
    const auto operand = valueOperand("f", "float", "0.5");
    EXPECT_FALSE(getOperandType(*operand));
    EXPECT_FALSE(createIrayDataFromOperand(*operand));
    // Without a renderer even two plain float types do not count as the same, so a type check on a
    // write fails there and does not let the value through. Only the case of two nulls keeps its
    // answer.
    EXPECT_FALSE(isSameType(Ptv::IRay::MDLTypeFloat::create(), Ptv::IRay::MDLTypeFloat::create()));
    EXPECT_TRUE(isSameType(nullptr, nullptr));
}

// ---- Parameter values of compositing-graph instances -----------------------

namespace {

/// A compositing input with the identifier, type flag and default value.
std::unique_ptr<Ptv::MVXData::Content::ParamInput> compositingInput(const std::string& identifier, int flag,
                                                                    Ptv::Data::BaseObject* defaultValue)
{
    // The input takes ownership of the default value. Passing null leaves the default empty, which
    // stands for an input that declares none.
    auto input = std::make_unique<Ptv::MVXData::Content::ParamInput>();
    input->identifier.setValueNoHistory(identifier);
    input->type.setValueNoHistory(unsigned(flag));
    if (defaultValue)
        input->defaultValue.setNoHistory(defaultValue);
    return input;
}

template <typename T, typename V>
T* constantOf(const V& value)
{
    // The caller receives an owning raw pointer, which must go straight into a parent object or a
    // smart pointer.
    auto* constant = new T();
    constant->setValueNoHistory(value);
    return constant;
}

} // namespace

TEST_F(MDLGraphTest, CompositingInputsGiveTypedParameterValues)
{
    namespace Flags = Ptv::MVXData::Desc::Type;
    using namespace Ptv::MVXData::Content;
    using namespace Zel::MDLData::Content;
    // The node owns the instance once it has been added, and the pointer stays in use for reading
    // the parameters that are made from the inputs.
    auto* instance = new MDLGraphNodeImplementationMVXInstance();
    world.addNode(5, instance);
    const auto float3 = compositingInput("tint", Flags::FLOAT3,
                                         constantOf<ConstantValueFloat3>(Ptv::Data::Vec<float, 3>(0.5f, 0.5f, 0.5f)));
    // No default is given here, so the parameter has to come out as a pair of zeros and not
    // without a value.
    const auto int2 = compositingInput("offset", Flags::INTEGER2, nullptr);
    // All 32 bits are set, which as a signed integer is -1. The parameter must carry the bits over
    // and not clamp the large unsigned number.
    const auto counter = compositingInput("count", Flags::INTEGER1, constantOf<ConstantValueInt32>(0xFFFFFFFFu));
    // A colour input has no typed parameter value to go with it, so it gives false and adds
    // nothing; that is why four inputs leave three parameters.
    const auto colour = compositingInput("image", Flags::COLOR, nullptr);
    std::vector<bool> made;
    world.services.modifier->executeModification(
        [&](Ptv::Data::ModificationContext& context) {
            for (const auto* input : {float3.get(), int2.get(), counter.get(), colour.get()})
                made.push_back(Zel::MDLDataControl::makeParameterFromInput(*instance, *input, context));
            // The modification reports success although one input was turned down, because the
            // results of the single inputs are collected in the list above.
            return true;
        },
        QStringLiteral("parameters"));
    EXPECT_EQ(made, (std::vector<bool>{true, true, true, false}));
    ASSERT_EQ(instance->mvxParameters.size(), 3u);
    const auto* tint = instance->mvxParameters.itemAt(0);
    EXPECT_EQ(tint->name.value(), "tint");
    ASSERT_TRUE(tint->value.childAs<ValueFloat3>());
    EXPECT_EQ(tint->value.childAs<ValueFloat3>()->value(), (Ptv::Data::Vec<float, 3>(0.5f, 0.5f, 0.5f)));
    // The value was taken from the input's default, yet the parameter is not marked as being at
    // its default.
    EXPECT_FALSE(tint->isDefaultValue.value());
    ASSERT_TRUE(instance->mvxParameters.itemAt(1)->value.childAs<ValueInt2>());
    EXPECT_EQ(instance->mvxParameters.itemAt(1)->value.childAs<ValueInt2>()->value(), (Ptv::Data::Vec<int, 2>(0, 0)));
    ASSERT_TRUE(instance->mvxParameters.itemAt(2)->value.childAs<ValueInt1>());
    EXPECT_EQ(instance->mvxParameters.itemAt(2)->value.childAs<ValueInt1>()->value()[0], -1);

    // A value of the input's kind is kept; a default of another kind
    // replaces it.
    auto* parameter = new Zel::MDLData::Content::Parameter();
    parameter->name.setValueNoHistory("old");
    // 0.3 differs from both defaults used below, so the value read afterwards shows whether it was
    // kept or replaced.
    parameter->value.setNoHistory(constantOf<ValueFloat1>(Ptv::Data::Vec<float, 1>(0.3f)));
    instance->mvxParameters.pushBackNoHistory(parameter);
    const auto same = compositingInput("rough", Flags::FLOAT1, constantOf<ConstantValueFloat1>(Ptv::Data::Vec<float, 1>(0.7f)));
    const auto other = compositingInput("rough", Flags::FLOAT2,
                                        constantOf<ConstantValueFloat2>(Ptv::Data::Vec<float, 2>(0.7f, 0.1f)));
    world.services.modifier->executeModification(
        [&](Ptv::Data::ModificationContext& context) {
            return Zel::MDLDataControl::refreshParameterFromInput(*parameter, *same, context);
        },
        QStringLiteral("refresh"));
    EXPECT_EQ(parameter->name.value(), "rough");
    ASSERT_TRUE(parameter->value.childAs<ValueFloat1>());
    // The parameter takes the input's new name, but its 0.3 stays and does not become the default
    // 0.7, because a one-component float is still what the input asks for.
    EXPECT_EQ(parameter->value.childAs<ValueFloat1>()->value()[0], 0.3f);
    world.services.modifier->executeModification(
        [&](Ptv::Data::ModificationContext& context) {
            return Zel::MDLDataControl::refreshParameterFromInput(*parameter, *other, context);
        },
        QStringLiteral("refresh"));
    ASSERT_TRUE(parameter->value.childAs<ValueFloat2>());
    // Now the kinds differ, so the whole value is replaced by the input's default. The old 0.3 is
    // not carried over into the first component.
    EXPECT_EQ(parameter->value.childAs<ValueFloat2>()->value(), (Ptv::Data::Vec<float, 2>(0.7f, 0.1f)));

    // A constant overwrites whatever the value holds; one of no kind leaves it.
    const std::unique_ptr<ConstantValueString> text(constantOf<ConstantValueString>(std::string("label")));
    const std::unique_ptr<ConstantValueFloat> plain(constantOf<ConstantValueFloat>(2.0f));
    world.services.modifier->executeModification(
        [&](Ptv::Data::ModificationContext& context) {
            // This constant has no matching parameter kind, so nothing is written. The call's
            // result is ignored and the modification reports success, which leaves the unchanged
            // value as the thing to be tested.
            Zel::MDLDataControl::setParameterFromConstant(*parameter, *plain, context);
            return true;
        },
        QStringLiteral("set"));
    EXPECT_TRUE(parameter->value.childAs<ValueFloat2>());
    world.services.modifier->executeModification(
        [&](Ptv::Data::ModificationContext& context) {
            return Zel::MDLDataControl::setParameterFromConstant(*parameter, *text, context);
        },
        QStringLiteral("set"));
    // No comparison of kinds takes place here, in contrast to the refresh above: a value of two
    // floats gives way to a string.
    ASSERT_TRUE(parameter->value.childAs<ValueString>());
    EXPECT_EQ(parameter->value.childAs<ValueString>()->value(), "label");
}

// A module's defaults become the texts of a new node's operands: one that a
// package cannot store as it is (U+0001, or a byte that is no UTF-8, in a
// string default) is stored as its type's default, so that the graph saves
// and reads back, through a fresh reader, as it was made.
TEST_F(OperandConversions, DefaultsThatAPackageCannotStoreAreStoredAsTheirTypesDefault)
{
    // The hex escapes end where they should because 'y' and 'z' are not hex digits. So "b" holds
    // the control character U+0001, and "c" a byte that cannot occur in UTF-8.
    ASSERT_TRUE(importModule("texts.mdl", "mdl 1.7;\n"
                                          "export float label(string a = \"plain\", string b = \"x\x01y\", "
                                          "string c = \"z\xffz\") = 0.0;\n"));
    // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
    // function that returns one.
    const auto string = [&](const std::string& text) {
        const Ptv::IRay::Data::SPtr data = defaultOf("mdl::string");
        EXPECT_TRUE(data && data->fromString(text));
        return data;
    };
    // A text that can be stored comes back unchanged, with the tab and the markup characters still
    // unescaped. Escaping is left to the writer.
    EXPECT_EQ(storedDataText(*string("plain \t<&>")), std::optional<std::string>("plain \t<&>"));
    EXPECT_FALSE(storedDataText(*string("x\x01y")));
    EXPECT_FALSE(storedDataText(*string("z\xffz")));

    auto* controller = world->controller();
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(controller->addDefinitionNode("mdl::texts::label(string,string,string)"), nullptr);
    const auto texts = [](const Zel::MDLData::Content::MDLGraph& graph) {
        std::vector<std::string> result;
        for (const auto* node : graph.nodes.items()) {
            const auto* instance = node->implementation.childAs<Zel::MDLData::Content::MDLGraphNodeImplementationMDLInstance>();
            // A node with another implementation contributes an empty list. The decltype only
            // names the list's type and evaluates nothing, so a null instance is not dereferenced
            // there.
            for (const auto* operand : instance ? instance->operands.items() : decltype(instance->operands.items()){}) {
                const auto* value = dynamic_cast<const MDLOperandValue*>(operand);
                result.push_back(operand->name.value() + "=" + (value ? value->value.value() : "?"));
            }
        }
        return result;
    };
    const std::vector<std::string> made = texts(*world->graph);
    // The operands of "b" and "c" are still there, holding the empty string that is the default of
    // their type. Dropping them would leave the node with fewer arguments than its definition has.
    EXPECT_EQ(made, (std::vector<std::string>{"a=plain", "b=", "c="}));

    QString document;
    Ptv::Data::XmlDataWriter writer(&document);
    ASSERT_TRUE(writer.writeDocument(world->graph)) << writer.errorString().toStdString();
    // The reader creates its objects through a data factory of its own and fills a new graph, so
    // nothing can match merely because it is shared with the graph that was written.
    Ptv::Data::XmlDataReader reader(document, {QSharedPointer<Ptv::Data::DataFactory>(new Zel::MDLData::MDLDataFactory())});
    Zel::MDLData::Content::MDLGraph again;
    ASSERT_EQ(reader.read(&again), Ptv::Data::XmlDataReader::Success) << reader.errorString().toStdString();
    EXPECT_EQ(texts(again), made);
}
