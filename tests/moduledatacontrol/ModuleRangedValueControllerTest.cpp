// Ranged values of exposed module nodes: the hard and soft range
// annotations of the graph input and the node's first parameter kept
// consistent inside the modification that changed them (one undo step,
// undone and redone as one), the check flags, and the range messages of the
// error provider under a registered error manager.
#include <limits>

#include "ModuleGraphFixture.h"

#include <QPointer>

#include "core/Msg.h"
#include "mdldata/content/MDLGraphNodeImplementationMDLInstance.h"
#include "mdldata/content/MDLOperandValue.h"
#include "module/CustomModule.h"
#include "module/PluginDesc.h"
#include "module/PluginDescMgr.h"
#include "module/PropertyDesc.h"
#include "module/ValueDataT.h"
#include "moduledatacontrol/ModuleNodeErrorProviderCheckRanges.h"
#include "moduledatacontrol/ModuleAnnotationListController.h"
#include "moduledatacontrol/ModuleParameterController.h"
#include "moduledatacontrol/ModuleRangeAnnotationController.h"
#include "moduledatacontrol/ModuleRangedValueController.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdatacontrol/behavior/DependenciesDictionary.h"
#include "mvxdatacontrol/errors/ErrorMgr.h"
#include "mvxdatacontrol/io/DataNotifier.h"

using namespace ModuleGraphFixture;
using Ptv::Module::Type;
using Ptv::Module::Value;
using Zel::MDLData::Content::MDLAnnotation;
using Zel::MDLData::Content::MDLGraphNodeImplementationMDLInstance;
using Zel::MDLData::Content::MDLInput;
using Zel::MDLData::Content::MDLOperandValue;
using Zel::ModuleDataControl::ModuleRangedValueController;
using Zel::ModuleDataControl::RangeCheckFlags;
using Zel::ModuleDataControl::Errors::ModuleNodeErrorProviderCheckRanges;

namespace {

// Makes the numbers for inputs and expectations alike. An int drops the fraction; any other kind
// becomes a float. Since 0.3 is rounded to a float in the same way on both sides, the stored texts
// can be compared exactly.
Value number(int kind, double value)
{
    if (kind == Type::KindInt)
        return Value::DataT<int>::create(int(value));
    return Value::DataT<float>::create(float(value));
}

// The operand takes its type from the value. A range bound given as a double is thus stored as a
// double even when the parameter it limits is an int.
MDLOperandValue* valueOperand(const std::string& name, const Value& value)
{
    auto* operand = new MDLOperandValue();
    operand->name.setValueNoHistory(name);
    operand->type.setValueNoHistory(value.getType().toString());
    operand->value.setValueNoHistory(value.toTypedString(nullptr, true));
    return operand;
}

// Provides an int and a float function with a single input "v", and helpers that expose a node
// with given ranges and read the stored ranges back as text. The expectations are made against the
// stored data, so a correction that only reached a controller would not pass.
class ModuleRangedValueControllerTest : public ModuleGraphTest
{
protected:
    ModuleRangedValueControllerTest()
    {
        // Static, like the definition below, so both are set before a test first calls
        // controller().
        TestGraphController::graphInput = true;
        auto module = std::make_shared<Ptv::Module::CustomModule>("::lib", "/lib.mdl");
        for (const int kind : {int(Type::KindInt), int(Type::KindFloat)}) {
            auto desc = std::make_shared<Ptv::Module::PluginDesc>(
                kind == Type::KindInt ? "::lib::int_value" : "::lib::float_value", "module_graph_instance");
            desc->addInput(std::make_shared<Ptv::Module::PropertyDesc>("v", Type(kind)));
            desc->addOutput(std::make_shared<Ptv::Module::PropertyDesc>("out", Type(kind)));
            EXPECT_TRUE(module->getPluginDescMgr()->addPluginDesc(desc));
        }
        TestGraphController::definition = makeDefinition({module});
    }

    /// Node 1 with the value, exposed as a graph input (through its
    /// controller) that carries the ranges given (an empty range: none).
    ModuleNodeController* exposedNode(const Value& value, const std::pair<Value, Value>& hard,
                                      const std::pair<Value, Value>& soft, std::uint32_t uid = 1)
    {
        auto* node = new MDLGraphNode();
        node->uid.setValueNoHistory(uid);
        auto* instance = new MDLGraphNodeImplementationMDLInstance();
        instance->mdlPath.setValueNoHistory(value.getKind() == Type::KindInt ? "::lib::int_value"
                                                                              : "::lib::float_value");
        instance->operands.pushBackNoHistory(valueOperand("v", value));
        node->implementation.setNoHistory(instance);
        // The list now holds the operand; this pointer only watches it, and a later call replaces
        // it with that of the newer node.
        operand = static_cast<MDLOperandValue*>(instance->operands.itemAt(0));
        // Called for its effect: the graph controller has to exist before the node is added, so
        // that it learns of the node through the modification below.
        controller();
        edit([&](Ptv::Data::ModificationContext& context) { graph->nodes.pushBack(context, node); });
        auto* nodeController = dynamic_cast<ModuleNodeController*>(controller()->findNodeController(uid));
        // A plain null return, because the fatal test macros cannot be used in a function that
        // returns a value. Callers assert on the result instead.
        if (!nodeController)
            return nullptr;
        nodeController->setIsGraphInput(true);
        // Exposing the node has to append a new graph input. If the last one is still the input of
        // the previous call, nothing was appended and the ranges would land on the wrong node.
        if (graph->inputs.empty() || graph->inputs.back() == input)
            return nullptr;
        input = static_cast<MDLInput*>(graph->inputs.back());
        // Both calls write to the input set just above. Hard comes before soft, so with both given
        // the hard range is annotation 0 and the soft range annotation 1; several tests use these
        // positions.
        addRange(false, hard);
        addRange(true, soft);
        // As a loaded graph would hold them: the range checking starts anew.
        nodeController->updateRangeChecking();
        // Drops the commands of this preparation, so that a test sees only those it causes itself.
        services.executed.clear();
        return nodeController;
    }

    // Adds the annotation without history and without correcting anything, which allows states
    // that contradict each other, such as a value of 15 with a hard range of 0..10. A default
    // pair, whose first value is empty, adds nothing.
    void addRange(bool soft, const std::pair<Value, Value>& range)
    {
        if (range.first.isEmpty())
            return;
        // The type is part of the annotation's path: two ints give
        // "mdl::anno::hard_range(int,int)". It is taken from the minimum, so both bounds should be
        // of one type.
        const std::string type = range.first.getType().toString();
        auto* annotation = new MDLAnnotation();
        annotation->mdlPath.setValueNoHistory(std::string(soft ? "mdl::anno::soft_range(" : "mdl::anno::hard_range(")
                                              + type + "," + type + ")");
        annotation->arguments.pushBackNoHistory(valueOperand("min", range.first));
        annotation->arguments.pushBackNoHistory(valueOperand("max", range.second));
        input->annotations.pushBackNoHistory(annotation);
    }

    /// "min..max" of a stored range, "-" without one.
    std::string rangeText(bool soft) const
    {
        for (const MDLAnnotation* annotation : input->annotations.items()) {
            // An annotation without "soft_range" in its path counts as the hard one. The first
            // that fits is used.
            if ((annotation->mdlPath.value().find("soft_range") != std::string::npos) != soft)
                continue;
            const auto* min = dynamic_cast<const MDLOperandValue*>(annotation->arguments.itemAt(0));
            const auto* max = dynamic_cast<const MDLOperandValue*>(annotation->arguments.itemAt(1));
            return min->value.value() + ".." + max->value.value();
        }
        return "-";
    }

    // Writes two bounds in the same form as rangeText, so that expected and stored ranges compare
    // as plain text.
    std::string pair(const Value& min, const Value& max) const
    {
        return min.toTypedString(nullptr, true) + ".." + max.toTypedString(nullptr, true);
    }

    // Point into the graph at the value and the graph input of the node exposed last, and own
    // neither. In a test that exposes several nodes they say nothing about the earlier ones.
    MDLOperandValue* operand = nullptr;
    MDLInput* input = nullptr;
};

// Lists the set flags from the lowest bit to the highest. Expected lists have to name their flags
// in that same order.
std::vector<RangeCheckFlags::Flag> raised(const RangeCheckFlags& flags)
{
    std::vector<RangeCheckFlags::Flag> result;
    // The shift is done as an int and cut back to 16 bits, so after the highest bit it gives 0.
    // The test for 0 ends the loop then; without it 0 would stay below the limit for good.
    for (std::uint16_t bit = 1; bit != 0 && bit <= RangeCheckFlags::valueOutOfSoftRange; bit = std::uint16_t(bit << 1)) {
        if (flags.test(RangeCheckFlags::Flag(bit)))
            result.push_back(RangeCheckFlags::Flag(bit));
    }
    return result;
}

/// The non-empty texts of a message tree, depth first.
QStringList texts(const QSharedPointer<Ptv::Core::Msg>& message)
{
    QStringList result;
    if (!message)
        return result;
    // A message without text is skipped but its children are still visited, so a node that only
    // groups others does not hide them. A null message gives an empty list, the same as no
    // messages.
    if (!message->text().isEmpty())
        result.append(message->text());
    for (const auto& child : message->children())
        result.append(texts(child));
    return result;
}

} // namespace

// Checks that a change and the corrections it causes form one undo step, first for a value set
// through its parameter and then for a hard range edited directly in the data.
TEST_F(ModuleRangedValueControllerTest, CorrectionsJoinTheEditThatCausedThem)
{
    const int I = Type::KindInt;
    ModuleNodeController* node =
        exposedNode(number(I, 3), {number(I, 0), number(I, 10)}, {number(I, 2), number(I, 5)});
    ASSERT_NE(node, nullptr);
    const auto ranged = node->getRangedValueController();
    ASSERT_NE(ranged, nullptr);
    // Records for each announcement whether it concerned the soft range, which shows both how many
    // there were and for which range.
    std::vector<bool> rangeSignals;
    QObject::connect(ranged.get(), &ModuleRangedValueController::signalRangeValueChanged,
                     [&](bool soft) { rangeSignals.push_back(soft); });
    const std::string before = operand->value.value();

    // 15 into hard 0..10, soft 2..5: the soft range takes 2..10, then the value 10.
    const auto parameter = node->getParameterController("v");
    // Accepted although the value is not stored as given: 15 is cut to the hard maximum 10, and
    // the soft range 2..5 widens to 2..10 to hold it. The hard range is left alone and is not
    // announced.
    ASSERT_TRUE(parameter->setValue(number(I, 15), false));
    EXPECT_EQ(operand->value.value(), number(I, 10).toTypedString(nullptr, true));
    EXPECT_EQ(rangeText(true), pair(number(I, 2), number(I, 10)));
    EXPECT_EQ(rangeText(false), pair(number(I, 0), number(I, 10)));
    EXPECT_EQ(rangeSignals, std::vector<bool>{true});

    // One undo step takes back the value and both corrections; undo and
    // redo write no corrections of their own.
    undoGroup();
    EXPECT_EQ(operand->value.value(), before);
    EXPECT_EQ(rangeText(true), pair(number(I, 2), number(I, 5)));
    redoGroup();
    EXPECT_EQ(operand->value.value(), number(I, 10).toTypedString(nullptr, true));
    EXPECT_EQ(rangeText(true), pair(number(I, 2), number(I, 10)));
    // A second undo reaches the start again in one step, so the redo before it cannot have added
    // corrections as a step of its own.
    undoGroup();
    EXPECT_EQ(operand->value.value(), before);
    EXPECT_EQ(rangeText(true), pair(number(I, 2), number(I, 5)));

    // A narrower hard range, edited by hand: value and soft range follow in
    // the same step (the nested correction is not overwritten).
    services.executed.clear();
    edit([&](Ptv::Data::ModificationContext& context) {
        // Annotation 0 is the hard range and argument 1 its maximum.
        auto* max = static_cast<MDLOperandValue*>(input->annotations.itemAt(0)->arguments.itemAt(1));
        max->value.setValue(context, number(I, 1).toTypedString(nullptr, true));
    });
    EXPECT_EQ(rangeText(false), pair(number(I, 0), number(I, 1)));
    // The soft range 2..5 no longer overlaps the hard range 0..1 and ends up as 0..1, and the
    // value 3 drops to 1.
    EXPECT_EQ(rangeText(true), pair(number(I, 0), number(I, 1)));
    EXPECT_EQ(operand->value.value(), number(I, 1).toTypedString(nullptr, true));
    // The corrections added no command after the edit; a single undo() below can therefore take
    // back all three changes.
    EXPECT_EQ(commandNames().last(), "edit");
    ASSERT_TRUE(undo());
    EXPECT_EQ(rangeText(false), pair(number(I, 0), number(I, 10)));
    EXPECT_EQ(rangeText(true), pair(number(I, 2), number(I, 5)));
    EXPECT_EQ(operand->value.value(), before);
    ASSERT_TRUE(redo());
    EXPECT_EQ(rangeText(true), pair(number(I, 0), number(I, 1)));
    EXPECT_EQ(operand->value.value(), number(I, 1).toTypedString(nullptr, true));
}

// Tries NaN and both infinities on the setters of the parameter and of the ranged value. A refusal
// means that the stored texts stay as they were and that no command is run at all.
TEST_F(ModuleRangedValueControllerTest, NumbersThatAreNotFiniteNeverEnterTheRangedValue)
{
    const int F = Type::KindFloat;
    // 0.3 lies inside both ranges given below, so nothing needs correcting at the start and any
    // difference later comes from the refused writes.
    const Value unsetMark = number(F, 0.3);
    ModuleNodeController* node =
        exposedNode(unsetMark, {number(F, 0), number(F, 1)}, {number(F, 0.2), number(F, 0.5)});
    ASSERT_NE(node, nullptr);
    const auto ranged = node->getRangedValueController();
    ASSERT_NE(ranged, nullptr);
    const auto parameter = node->getParameterController("v");
    const std::string value = operand->value.value();
    const std::string hard = rangeText(false);
    const std::string soft = rangeText(true);
    const auto unchanged = [&](const char* what) {
        EXPECT_EQ(operand->value.value(), value) << what;
        EXPECT_EQ(rangeText(false), hard) << what;
        EXPECT_EQ(rangeText(true), soft) << what;
        EXPECT_TRUE(services.executed.isEmpty()) << what;
    };
    for (const float odd : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()}) {
        const Value oddValue = Value::DataT<float>::create(odd);
        const std::string label = oddValue.toTypedString(nullptr, true);
        // Refused, nothing recorded.
        EXPECT_FALSE(parameter->setValue(oddValue, false)) << label;
        ranged->setValue(oddValue);
        // One bound is a proper number and the other is not, and the range is still refused as a
        // whole. The bad bound is the maximum for the soft range and the minimum for the hard one,
        // so both places are covered.
        ranged->setRange(true, Zel::ModuleDataControl::ValueRange(number(F, 0.1), oddValue));
        ranged->setRange(false, Zel::ModuleDataControl::ValueRange(oddValue, number(F, 1)));
        unchanged(label.c_str());
    }
    // Not exposed, the parameter takes any number.
    node->setIsGraphInput(false);
    services.executed.clear();
    // The refusal belongs to the ranged value, not to the parameter: once the node is withdrawn
    // from the graph inputs, infinity is accepted and stored.
    EXPECT_TRUE(parameter->setValue(Value::DataT<float>::create(std::numeric_limits<float>::infinity()), false));
    EXPECT_NE(operand->value.value(), value);
}

// Here the odd numbers are written straight into the data, past the setters that would refuse
// them. The rule is then to correct nothing, as there is no sensible order between such a number
// and a bound.
TEST_F(ModuleRangedValueControllerTest, AStoredNumberThatIsNotFiniteLeavesTheRangesAsTheyWere)
{
    const int F = Type::KindFloat;
    ModuleNodeController* node = exposedNode(number(F, 0.3), {number(F, 0), number(F, 1)}, {number(F, 0.2), number(F, 0.5)});
    ASSERT_NE(node, nullptr);
    const auto ranged = node->getRangedValueController();
    ASSERT_NE(ranged, nullptr);
    const std::string hard = rangeText(false);
    const std::string soft = rangeText(true);
    const std::string nanText = Value::DataT<float>::create(std::numeric_limits<float>::quiet_NaN()).toTypedString(
        nullptr, true);
    // As a package could hold it: the value, then a soft bound.
    edit([&](Ptv::Data::ModificationContext& context) { operand->value.setValue(context, nanText); });
    EXPECT_EQ(operand->value.value(), nanText);
    EXPECT_EQ(rangeText(false), hard);
    EXPECT_EQ(rangeText(true), soft);
    // Only the edit itself was run, so no correction followed it as a separate command.
    EXPECT_EQ(commandNames(), QStringList{"edit"});
    RangeCheckFlags flags;
    ranged->checkRanges(flags);
    // The undefined value is the one thing reported; the comparisons with the ranges raise no
    // flags beside it.
    EXPECT_EQ(raised(flags), std::vector<RangeCheckFlags::Flag>{RangeCheckFlags::valueUndefined});

    edit([&](Ptv::Data::ModificationContext& context) {
        // 2 lies above the hard maximum 1 and would be cut to 1 if the ranges were usable. The
        // soft maximum becomes infinite in the same modification, so the value stays at 2.
        operand->value.setValue(context, number(F, 2).toTypedString(nullptr, true));
        auto* softMax = static_cast<MDLOperandValue*>(input->annotations.itemAt(1)->arguments.itemAt(1));
        softMax->value.setValue(context, Value::DataT<float>::create(std::numeric_limits<float>::infinity())
                                             .toTypedString(nullptr, true));
    });
    EXPECT_EQ(operand->value.value(), number(F, 2).toTypedString(nullptr, true));
    EXPECT_EQ(rangeText(false), hard);
}

// Shows that the ranged value keeps no ranges of its own but uses the annotation controllers of
// the graph input, so a change made through either side is seen by the other.
TEST_F(ModuleRangedValueControllerTest, RangesAreTheAnnotationControllersOfTheGraphInput)
{
    const int F = Type::KindFloat;
    ModuleNodeController* node = exposedNode(number(F, 0.3), {number(F, 0), number(F, 1)}, {});
    ASSERT_NE(node, nullptr);
    const auto ranged = node->getRangedValueController();
    ASSERT_NE(ranged, nullptr);
    const auto* record = controller()->getGraphInputEntry(node);
    ASSERT_TRUE(record && record->annotationListController);
    // A reference into the entry of the graph input. It is not used any more once the node is
    // withdrawn at the end of the test.
    const auto& list = record->annotationListController;

    // The hard range is the list controller's; there is no soft one.
    const auto hard = ranged->getRangeController(false);
    ASSERT_NE(hard, nullptr);
    // The type asked for does not select another controller: a float pair here and an int below
    // lead to the same object.
    EXPECT_EQ(hard, list->getRangeAnnotation(false, Type(Type::KindFloat2)));
    EXPECT_EQ(ranged->getRangeController(false, Type(Type::KindInt)), hard);
    // Without a soft annotation the ranged value answers null and does not create one.
    EXPECT_EQ(ranged->getRangeController(true), nullptr);
    EXPECT_FALSE(ranged->hasRange(true));
    EXPECT_TRUE(ranged->hasRange(false));
    EXPECT_EQ(pair(ranged->getRange(false, Type(Type::KindFloat)).min, ranged->getRange(false).max),
              pair(number(F, 0), number(F, 1)));
    EXPECT_TRUE(ranged->getRange(true).min.isEmpty());

    std::vector<bool> rangeSignals;
    QObject::connect(ranged.get(), &ModuleRangedValueController::signalRangeValueChanged,
                     [&](bool soft) { rangeSignals.push_back(soft); });
    // A range edited through its annotation controller is followed: the
    // value moves into it in the same undo step, one signal.
    hard->setRange({number(F, 0.5), number(F, 1)});
    EXPECT_EQ(rangeText(false), pair(number(F, 0.5), number(F, 1)));
    EXPECT_EQ(operand->value.value(), number(F, 0.5).toTypedString(nullptr, true));
    EXPECT_EQ(rangeSignals, std::vector<bool>{false});
    // One step takes back the range and the value that followed it.
    undoGroup();
    EXPECT_EQ(operand->value.value(), number(F, 0.3).toTypedString(nullptr, true));
    EXPECT_EQ(rangeText(false), pair(number(F, 0), number(F, 1)));

    // A soft range made later by the list controller is followed from then
    // on (the list controller announces it).
    rangeSignals.clear();
    const auto softRange = list->getRangeAnnotation(true, Type(Type::KindFloat2));
    softRange->setRange({number(F, 0.6), number(F, 0.8)});
    EXPECT_EQ(ranged->getRangeController(true), softRange);
    // The value 0.3 lies outside: the soft range widens to hold it.
    EXPECT_EQ(rangeText(true), pair(number(F, 0.3), number(F, 0.8)));
    // The range is set to 0.6..0.8 and then widened to 0.3..0.8 in the same modification, yet this
    // is announced once.
    EXPECT_EQ(rangeSignals, std::vector<bool>{true});

    // An explicit connection follows it a second time.
    rangeSignals.clear();
    ranged->connectRange(true);
    // 0.1..0.9 holds the value 0.3, so no correction is involved; the two announcements come from
    // the two connections. Calling connectRange for a range that is already followed thus doubles
    // its signals.
    softRange->setRange({number(F, 0.1), number(F, 0.9)});
    EXPECT_EQ(rangeSignals, (std::vector<bool>{true, true}));

    // The operand gone, there are no ranges any more.
    node->setIsGraphInput(false);
    EXPECT_EQ(ranged->getRangeController(false), nullptr);
    EXPECT_TRUE(ranged->getRange(false).min.isEmpty());
}

// A value outside the hard range is corrected even when there is no soft range, and the correction
// does not add the missing annotation.
TEST_F(ModuleRangedValueControllerTest, WritesOnlyTheAnnotationsThatExist)
{
    const int F = Type::KindFloat;
    ModuleNodeController* node = exposedNode(number(F, 0.5), {number(F, 0), number(F, 1)}, {});
    ASSERT_NE(node, nullptr);
    ASSERT_TRUE(node->getParameterController("v")->setValue(number(F, 2), false));
    EXPECT_EQ(operand->value.value(), number(F, 1).toTypedString(nullptr, true));
    EXPECT_EQ(rangeText(true), "-");
    // Still the hard range alone; the count would be 2 if the correction had created a soft one.
    EXPECT_EQ(input->annotations.size(), 1u);
    undoGroup();
    EXPECT_EQ(operand->value.value(), number(F, 0.5).toTypedString(nullptr, true));
    redoGroup();
    EXPECT_EQ(operand->value.value(), number(F, 1).toTypedString(nullptr, true));

    // Withdrawn from the graph inputs, the node no longer has ranges.
    node->setIsGraphInput(false);
    // The controller itself is gone, so callers have to expect null for a node that is not
    // exposed.
    EXPECT_EQ(node->getRangedValueController(), nullptr);
    // 5 lies outside the former range 0..1 and is stored unchanged.
    ASSERT_TRUE(node->getParameterController("v")->setValue(number(F, 5), false));
    EXPECT_EQ(operand->value.value(), number(F, 5).toTypedString(nullptr, true));
}

// Combines an int value with bounds stored as doubles. Two things could go wrong: a bound that
// does not fit an int could overflow when converted, and a bound that needs no change could be
// rewritten in rounded form.
TEST_F(ModuleRangedValueControllerTest, AnIntValueKeepsItsWideDoubleRangesAndTheBoundsItDoesNotChange)
{
    const int I = Type::KindInt;
    const auto real = [](double value) { return Value::DataT<double>::create(value); };
    struct Case
    {
        const char* label;
        std::pair<Value, Value> hard;
        std::pair<Value, Value> soft;
        int value;
        /// What the stored value and ranges read afterwards.
        int storedValue;
        std::pair<Value, Value> storedHard;
        std::pair<Value, Value> storedSoft;
    };
    // The largest 32-bit int is 2147483647, so 3e9 and -1e10 have no int counterpart. In the last
    // row 200 is inside the hard range but above the soft maximum 100, which becomes 200, while
    // 0.4 must not turn into 0.
    const std::vector<Case> cases = {
        // Bounds beyond the int range ("no upper bound" written as a big
        // number) hold every int: nothing is corrected.
        {"hard up to 3e9", {real(0), real(3e9)}, {real(0), real(100)}, 7, 7, {real(0), real(3e9)},
         {real(0), real(100)}},
        {"hard from -1e10 to 1e10", {real(-1e10), real(1e10)}, {real(-5), real(5)}, -3, -3,
         {real(-1e10), real(1e10)}, {real(-5), real(5)}},
        // The soft range widens to the value: the maximum is written, the
        // minimum that the int value reads as 0 stays as stored.
        {"soft widened", {real(0), real(3e9)}, {real(0.4), real(100)}, 200, 200, {real(0), real(3e9)},
         {real(0.4), real(200)}},
    };
    std::uint32_t uid = 0;
    for (const Case& row : cases) {
        // The node starts at 1, which lies inside the ranges of each row, so the value set below
        // is the only possible cause of a correction. A new uid per row keeps the nodes apart in
        // the one graph.
        ModuleNodeController* node = exposedNode(number(I, 1), row.hard, row.soft, ++uid);
        ASSERT_NE(node, nullptr) << row.label;
        ASSERT_NE(node->getRangedValueController(), nullptr) << row.label;
        EXPECT_TRUE(node->getParameterController("v")->setValue(number(I, row.value), false)) << row.label;
        // The stored texts, read afresh.
        bool ok = false;
        // Parsed as an int and compared as a value, so the check does not depend on how the text
        // is written.
        const Value stored = Value::fromString(operand->value.value(), Type(I), &ok);
        EXPECT_TRUE(ok) << row.label;
        EXPECT_EQ(stored, number(I, row.storedValue)) << row.label << ": " << operand->value.value();
        EXPECT_EQ(rangeText(false), pair(row.storedHard.first, row.storedHard.second)) << row.label;
        EXPECT_EQ(rangeText(true), pair(row.storedSoft.first, row.storedSoft.second)) << row.label;
    }
}

// The soft range annotation is swapped for another within a single modification, so the ranged
// value never sees a state without one. It must not go on with the annotation that was removed.
TEST_F(ModuleRangedValueControllerTest, ARangeReplacedWithinOneEditIsTheOneKeptConsistent)
{
    const int I = Type::KindInt;
    ModuleNodeController* node =
        exposedNode(number(I, 3), {number(I, 0), number(I, 10)}, {number(I, 2), number(I, 5)});
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->getRangedValueController(), nullptr);
    // One modification removes the soft range and appends another.
    edit([&](Ptv::Data::ModificationContext& context) {
        for (MDLAnnotation* annotation : input->annotations.items()) {
            if (annotation->mdlPath.value().find("soft_range") != std::string::npos) {
                // The loop is left right after the removal, because it runs over the list that has
                // just been changed.
                input->annotations.eraseObject(context, annotation);
                break;
            }
        }
        auto* replacement = new MDLAnnotation();
        // The new annotation is filled without history, as it is not part of the graph yet; adding
        // it through the context is what undo has to know.
        replacement->mdlPath.setValueNoHistory("mdl::anno::soft_range(int,int)");
        replacement->arguments.pushBackNoHistory(valueOperand("min", number(I, 1)));
        replacement->arguments.pushBackNoHistory(valueOperand("max", number(I, 4)));
        input->annotations.pushBack(context, replacement);
    });
    const auto ranged = node->getRangedValueController();
    EXPECT_EQ(ranged->getRange(true).max, number(I, 4));
    // The value beyond the new soft range widens that one, in the package.
    ASSERT_TRUE(node->getParameterController("v")->setValue(number(I, 8), false));
    EXPECT_EQ(rangeText(true), pair(number(I, 1), number(I, 8)));
    EXPECT_EQ(ranged->getRange(true).max, number(I, 8));
}

// Checks states that no edit has corrected yet, because exposedNode writes the ranges without
// history. The flags describe what a correction would change, and the check itself leaves the data
// alone.
TEST_F(ModuleRangedValueControllerTest, CheckFlagsOfStoredStates)
{
    const int I = Type::KindInt;
    using F = RangeCheckFlags;
    struct Case
    {
        const char* label;
        int value;
        std::pair<Value, Value> hard;
        std::pair<Value, Value> soft;
        std::vector<F::Flag> flags;
    };
    // For 15 with hard 0..10 and soft 2..5, the value is out of both ranges, would be cut and
    // would change the soft range. A soft range of a single point, 4..4, counts as changed
    // although it holds the value 4. Bounds are inclusive: 10 with the maxima 10 and 10 raises
    // nothing.
    const std::vector<Case> cases = {
        {"value out of both", 15, {number(I, 0), number(I, 10)}, {number(I, 2), number(I, 5)},
         {F::valueOutOfHardRange, F::valueClamped, F::softRangeChanged, F::valueOutOfSoftRange}},
        {"soft out of hard", 5, {number(I, 0), number(I, 10)}, {number(I, -5), number(I, 20)},
         {F::softRangeChanged, F::softRangeOutOfHardRange}},
        {"soft point", 4, {number(I, 0), number(I, 10)}, {number(I, 4), number(I, 4)}, {F::softRangeChanged}},
        {"bounds inside", 10, {number(I, 0), number(I, 10)}, {number(I, 2), number(I, 10)}, {}},
        {"no annotations", 3, {}, {},
         {F::hardRangeMissing, F::hardRangeDefaulted, F::hardRangeConverted, F::softRangeMissing,
          F::softRangeChanged}},
    };
    std::uint32_t uid = 0;
    for (const Case& row : cases) {
        ModuleNodeController* node = exposedNode(number(I, row.value), row.hard, row.soft, ++uid);
        ASSERT_NE(node, nullptr) << row.label;
        RangeCheckFlags flags;
        flags.set(F::valueUndefined); // cleared by the check
        node->getRangedValueController()->checkRanges(flags);
        // The comparison includes the order, which is that of the flags' bits.
        EXPECT_EQ(raised(flags), row.flags) << row.label;
        // Checking writes nothing.
        EXPECT_TRUE(services.executed.isEmpty()) << row.label;
    }
}

// Compares the messages built directly from the ranged value with those the error manager stores
// for the node, then checks that the stored ones follow an edit and its undo.
TEST_F(ModuleRangedValueControllerTest, ErrorProviderReportsUnderARegisteredErrorManager)
{
    const int I = Type::KindInt;
    const auto dictionary = services.registration.add(new Ptv::MVXDataControl::DependenciesDictionary());
    const auto notifier = services.registration.add(new Ptv::MVXDataControl::DataNotifier());
    // The notifier gets its root before the manager is built on it.
    notifier->setRoot(Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>(services.packages->getRoot().get()));
    const auto manager = services.registration.add(new Ptv::MVXDataControl::Errors::ErrorMgr(notifier, dictionary));

    struct Case
    {
        const char* label;
        int value;
        std::pair<Value, Value> hard;
        std::pair<Value, Value> soft;
        QStringList messages;
    };
    // Missing annotations raise flags in the check but give no message. The value 30 without a
    // soft range is therefore reported once, for the hard range only. The first row is node 1,
    // which is used again after the loop.
    const std::vector<Case> cases = {
        {"value out of both", 15, {number(I, 0), number(I, 10)}, {number(I, 2), number(I, 5)},
         {"Value is out of the hard range", "Soft range does not contain the value"}},
        {"soft out of hard", 5, {number(I, 0), number(I, 10)}, {number(I, -5), number(I, 20)},
         {"Soft range is out of the hard range"}},
        {"no annotations", 3, {}, {}, {}},
        {"no soft range", 30, {number(I, 0), number(I, 10)}, {}, {"Value is out of the hard range"}},
    };
    std::uint32_t uid = 0;
    for (const Case& row : cases) {
        ModuleNodeController* node = exposedNode(number(I, row.value), row.hard, row.soft, ++uid);
        ASSERT_NE(node, nullptr) << row.label;
        EXPECT_EQ(texts(ModuleNodeErrorProviderCheckRanges::buildMessages(node->getRangedValueController().get())),
                  row.messages)
            << row.label;
        // The manager works through a queue, so its messages are current only after this call.
        manager->processQueue();
        EXPECT_EQ(texts(Ptv::MVXDataControl::Errors::ErrorMgr::getErrorMessage(
                      ModuleGraphController::ObjectBox(node->getMDLNode()))),
                  row.messages)
            << row.label;
    }
    EXPECT_EQ(ModuleNodeErrorProviderCheckRanges::buildMessages(nullptr), nullptr);

    // A range edit re-checks: the write-back of the same step leaves a
    // consistent trio, so the messages go.
    ModuleNodeController* node = controller()->findNodeController(1)
        ? dynamic_cast<ModuleNodeController*>(controller()->findNodeController(1))
        : nullptr;
    ASSERT_NE(node, nullptr);
    // The fixture's input pointer belongs to the last row by now, so the input of node 1 is taken
    // from the graph.
    MDLInput* first = graph->inputs.itemAt(0);
    edit([&](Ptv::Data::ModificationContext& context) {
        // With the hard maximum at 20 the value 15 is allowed, but the soft range 2..5 still
        // misses it. That message goes only because the soft range is widened in the same step.
        auto* max = static_cast<MDLOperandValue*>(first->annotations.itemAt(0)->arguments.itemAt(1));
        max->value.setValue(context, number(I, 20).toTypedString(nullptr, true));
    });
    manager->processQueue();
    const ModuleGraphController::ObjectBox nodeBox(node->getMDLNode());
    EXPECT_TRUE(texts(Ptv::MVXDataControl::Errors::ErrorMgr::getErrorMessage(nodeBox)).isEmpty());
    // Undone, the state and its messages come back.
    ASSERT_TRUE(undo());
    manager->processQueue();
    EXPECT_EQ(texts(Ptv::MVXDataControl::Errors::ErrorMgr::getErrorMessage(nodeBox)),
              (QStringList{"Value is out of the hard range", "Soft range does not contain the value"}));
}

// Guards the code that announces several ranges in a row: after each announcement the controller
// may no longer exist, so it has to check this before it touches its own members again.
TEST_F(ModuleRangedValueControllerTest, ASlotMayEndTheControllerBetweenItsAnnouncements)
{
    // A narrower hard range corrects the soft range: both are announced,
    // and the first slot makes the node start its range checking anew,
    // which ends this controller (nothing else holds it).
    const int I = Type::KindInt;
    ModuleNodeController* node =
        exposedNode(number(I, 3), {number(I, 0), number(I, 10)}, {number(I, 2), number(I, 5)});
    ASSERT_NE(node, nullptr);
    // Watches the controller without holding it. A shared pointer kept here would keep it alive,
    // and the case under test would not arise.
    const QPointer<ModuleRangedValueController> ranged(node->getRangedValueController().get());
    ASSERT_NE(ranged, nullptr);
    int heard = 0;
    // Only the first call restarts the checking.
    QObject::connect(ranged.data(), &ModuleRangedValueController::signalRangeValueChanged, [&heard, node](bool) {
        if (++heard == 1)
            node->updateRangeChecking();
    });
    edit([&](Ptv::Data::ModificationContext& context) {
        auto* max = static_cast<MDLOperandValue*>(input->annotations.itemAt(0)->arguments.itemAt(1));
        max->value.setValue(context, number(I, 1).toTypedString(nullptr, true));
    });
    // Two ranges changed, but the second announcement is dropped because its sender is gone.
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(ranged.isNull());
    // The new controller checks the ranges as they now are.
    ASSERT_NE(node->getRangedValueController(), nullptr);
    // The corrections were written before the first announcement, so ending the controller there
    // does not lose them.
    EXPECT_EQ(rangeText(false), pair(number(I, 0), number(I, 1)));
}
