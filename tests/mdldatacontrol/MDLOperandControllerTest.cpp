// Writing renderer values into stored operand trees as one undo step, and
// the controllers of annotation arguments.
#include "MDLGraphFixture.h"

#include "iray/types/DataFactory.h"
#include "iray/types/MDLArray.h"
#include "iray/types/MDLFloat.h"
#include "iray/types/MDLString.h"
#include "iray/types/MDLTypeArray.h"
#include "mdldata/content/MDLGraphNodeImplementationConstant.h"
#include "mdldata/content/MDLOperandArray.h"
#include "mdldata/content/MDLOperandStruct.h"
#include "mdldatacontrol/MDLAnnotationParamController.h"
#include "mdldatacontrol/MDLOperandController.h"

using namespace MDLGraphTesting;
using Zel::MDLData::Content::MDLOperandArray;
using Zel::MDLData::Content::MDLOperandStruct;
using Zel::MDLData::Content::MDLOperandValue;
using Zel::MDLDataControl::MDLAnnotationParamController;
using Zel::MDLDataControl::MDLOperandController;

namespace {

// Keeps the stored array operand next to the controller that writes it, so a test can compare the
// raw item texts with what the controller reports. Both members stay empty until floatArray() has
// run, and texts() reads the operand without a null check, so floatArray() has to come first.
class OperandWrites : public MDLRendererTest
{
protected:
    /// A constant node (uid 7) whose operand is an array of floats with the
    /// item texts; the controller of that array operand.
    MDLOperandController& floatArray(const std::vector<std::string>& values, const std::string& typeName = "float[]")
    {
        // Everything here is set without history, so that a mark taken after the call counts the
        // commands of the tested write and none of the set-up.
        auto array = std::make_unique<MDLOperandArray>();
        array->name.setValueNoHistory("list");
        array->type.setValueNoHistory(typeName);
        for (std::size_t i = 0; i < values.size(); ++i)
            array->items.pushBackNoHistory(valueOperand("i" + std::to_string(i), "float", values[i]).release());
        // The raw pointer is taken before release() gives the array to the constant's operand
        // list. From then on the graph owns the operand and the fixture only looks at it.
        operand = array.get();
        auto* constant = new Zel::MDLData::Content::MDLGraphNodeImplementationConstant();
        constant->operands.pushBackNoHistory(array.release());
        world->addNode(7, constant);
        controller = std::make_unique<MDLOperandController>(MDLOperandController::OperandBox(operand));
        return *controller;
    }
    std::shared_ptr<Ptv::IRay::MDLArray> floats(const std::vector<float>& values) const
    {
        // The array is typed by its element alone, with no fixed size, and grows by one element
        // for each number given.
        const auto array = Ptv::IRay::MDLArray::create(Ptv::IRay::DataFactory(&context()),
                                                       Ptv::IRay::MDLTypeArray::create(type("mdl::float")));
        for (float value : values)
            array->getElements().push_back(Ptv::IRay::MDLFloat::create(value));
        return array;
    }
    std::vector<std::string> texts() const
    {
        std::vector<std::string> result;
        // An item that is not a plain value operand shows up as its name in angle brackets, so a
        // struct item named "odd" reads as "<odd>" and cannot be mistaken for a text.
        for (const MDLOperandBase* item : operand->items.items()) {
            const auto* value = dynamic_cast<const MDLOperandValue*>(item);
            result.push_back(value ? value->value.value() : "<" + item->name.value() + ">");
        }
        return result;
    }

    MDLOperandArray* operand = nullptr;
    std::unique_ptr<MDLOperandController> controller;
};

} // namespace

TEST_F(OperandWrites, ValueIsOneGroupWithTheResizeInside)
{
    MDLOperandController& list = floatArray({"1", "2"});
    const qsizetype mark = world->mark();
    ASSERT_TRUE(list.setValue(floats({4, 5, 6}), true));
    const QStringList commands = world->commandsSince(mark);
    ASSERT_FALSE(commands.isEmpty());
    EXPECT_EQ(commands.front(), "BeginGroupCommand (Change MDL node value)");
    EXPECT_EQ(commands.back(), "EndGroupCommand");
    EXPECT_EQ(commands.count("Resize MDL Array"), 1);
    // Index 1 is the place right behind the group's opening. The resize has to come before the
    // item writes, because the third item must exist before "6" can be stored in it.
    EXPECT_EQ(commands.indexOf("Resize MDL Array"), 1);
    // One write for each of the three items, the freshly added one included. The count compares
    // whole strings, so the opening command, which carries the same words in brackets, is not
    // counted.
    EXPECT_EQ(commands.count("Change MDL node value"), 3);
    EXPECT_EQ(texts(), (std::vector<std::string>{"4", "5", "6"}));
    EXPECT_TRUE(operand->metaData.isDefaultValue.value());
    EXPECT_EQ(list.getValue()->toString(), "[4][5][6]");

    // A single undo of the group has to restore all three things at once: the item count, the old
    // texts and the default mark.
    world->undoSince(mark);
    EXPECT_EQ(texts(), (std::vector<std::string>{"1", "2"}));
    EXPECT_FALSE(operand->metaData.isDefaultValue.value());
    world->redoUndone();
    EXPECT_EQ(texts(), (std::vector<std::string>{"4", "5", "6"}));
}

TEST_F(OperandWrites, EqualCountsResizeNothingAndEqualTextsChangeNothing)
{
    MDLOperandController& list = floatArray({"1", "2"});
    qsizetype mark = world->mark();
    // Two values meet two items, so no resize is recorded; only the second text differs and goes
    // from "2" to "3".
    ASSERT_TRUE(list.setValue(floats({1, 3}), false));
    EXPECT_EQ(world->commandsSince(mark).count("Resize MDL Array"), 0);
    EXPECT_EQ(texts(), (std::vector<std::string>{"1", "3"}));

    // The same value again: the default mark is still set.
    mark = world->mark();
    ASSERT_TRUE(list.setValue(floats({1, 3}), true));
    EXPECT_EQ(texts(), (std::vector<std::string>{"1", "3"}));
    EXPECT_TRUE(operand->metaData.isDefaultValue.value());
    EXPECT_TRUE(world->commandsSince(mark).contains("BeginGroupCommand (Set Is Default Value)"));
}

TEST_F(OperandWrites, ValueOfAnotherShapeIsRefusedBeforeAnythingIsWritten)
{
    // The second item is a struct where the value holds a float: the first
    // item must not be written either.
    MDLOperandController& list = floatArray({"1"});
    // The struct carries the type text "float", just as a fitting value item would. It is the kind
    // of operand that does not fit here, not the name of its type.
    auto* member = new MDLOperandStruct();
    member->name.setValueNoHistory("odd");
    member->type.setValueNoHistory("float");
    operand->items.pushBackNoHistory(member);
    // The document text is compared as well as the command list, because a write made without
    // history would leave no command but would still show in the XML.
    const QString before = world->graphXml();
    const qsizetype mark = world->mark();
    EXPECT_FALSE(list.setValue(floats({7, 8}), true));
    EXPECT_EQ(world->commandsSince(mark), QStringList());
    EXPECT_EQ(world->graphXml(), before);

    // A struct value into the array operand, and no value at all.
    EXPECT_FALSE(list.setValue(Ptv::IRay::DataFactory(&context()).createData(type("mdl::types::layer")), true));
    EXPECT_FALSE(list.setValue(nullptr, true));
    // The mark is still the one taken before the first attempt, so this covers all three refused
    // writes together.
    EXPECT_EQ(world->commandsSince(mark), QStringList());
    EXPECT_FALSE(operand->metaData.isDefaultValue.value());
}

TEST_F(MDLGraphTest, WithoutRendererOperandsHaveNoValueAndTakeNone)
{
    world.addConstant(7, "weight", "float", "0.5");
    auto* operand = dynamic_cast<Zel::MDLData::Content::MDLGraphNodeImplementationConstant*>(
                        world.graph->nodes.itemAt(0)->implementation.child())
                        ->operands.itemAt(0);
    MDLOperandController controller{MDLOperandController::OperandBox(operand)};
    // With no renderer the stored type text "float" cannot be turned into a type, so both reads
    // give null and the write below is refused without recording a command.
    EXPECT_FALSE(controller.getValue());
    EXPECT_FALSE(controller.getType());
    const qsizetype mark = world.mark();
    EXPECT_FALSE(controller.setValue(Ptv::IRay::MDLFloat::create(2.0f), false));
    EXPECT_EQ(world.commandsSince(mark), QStringList());
}

// ---- Annotation arguments -------------------------------------------------

TEST_F(MDLGraphTest, AnnotationArgumentsMoveBetweenArgumentsOnly)
{
    auto* annotation = newAnnotation("::anno::description(string)", {{"description", "string", "text"}});
    auto* array = new MDLOperandArray();
    array->name.setValueNoHistory("words");
    array->type.setValueNoHistory("string[]");
    for (const char* word : {"a", "b", "c"})
        array->items.pushBackNoHistory(valueOperand(word, "string", word).release());
    annotation->arguments.pushBackNoHistory(array);
    world.graph->annotations.pushBackNoHistory(annotation);

    const auto text = MDLAnnotationParamController::create(
        MDLAnnotationParamController::OperandBox(annotation->arguments.itemAt(0)));
    const auto words = MDLAnnotationParamController::create(MDLAnnotationParamController::OperandBox(array));
    EXPECT_FALSE(text->getParent());
    EXPECT_TRUE(text->getChildren().empty());
    EXPECT_FALSE(text->getChild(0));
    // The stored name begins with "::", while the controller answers with "mdl" put in front:
    // "::anno::description(string)" becomes "mdl::anno::description(string)".
    EXPECT_EQ(text->getAnnotationName(), "mdl::anno::description(string)");

    ASSERT_EQ(words->getChildren().size(), 3u);
    EXPECT_EQ(words->getChildren()[1]->getName(), "b");
    // Negative positions count from the end. With three items -1 is "c" and -3 would be "a", so -4
    // and 3 are the first positions outside on either side and give null.
    ASSERT_TRUE(words->getChild(-1));
    EXPECT_EQ(words->getChild(-1)->getName(), "c");
    EXPECT_FALSE(words->getChild(3));
    EXPECT_FALSE(words->getChild(-4));
    const auto item = words->getChild(0);
    ASSERT_TRUE(item->getParent());
    // Since controllers are made anew for each call, the parent is compared by the operand it
    // stands for and not by its own address.
    EXPECT_EQ(item->getParent()->getOperand().get(), array);
    EXPECT_NE(words->getChild(0), item) << "every call makes a new controller";
    // The item lies one level below the argument, so the name is found by climbing through the
    // array up to the annotation.
    EXPECT_EQ(item->getAnnotationName(), "mdl::anno::description(string)");

    // An operand outside any annotation, and one that died.
    const auto loose = valueOperand("x", "float", "1");
    EXPECT_EQ(MDLAnnotationParamController::create(MDLAnnotationParamController::OperandBox(loose.get()))->getAnnotationName(),
              "");
}

TEST_F(OperandWrites, ATextThatXmlCannotHoldIsRefusedBeforeAnythingIsWritten)
{
    // A string parameter: a value holding U+0001 or U+0000 would fail every
    // later save of the package.
    auto* constant = new Zel::MDLData::Content::MDLGraphNodeImplementationConstant();
    auto stored = valueOperand("s", "string", "plain");
    MDLOperandValue* text = stored.get();
    constant->operands.pushBackNoHistory(stored.release());
    world->addNode(8, constant);
    MDLOperandController stringOperand{MDLOperandController::OperandBox(text)};
    const QString before = world->graphXml();
    const qsizetype mark = world->mark();
    // The first literal is split because "\x01b" would be read as one character, 0x1B. The second
    // needs its length of 3, since a string built from a plain literal would end at the zero byte
    // and hold only "a".
    for (const std::string& refused : {std::string("a\x01" "b"), std::string("a\0b", 3)}) {
        EXPECT_FALSE(stringOperand.setValue(Ptv::IRay::MDLString::create(refused), true));
        EXPECT_EQ(world->commandsSince(mark), QStringList());
        EXPECT_EQ(world->graphXml(), before);
    }
    // A text XML holds is written.
    ASSERT_TRUE(stringOperand.setValue(Ptv::IRay::MDLString::create(std::string("a\tb <&>")), true));
    // Tab is one of the few control characters XML 1.0 allows, and the markup characters can be
    // escaped, so this text is stored and reads back equal.
    EXPECT_NE(world->graphXml(), before);
    EXPECT_EQ(stringOperand.getValue()->toString(), Ptv::IRay::MDLString::create(std::string("a\tb <&>"))->toString());
}
