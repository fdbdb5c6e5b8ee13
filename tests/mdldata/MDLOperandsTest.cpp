// Operand trees: their XML form, flags, nesting and the members a read
// requires.
#include <functional>

#include <gtest/gtest.h>

#include "MDLTestTools.h"
#include "data/XmlDataReader.h"
#include "mdldata/content/MDLAnnotation.h"
#include "mdldata/content/MDLOperandArray.h"
#include "mdldata/content/MDLOperandStruct.h"
#include "mdldata/content/MDLOperandValue.h"

using namespace Zel::MDLData::Content;
using Reader = Ptv::Data::XmlDataReader;

namespace {

// The operand comes back as a bare allocation, so the caller has to give it an owner: the flags
// test puts it in a unique_ptr, the nested test pushes it into an operand list. Both flags are set
// even when false, so every argument goes through the same setter.
MDLOperandValue* valueOperand(const char* name, const char* type, const char* value, bool accept = false,
                              bool isDefault = false)
{
    auto* operand = new MDLOperandValue;
    operand->name.setValueNoHistory(name);
    operand->type.setValueNoHistory(type);
    operand->value.setValueNoHistory(value);
    operand->metaData.acceptConnection.setValueNoHistory(accept);
    operand->metaData.isDefaultValue.setValueNoHistory(isDefault);
    return operand;
}

/// Kind, name, type, value and flags of every operand of the list, depth
/// first, one line each.
QString describe(const MDLOperandList& list, const QString& indent = {})
{
    QString text;
    for (const MDLOperandBase* operand : list.items()) {
        // This part is common to all kinds and ends without a line break; the branch for the kind
        // adds it. An operand n of type float with both flags set and the value float(1) ends up
        // as "mdloperandvalue n:float accept default = float(1)".
        text += indent + operand->xmlName().name + QLatin1Char(' ') + QString::fromStdString(operand->name.value())
            + QLatin1Char(':') + QString::fromStdString(operand->type.value())
            + (operand->metaData.acceptConnection.value() ? QStringLiteral(" accept") : QString())
            + (operand->metaData.isDefaultValue.value() ? QStringLiteral(" default") : QString());
        // A value ends the recursion. An array or a struct breaks the line first and then
        // describes its children two spaces deeper, so two trees with the same operands at
        // different depths give different texts.
        if (auto* value = dynamic_cast<const MDLOperandValue*>(operand))
            text += QStringLiteral(" = ") + QString::fromStdString(value->value.value()) + QLatin1Char('\n');
        else if (auto* array = dynamic_cast<const MDLOperandArray*>(operand))
            text += QLatin1Char('\n') + describe(array->items, indent + QStringLiteral("  "));
        else if (auto* record = dynamic_cast<const MDLOperandStruct*>(operand))
            text += QLatin1Char('\n') + describe(record->members, indent + QStringLiteral("  "));
    }
    return text;
}

// One combination of the two flags. An empty metaData text means that no meta data element may be
// written at all, which is expected when both flags are false.
struct FlagsCase
{
    bool accept;
    bool isDefault;
    const char* metaData; ///< the meta data element expected after "value"
};

// gtest finds this overload through the namespace of its argument, so it has to stay beside
// FlagsCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const FlagsCase& entry, std::ostream* out)
{
    *out << "accept=" << entry.accept << " default=" << entry.isDefault;
}

class OperandFlags : public testing::TestWithParam<FlagsCase>
{
};

} // namespace

TEST_P(OperandFlags, AreWrittenOnlyWhenSetAndReadBack)
{
    const FlagsCase& entry = GetParam();
    std::unique_ptr<MDLOperandValue> operand(valueOperand("n", "float", "float(1)", entry.accept, entry.isDefault));
    const QString written = MDLTest::writeXml(*operand);
    // The whole text is compared, so this also fixes the order name, type, value, meta data. A
    // flag that is false must leave no trace: with only accept set, is_default_value may not
    // appear even with the value 0.
    EXPECT_EQ(written, QStringLiteral("<mdloperandvalue><name v=\"n\"/><type v=\"float\"/><value v=\"float(1)\"/>")
                           + QString::fromUtf8(entry.metaData) + QStringLiteral("</mdloperandvalue>"));

    // The reader fills a fresh object. In the case without a meta data element nothing in the
    // document mentions the flags, so this also checks that they are false by default.
    MDLOperandValue back;
    ASSERT_EQ(MDLTest::readXml(written, back), Reader::Success);
    EXPECT_EQ(back.metaData.acceptConnection.value(), entry.accept);
    EXPECT_EQ(back.metaData.isDefaultValue.value(), entry.isDefault);
    EXPECT_EQ(back.value.value(), "float(1)");
}

INSTANTIATE_TEST_SUITE_P(
    MDLOperands, OperandFlags,
    testing::Values(FlagsCase{false, false, ""},
                    FlagsCase{true, false, "<mdl_operand_meta_data><accept_connection v=\"1\"/></mdl_operand_meta_data>"},
                    FlagsCase{false, true, "<mdl_operand_meta_data><is_default_value v=\"1\"/></mdl_operand_meta_data>"},
                    FlagsCase{true, true,
                              "<mdl_operand_meta_data><accept_connection v=\"1\"/><is_default_value v=\"1\"/>"
                              "</mdl_operand_meta_data>"}));

TEST(MDLOperands, EmptyArraysAndStructsKeepTheirListElement)
{
    MDLOperandArray array;
    array.name.setValueNoHistory("a");
    array.type.setValueNoHistory("float[]");
    // The empty list element has to be written: a document without items or members fails to read
    // with MissingMember, as AMissingRequiredMemberFailsTheRead checks, so an empty array or
    // struct could not be read back otherwise.
    EXPECT_EQ(MDLTest::writeXml(array),
              QStringLiteral("<mdloperandarray><name v=\"a\"/><type v=\"float[]\"/><items/></mdloperandarray>"));
    MDLOperandStruct record;
    record.name.setValueNoHistory("s");
    record.type.setValueNoHistory("empty");
    EXPECT_EQ(MDLTest::writeXml(record),
              QStringLiteral("<mdloperandstruct><name v=\"s\"/><type v=\"empty\"/><members/></mdloperandstruct>"));

    MDLOperandArray arrayBack;
    ASSERT_EQ(MDLTest::readXml(MDLTest::writeXml(array), arrayBack), Reader::Success);
    EXPECT_TRUE(arrayBack.items.empty());
    EXPECT_EQ(arrayBack.type.value(), "float[]");
    MDLOperandStruct recordBack;
    ASSERT_EQ(MDLTest::readXml(MDLTest::writeXml(record), recordBack), Reader::Success);
    EXPECT_TRUE(recordBack.members.empty());
}

TEST(MDLOperands, NestedOperandsReadBackUnchanged)
{
    // An annotation whose argument is an array of structs of values, one of
    // them an array itself.
    MDLAnnotation annotation;
    annotation.mdlPath.setValueNoHistory("mdl::anno::layers(layer[])");
    auto* array = new MDLOperandArray;
    array->name.setValueNoHistory("layers");
    array->type.setValueNoHistory("layer[2]");
    array->metaData.isDefaultValue.setValueNoHistory(true);
    for (int i = 0; i < 2; ++i) {
        auto* layer = new MDLOperandStruct;
        layer->name.setValueNoHistory(std::to_string(i));
        layer->type.setValueNoHistory("layer");
        // The flag sits on different levels in the two layers: in layer 0 the weight accepts a
        // connection, in layer 1 the layer itself does. A flag read into the parent or the child
        // instead changes the description.
        layer->metaData.acceptConnection.setValueNoHistory(i == 1);
        layer->members.pushBackNoHistory(valueOperand("weight", "float", i ? "float(0.75)" : "float(0.25)", i == 0));
        auto* tints = new MDLOperandArray;
        tints->name.setValueNoHistory("tints");
        tints->type.setValueNoHistory("color[]");
        tints->items.pushBackNoHistory(valueOperand("0", "color", "color(1,0,0)", false, true));
        layer->members.pushBackNoHistory(tints);
        array->items.pushBackNoHistory(layer);
    }
    annotation.arguments.pushBackNoHistory(array);
    // The quotes, the ampersand and the angle brackets have a meaning in XML, so this value
    // survives only if the writer escapes them and the reader turns them back.
    annotation.arguments.pushBackNoHistory(valueOperand("label", "string", "string(\"a & <b>\")"));

    MDLAnnotation back;
    ASSERT_EQ(MDLTest::readXml(MDLTest::writeXml(annotation), back), Reader::Success);
    EXPECT_EQ(back.mdlPath.value(), annotation.mdlPath.value());
    const QString original = describe(annotation.arguments);
    // One line for the layers array, four for each of its two layers (the layer, weight, tints and
    // the colour in tints) and one for label: 1 + 2 * 4 + 1 = 10. Without this count the
    // comparison below would also pass if describe missed the same operands in both trees.
    EXPECT_EQ(original.count(QLatin1Char('\n')), 10);
    EXPECT_EQ(describe(back.arguments), original);
}

TEST(MDLOperands, EveryListRecognisesTheThreeKindsAndSkipsOthers)
{
    // The unknown element stands between known ones, so the test shows that the read goes on after
    // it and still succeeds, not just that a trailing element is ignored.
    const QString kinds = QStringLiteral(
        "<mdloperandstruct><name v=\"s\"/><type v=\"t\"/><members/></mdloperandstruct>"
        "<mdloperandother><name v=\"x\"/></mdloperandother>"
        "<mdloperandarray><name v=\"a\"/><type v=\"t[]\"/><items/></mdloperandarray>"
        "<mdloperandvalue><name v=\"v\"/><type v=\"int\"/><value v=\"int(1)\"/></mdloperandvalue>");
    // Three lines for four elements, in document order and without indentation, since describe
    // starts at the list itself. The same text is expected from the arguments of an annotation,
    // the items of an array and the members of a struct.
    const QString expected = QStringLiteral("mdloperandstruct s:t\nmdloperandarray a:t[]\nmdloperandvalue v:int = int(1)\n");

    MDLAnnotation annotation;
    ASSERT_EQ(MDLTest::readXml(QStringLiteral("<mdl_annotation><mdl_path v=\"p\"/><mdl_operands>") + kinds
                                   + QStringLiteral("</mdl_operands></mdl_annotation>"),
                               annotation),
              Reader::Success);
    EXPECT_EQ(describe(annotation.arguments), expected);

    MDLOperandArray array;
    ASSERT_EQ(MDLTest::readXml(QStringLiteral("<mdloperandarray><name v=\"o\"/><type v=\"x\"/><items>") + kinds
                                   + QStringLiteral("</items></mdloperandarray>"),
                               array),
              Reader::Success);
    EXPECT_EQ(describe(array.items), expected);

    MDLOperandStruct record;
    ASSERT_EQ(MDLTest::readXml(QStringLiteral("<mdloperandstruct><name v=\"o\"/><type v=\"x\"/><members>") + kinds
                                   + QStringLiteral("</members></mdloperandstruct>"),
                               record),
              Reader::Success);
    EXPECT_EQ(describe(record.members), expected);
}

TEST(MDLOperands, AMissingRequiredMemberFailsTheRead)
{
    // Each row leaves out one member that its type requires. The empty object comes from a
    // function because the rows need different types behind one base pointer.
    struct Case
    {
        const char* text;
        std::function<Ptv::Data::BaseObject*()> make;
    };
    const Case cases[] = {
        {"<mdloperandvalue><type v=\"t\"/><value v=\"x\"/></mdloperandvalue>", [] { return new MDLOperandValue; }},
        {"<mdloperandvalue><name v=\"n\"/><value v=\"x\"/></mdloperandvalue>", [] { return new MDLOperandValue; }},
        {"<mdloperandvalue><name v=\"n\"/><type v=\"t\"/></mdloperandvalue>", [] { return new MDLOperandValue; }},
        {"<mdloperandarray><name v=\"n\"/><type v=\"t\"/></mdloperandarray>", [] { return new MDLOperandArray; }},
        {"<mdloperandstruct><name v=\"n\"/><type v=\"t\"/></mdloperandstruct>", [] { return new MDLOperandStruct; }},
        {"<mdl_annotation><mdl_path v=\"p\"/></mdl_annotation>", [] { return new MDLAnnotation; }},
        {"<mdl_annotation><mdl_operands/></mdl_annotation>", [] { return new MDLAnnotation; }},
    };
    for (const Case& entry : cases) {
        // A new object for each row keeps what a failed read may have left behind out of the next
        // one.
        std::unique_ptr<Ptv::Data::BaseObject> object(entry.make());
        QString error;
        // These are EXPECT checks, so one wrong row does not hide the rows after it; the document
        // is added to the message to tell them apart.
        EXPECT_EQ(MDLTest::readXml(QString::fromUtf8(entry.text), *object, &error), Reader::MissingMember)
            << entry.text;
        // Only the start of the message is compared; which member it goes on to name is not
        // checked.
        EXPECT_TRUE(error.startsWith(QStringLiteral("Reading Xml Error: invalid member "))) << error.toStdString();
    }
}
