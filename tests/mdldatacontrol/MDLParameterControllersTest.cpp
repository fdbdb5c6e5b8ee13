// Node parameters: type-checked writes, nested parameters, array items as
// undo steps, and the parameter list of a node following its operands.
#include "MDLGraphFixture.h"

#include "iray/types/MDLFloat.h"
#include "iray/types/MDLString.h"
#include "data/ModificationContext.h"
#include "mdldata/content/MDLGraphNodeImplementationConstant.h"
#include "mdldata/content/MDLGraphNodeImplementationMDLInstance.h"
#include "mdldata/content/MDLGraphNodeImplementationMVXInstance.h"
#include "mdldata/content/MDLGraphNodeImplementationPassthrough.h"
#include "mdldata/content/MDLGraphNodeImplementationSelector.h"
#include "mdldata/content/MDLOperandArray.h"
#include "mdldata/content/MDLOperandStruct.h"
#include "mdldatacontrol/MDLArrayParameterController.h"
#include "mdldatacontrol/MDLParameterController.h"
#include "mdldatacontrol/MDLParametersController.h"

using namespace MDLGraphTesting;
using Zel::MDLData::Content::MDLGraphNodeImplementationConstant;
using Zel::MDLData::Content::MDLGraphNodeImplementationMDLInstance;
using Zel::MDLData::Content::MDLOperandArray;
using Zel::MDLData::Content::MDLOperandStruct;
using Zel::MDLDataControl::MDLArrayParameterController;
using Zel::MDLDataControl::MDLParameterController;
using Zel::MDLDataControl::MDLParametersController;

namespace {

// Takes ownership of the items, which arrive as raw pointers so that calls can be nested inside
// one another to write down a whole tree.
std::unique_ptr<MDLOperandArray> arrayOf(const std::string& name, const std::string& type,
                                         std::vector<MDLOperandBase*> items)
{
    auto array = std::make_unique<MDLOperandArray>();
    array->name.setValueNoHistory(name);
    array->type.setValueNoHistory(type);
    for (MDLOperandBase* item : items)
        array->items.pushBackNoHistory(item);
    return array;
}

// Returns an owning raw pointer, meant to be passed directly into the item or member list of the
// operand around it.
MDLOperandStruct* structOf(const std::string& name, const std::string& type, std::vector<MDLOperandBase*> members)
{
    auto* structure = new MDLOperandStruct();
    structure->name.setValueNoHistory(name);
    structure->type.setValueNoHistory(type);
    for (MDLOperandBase* member : members)
        structure->members.pushBackNoHistory(member);
    return structure;
}

MDLOperandBase* value(const std::string& name, const std::string& type = "float", const std::string& text = "0")
{
    return valueOperand(name, type, text).release();
}

/// A constant node (uid 7) holding the operand; its node controller's
/// parameter.
std::shared_ptr<MDLParameterController> constantParameter(MDLGraphWorld& world, MDLOperandBase* operand)
{
    auto* constant = new MDLGraphNodeImplementationConstant();
    constant->operands.pushBackNoHistory(operand);
    world.addNode(7, constant);
    // The parameter is reached through the node's controller, as other code would reach it. Null
    // comes back if the world has no constant controller for this uid, so callers assert the
    // result first.
    MDLGraphNodeControllerConstant* node = world.constant(7);
    return node ? node->getParameterController() : nullptr;
}

// Reads the stored operands and not the controllers, so it shows what was really written to the
// graph.
std::vector<std::string> itemNames(const MDLOperandArray& array)
{
    std::vector<std::string> names;
    for (const MDLOperandBase* item : array.items.items())
        names.push_back(item->name.value());
    return names;
}

/// The nested operand tree of the lookups: a list of layers holding a
/// layer "x" (weight, tint, count, and a member "y"), a float "y", and a
/// struct "z" whose stored type is no struct type, holding "hidden".
MDLOperandBase* layerTree()
{
    // Both this layer and the list itself hold a "y", so a lookup of that name shows in which
    // order a search visits the tree.
    auto* x = structOf("x", "mdl::types::layer", {value("weight"), value("tint", "color", "color(0)"), value("y")});
    // The operand is a struct but its type text says "float". A search that goes by types stops
    // here, and one that follows the stored operands goes on to "hidden".
    auto* z = structOf("z", "float", {value("hidden")});
    return arrayOf("list", "mdl::types::layer[]", {x, value("y"), z}).release();
}

// Gives the tests that need a renderer a suite name of their own. Type checks and item types work
// only when the stored type texts can be resolved.
class ParameterWrites : public MDLRendererTest
{
};

} // namespace

TEST_F(ParameterWrites, ArrayItemsAreInsertedMovedAndRemovedOneStepEach)
{
    auto* array = arrayOf("list", "float[]", {value("a"), value("b")}).release();
    // The array keeps its address when the node takes it over, so the raw pointer can be used
    // below to read the stored items behind the controller's back.
    const auto parameter = std::dynamic_pointer_cast<MDLArrayParameterController>(constantParameter(*world, array));
    ASSERT_TRUE(parameter);
    int signals = 0;
    QObject::connect(parameter.get(), &MDLArrayParameterController::signalItemListChanged, [&signals] { ++signals; });

    qsizetype mark = world->mark();
    // Position 2 equals the item count, which is allowed and appends. Valid positions for an
    // insertion run from 0 up to and including the count.
    const auto inserted = parameter->insertItem(2);
    ASSERT_TRUE(inserted);
    EXPECT_EQ(world->commandsSince(mark), QStringList{"Add new MDL parameter in array"});
    EXPECT_EQ(signals, 1);
    ASSERT_EQ(array->items.size(), 3u);
    const std::string added = array->items.itemAt(2)->name.value();
    // The generated name ends in the position of the insertion. The rest depends on the clock, so
    // the test remembers the whole name for the comparisons below.
    EXPECT_EQ(added.back(), '2');
    EXPECT_EQ(inserted->getName(), added);
    // A new array item can be linked to another node straight away, and it starts with the default
    // of the item type.
    EXPECT_TRUE(inserted->getAcceptConnection());
    EXPECT_EQ(inserted->getValue()->toString(), "0");

    // Past the count: nothing.
    mark = world->mark();
    // There are three items now, so 3 would still do for an insertion but 4 does not. For moving
    // and removing, 2 is the last valid position. None of the three calls may leave an empty undo
    // step behind.
    EXPECT_FALSE(parameter->insertItem(4));
    parameter->moveItem(0, 3);
    parameter->removeItem(3);
    EXPECT_EQ(world->commandsSince(mark), QStringList());

    // The second number is the position the item has after the move and not a distance: "a" goes
    // from 0 to 2, and the other two close up.
    parameter->moveItem(0, 2);
    EXPECT_EQ(world->commandsSince(mark), QStringList{"Move MDL parameter in array"});
    EXPECT_EQ(itemNames(*array), (std::vector<std::string>{"b", added, "a"}));
    EXPECT_EQ(signals, 2);
    parameter->moveItem(1, 1);
    // Moving an item onto its own place changes nothing in the order but is still recorded as a
    // step, so two commands now stand behind the mark.
    EXPECT_EQ(world->commandsSince(mark).size(), 2);
    EXPECT_EQ(itemNames(*array), (std::vector<std::string>{"b", added, "a"}));

    mark = world->mark();
    parameter->removeItem(0);
    EXPECT_EQ(world->commandsSince(mark), QStringList{"Remove MDL parameter in array"});
    EXPECT_EQ(itemNames(*array), (std::vector<std::string>{added, "a"}));
    // Taken after the removal has been signalled, so that undo and redo must each add exactly one
    // signal to it. A view that listens to the signal therefore follows history as well as direct
    // edits.
    const int before = signals;
    world->undoSince(mark);
    EXPECT_EQ(itemNames(*array), (std::vector<std::string>{"b", added, "a"}));
    EXPECT_EQ(signals, before + 1);
    world->redoUndone();
    EXPECT_EQ(itemNames(*array), (std::vector<std::string>{added, "a"}));
    EXPECT_EQ(signals, before + 2);
}

TEST_F(ParameterWrites, ValuesAreCheckedAgainstTheParameterType)
{
    const auto parameter = constantParameter(*world, value("weight", "float", "0.5"));
    ASSERT_TRUE(parameter);
    EXPECT_EQ(parameter->getNodeController(), world->constant(7));
    qsizetype mark = world->mark();
    // A string does not fit the float type and is refused before a command is made.
    EXPECT_FALSE(parameter->setValue(Ptv::IRay::MDLString::create("text"), false));
    EXPECT_EQ(world->commandsSince(mark), QStringList());
    EXPECT_TRUE(parameter->setValue(Ptv::IRay::MDLFloat::create(2.0f), false, world->constant(7)));
    EXPECT_EQ(parameter->getValue()->toString(), "2");
    // Only arrays have an item type, so a plain float parameter answers with null.
    EXPECT_FALSE(parameter->getItemType());
    EXPECT_FALSE(parameter->getEvaluatedValue()) << "no evaluator component is registered";
}

TEST_F(ParameterWrites, NestedParametersAreFoundDepthFirst)
{
    const auto list = constantParameter(*world, layerTree());
    ASSERT_TRUE(list);
    // The type text "mdl::types::layer[]" gives the element type, without the brackets.
    EXPECT_EQ(list->getItemType()->getName().str(), "mdl::types::layer");
    // A child's own name is checked before its children, and the first
    // child is searched through before its siblings.
    const auto y = list->findMemberParameter("y");
    ASSERT_TRUE(y);
    ASSERT_TRUE(y->getParent());
    // The children are x, y and z. "x" does not match, so its members are searched next, and the
    // "y" among them is found before the search gets to the "y" beside it.
    EXPECT_EQ(y->getParent()->getName(), "x");
    ASSERT_TRUE(list->findMemberParameter("weight"));
    EXPECT_EQ(list->findMemberParameter("weight")->getName(), "weight");
    // Only struct and array types are descended into by the typed search.
    EXPECT_FALSE(list->findMemberParameter("hidden"));
    // This search follows the stored operands without asking for their types, so the float type
    // written on "z" does not keep it out.
    ASSERT_TRUE(list->findDescendantParameter("hidden"));
    EXPECT_FALSE(list->findDescendantParameter("nothing"));
}

TEST_F(MDLGraphTest, ParametersWithoutRenderer)
{
    auto* array = arrayOf("list", "float[]", {value("a")}).release();
    // The kind of controller follows from the kind of operand, so an array gets its array
    // controller even though its type cannot be resolved.
    const auto parameter = std::dynamic_pointer_cast<MDLArrayParameterController>(constantParameter(world, array));
    ASSERT_TRUE(parameter);
    const qsizetype mark = world.mark();
    // The position is valid, but without an item type there is no default value to build the new
    // item from, so nothing is inserted.
    EXPECT_FALSE(parameter->insertItem(0));
    EXPECT_FALSE(parameter->setValue(Ptv::IRay::MDLFloat::create(1.0f), false));
    EXPECT_EQ(world.commandsSince(mark), QStringList());
    EXPECT_FALSE(parameter->getItemType());
    EXPECT_FALSE(parameter->getType());
    EXPECT_FALSE(parameter->getEvaluatedValue());
}

TEST_F(MDLGraphTest, NavigationWithoutRendererStaysAmongDirectChildren)
{
    const auto list = constantParameter(world, layerTree());
    ASSERT_TRUE(list);
    const auto children = list->getChildren();
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0]->getName(), "x");
    EXPECT_EQ(children[2]->getName(), "z");
    EXPECT_TRUE(children[1]->getChildren().empty());
    EXPECT_EQ(list->getChild(-1)->getName(), "z");
    EXPECT_FALSE(list->getChild(3));
    EXPECT_FALSE(list->getParent());
    ASSERT_TRUE(list->findMemberParameter("y"));
    // A parent that has no parent itself must be the list, which proves that the sibling was found
    // and not the member inside "x".
    EXPECT_FALSE(list->findMemberParameter("y")->getParent()->getParent()) << "the direct child, not the member of x";
    // Without a renderer "x" is not known to be a struct, so the typed search does not go into it.
    // The untyped search on the next line reaches the same member.
    EXPECT_FALSE(list->findMemberParameter("weight"));
    EXPECT_TRUE(list->findDescendantParameter("weight"));
    EXPECT_TRUE(std::dynamic_pointer_cast<MDLArrayParameterController>(list));
    EXPECT_FALSE(std::dynamic_pointer_cast<MDLArrayParameterController>(children[0]));
}

// ---- The parameter list of a node -------------------------------------------

namespace {

// Works without a renderer, since the list is built from the stored operands alone. A test calls
// instanceWith() before anything else, because names() and the signal count depend on the
// controller created there.
class ParameterList : public MDLGraphTest
{
protected:
    /// An instance node (uid 9) with arguments named by the texts.
    MDLGraphNodeImplementationMDLInstance* instanceWith(const std::vector<std::string>& names)
    {
        auto* instance = new MDLGraphNodeImplementationMDLInstance();
        instance->mdlPath.setValueNoHistory("mdl::m::f(float)");
        for (const std::string& name : names)
            instance->operands.pushBackNoHistory(value(name));
        node = world.addNode(9, instance);
        // The arguments are in place before the controller is created, and the signal is connected
        // after that, so the count covers later edits only.
        parameters = MDLParametersController::create(MDLParametersController::NodeBox(node));
        QObject::connect(parameters.get(), &MDLParametersController::signalItemListChanged, [this] { ++signals; });
        return instance;
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> result;
        for (const auto& parameter : parameters->getParameters())
            result.push_back(parameter->getName());
        return result;
    }
    // Every call is one modification and so one undo step. The parameter list catches up when the
    // modification is delivered, which means a function that makes two changes is seen as one
    // edit.
    void edit(const std::function<void(Ptv::Data::ModificationContext&)>& function)
    {
        world.services.modifier->executeModification(
            [&function](Ptv::Data::ModificationContext& context) {
                function(context);
                return true;
            },
            QStringLiteral("edit"));
    }

    MDLGraphNode* node = nullptr;
    std::shared_ptr<MDLParametersController> parameters;
    int signals = 0;
};

} // namespace

TEST_F(ParameterList, FollowsTheArgumentsOfAnInstance)
{
    auto* instance = instanceWith({"a", "b", "c", "d"});
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "b", "c", "d"}));
    // Kept to compare identity later. Holding on to it also keeps its address from being used
    // again for a new controller, which would make the inequality below meaningless.
    const auto firstB = parameters->getParameter("b");

    edit([&](Ptv::Data::ModificationContext& context) { instance->operands.insert(context, 0, value("z")); });
    EXPECT_EQ(names(), (std::vector<std::string>{"z", "a", "b", "c", "d"}));
    EXPECT_EQ(signals, 1);
    // Inserting in front shifts the position of "b" but must not replace its controller, because
    // others may be holding it.
    EXPECT_EQ(parameters->getParameter("b"), firstB);

    // The argument at 3 moved to 1.
    edit([&](Ptv::Data::ModificationContext& context) { instance->operands.move(context, 3, -2); });
    // The operand list's move takes a distance and not a target: 3 and -2 give position 1, so "c"
    // lands right behind "z".
    EXPECT_EQ(names(), (std::vector<std::string>{"z", "c", "a", "b", "d"}));

    // Removed and inserted again: a new controller.
    edit([&](Ptv::Data::ModificationContext& context) {
        MDLOperandBase* b = instance->operands.itemAt(3);
        instance->operands.eraseObject(context, b);
    });
    edit([&](Ptv::Data::ModificationContext& context) { instance->operands.insert(context, 3, value("b")); });
    EXPECT_EQ(names(), (std::vector<std::string>{"z", "c", "a", "b", "d"}));
    // Name and position are the same as before, but the operand is a new object, and controllers
    // belong to operands and not to names.
    EXPECT_NE(parameters->getParameter("b"), firstB);

    // Two of one name: the lower position answers.
    edit([&](Ptv::Data::ModificationContext& context) { instance->operands.pushBack(context, value("a")); });
    // The list reads z, c, a, b, d, a at this point, so "a" stands at 2 and 5 and the one at 2 has
    // to answer.
    EXPECT_EQ(parameters->getParameter("a"), parameters->getParameters()[2]);
    // Names are compared with upper and lower case kept apart.
    EXPECT_FALSE(parameters->getParameter("A"));
    // Five edits have been made: insert, move, erase, insert and append. Each one gives one
    // signal.
    EXPECT_EQ(signals, 5);

    world.undoSince(0);
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST_F(ParameterList, OtherKindsHaveNoneAndConstantsReadTheirValueOnce)
{
    using namespace Zel::MDLData::Content;
    for (Ptv::Data::BaseObject* implementation : std::vector<Ptv::Data::BaseObject*>{
             new MDLGraphNodeImplementationSelector(), new MDLGraphNodeImplementationPassthrough(),
             new MDLGraphNodeImplementationMVXInstance()}) {
        // The node count grows with every pass, so each node receives a uid of its own.
        MDLGraphNode* other = world.addNode(20 + std::uint32_t(world.graph->nodes.size()), implementation);
        const auto none = MDLParametersController::create(MDLParametersController::NodeBox(other));
        EXPECT_TRUE(none->getParameters().isEmpty());
        EXPECT_FALSE(none->getParameter("a"));
    }

    MDLGraphNode* constantNode = world.addConstant(30, "weight", "float", "1");
    const auto constantParameters = MDLParametersController::create(MDLParametersController::NodeBox(constantNode));
    ASSERT_EQ(constantParameters->getParameters().size(), 1);
    auto* constant = constantNode->implementation.childAs<MDLGraphNodeImplementationConstant>();
    edit([&](Ptv::Data::ModificationContext& context) { constant->operands.pushBack(context, value("extra")); });
    // The second operand is in the graph, but the list of a constant is not extended by it. Only
    // the operand present when the list was built is shown, unlike with the arguments of an
    // instance.
    EXPECT_EQ(constantParameters->getParameters().size(), 1);
}

namespace {

/// The first parameter whose live operand has the name, found by a walk.
std::shared_ptr<Zel::MDLDataControl::MDLParameterController> walkFor(const MDLParametersController& parameters,
                                                                     const std::string& name)
{
    // Serves as the plain reference for the lookup by name: the first match in list order wins. A
    // parameter whose operand is gone is skipped before its name is asked for.
    for (const auto& parameter : parameters.getParameters()) {
        if (parameter->getOperand() && parameter->getName() == name)
            return parameter;
    }
    return nullptr;
}

} // namespace

TEST_F(ParameterList, NameLookupsFollowRenamesMovesAndRemovals)
{
    auto* instance = instanceWith({"a", "b", "c"});
    MDLGraphNode* constantNode = world.addConstant(30, "weight", "float", "1");
    const auto constantParameters = MDLParametersController::create(MDLParametersController::NodeBox(constantNode));
    auto* constant = constantNode->implementation.childAs<Zel::MDLData::Content::MDLGraphNodeImplementationConstant>();
    auto& operands = instance->operands;
    // Holds names that exist at the start, names that appear only through the edits, and one that
    // is never given, so that stale hits are noticed as well as missing ones.
    const std::vector<std::string> asked = {"a", "b", "c", "d", "e", "weight", "heavy", "missing"};
    const auto checkAll = [&](const std::string& label) {
        for (const std::string& name : asked) {
            // The two results are compared as controllers and not by name, so with duplicates the
            // lookup must pick the very one that the walk finds first.
            EXPECT_EQ(parameters->getParameter(name), walkFor(*parameters, name)) << label << ": " << name;
            EXPECT_EQ(constantParameters->getParameter(name), walkFor(*constantParameters, name))
                << label << ", constant: " << name;
        }
    };
    const auto rename = [](Ptv::Data::ModificationContext& context, MDLOperandBase* operand, const std::string& name) {
        operand->name.setValue(context, name);
    };
    checkAll("built");

    struct Case
    {
        const char* label;
        std::function<void(Ptv::Data::ModificationContext&)> edit;
    };
    // Each case builds on the one before it. The arguments go from a b c to d b c, d b d, b b d,
    // then with the last one moved to the front d b b, after the removal b b, then e b b, and
    // finally e c c.
    const std::vector<Case> cases = {
        {"rename a to d", [&](auto& context) { rename(context, operands.itemAt(0), "d"); }},
        {"rename c to d (a duplicate behind)", [&](auto& context) { rename(context, operands.itemAt(2), "d"); }},
        {"rename the first d to b (a duplicate of b ahead)",
         [&](auto& context) { rename(context, operands.itemAt(0), "b"); }},
        {"rename the constant's value", [&](auto& context) { rename(context, constant->operands.itemAt(0), "heavy"); }},
        {"move the last to the front", [&](auto& context) { operands.move(context, 2, -2); }},
        {"remove the front", [&](auto& context) { operands.eraseRange(context, 0, 1); }},
        {"insert e at the front", [&](auto& context) { operands.insert(context, 0, value("e")); }},
        {"rename two in one edit",
         [&](auto& context) {
             // Both renames arrive in a single delivery, after which "b" must answer with nothing
             // and "c" with the lower of the two positions.
             rename(context, operands.itemAt(1), "c");
             rename(context, operands.itemAt(2), "c");
         }},
    };
    for (const Case& row : cases) {
        const qsizetype mark = world.mark();
        edit(row.edit);
        checkAll(std::string(row.label) + ", done");
        world.undoSince(mark);
        checkAll(std::string(row.label) + ", undone");
        // The edit is applied again before the next case, which counts on finding its result.
        world.redoUndone();
        checkAll(std::string(row.label) + ", redone");
    }
    // Without these two checks the comparisons would also hold if both sides gave null for every
    // name.
    EXPECT_NE(parameters->getParameter("c"), nullptr);
    EXPECT_NE(constantParameters->getParameter("heavy"), nullptr);
}

TEST_F(ParameterList, NameGivenInsideAModificationAnswersOnceDelivered)
{
    auto* instance = instanceWith({"a", "b"});
    const auto a = parameters->getParameter("a");
    ASSERT_NE(a, nullptr);
    // Both start out as a controller that is not null, so the null checks below can pass only if
    // the lookups inside the modification really ran.
    std::shared_ptr<Zel::MDLDataControl::MDLParameterController> underOldName = a;
    std::shared_ptr<Zel::MDLDataControl::MDLParameterController> underNewName = a;
    edit([&](Ptv::Data::ModificationContext& context) {
        instance->operands.itemAt(0)->name.setValue(context, "renamed");
        underOldName = parameters->getParameter("a");
        underNewName = parameters->getParameter("renamed");
    });
    // The old name stopped answering at once; the new one waited for the
    // delivery.
    EXPECT_EQ(underOldName, nullptr);
    EXPECT_EQ(underNewName, nullptr);
    // The rename does not replace the controller: the one first found as "a" now answers to the
    // new name.
    EXPECT_EQ(parameters->getParameter("renamed"), a);
    EXPECT_EQ(parameters->getParameter("a"), nullptr);
}
