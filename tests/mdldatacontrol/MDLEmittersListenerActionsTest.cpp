// The MDL controllers' signals against every listener action
// (EmitterRowSlotEdits.h): a change below an annotation
// (MDLAnnotationController), annotations inserted into a list
// (MDLAnnotationListController), items inserted into an array operand
// (MDLArrayParameterController) and operands into a node's list
// (MDLParametersController). Each row lives on an MDL graph of its own; a
// listener may end the controller (its last owner lets go) and its
// exception reaches the edit that announced, which is rolled back.
#include "MDLGraphFixture.h"

#include <QRegularExpression>

#include "mdldata/content/MDLGraphNodeImplementationConstant.h"
#include "mdldata/content/MDLGraphNodeImplementationMDLInstance.h"
#include "mdldata/content/MDLOperandArray.h"
#include "mdldatacontrol/MDLAnnotationController.h"
#include "mdldatacontrol/MDLAnnotationListController.h"
#include "mdldatacontrol/MDLArrayParameterController.h"
#include "mdldatacontrol/MDLParametersController.h"

#include "support/HeldEmitterSlotEdits.h"

namespace MDLEmitterRows {

using namespace MDLGraphTesting;
using Zel::MDLData::Content::MDLGraphNodeImplementationConstant;
using Zel::MDLData::Content::MDLGraphNodeImplementationMDLInstance;
using Zel::MDLData::Content::MDLOperandArray;
using namespace Zel::MDLDataControl;

/// The MDL graph world with an annotation "description" on the graph, a
/// constant node (uid 7) holding the float array "list" of two items, and
/// an instance node (uid 9) with the argument "x".
struct World : MDLGraphWorld
{
    World()
    {
        // Built without history, so that the setup is no edit to undo. Each raw object is handed
        // to the list or node that takes it in, and the members below keep plain pointers to some
        // of them.
        graph->annotations.pushBackNoHistory(newAnnotation("::anno::description(string)",
                                                           {{"description", "mdl::string", "first"}}));
        array = new MDLOperandArray();
        array->name.setValueNoHistory("list");
        array->type.setValueNoHistory("float[]");
        for (const char* name : {"a", "b"})
            array->items.pushBackNoHistory(valueOperand(name, "float", "0").release());
        auto* constant = new MDLGraphNodeImplementationConstant();
        constant->operands.pushBackNoHistory(array);
        addNode(7, constant);
        instance = new MDLGraphNodeImplementationMDLInstance();
        instance->mdlPath.setValueNoHistory("mdl::m::f(float)");
        instance->operands.pushBackNoHistory(valueOperand("x", "float", "0").release());
        instanceNode = addNode(9, instance);
        // The destructor counts from position 0, so after this it covers the row's own commands
        // and none of the setup.
        services.executed.clear();
    }
    /// Every command group opened while the row ran was closed, also when
    /// a listener threw.
    ~World()
    {
        // Begin commands carry a title, as in BeginGroupCommand (Set Graph Identifier), and are
        // matched by their prefix; end commands have a fixed name. Unequal counts show a group
        // whose end was skipped, for instance when an exception passed through it.
        const QStringList names = commandsSince(0);
        EXPECT_EQ(names.filter(QRegularExpression("^BeginGroupCommand")).size(), names.count("EndGroupCommand"))
            << "a command group was left open: " << names.join(", ").toStdString();
    }
    void edit(const std::function<void(Ptv::Data::ModificationContext&)>& function)
    {
        // Answering true keeps the change, so what can still make a row's edit fail is an
        // exception, such as one thrown by a listener.
        services.modifier->executeModification(
            [&function](Ptv::Data::ModificationContext& context) {
                function(context);
                return true;
            },
            QStringLiteral("edit"));
    }
    // Index 0 stays the description annotation because the annotation list row appends behind it.
    MDLAnnotation* description() const { return graph->annotations.itemAt(0); }

    MDLOperandArray* array = nullptr;
    MDLGraphNodeImplementationMDLInstance* instance = nullptr;
    MDLGraphNode* instanceNode = nullptr;
};

template <typename Emitter>
using Point = TestSupport::HeldSignalPoint<World, Emitter>;

// Emitter appears only inside the Steps type of Point, from which it can't be deduced, so callers
// have to name it; Signal is deduced from the member pointer.
template <typename Emitter, typename Signal>
TestSupport::EmitterRow row(const char* name, Signal signal, typename Point<Emitter>::Steps steps)
{
    return TestSupport::heldSignalRow<World, Emitter>(name, signal, std::move(steps));
}

// Takes the shared pointer over, so that the held object is the last owner and a listener that
// lets go of it ends the controller in the middle of its signal.
template <typename Emitter>
typename Point<Emitter>::Held ownedBy(std::shared_ptr<Emitter> emitter)
{
    return TestSupport::heldBy<World>(std::move(emitter));
}

std::string numbered(const char* stem, int n)
{
    return stem + std::to_string(n);
}

const std::vector<TestSupport::EmitterRow>& mdlControllerRows()
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid. A
    // row has two steps: the first makes the controller on the given World, the second performs
    // edit number n, which has to set off the signal named in the row.
    static const std::vector<TestSupport::EmitterRow> rows = {
        row<MDLAnnotationController>(
            "MDLAnnotationController parameters modified", &MDLAnnotationController::parametersModified,
            Point<MDLAnnotationController>::Steps(
                [](World& world) {
                    return ownedBy(MDLAnnotationController::create(
                        MDLAnnotationController::AnnotationBox(world.description())));
                },
                [](World& world, MDLAnnotationController&, int n) {
                    world.edit([&](Ptv::Data::ModificationContext& context) {
                        // The cast is unchecked: it relies on the argument that World gave this
                        // annotation being a plain value. Another kind of operand at index 0 would
                        // make it undefined behaviour.
                        auto* argument = static_cast<Zel::MDLData::Content::MDLOperandValue*>(
                            world.description()->arguments.itemAt(0));
                        // The text changes with n and differs from the initial first, so each edit
                        // is a real change of the value.
                        argument->value.setValue(context, numbered("text ", n));
                    });
                })),
        row<MDLAnnotationListController>(
            "MDLAnnotationListController list changed", &MDLAnnotationListController::signalListChanged,
            Point<MDLAnnotationListController>::Steps(
                [](World& world) {
                    return ownedBy(MDLAnnotationListController::create(
                        MDLAnnotationListController::ListBox(&world.graph->annotations)));
                },
                [](World& world, MDLAnnotationListController&, int n) {
                    world.edit([&](Ptv::Data::ModificationContext& context) {
                        // The edit goes to the graph's list and not through the controller, which
                        // has to notice it by following the data.
                        world.graph->annotations.pushBack(
                            context, newAnnotation("::anno::author(string)", {{"name", "mdl::string", numbered("a", n)}}));
                    });
                })),
        row<MDLArrayParameterController>(
            "MDLArrayParameterController item list", &MDLArrayParameterController::signalItemListChanged,
            Point<MDLArrayParameterController>::Steps(
                [](World& world) {
                    return ownedBy(std::make_shared<MDLArrayParameterController>(
                        MDLArrayParameterController::OperandBox(world.array)));
                },
                [](World& world, MDLArrayParameterController&, int n) {
                    world.edit([&](Ptv::Data::ModificationContext& context) {
                        // release gives up the new operand so that the array can take it in; for n
                        // = 1 it lands behind a and b as i1.
                        world.array->items.pushBack(context, valueOperand(numbered("i", n), "float", "0").release());
                    });
                })),
        row<MDLParametersController>(
            "MDLParametersController item list", &MDLParametersController::signalItemListChanged,
            Point<MDLParametersController>::Steps(
                [](World& world) {
                    // The controller is given the node, while the edit below works on the operands
                    // of that node's implementation, so the signal shows that it follows the list
                    // inside.
                    return ownedBy(
                        MDLParametersController::create(MDLParametersController::NodeBox(world.instanceNode)));
                },
                [](World& world, MDLParametersController&, int n) {
                    world.edit([&](Ptv::Data::ModificationContext& context) {
                        world.instance->operands.pushBack(context,
                                                          valueOperand(numbered("p", n), "float", "0").release());
                    });
                })),
    };
    return rows;
}

} // namespace MDLEmitterRows

using MDLEmitterRows::mdlControllerRows;

// The macro stands at global scope, hence the using declaration above it.
KESTRUNE_LISTENER_ACTION_TABLE(MDLEmittersListenerActionsTest, mdlControllerRows);
