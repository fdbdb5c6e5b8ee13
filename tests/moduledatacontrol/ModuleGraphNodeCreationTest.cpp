// The module graph controller's display name and description (annotations
// of the graph) and its node forms built on plug-in descriptions: instance
// nodes with their operands and output bridgings, nodes by identifier, plug-in
// nodes with their values, each through undo and redo.
#include "ModuleGraphFixture.h"

#include "mdldata/content/MDLGraphNodeImplementationMDLInstance.h"
#include "mdldata/content/MDLOperandValue.h"
#include "module/CustomModule.h"
#include "module/Plugin.h"
#include "module/PluginDesc.h"
#include "module/PluginDescMgr.h"
#include "module/PropertyDesc.h"
#include "module/ValueDataT.h"
#include "moduledatacontrol/ModuleParameterController.h"
#include "moduledatacontrol/ModuleParametersController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"

using namespace ModuleGraphFixture;
using Ptv::Module::PluginDesc;
using Ptv::Module::PropertyDesc;
using Ptv::Module::Type;
using Ptv::Module::Value;
using Zel::MDLData::Content::MDLGraphNodeImplementationMDLInstance;
using Zel::MDLData::Content::MDLOperandValue;

namespace {

/// A plug-in instance of a description with values for its inputs.
class TestPlugin : public Ptv::Module::Plugin
{
public:
    // The values are matched to the description's inputs by position, not by name. An empty Value
    // leaves its input at the default, and a null description is a valid argument that the plug-in
    // node test relies on.
    TestPlugin(std::shared_ptr<PluginDesc> desc, std::vector<Value> values)
        : m_desc(std::move(desc))
        , m_values(std::move(values))
    {
    }
    std::shared_ptr<PluginDesc> getPluginDesc() const override { return m_desc; }
    std::string toString() const override { return "test"; }
    std::vector<Value> getInputValues() const override { return m_values; }

private:
    std::shared_ptr<PluginDesc> m_desc;
    std::vector<Value> m_values;
};

// The constructor sets the static definition, so it is in place before a test body first asks for
// the controller. A test that needs another description in the module has to add it with that
// order in mind.
class ModuleGraphNodeCreationTest : public ModuleGraphTest
{
protected:
    ModuleGraphNodeCreationTest()
    {
        module = std::make_shared<Ptv::Module::CustomModule>("::lib", "/lib.mdl");
        // "::lib::blend": a (float, connectable), b (float, pin hidden), c
        // (no accepted type); outputs out and hidden aux.
        blend = std::make_shared<PluginDesc>("::lib::blend(float,float)", "module_graph_instance");
        blend->getMetadata().setDisplayName("Blend");
        // a and b are given a list of accepted types and no default, so their operands start from
        // the type's default value. c is given a plain type and a default, so its operand starts
        // from 7.
        auto a = std::make_shared<PropertyDesc>("a", std::vector<Type>{Type(Type::KindFloat)});
        auto b = std::make_shared<PropertyDesc>("b", std::vector<Type>{Type(Type::KindFloat)});
        // Hiding the pin only takes away the connection: b still gets an operand and a parameter
        // controller, but with acceptConnection false.
        b->getMetadata().set("gui::pin_hidden", "1");
        auto c = std::make_shared<PropertyDesc>("c", Type(Type::KindInt), Value::DataT<int>::create(7));
        blend->addInput(a);
        blend->addInput(b);
        blend->addInput(c);
        blend->addOutput(std::make_shared<PropertyDesc>("out", Type(Type::KindFloat)));
        auto aux = std::make_shared<PropertyDesc>("aux", Type(Type::KindFloat));
        // With aux hidden, a node of this description has one output bridging and one output
        // connector although two outputs are described.
        aux->getMetadata().setVisible(false);
        blend->addOutput(aux);
        EXPECT_TRUE(module->getPluginDescMgr()->addPluginDesc(blend));
        TestGraphController::definition = makeDefinition({module});
    }

    // A null node gives null, so a caller needs only one check on the result.
    static MDLGraphNodeImplementationMDLInstance* instanceOf(ModuleNodeController* node)
    {
        return node ? node->getMDLNode()->implementation.childAs<MDLGraphNodeImplementationMDLInstance>() : nullptr;
    }

    std::shared_ptr<Ptv::Module::CustomModule> module;
    // Kept so that a test can compare it by pointer with the description a node reports.
    std::shared_ptr<PluginDesc> blend;
};

} // namespace

// The history is walked as groups: "Wood", "Oak" and two descriptions make four groups, because
// setting "Wood" a second time records none. Four group undos therefore lead back to a graph
// without annotations.
TEST_F(ModuleGraphNodeCreationTest, LabelAndDescriptionAreAnnotationsOfTheGraph)
{
    TestGraphController* graphController = controller();
    ASSERT_NE(graphController, nullptr);
    EXPECT_TRUE(graphController->getDisplayName().isEmpty());
    int labels = 0;
    int descriptions = 0;
    graphController->labelChanged.connect([&] { ++labels; });
    graphController->descriptionChanged.connect([&] { ++descriptions; });

    graphController->setLabel(QStringLiteral("Wood"));
    // The annotation edit opens a group of its own inside the label's group. The whole list is
    // compared, so this also shows that building the controller recorded no command.
    EXPECT_EQ(commandNames(),
              (QStringList{"BeginGroupCommand (Set Graph Label)", "BeginGroupCommand (Edit Module annotation)",
                           "Create new anno", "EndGroupCommand", "EndGroupCommand"}));
    EXPECT_EQ(graphController->getLabel(), QStringLiteral("Wood"));
    ASSERT_EQ(graph->annotations.size(), 1u);
    EXPECT_EQ(graph->annotations.itemAt(0)->mdlPath.value(), "mdl::anno::display_name(string)");
    // The five commands above give one signal; the count would be higher if the nested groups
    // announced separately.
    EXPECT_EQ(labels, 1);

    // The current display name records nothing; a new one changes the value.
    const qsizetype firstLabel = services.executed.size();
    graphController->setLabel(QStringLiteral("Wood"));
    EXPECT_EQ(services.executed.size(), firstLabel);
    graphController->setLabel(QStringLiteral("Oak"));
    EXPECT_EQ(graphController->getDisplayName(), QStringLiteral("Oak"));
    // The second name is written into the existing annotation. A count of 2 would mean that it was
    // added beside the old one.
    EXPECT_EQ(graph->annotations.size(), 1u);
    EXPECT_EQ(labels, 2);

    // A description is always one group, even when it does not change.
    graphController->setDescription("Planks");
    graphController->setDescription("Planks");
    EXPECT_EQ(commandNames().count("BeginGroupCommand (Set Graph Description)"), 2);
    // The begin and the end stand next to each other at the tail of the history, which shows that
    // the repeated description recorded nothing between them.
    EXPECT_EQ(commandNames().mid(commandNames().size() - 2),
              (QStringList{"BeginGroupCommand (Set Graph Description)", "EndGroupCommand"}));
    EXPECT_EQ(graphController->getDescription(), QStringLiteral("Planks"));
    // Two calls gave one signal, since the second changed nothing. The label count below stays at
    // 2 because a description edit does not announce a label.
    EXPECT_EQ(descriptions, 1);
    EXPECT_EQ(labels, 2);

    // Back through undo, forward through redo, with the signals.
    undoGroup(); // second description: nothing inside
    // This takes back the first description, the one that created the annotation, so the text
    // becomes empty and the signal comes a second time.
    undoGroup();
    EXPECT_TRUE(graphController->getDescription().isEmpty());
    EXPECT_EQ(descriptions, 2);
    undoGroup();
    EXPECT_EQ(graphController->getDisplayName(), QStringLiteral("Wood"));
    undoGroup();
    EXPECT_TRUE(graphController->getDisplayName().isEmpty());
    EXPECT_EQ(graph->annotations.size(), 0u);
    // One redo restores just the first of the four undone groups, so the name is "Wood" and not
    // "Oak", and the removal below starts from a graph with a single annotation.
    redoGroup();
    EXPECT_EQ(graphController->getDisplayName(), QStringLiteral("Wood"));

    // An empty label removes the annotation.
    graphController->setLabel(QString());
    EXPECT_EQ(graph->annotations.size(), 0u);
    EXPECT_EQ(commandNames().last(), "EndGroupCommand");
    EXPECT_TRUE(commandNames().contains("Remove Module annotation"));
}

TEST_F(ModuleGraphNodeCreationTest, InstanceNodesTakeOperandsAndBridgingsFromTheDescription)
{
    TestGraphController* graphController = controller();
    ASSERT_NE(graphController, nullptr);
    // Both refusals are tried before any edit, so an empty history proves that neither recorded a
    // command.
    EXPECT_EQ(graphController->addNode(std::shared_ptr<PluginDesc>()), nullptr);
    EXPECT_EQ(graphController->addNodeByIdentifier("::lib::missing"), nullptr);
    EXPECT_TRUE(services.executed.isEmpty());

    ModuleNodeController* node = graphController->addNodeByIdentifier("::lib::blend(float,float)");
    ASSERT_NE(node, nullptr);
    // The node with its operands and bridging is a single command outside any group, which is why
    // a plain undo and redo are enough further down.
    EXPECT_EQ(commandNames(), QStringList{"Add Module Node"});
    EXPECT_EQ(node->getPluginDesc(), blend);
    MDLGraphNodeImplementationMDLInstance* instance = instanceOf(node);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->mdlPath.value(), "::lib::blend(float,float)");

    struct OperandCase
    {
        const char* name;
        bool acceptConnection;
        Value value;
    };
    // One row per input, in the order of the description. Only a has both an accepted type and a
    // visible pin, so only a accepts a connection: b fails on the pin, c on the accepted type.
    const std::vector<OperandCase> operands = {
        {"a", true, Value::createDefault(Type(Type::KindFloat))},
        {"b", false, Value::createDefault(Type(Type::KindFloat))},
        {"c", false, Value::DataT<int>::create(7)},
    };
    // The sizes must agree before the loop, which uses one index for both lists.
    ASSERT_EQ(instance->operands.size(), operands.size());
    for (std::size_t i = 0; i < operands.size(); ++i) {
        const auto* operand = dynamic_cast<const MDLOperandValue*>(instance->operands.itemAt(i));
        ASSERT_NE(operand, nullptr) << i;
        EXPECT_EQ(operand->name.value(), operands[i].name);
        EXPECT_EQ(operand->metaData.acceptConnection.value(), operands[i].acceptConnection) << operands[i].name;
        EXPECT_TRUE(operand->metaData.isDefaultValue.value()) << operands[i].name;
        // Operands store their value and type as text, so the expected Value is turned into the
        // same typed text before comparing.
        EXPECT_EQ(operand->value.value(), operands[i].value.toTypedString(nullptr, true)) << operands[i].name;
        EXPECT_EQ(operand->type.value(), operands[i].value.getType().toString()) << operands[i].name;
    }
    // The hidden output gets no bridging; the visible one a uid of its own.
    ASSERT_EQ(instance->outputBridgings.size(), 1u);
    EXPECT_EQ(instance->outputBridgings.itemAt(0)->identifier.value(), "out");
    EXPECT_NE(instance->outputBridgings.itemAt(0)->uid.value(), 0u);
    ASSERT_EQ(node->getOutputConnectorControllers().size(), 1);
    // The connector is tied to its bridging by uid, not by name or position.
    EXPECT_EQ(node->getOutputConnectorControllers().front()->getOutputUid(),
              instance->outputBridgings.itemAt(0)->uid.value());
    // One parameter controller per operand, in order.
    ASSERT_NE(node->getParametersController(), nullptr);
    EXPECT_EQ(node->getParametersController()->count(), 3u);
    EXPECT_EQ(node->getParameterController("c")->getValue().toTypedString(), operands[2].value.toTypedString());

    // The uid is read before the undo because the node is looked up by it afterwards; the old
    // controller pointer is not used again once the undo has run.
    const std::uint32_t uid = node->getNodeUid();
    ASSERT_TRUE(undo());
    EXPECT_EQ(graphController->findNodeController(uid), nullptr);
    ASSERT_TRUE(redo());
    ModuleNodeController* again = dynamic_cast<ModuleNodeController*>(graphController->findNodeController(uid));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getParametersController()->count(), 3u);

    // The graph of a loaded package is described, so referencing it adds a
    // node in one step; no graph adds nothing.
    services.executed.clear();
    // The referenced graph is the very one being edited, so a graph may hold a node that refers to
    // itself.
    EXPECT_NE(graphController->addGraphReferenceNode(ModuleGraphController::ObjectBox(graph)), nullptr);
    EXPECT_FALSE(services.executed.isEmpty());
    services.executed.clear();
    EXPECT_EQ(graphController->addGraphReferenceNode(ModuleGraphController::ObjectBox()), nullptr);
    EXPECT_TRUE(services.executed.isEmpty());
}

TEST_F(ModuleGraphNodeCreationTest, PluginNodesAreOneStepWithPositionAndValues)
{
    TestGraphController* graphController = controller();
    ASSERT_NE(graphController, nullptr);
    // A value for a, none for b, an int for c; a fourth value has no input.
    const Value a = Value::DataT<float>::create(0.5F);
    const Value c = Value::DataT<int>::create(3);
    // By position, 0.5 goes to a, the empty value to b and 3 to c, while 9 has no fourth input and
    // is dropped. The 3 differs from c's default of 7, so finding it later proves that the value
    // was passed on.
    TestPlugin plugin(blend, {a, Value(), c, Value::DataT<int>::create(9)});
    ModuleNodeController* node = graphController->addPluginNode(plugin, QPointF(10, 20));
    ASSERT_NE(node, nullptr);
    const QStringList names = commandNames();
    ASSERT_FALSE(names.isEmpty());
    // Only the two ends of the group and the node command are fixed here; the commands that set
    // position and values may change in number without failing the test.
    EXPECT_EQ(names.first(), "BeginGroupCommand (Add node)");
    EXPECT_EQ(names.last(), "EndGroupCommand");
    EXPECT_TRUE(names.contains("Add Module Node"));
    EXPECT_EQ(node->getPosition(), QPointF(10, 20));
    EXPECT_EQ(node->getParameterController("a")->getValue().toTypedString(), a.toTypedString());
    // The empty value leaves b marked as default, whereas c, which received a value, loses that
    // mark below.
    EXPECT_TRUE(node->getParameterController("b")->getIsDefaultValue());
    EXPECT_EQ(node->getParameterController("c")->getValue().toTypedString(), c.toTypedString());
    EXPECT_FALSE(node->getParameterController("c")->getIsDefaultValue());

    const std::uint32_t uid = node->getNodeUid();
    undoGroup();
    // Undone commands leave this list, and the node was the first edit of the test, so an empty
    // list means that the whole group was taken back.
    EXPECT_TRUE(services.executed.isEmpty());
    EXPECT_EQ(graph->nodes.size(), 0u);
    redoGroup();
    auto* again = dynamic_cast<ModuleNodeController*>(graphController->findNodeController(uid));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getPosition(), QPointF(10, 20));
    EXPECT_EQ(again->getParameterController("a")->getValue().toTypedString(), a.toTypedString());
    EXPECT_EQ(again->getParameterController("c")->getValue().toTypedString(), c.toTypedString());

    // A plug-in without description adds nothing but still closes its group.
    services.executed.clear();
    TestPlugin empty(nullptr, {});
    EXPECT_EQ(graphController->addPluginNode(empty, QPointF()), nullptr);
    EXPECT_EQ(commandNames(), (QStringList{"BeginGroupCommand (Add node)", "EndGroupCommand"}));

    // One with a name or default a package cannot store is refused before
    // the group opens: the history stays as it was, however often it is
    // asked.
    auto badName = std::make_shared<PluginDesc>("::lib::odd(float)", "module_graph_instance");
    // The literal is split because a hex escape takes every hex digit that follows: unsplit, the b
    // would become part of the escape. The name is three characters, with a control character in
    // the middle.
    badName->addInput(std::make_shared<PropertyDesc>("a\x01" "b", Type(Type::KindFloat)));
    auto badDefault = std::make_shared<PluginDesc>("::lib::text(string)", "module_graph_instance");
    badDefault->addInput(
        std::make_shared<PropertyDesc>("s", Type(Type::KindString), Value::DataT<std::string>::create("a\x01" "b")));
    services.executed.clear();
    for (const std::shared_ptr<PluginDesc>& refused : {badName, badDefault}) {
        SCOPED_TRACE(refused->getIdentifier());
        for (int time = 0; time < 2; ++time) {
            // No values are passed, so the refusal can only come from the description itself.
            TestPlugin plugin(refused, {});
            EXPECT_EQ(graphController->addPluginNode(plugin, QPointF()), nullptr);
            EXPECT_EQ(commandNames(), QStringList());
        }
    }
    // The one node left is the redone one from above; neither the plug-in without description nor
    // the four refused calls added another.
    EXPECT_EQ(graph->nodes.size(), 1u);
}
