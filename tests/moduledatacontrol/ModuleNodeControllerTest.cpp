// Module node controllers of instance nodes whose descriptions come from the
// graph definition's module: connectors following the description, types
// and connection checks, texts, exposure as graph input with its names and
// undo texts, and the mirror of the node's connection sources.
#include <set>

#include "ModuleGraphFixture.h"

#include "module/CustomModule.h"
#include "module/PluginDesc.h"
#include "module/PluginDescMgr.h"
#include "module/PropertyDesc.h"
#include "mdldata/MDLAnnotationNames.h"
#include "module/ValueDataT.h"
#include "moduledatacontrol/ModuleAnnotationController.h"
#include "moduledatacontrol/ModuleAnnotationListController.h"
#include "moduledatacontrol/ModuleIdentifiers.h"
#include "mdldata/content/MDLOperandValue.h"
#include "mvxdata/content/Connection.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"

using namespace ModuleGraphFixture;
using Ptv::Module::PluginDesc;
using Ptv::MVXDataControl::InputConnectorController;
using Ptv::Module::PropertyDesc;
using Ptv::Module::Type;
using Zel::MDLData::Content::MDLGraphNodeImplementationMDLInstance;

namespace {

/// Counts the emissions of a signal without arguments.
template <typename Signal>
std::shared_ptr<int> countSignal(ModuleNodeController* node, Signal signal)
{
    // The count lives on the heap because the connection outlasts this call: the lambda keeps one
    // shared reference and the test reads the other. A captured local would dangle at the first
    // emission.
    auto count = std::make_shared<int>(0);
    QObject::connect(node, signal, [count] { ++*count; });
    return count;
}

// Kind and visibility default to a visible float, the case that gets a connector. With visible
// false the property stays in the description, but nodes show no connector for it.
std::shared_ptr<PropertyDesc> property(const std::string& name, int kind = Type::KindFloat, bool visible = true)
{
    auto desc = std::make_shared<PropertyDesc>(name, Type(kind));
    desc->getMetadata().setVisible(visible);
    return desc;
}

class ModuleNodeControllerTest : public ModuleGraphTest
{
protected:
    ModuleNodeControllerTest()
    {
        // Both descriptions are registered with the module before makeDefinition takes it. The
        // definition goes into a static member of TestGraphController, so it is set here, before a
        // test asks for a node controller.
        module = std::make_shared<Ptv::Module::CustomModule>("::lib", "/lib.mdl");
        // "::lib::mix(float)": inputs a, hidden b, c; outputs out, hidden aux.
        mix = std::make_shared<PluginDesc>("::lib::mix(float)", "module_graph_instance");
        mix->getMetadata().setDisplayName("Mix");
        mix->getMetadata().setDescription("Mixes two values");
        mix->addInput(property("a"));
        // Hidden, yet it holds its place between a and c. Positions passed to addInput later count
        // it, although the connector lists never show it.
        mix->addInput(property("b", Type::KindFloat, false));
        mix->addInput(property("c"));
        mix->addOutput(property("out"));
        mix->addOutput(property("aux", Type::KindFloat, false));
        // "::lib::value": no outputs, no label: its graph input is "constant".
        value = std::make_shared<PluginDesc>("::lib::value", "module_graph_instance");
        // An empty kind on both sides lets the tests tell the type text of an input without a type
        // from that of an output without one.
        value->addInput(property("v", Type::KindEmpty));
        value->addOutput(property("typeless", Type::KindEmpty));
        EXPECT_TRUE(module->getPluginDescMgr()->addPluginDesc(mix));
        EXPECT_TRUE(module->getPluginDescMgr()->addPluginDesc(value));
        TestGraphController::definition = makeDefinition({module});
    }

    /// Appends an instance node of the path (with a trailing "::" as files
    /// may hold it) with connectable float operands of the names: inputs
    /// have connectors only while an operand stands for them.
    void addInstance(std::uint32_t uid, const std::string& path,
                     const std::vector<std::string>& operands = {"a", "b", "c", "d", "e", "f", "v"})
    {
        // Node, instance and operands are plain allocations handed on to the graph, and nothing
        // here deletes them. The NoHistory setters keep this setup out of the undo list, so a
        // test's first undo() meets its own command.
        auto* node = new MDLGraphNode();
        node->uid.setValueNoHistory(uid);
        auto* instance = new MDLGraphNodeImplementationMDLInstance();
        instance->mdlPath.setValueNoHistory(path);
        // The default names go beyond what mix declares at first. The operands d, e and f wait for
        // inputs that a test adds to the description later, which could get no connector without
        // them.
        for (const std::string& name : operands) {
            auto* operand = new Zel::MDLData::Content::MDLOperandValue();
            operand->name.setValueNoHistory(name);
            operand->type.setValueNoHistory("float");
            operand->value.setValueNoHistory("float(0)");
            operand->metaData.acceptConnection.setValueNoHistory(true);
            instance->operands.pushBackNoHistory(operand);
        }
        node->implementation.setNoHistory(instance);
        graph->nodes.pushBackNoHistory(node);
    }

    // Null when the uid has no controller or the controller is of another class, since the cast
    // passes null on. Tests therefore assert the result before they use it.
    ModuleNodeController* node(std::uint32_t uid)
    {
        return dynamic_cast<ModuleNodeController*>(controller()->findNodeController(uid));
    }

    // Keeps the order of the connector list, so comparing with a QStringList checks positions as
    // well as names.
    static QStringList inputNames(const ModuleNodeController* controller)
    {
        QStringList names;
        for (const auto* input : controller->getInputConnectorControllers())
            names.append(QString::fromStdString(input->getIdentifier()));
        return names;
    }

    static QStringList outputNames(const ModuleNodeController* controller)
    {
        QStringList names;
        for (const auto* output : controller->getOutputConnectorControllers())
            names.append(QString::fromStdString(output->getIdentifier()));
        return names;
    }

    // Joins each input's name and the uid of the node it stands for, in list order: input
    // "constant_1" of node 2 reads "constant_1@2".
    QStringList graphInputs() const
    {
        QStringList names;
        for (const auto* input : graph->inputs.items())
            names.append(QString::fromStdString(input->identifier.value()) + "@" + QString::number(input->nodeUid.value()));
        return names;
    }

    std::shared_ptr<Ptv::Module::CustomModule> module;
    // Kept beside the module so that tests can edit the description while node controllers built
    // on it are alive.
    std::shared_ptr<PluginDesc> mix;
    std::shared_ptr<PluginDesc> value;
};

} // namespace

// One node controller is kept throughout while its description changes under it, so the
// expectations after each edit check the update of existing connectors and not a fresh build.
TEST_F(ModuleNodeControllerTest, ConnectorsFollowTheVisiblePropertiesOfTheDescription)
{
    addInstance(1, "::lib::mix(float)::");
    addNodes({2});
    ModuleNodeController* mixNode = node(1);
    ASSERT_NE(mixNode, nullptr);
    EXPECT_EQ(mixNode->getPluginDesc(), mix);
    // The trailing "::" of the stored path is gone from the identifier, and the description is
    // still found.
    EXPECT_EQ(mixNode->getPluginIdentifier(), "::lib::mix(float)");
    // The operand b exists but its property is hidden, so it takes both a visible property and an
    // operand to make a connector.
    EXPECT_EQ(inputNames(mixNode), (QStringList{"a", "c"}));
    EXPECT_EQ(outputNames(mixNode), (QStringList{"out"}));
    // A node without an instance implementation has no description.
    ASSERT_NE(node(2), nullptr);
    EXPECT_EQ(node(2)->getPluginDesc(), nullptr);
    EXPECT_TRUE(node(2)->getInputConnectorControllers().isEmpty());
    EXPECT_TRUE(node(2)->getIdentifier().isEmpty());

    // a removed, d added before c: d, c; then two stale neighbours go at once.
    ASSERT_TRUE(mix->getInputs().remove("a"));
    // After a is gone the inputs are b, c. Position 1 puts d between them, giving b, d, c, and
    // without the hidden b the connectors read d, c.
    ASSERT_TRUE(mix->addInput(property("d"), 1));
    EXPECT_EQ(inputNames(mixNode), (QStringList{"d", "c"}));
    ASSERT_TRUE(mix->getInputs().remove("d"));
    ASSERT_TRUE(mix->getInputs().remove("c"));
    // Only the hidden b is left before this, so the list becomes b, e and the node shows e alone.
    ASSERT_TRUE(mix->addInput(property("e")));
    EXPECT_EQ(inputNames(mixNode), (QStringList{"e"}));
    // Moved to the front.
    ASSERT_TRUE(mix->addInput(property("f"), 0));
    EXPECT_EQ(inputNames(mixNode), (QStringList{"f", "e"}));
    // The outputs become first, out, aux. The last is hidden, which leaves first, out.
    ASSERT_TRUE(mix->addOutput(property("first"), 0));
    EXPECT_EQ(outputNames(mixNode), (QStringList{"first", "out"}));

    // Renames keep the connector; a change in place keeps the name; both signal.
    const auto inputTypes = countSignal(mixNode, &ModuleNodeController::inputTypeChanged);
    // The pointer is kept to prove identity: after the rename the lookup by the new name must
    // return this same object and not a replacement.
    InputConnectorController* e = mixNode->getInputConnectorController("e");
    // The signal is emitted by hand and the description itself still says "e". The node must
    // follow the two names in the signal alone.
    mix->inputRenamed.emit("e", "g");
    EXPECT_EQ(mixNode->getInputConnectorController("g"), e);
    mix->inputRenamed.emit("g", "g");
    mix->inputRenamed.emit("unknown", "x");
    // The rename and the change in place count one each. The unknown name matches no connector and
    // adds nothing.
    EXPECT_EQ(*inputTypes, 2);
    const auto outputTypes = countSignal(mixNode, &ModuleNodeController::outputTypeChanged);
    mix->outputRenamed.emit("out", "result");
    EXPECT_EQ(outputNames(mixNode), (QStringList{"first", "result"}));
    EXPECT_EQ(*outputTypes, 1);
}

// Node 3 uses the description with empty types, as the counterpart to the two float nodes in the
// type rows and in the connection checks.
TEST_F(ModuleNodeControllerTest, TypesTextsAndConnectionChecks)
{
    addInstance(1, "::lib::mix(float)");
    addInstance(2, "::lib::mix(float)");
    addInstance(3, "::lib::value");
    ModuleNodeController* source = node(1);
    ModuleNodeController* target = node(2);
    ModuleNodeController* typeless = node(3);
    ASSERT_TRUE(source && target && typeless);

    const std::string floatText = Type(Type::KindFloat).toString();
    struct TypeCase
    {
        Ptv::MVXDataControl::ConnectorTypeRecord record;
        std::string text;
    };
    // A float property gives its type's text. An output that is unknown or has no type gives "*",
    // while an input without a type gives an empty text, so the two sides must not share one
    // fallback.
    const std::vector<TypeCase> types = {
        {source->getOutputType("out"), floatText}, {source->getOutputType("nothing"), "*"},
        {typeless->getOutputType("typeless"), "*"}, {source->getInputType("a"), floatText},
        {typeless->getInputType("v"), ""},
    };
    for (const TypeCase& row : types) {
        // Even the fallback texts arrive as a named type without flags, so the name is the only
        // part that differs between rows.
        EXPECT_EQ(row.record.kind, Ptv::MVXDataControl::ConnectorTypeRecord::Named);
        EXPECT_EQ(row.record.typeFlags, 0);
        EXPECT_EQ(row.record.typeName, row.text);
    }

    // The identifier is the last part of the path without its signature: "::lib::mix(float)" gives
    // "mix". The label comes from the display name instead.
    EXPECT_EQ(source->getIdentifier(), "mix");
    EXPECT_EQ(source->getLabel(), "Mix");
    EXPECT_EQ(source->getDescription(), "Mixes two values");
    // Both texts start with a marker, so a call that leaves its output parameters alone can be
    // told from one that clears them.
    QString label = "kept";
    QString description = "kept";
    source->getInputLabelAndDescription("missing", label, description);
    EXPECT_EQ(label, "kept");
    mix->getInputs().get("a")->getMetadata().setDescription("first");
    source->getInputLabelAndDescription("a", label, description);
    // No display name was set on the input, so its own name serves as the label.
    EXPECT_EQ(label, "a");
    EXPECT_EQ(description, "first");
    // Starts as the opposite of the expected answer, so the check fails if the call writes
    // nothing.
    bool visible = false;
    source->isParameterVisible("a", visible);
    EXPECT_TRUE(visible);
    // This metadata entry hides the parameter although setVisible(true) was called on the same
    // property.
    mix->getInputs().get("a")->getMetadata().set("gui::properties_hidden", "1");
    source->isParameterVisible("a", visible);
    EXPECT_FALSE(visible);
    // The assignment yields the variable itself, so it is reset to true and then passed by
    // reference. An unknown name must leave it at true.
    source->isParameterVisible("missing", visible = true);
    EXPECT_TRUE(visible);

    // Matching types connect; a missing input never does.
    EXPECT_TRUE(source->canConnect("out", "a", target));
    EXPECT_FALSE(source->canConnect("out", "b", target)); // hidden: no connector
    EXPECT_FALSE(source->canConnect("out", "missing", target));
    EXPECT_FALSE(source->canConnect("out", "a", nullptr));
    // An output without a type does not act as a wildcard: it is refused by a float input that
    // accepts a float output.
    EXPECT_FALSE(typeless->canConnect("typeless", "a", target));
    // The node-controller form resolves the output by its uid.
    const std::uint32_t outUid = source->getOutputConnectorController("out")->getUid();
    // The cast to the base class selects the overload that takes an output uid in place of an
    // output name.
    EXPECT_TRUE(source->canConnect(static_cast<Ptv::MVXDataControl::NodeController*>(target), "a", outUid));
    // No output of the source has this uid, so the check fails although the target and its input
    // are the same as above.
    EXPECT_FALSE(source->canConnect(static_cast<Ptv::MVXDataControl::NodeController*>(target), "a", 999));
}

TEST_F(ModuleNodeControllerTest, ExposingNodesMakesUniqueGraphInputsThroughUndoAndRedo)
{
    // Allows exposure. The flag is read again at each attempt, as the end of this test shows by
    // switching it off.
    TestGraphController::graphInput = true;
    addInstance(1, "::lib::value");
    addInstance(2, "::lib::value");
    addInstance(3, "::lib::mix(float)");
    // Belongs to uid 9, which has no node here. It was not added by an undoable command, so it
    // must survive all the undo calls below.
    addInput(9, "float_4");
    controller()->setInitialized();
    ModuleNodeController* first = node(1);
    ModuleNodeController* second = node(2);
    ModuleNodeController* mixNode = node(3);
    ASSERT_TRUE(first && second && mixNode);

    // Watches the first node only: the repeated call and the exposure of the other two nodes must
    // not raise its count.
    const auto guiInfos = countSignal(first, &ModuleNodeController::guiInfosChanged);
    first->setIsGraphInput(true);
    EXPECT_TRUE(first->isGraphInput());
    EXPECT_EQ(first->getIdentifier(), "constant");
    EXPECT_EQ(first->getLabel(), "constant");
    first->setIsGraphInput(true); // already exposed: nothing
    second->setIsGraphInput(true);
    // Its output has a type, so that type's text becomes the name. The nodes of "::lib::value"
    // have no typed output and fall back to "constant".
    mixNode->setIsGraphInput(true); // named after its output's type
    EXPECT_EQ(*guiInfos, 1);
    const QString floatText = QString::fromStdString(Type(Type::KindFloat).toString());
    // The second node wanted "constant" too and got the next free number. New inputs are appended
    // in the order of exposure.
    EXPECT_EQ(graphInputs(), (QStringList{"float_4@9", "constant@1", "constant_1@2", floatText + "@3"}));
    EXPECT_EQ(commandNames(), (QStringList{"Expose Node", "Expose Node", "Expose Node"}));

    second->setIsGraphInput(false);
    EXPECT_FALSE(second->isGraphInput());
    EXPECT_EQ(commandNames().last(), "Don't expose Node");
    const QStringList afterWithdrawal = graphInputs();
    EXPECT_EQ(afterWithdrawal, (QStringList{"float_4@9", "constant@1", floatText + "@3"}));

    ASSERT_TRUE(undo());
    EXPECT_TRUE(second->isGraphInput());
    // The undone withdrawal restores the input under its old name. It does not pick a new one.
    EXPECT_EQ(second->getIdentifier(), "constant_1");
    ASSERT_TRUE(redo());
    EXPECT_EQ(graphInputs(), afterWithdrawal);
    // Four steps are taken back here: the withdrawal and then the three exposures, which leaves
    // only the input from the setup.
    ASSERT_TRUE(undo());
    ASSERT_TRUE(undo());
    ASSERT_TRUE(undo());
    ASSERT_TRUE(undo());
    EXPECT_EQ(graphInputs(), (QStringList{"float_4@9"}));
    EXPECT_FALSE(first->isGraphInput());
    ASSERT_TRUE(redo());
    EXPECT_EQ(first->getIdentifier(), "constant");

    // Nothing to withdraw, or exposure not allowed: no command.
    const int commands = int(commandNames().size());
    second->setIsGraphInput(false);
    TestGraphController::graphInput = false;
    second->setIsGraphInput(true);
    EXPECT_EQ(int(commandNames().size()), commands);
}

TEST_F(ModuleNodeControllerTest, GraphInputNamesCountOnFromTheirSuffix)
{
    addInput(1, "constant");
    addInput(2, "value_12");
    addInput(3, "a_b");
    addInput(4, "name_");
    addInput(5, "constant_1");
    struct Case
    {
        QString wanted;
        QString expected;
    };
    // An empty name stands for "constant". A number after the last underscore is counted on, so
    // value_12 gives value_13. "b" and the empty text after "name_" are no numbers, so "_1" is
    // appended. A name that is free comes back unchanged, whatever its suffix.
    const std::vector<Case> cases = {
        {"", "constant_2"},  {"constant", "constant_2"}, {"value_12", "value_13"},
        {"a_b", "a_b_1"},    {"name_", "name__1"},       {"free", "free"},
        {"value_4294967295", "value_4294967295"},
    };
    for (const Case& row : cases)
        EXPECT_EQ(Zel::ModuleDataControl::makeUniqueGraphInputIdentifier(controller(), row.wanted), row.expected)
            << row.wanted.toStdString();

    // A suffix beyond 32 bits is part of the base; the largest one counts on.
    const auto taken = [](const std::string& id) { return id == "n_4294967296" || id == "m_4294967295"; };
    EXPECT_EQ(Zel::ModuleDataControl::makeUniqueIdentifier("n_4294967296", "", taken), "n_4294967296_1");
    // 4294967295 is the largest 32-bit value and still counts as a suffix. Its successor needs a
    // wider counter, since a 32-bit one would wrap around to m_0.
    EXPECT_EQ(Zel::ModuleDataControl::makeUniqueIdentifier("m_4294967295", "", taken), "m_4294967296");
    // The fallback replaces an empty name before the check for taken names, and as it is free here
    // it gets no suffix.
    EXPECT_EQ(Zel::ModuleDataControl::makeUniqueIdentifier("", "fallback", taken), "fallback");
    // A signed suffix is part of the base.
    const auto signedTaken = [](const std::string& id) { return id == "s_+3"; };
    EXPECT_EQ(Zel::ModuleDataControl::makeUniqueIdentifier("s_+3", "", signedTaken), "s_+3_1");
}

TEST_F(ModuleNodeControllerTest, TheReservedHooksAnswerNothing)
{
    addInstance(1, "::lib::value");
    // The local variable hides the method of the same name from its own declaration on, so the
    // call needs this->.
    ModuleNodeController* node = this->node(1);
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(node->reservedHook1());
    node->reservedHook2();
    EXPECT_FALSE(node->reservedHook3());
    // The hooks must not run commands either, as that would leave entries in the undo list.
    EXPECT_TRUE(services.executed.isEmpty());
}

TEST_F(ModuleNodeControllerTest, SuffixSearchesGoOnWhereTheLastOneEnded)
{
    // Searches for one base ask each taken name once in all.
    std::set<std::string> taken{"a"};
    // Together with "a" itself this makes 1000 taken names, a and a_1 to a_999.
    for (int i = 1; i < 1000; ++i)
        taken.insert("a_" + std::to_string(i));
    int lookups = 0;
    const auto lookup = [&](const std::string& id) {
        ++lookups;
        return taken.count(id) != 0;
    };
    // The hints belong to the caller and are passed to each search, which is how a later search
    // knows where an earlier one for the same base stopped.
    Zel::ModuleDataControl::IdentifierSuffixHints hints;
    EXPECT_EQ(Zel::ModuleDataControl::makeUniqueIdentifier("a", "", lookup, &hints), "a_1000");
    // One lookup for "a", 999 for the taken numbers and one for the free a_1000.
    EXPECT_EQ(lookups, 1001);
    taken.insert("a_1000");
    lookups = 0;
    EXPECT_EQ(Zel::ModuleDataControl::makeUniqueIdentifier("a", "", lookup, &hints), "a_1001");
    // Only "a", a_1000 and a_1001 are asked. Without the hint the search would start again at a_1
    // and need 1002 lookups.
    EXPECT_EQ(lookups, 3);
    // Another first number is another search.
    lookups = 0;
    EXPECT_EQ(Zel::ModuleDataControl::makeUniqueIdentifier("a_998", "", lookup, &hints), "a_1001");
    // Going on from the end of the search above would take two lookups, a_998 and a_1001. Five
    // show that the numbers from the wanted suffix upwards are asked afresh.
    EXPECT_EQ(lookups, 5);
}

TEST_F(ModuleNodeControllerTest, GraphInputNamesFreedByRemovalsAndRenamesAreTakenAgain)
{
    TestGraphController::graphInput = true;
    // The six nodes share one description and so want the same name, "constant". Each one exposed
    // has to find its own number.
    for (std::uint32_t uid = 1; uid <= 6; ++uid)
        addInstance(uid, "::lib::value");
    addInput(9, "orphan");
    controller()->setInitialized();
    for (std::uint32_t uid = 1; uid <= 3; ++uid)
        node(uid)->setIsGraphInput(true);
    EXPECT_EQ(graphInputs(), (QStringList{"orphan@9", "constant@1", "constant_1@2", "constant_2@3"}));

    // A withdrawn input frees its name for the next exposure.
    node(2)->setIsGraphInput(false);
    // The lowest free number is taken again. A search that only went on from its last end would
    // give constant_3 and leave a gap for good.
    node(4)->setIsGraphInput(true);
    EXPECT_EQ(node(4)->getIdentifier(), "constant_1");
    // So does a renamed one, also when its node has no controller; the
    // new names are taken.
    edit([&](Ptv::Data::ModificationContext& context) {
        // The inputs are now orphan, constant, constant_2, constant_1, so position 2 is node 3's
        // input. This frees constant_2, while the next line takes constant_3 and frees orphan,
        // both in one undo step.
        graph->inputs.itemAt(2)->identifier.setValue(context, "other");
        graph->inputs.itemAt(0)->identifier.setValue(context, "constant_3");
    });
    EXPECT_EQ(graphInputs(), (QStringList{"constant_3@9", "constant@1", "other@3", "constant_1@4"}));
    node(5)->setIsGraphInput(true);
    EXPECT_EQ(node(5)->getIdentifier(), "constant_2");
    node(6)->setIsGraphInput(true);
    // constant_2 went to node 5 and constant_3 to the renamed orphan, so the next free number is
    // 4.
    EXPECT_EQ(node(6)->getIdentifier(), "constant_4");
    EXPECT_EQ(Zel::ModuleDataControl::makeUniqueGraphInputIdentifier(controller(), "orphan"), "orphan");
    EXPECT_EQ(Zel::ModuleDataControl::makeUniqueGraphInputIdentifier(controller(), "other"), "other_1");

    // Undone, the names come back, and so do the free ones.
    ASSERT_TRUE(undo());
    ASSERT_TRUE(undo());
    ASSERT_TRUE(undo());
    // The three steps undone are the exposures of nodes 6 and 5 and the edit with both renames.
    // Names must be given back and taken again by undo just as by a direct edit.
    EXPECT_EQ(graphInputs(), (QStringList{"orphan@9", "constant@1", "constant_2@3", "constant_1@4"}));
    EXPECT_EQ(Zel::ModuleDataControl::makeUniqueGraphInputIdentifier(controller(), "constant"), "constant_3");
    EXPECT_EQ(Zel::ModuleDataControl::makeUniqueGraphInputIdentifier(controller(), "orphan"), "orphan_1");
    EXPECT_EQ(Zel::ModuleDataControl::makeUniqueGraphInputIdentifier(controller(), "other"), "other");
}

TEST_F(ModuleNodeControllerTest, MirrorsTheSourcesOfTheNodeConnectionsAndFlagsInterest)
{
    addInstance(1, "::lib::mix(float)");
    addInstance(2, "::lib::mix(float)");
    addInstance(3, "::lib::mix(float)");
    ModuleNodeController* target = node(3);
    ASSERT_NE(target, nullptr);
    // Adds a link through an undoable edit: the identifier names the target's input and the
    // reference holds the uid of the source node.
    const auto connect = [&](std::uint32_t source, const std::string& input) {
        edit([&](Ptv::Data::ModificationContext& context) {
            auto* connection = new Ptv::MVXData::Content::Connection();
            connection->identifier.setValueNoHistory(input);
            connection->connRef.setValueNoHistory(source);
            target->getMDLNode()->connections.pushBack(context, connection);
        });
    };
    connect(1, "a");
    connect(2, "c");
    // The uids follow the order of the node's connections, so the vector checks positions too.
    EXPECT_EQ(target->getConnectedSourceUids(), (std::vector<std::uint32_t>{1, 2}));
    edit([&](Ptv::Data::ModificationContext& context) {
        auto& connections = target->getMDLNode()->connections;
        // Removes the link from node 1, the first one. Undo must put it back in front of the
        // other, or the list would read 2, 1.
        connections.eraseObject(context, *connections.items().begin());
    });
    EXPECT_EQ(target->getConnectedSourceUids(), (std::vector<std::uint32_t>{2}));
    ASSERT_TRUE(undo());
    EXPECT_EQ(target->getConnectedSourceUids(), (std::vector<std::uint32_t>{1, 2}));
    ASSERT_TRUE(redo());
    EXPECT_EQ(target->getConnectedSourceUids(), (std::vector<std::uint32_t>{2}));

    const auto interest = countSignal(target, &ModuleNodeController::isNodeOfInterestChanged);
    target->setIsNodeOfInterest(true);
    // Setting the same value again must not signal, which keeps the count at one.
    target->setIsNodeOfInterest(true);
    EXPECT_EQ(*interest, 1);

    EXPECT_EQ(ModuleNodeController::findController(ModuleNodeController::MDLNodeBox(target->getMDLNode())), target);
    // An empty box has no node to look up and gives null.
    EXPECT_EQ(ModuleNodeController::findController({}), nullptr);
}

TEST_F(ModuleNodeControllerTest, ExposedNodesShowTheAnnotationsOfTheirGraphInput)
{
    TestGraphController::graphInput = true;
    // Makes the exposure below add an annotation to the new graph input. The test looks up that
    // annotation first.
    TestGraphController::visibleByDefault = true;
    addInstance(1, "::lib::value");
    ModuleNodeController* exposed = node(1);
    ASSERT_NE(exposed, nullptr);
    EXPECT_TRUE(exposed->isExposedVisibleByDefault());
    exposed->setIsGraphInput(true);
    ASSERT_EQ(graph->inputs.size(), 1u);
    auto* input = graph->inputs.itemAt(0);
    // A new input of such a node is visible by default.
    ASSERT_EQ(input->annotations.size(), 1u);
    EXPECT_EQ(input->annotations.itemAt(0)->mdlPath.value(),
              Zel::MDLData::MDLAnnotationNames::databaseName("visible_by_default"));
    const auto* flag = dynamic_cast<const Zel::MDLData::Content::MDLOperandValue*>(
        input->annotations.itemAt(0)->arguments.itemAt(0));
    ASSERT_NE(flag, nullptr);
    // Compares with the text the value class itself produces for true, so the test does not depend
    // on how that text is spelled.
    EXPECT_EQ(flag->value.value(), Ptv::Module::Value::DataT<bool>::create(true).toTypedString(nullptr, true));
    EXPECT_EQ(exposed->getLabel(), "constant");
    EXPECT_TRUE(exposed->getDescription().isEmpty());

    // The input's display name and description are the node's texts.
    const auto* record = controller()->getGraphInputEntry(exposed);
    ASSERT_TRUE(record && record->annotationListController);
    // Annotation values are typed, so plain texts are wrapped as string values before they are
    // set.
    const auto text = [](const char* value) { return Ptv::Module::Value::DataT<std::string>::create(value); };
    ASSERT_TRUE(record->annotationListController->getDisplayNameAnnotation()->setValue(text("Roughness")));
    ASSERT_TRUE(record->annotationListController->getDescriptionAnnotation()->setValue(text("How rough")));
    EXPECT_EQ(exposed->getLabel(), "Roughness");
    // The display name changes the label only. The identifier stays the name of the graph input.
    EXPECT_EQ(exposed->getIdentifier(), "constant");
    EXPECT_EQ(exposed->getDescription(), "How rough");
    // Each annotation edit is a group of its own, so the first undo takes back the description and
    // the second the display name.
    undoGroup();
    EXPECT_TRUE(exposed->getDescription().isEmpty());
    undoGroup();
    EXPECT_EQ(exposed->getLabel(), "constant");
    redoGroup();
    // One redo brings back the earlier of the two edits, the display name. The description stays
    // undone.
    EXPECT_EQ(exposed->getLabel(), "Roughness");
    // The node itself keeps its description's texts once withdrawn.
    exposed->setIsGraphInput(false);
    // This description has no display name, so the label is empty once the graph input's texts no
    // longer apply. The identifier comes from the path again.
    EXPECT_EQ(exposed->getLabel(), "");
    EXPECT_EQ(exposed->getIdentifier(), "value");
}
