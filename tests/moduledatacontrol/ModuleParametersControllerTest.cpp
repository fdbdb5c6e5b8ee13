// Parameters of module nodes: one parameter controller per operand of the
// node's parameter list following insertions, removals and moves (through
// undo and redo), lookups, item and parent controllers; the node
// controller's use of them (connectors, connection checks, reset); uid and
// parameter identifier functions; connection tests and the graph-instance
// builder.
#include "ModuleGraphFixture.h"

#include "mdldata/content/MDLGraphNodeImplementationConstant.h"
#include "mdldata/content/MDLGraphNodeImplementationMDLGraphInstance.h"
#include "mdldata/content/MDLOperandArray.h"
#include "mdldata/content/MDLOperandValue.h"
#include "module/CustomModule.h"
#include "module/PluginDesc.h"
#include "module/PluginDescMgr.h"
#include "module/PropertyDesc.h"
#include "module/ValueDataT.h"
#include "moduledatacontrol/ModuleGraphInstanceTools.h"
#include "moduledatacontrol/ModuleIdentifiers.h"
#include "moduledatacontrol/ModuleParameterController.h"
#include "moduledatacontrol/ModuleParametersController.h"
#include "mvxdata/content/Connection.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"

using namespace ModuleGraphFixture;
using Ptv::Module::Type;
using Ptv::Module::Value;
using Zel::MDLData::Content::MDLGraphNodeImplementationConstant;
using Zel::MDLData::Content::MDLGraphNodeImplementationMDLGraphInstance;
using Zel::MDLData::Content::MDLGraphNodeImplementationMDLInstance;
using Zel::MDLData::Content::MDLOperandArray;
using Zel::MDLData::Content::MDLOperandBase;
using Zel::MDLData::Content::MDLOperandValue;
using Zel::ModuleDataControl::ModuleParameterController;
using Zel::ModuleDataControl::ModuleParametersController;

namespace {

// Builds an operand that belongs to no list yet, so its fields are set without a modification
// context and leave nothing to undo. The plain text is parsed as a float and stored in its typed
// form; "3" and a ready typed text such as "float(3)" are therefore not interchangeable here. The
// caller hands the pointer on to a list or to the builder that asked for it.
MDLOperandValue* floatOperand(const std::string& name, const char* value = "0")
{
    auto* operand = new MDLOperandValue();
    operand->name.setValueNoHistory(name);
    operand->type.setValueNoHistory(Type(Type::KindFloat).toString());
    operand->value.setValueNoHistory(Value::fromString(value, Type(Type::KindFloat)).toTypedString(nullptr, true));
    // Set explicitly because the connection test turns it off on one operand and expects the link
    // to be refused for that reason.
    operand->metaData.acceptConnection.setValueNoHistory(true);
    return operand;
}

// Gives the tests a module with one function, "::lib::mix", that has three float inputs and one
// float output. The helpers read names back through the controllers rather than from the operand
// list, so a controller list that lags behind the data shows up as a wrong order or count.
class ModuleParametersControllerTest : public ModuleGraphTest
{
protected:
    ModuleParametersControllerTest()
    {
        auto module = std::make_shared<Ptv::Module::CustomModule>("::lib", "/lib.mdl");
        desc = std::make_shared<Ptv::Module::PluginDesc>("::lib::mix", "module_graph_instance");
        // The default 0.25 differs from the 0 that floatOperand stores, so a value that came from
        // the description can be told from one that came from the operand.
        for (const char* name : {"x", "y", "z"})
            desc->addInput(std::make_shared<Ptv::Module::PropertyDesc>(
                name, Type(Type::KindFloat), Value::DataT<float>::create(0.25F)));
        desc->addOutput(std::make_shared<Ptv::Module::PropertyDesc>("out", Type(Type::KindFloat)));
        // EXPECT rather than ASSERT: a constructor cannot use the fatal form, which returns from
        // the function.
        EXPECT_TRUE(module->getPluginDescMgr()->addPluginDesc(desc));
        // A static member, so it has to be filled before a test first asks for a controller that
        // reads it.
        TestGraphController::definition = makeDefinition({module});
    }

    /// An instance node of "::lib::mix" with operands x, y, z.
    MDLGraphNodeImplementationMDLInstance* addMix(std::uint32_t uid)
    {
        // The node is put together and added without history, so undo() in a test never reaches
        // it. The tests add their mix nodes before they first call node().
        auto* node = new MDLGraphNode();
        node->uid.setValueNoHistory(uid);
        auto* instance = new MDLGraphNodeImplementationMDLInstance();
        instance->mdlPath.setValueNoHistory("::lib::mix");
        // The order here fixes the positions the tests rely on: x is operand 0, y is 1 and z is 2.
        for (const char* name : {"x", "y", "z"})
            instance->operands.pushBackNoHistory(floatOperand(name));
        node->implementation.setNoHistory(instance);
        graph->nodes.pushBackNoHistory(node);
        return instance;
    }

    // Null when no controller has the uid or when it is of another kind, so tests that could meet
    // this check the result before using it.
    ModuleNodeController* node(std::uint32_t uid)
    {
        return dynamic_cast<ModuleNodeController*>(controller()->findNodeController(uid));
    }

    // Names in controller order, read from the operands at the time of the call; two calls around
    // an edit can therefore be compared as before and after.
    static QStringList names(const ModuleParametersController& parameters)
    {
        QStringList result;
        // The count is unsigned while the lookup by position takes an int, so it is converted once
        // here.
        for (int i = 0; i < int(parameters.count()); ++i)
            result.append(QString::fromStdString(parameters.getParameterController(i)->getName()));
        return result;
    }

    static QStringList inputNames(const ModuleNodeController* controller)
    {
        QStringList result;
        for (const auto* input : controller->getInputConnectorControllers())
            result.append(QString::fromStdString(input->getIdentifier()));
        return result;
    }

    // Kept so that a test can compare the property a controller returns with the very object
    // registered here, by pointer.
    std::shared_ptr<Ptv::Module::PluginDesc> desc;
};

} // namespace

// Runs a table of edits against one parameters controller that is held throughout. The rows build
// on each other: a row starts from the list the previous one left after its redo, so neither their
// order nor their expected names can be changed alone.
TEST_F(ModuleParametersControllerTest, ControllersFollowTheOperandListThroughUndoAndRedo)
{
    MDLGraphNodeImplementationMDLInstance* instance = addMix(1);
    ModuleNodeController* mix = node(1);
    ASSERT_NE(mix, nullptr);
    const std::shared_ptr<ModuleParametersController> parameters = mix->getParametersController();
    ASSERT_NE(parameters, nullptr);
    EXPECT_EQ(names(*parameters), (QStringList{"x", "y", "z"}));
    int signals = 0;
    QObject::connect(parameters.get(), &ModuleParametersController::signalItemListChanged, [&] { ++signals; });

    struct Case
    {
        const char* label;
        std::function<void(Ptv::Data::ModificationContext&)> edit;
        QStringList after;
        // One announcement per modification is the rule; a row overrides this only where the list
        // stays as it was.
        int signalled = 1;
    };
    // The last argument of move is an offset, not a target: from x, y, w, move(2, -2) takes w from
    // position 2 to position 0 and gives w, x, y. An offset of 0 leaves the order alone and must
    // stay silent.
    const std::vector<Case> cases = {
        {"insert at 0", [&](auto& context) { instance->operands.insert(context, 0, floatOperand("w")); },
         {"w", "x", "y", "z"}},
        {"remove last", [&](auto& context) { instance->operands.eraseRange(context, 3, 1); }, {"w", "x", "y"}},
        {"move 0 to 2", [&](auto& context) { instance->operands.move(context, 0, 2); }, {"x", "y", "w"}},
        {"move 2 to 0", [&](auto& context) { instance->operands.move(context, 2, -2); }, {"w", "x", "y"}},
        {"move in place", [&](auto& context) { instance->operands.move(context, 1, 0); }, {"w", "x", "y"}, 0},
        {"insert and remove",
         [&](auto& context) {
             // Two list changes in one modification: w, x, y becomes w, x, y, v and then x, y, v.
             // They are announced together, so the expected count is still one.
             instance->operands.pushBack(context, floatOperand("v"));
             instance->operands.eraseRange(context, 0, 1);
         },
         {"x", "y", "v"}},
    };
    for (const Case& row : cases) {
        const QStringList before = names(*parameters);
        const int signalsBefore = signals;
        edit(row.edit);
        EXPECT_EQ(names(*parameters), row.after) << row.label;
        // Counted before undo and redo, which may announce changes of their own; the base is taken
        // anew for each row for the same reason.
        EXPECT_EQ(signals, signalsBefore + row.signalled) << row.label;
        ASSERT_TRUE(undo()) << row.label;
        EXPECT_EQ(names(*parameters), before) << row.label;
        // Redo also restores the state that the next row starts from.
        ASSERT_TRUE(redo()) << row.label;
        EXPECT_EQ(names(*parameters), row.after) << row.label;
        // Each controller sits on the operand at its position.
        for (int i = 0; i < int(parameters->count()); ++i)
            EXPECT_EQ(parameters->getParameterController(i)->getOperand().get(), instance->operands.itemAt(i))
                << row.label;
    }

    // A message about other objects still signals once.
    const int signalsBefore = signals;
    edit([&](Ptv::Data::ModificationContext& context) {
        // A value change and an insertion share one modification, and only the insertion concerns
        // the list. The cast holds because the operands of this node were made by floatOperand.
        static_cast<MDLOperandValue*>(instance->operands.itemAt(0))->value.setValue(context, "float(3)");
        instance->operands.pushBack(context, floatOperand("u"));
    });
    EXPECT_EQ(signals, signalsBefore + 1);
}

// Builds a list with the operands x, y, z, list, x at positions 0 to 4, which covers a duplicate
// name and an array operand in one node. Two further nodes cover a constant and a node that has no
// operand list.
TEST_F(ModuleParametersControllerTest, LookupsItemsParentsAndNodesWithoutList)
{
    MDLGraphNodeImplementationMDLInstance* instance = addMix(1);
    auto* array = new MDLOperandArray();
    array->name.setValueNoHistory("list");
    // The items share one name on purpose; only their values 1, 2 and 3 tell which item a lookup
    // by index returned.
    for (const char* value : {"1", "2", "3"})
        array->items.pushBackNoHistory(floatOperand("item", value));
    instance->operands.pushBackNoHistory(array);
    instance->operands.pushBackNoHistory(floatOperand("x", "9"));
    // A constant node and a node without implementation.
    auto* constantNode = new MDLGraphNode();
    constantNode->uid.setValueNoHistory(2);
    auto* constant = new MDLGraphNodeImplementationConstant();
    constant->operands.pushBackNoHistory(floatOperand("value"));
    constantNode->implementation.setNoHistory(constant);
    graph->nodes.pushBackNoHistory(constantNode);
    addNodes({3});

    const auto parameters = node(1)->getParametersController();
    ASSERT_EQ(parameters->count(), 5u);
    // A lookup by position does not wrap: -1 is out of range here, whereas the item lookup further
    // down counts negative indexes from the end.
    EXPECT_EQ(parameters->getParameterController(-1), nullptr);
    EXPECT_EQ(parameters->getParameterController(5), nullptr);
    EXPECT_EQ(parameters->getParameterController("missing"), nullptr);
    // Two operands named x: the first.
    EXPECT_EQ(parameters->getParameterController("x"), parameters->getParameterController(0));
    EXPECT_EQ(node(2)->getParametersController()->count(), 1u);
    // Without an operand list the node still hands out a parameters controller, an empty one, so
    // callers need no null check for this case.
    EXPECT_EQ(node(3)->getParametersController()->count(), 0u);

    const auto list = parameters->getParameterController("list");
    ASSERT_NE(list, nullptr);
    struct ItemCase
    {
        int index;
        const char* value; // null: no controller
    };
    // With three items, -1 means index 2 (value 3) and -3 means index 0 (value 1). Index 3 and
    // index -4 are the first ones beyond either end and give null.
    for (const ItemCase& row : std::vector<ItemCase>{{0, "1"}, {2, "3"}, {-1, "3"}, {-3, "1"}, {3, nullptr},
                                                     {-4, nullptr}}) {
        const auto item = list->getItemController(row.index);
        if (!row.value) {
            EXPECT_EQ(item, nullptr) << row.index;
            continue;
        }
        ASSERT_NE(item, nullptr) << row.index;
        EXPECT_EQ(item->getValue().toTypedString(), Value::fromString(row.value, Type(Type::KindFloat)).toTypedString())
            << row.index;
        // Going back up is checked by the operand the parent controller sits on, not by comparing
        // controllers, so the parent may be a different controller object than the one in list.
        const auto parent = item->getParentController();
        ASSERT_NE(parent, nullptr);
        EXPECT_EQ(parent->getOperand().get(), array);
    }
    EXPECT_EQ(list->getItemControllers().size(), 3u);
    // An operand that is not an array answers as one without items: an empty list, and null even
    // for index 0.
    EXPECT_TRUE(parameters->getParameterController("y")->getItemControllers().empty());
    EXPECT_EQ(parameters->getParameterController("y")->getItemController(0), nullptr);
    // Only items have a parent; a parameter of the node itself answers null.
    EXPECT_EQ(list->getParentController(), nullptr);
    // Node and property of the operand.
    EXPECT_EQ(parameters->getParameterController("y")->getNodeController(), node(1));
    EXPECT_EQ(parameters->getParameterController("y")->getPropertyDesc(), desc->getInputs().get("y"));
    // The description has no input called "list", so there is no property to return although the
    // operand and its controller exist.
    EXPECT_EQ(list->getPropertyDesc(), nullptr);
}

// Follows the parameters into the node controller. The steps depend on each other: x is erased in
// the middle and stays erased, and the last lines need it gone.
TEST_F(ModuleParametersControllerTest, NodeConnectorsChecksAndResetFollowTheParameters)
{
    MDLGraphNodeImplementationMDLInstance* instance = addMix(1);
    addMix(2);
    ModuleNodeController* target = node(1);
    ModuleNodeController* source = node(2);
    EXPECT_EQ(inputNames(target), (QStringList{"x", "y", "z"}));

    // An operand that refuses connections refuses the link.
    EXPECT_TRUE(source->canConnect("out", "y", target));
    // Changed outside edit(), yet the very next check must refuse. The answer therefore has to
    // come from the operand as it is now and not from something remembered at the first check.
    static_cast<MDLOperandValue*>(instance->operands.itemAt(1))->metaData.acceptConnection.setValueNoHistory(false);
    EXPECT_FALSE(source->canConnect("out", "y", target));

    // An input whose operand leaves loses its connector; it comes back with undo.
    edit([&](Ptv::Data::ModificationContext& context) { instance->operands.eraseRange(context, 0, 1); });
    EXPECT_EQ(inputNames(target), (QStringList{"y", "z"}));
    ASSERT_TRUE(undo());
    EXPECT_EQ(inputNames(target), (QStringList{"x", "y", "z"}));
    ASSERT_TRUE(redo());
    EXPECT_EQ(inputNames(target), (QStringList{"y", "z"}));

    // Reset: the property's default, marked as default value.
    const auto z = target->getParameterController("z");
    // 2 differs both from the stored 0 and from the default 0.25, so the checks below can tell a
    // reset from an untouched value and from an undo that went one step too far.
    ASSERT_TRUE(z->setValue(Value::DataT<float>::create(2.0F), false));
    target->resetParameterValue("z");
    EXPECT_EQ(z->getValue().toTypedString(), Value::DataT<float>::create(0.25F).toTypedString());
    EXPECT_TRUE(z->getIsDefaultValue());
    // Takes back the reset alone: the value returns to 2 and not to 0, which shows that setting
    // and resetting are separate undo steps.
    undoGroup();
    EXPECT_EQ(z->getValue().toTypedString(), Value::DataT<float>::create(2.0F).toTypedString());
    redoGroup();
    EXPECT_EQ(z->getValue().toTypedString(), Value::DataT<float>::create(0.25F).toTypedString());
    // Unknown names change nothing.
    services.executed.clear();
    // The description still has an input x with a default, but its operand was erased above. A
    // reset needs the operand, so this counts as an unknown name.
    target->resetParameterValue("x");
    target->resetParameterValue("missing");
    EXPECT_TRUE(services.executed.isEmpty());
}

// Covers the free functions in three parts: uid and identifier generation, connection tests on a
// hand-built graph, and the builder run on that same graph.
TEST_F(ModuleParametersControllerTest, UidsParameterIdentifiersAndInstanceConnections)
{
    using namespace Zel::ModuleDataControl;
    EXPECT_TRUE(isUidFree({}, 5));
    EXPECT_FALSE(isUidFree({4, 5}, 5));
    // The uid itself is not fixed by the test, only what it must avoid: 0 and the uids already
    // taken. Repeating the call checks this for more than one result.
    for (int i = 0; i < 20; ++i) {
        const std::uint32_t uid = newUid({1, 2, 3});
        EXPECT_NE(uid, 0u);
        EXPECT_TRUE(isUidFree({1, 2, 3}, uid));
    }
    // "$12" is a number already in use, while "$x" and the empty text are no numbers at all and
    // must not upset the search. The result has to be "$" followed by a number other than 12 and
    // 0.
    const std::string identifier = newParameterIdentifier({"$12", "$x", ""});
    // Fatal, because front() and substr(1) below need at least one character after the sign.
    ASSERT_GT(identifier.size(), 1u);
    EXPECT_EQ(identifier.front(), '$');
    bool ok = false;
    const uint number = QString::fromStdString(identifier.substr(1)).toUInt(&ok);
    EXPECT_TRUE(ok);
    EXPECT_NE(number, 12u);
    EXPECT_NE(number, 0u);

    // A graph-instance node 1 whose output "result" feeds node 2's input "in".
    auto* instanceNode = new MDLGraphNode();
    instanceNode->uid.setValueNoHistory(1);
    auto* graphInstance = new MDLGraphNodeImplementationMDLGraphInstance();
    // A bridging ties an output name to a uid: "result" is 7 and "other" is 8. A connection stores
    // the uid, so asking by name has to go through this table.
    for (const auto& [name, uid] : std::vector<std::pair<std::string, std::uint32_t>>{{"result", 7}, {"other", 8}}) {
        auto* bridging = new Ptv::MVXData::Content::OutputBridging();
        bridging->identifier.setValueNoHistory(name);
        bridging->uid.setValueNoHistory(uid);
        graphInstance->outputBridgings.pushBackNoHistory(bridging);
    }
    instanceNode->implementation.setNoHistory(graphInstance);
    // This connection belongs to the instance node and stands for its input "param". The test adds
    // no node with uid 3; the connection alone makes the input count as connected.
    auto* feed = new Ptv::MVXData::Content::Connection();
    feed->identifier.setValueNoHistory("param");
    feed->connRef.setValueNoHistory(3);
    instanceNode->connections.pushBackNoHistory(feed);
    graph->nodes.pushBackNoHistory(instanceNode);
    addNodes({2});
    auto* link = new Ptv::MVXData::Content::Connection();
    link->identifier.setValueNoHistory("in");
    link->connRef.setValueNoHistory(1);
    // connRef names the node and connRefOutput the output within it, so 1 and 7 together mean
    // "result" of the instance node.
    link->connRefOutput.setValueNoHistory(7);
    // Index 1 is node 2, because the instance node was added before it.
    graph->nodes.itemAt(1)->connections.pushBackNoHistory(link);

    EXPECT_TRUE(isInputConnected("param", graphInstance));
    EXPECT_FALSE(isInputConnected("other", graphInstance));
    EXPECT_FALSE(isInputConnected("param", nullptr));
    // The name "result" leads to uid 7, which node 2 refers to. "other" leads to 8, which no
    // connection uses, and "missing" has no bridging to lead anywhere; both count as not
    // connected.
    EXPECT_TRUE(isOutputConnected("result", graphInstance));
    EXPECT_FALSE(isOutputConnected("other", graphInstance));
    EXPECT_FALSE(isOutputConnected("missing", graphInstance));

    // The builder: path, one parameter per graph input, one bridging per output.
    addInput(2, "roughness");
    addOutput(1, "surface");
    // The result is not placed in a graph, so the test owns it and frees it through the
    // unique_ptr.
    std::unique_ptr<MDLGraphNodeImplementationMDLGraphInstance> built(createGraphInstanceImplementation(
        Ptv::Data::DataPointerBox<MDLGraph>(graph),
        [](const Zel::MDLData::Content::MDLInput&) -> MDLOperandBase* { return floatOperand(""); }));
    ASSERT_NE(built, nullptr);
    EXPECT_FALSE(built->path.value().empty());
    ASSERT_EQ(built->operands.size(), 1u);
    EXPECT_EQ(built->operands.itemAt(0)->name.value(), "roughness");
    ASSERT_EQ(built->outputBridgings.size(), 1u);
    EXPECT_EQ(built->outputBridgings.itemAt(0)->identifier.value(), "surface");
    EXPECT_EQ(built->outputBridgings.itemAt(0)->uid.value(), 1u);
}

namespace {

/// The first controller whose live operand has the name, found by a walk.
std::shared_ptr<ModuleParameterController> walkFor(const ModuleParametersController& parameters,
                                                   const std::string& name)
{
    // A plain search from the front serves as the reference for the lookup by name. With duplicate
    // names the lowest position wins, which is the rule the lookup has to match.
    for (int i = 0; i < int(parameters.count()); ++i) {
        const auto controller = parameters.getParameterController(i);
        // The operand is tested first because the name is read from it.
        if (controller->getOperand() && controller->getName() == name)
            return controller;
    }
    return nullptr;
}

// Renames through the context, so the change is recorded for undo and delivered with the
// modification it belongs to.
void renameOperand(Ptv::Data::ModificationContext& context, MDLOperandBase* operand, const std::string& name)
{
    operand->name.setValue(context, name);
}

} // namespace

// After each edit, undo and redo, the lookup by name is compared with walkFor for a fixed set of
// names. As the rows build on each other, names appear, double up and vanish again in the course
// of the table.
TEST_F(ModuleParametersControllerTest, NameLookupsFollowRenamesMovesAndRemovals)
{
    MDLGraphNodeImplementationMDLInstance* instance = addMix(1);
    const auto parameters = node(1)->getParametersController();
    ASSERT_EQ(parameters->count(), 3u);
    auto& operands = instance->operands;
    // Holds the names used at some point of the table and one that never exists. Names that are
    // gone are asked for as well, since a stale answer would show there.
    const std::vector<std::string> asked = {"x", "y", "z", "a", "b", "w", "missing"};
    const auto checkAll = [&](const std::string& label) {
        for (const std::string& name : asked)
            EXPECT_EQ(parameters->getParameterController(name), walkFor(*parameters, name)) << label << ": " << name;
    };
    checkAll("built");

    struct Case
    {
        const char* label;
        std::function<void(Ptv::Data::ModificationContext&)> edit;
    };
    // The list runs x y z, a y z, a y a, y y a, a y y, y y, w y y, w b b. In the third step "a"
    // has to pass from position 0 to 2 while "y" moves forward from 1 to 0.
    const std::vector<Case> cases = {
        {"rename x to a", [&](auto& context) { renameOperand(context, operands.itemAt(0), "a"); }},
        {"rename z to a (a duplicate behind)", [&](auto& context) { renameOperand(context, operands.itemAt(2), "a"); }},
        {"rename the first a to y (a duplicate of y ahead)",
         [&](auto& context) { renameOperand(context, operands.itemAt(0), "y"); }},
        {"move the last to the front", [&](auto& context) { operands.move(context, 2, -2); }},
        {"remove the front", [&](auto& context) { operands.eraseRange(context, 0, 1); }},
        {"insert w at the front", [&](auto& context) { operands.insert(context, 0, floatOperand("w")); }},
        {"rename two in one edit",
         [&](auto& context) {
             // Both renames end on the same name within one modification; "b" must then answer
             // with the controller at position 1, the earlier of the two.
             renameOperand(context, operands.itemAt(1), "b");
             renameOperand(context, operands.itemAt(2), "b");
         }},
    };
    for (const Case& row : cases) {
        edit(row.edit);
        checkAll(std::string(row.label) + ", done");
        ASSERT_TRUE(undo()) << row.label;
        checkAll(std::string(row.label) + ", undone");
        ASSERT_TRUE(redo()) << row.label;
        checkAll(std::string(row.label) + ", redone");
    }
    // The lookups above did find something under each renamed name.
    EXPECT_NE(parameters->getParameterController("b"), nullptr);
    EXPECT_NE(parameters->getParameterController("w"), nullptr);
}

// Looks names up while a modification is still open, between the rename and its delivery. The
// lookup before the edit makes sure the old name had a valid answer first.
TEST_F(ModuleParametersControllerTest, NameGivenInsideAModificationAnswersOnceDelivered)
{
    MDLGraphNodeImplementationMDLInstance* instance = addMix(1);
    const auto parameters = node(1)->getParametersController();
    const auto x = parameters->getParameterController("x");
    ASSERT_NE(x, nullptr);
    // Both start as x, not as null, so the null checks below prove that the lookups inside the
    // edit ran and found nothing.
    std::shared_ptr<ModuleParameterController> underOldName = x;
    std::shared_ptr<ModuleParameterController> underNewName = x;
    edit([&](Ptv::Data::ModificationContext& context) {
        renameOperand(context, instance->operands.itemAt(0), "renamed");
        underOldName = parameters->getParameterController("x");
        underNewName = parameters->getParameterController("renamed");
    });
    // The old name stopped answering at once; the new one waited for the
    // delivery.
    EXPECT_EQ(underOldName, nullptr);
    EXPECT_EQ(underNewName, nullptr);
    // The same controller object answers under the new name: a rename does not replace it.
    EXPECT_EQ(parameters->getParameterController("renamed"), x);
    EXPECT_EQ(parameters->getParameterController("x"), nullptr);
}
