// The module controllers' signals against every listener action
// (EmitterRowSlotEdits.h): an annotation's value edited through its
// controller and followed in its list (ModuleAnnotationController), a range
// controller made (ModuleAnnotationListController), the nodes of interest
// (ModuleGraphController), an evaluator's results (ModuleNodeEvaluator), an
// operand's value, type, name and flags (ModuleOperandBaseController), a
// node's parameter list (ModuleParametersController) and a range that
// changed under a graph input (ModuleRangedValueController). Each row lives
// on a module graph of its own; a listener may end the emitter (its owners
// let go, or the graph's controllers are closed), and its exception reaches
// the call that announced.
#include "ModuleGraphFixture.h"

#include <QRegularExpression>

#include "mdldata/content/MDLGraphNodeImplementationMDLInstance.h"
#include "mdldata/content/MDLOperandValue.h"
#include "module/CustomModule.h"
#include "module/PluginDesc.h"
#include "module/PluginDescMgr.h"
#include "module/PropertyDesc.h"
#include "module/ValueDataT.h"
#include "moduledatacontrol/ControllerCache.h"
#include "moduledatacontrol/ModuleAnnotationController.h"
#include "moduledatacontrol/ModuleAnnotationListController.h"
#include "moduledatacontrol/ModuleNodeEvaluator.h"
#include "moduledatacontrol/ModuleOperandBaseController.h"
#include "moduledatacontrol/ModuleOperandController.h"
#include "moduledatacontrol/ModuleParametersController.h"
#include "moduledatacontrol/ModuleRangeAnnotationController.h"
#include "moduledatacontrol/ModuleRangedValueController.h"

#include "support/HeldEmitterSlotEdits.h"

using namespace ModuleGraphFixture;
using Ptv::Module::Type;
using Ptv::Module::Value;
using Zel::MDLData::Content::MDLAnnotation;
using Zel::MDLData::Content::MDLGraphNodeImplementationMDLInstance;
using Zel::MDLData::Content::MDLInput;
using Zel::MDLData::Content::MDLOperandValue;
using namespace Zel::ModuleDataControl;

namespace ModuleEmitterRows {

Value integer(int value)
{
    return Value::DataT<int>::create(value);
}

// Type and value texts come from the same value, so they agree. The operand accepts connections
// from the start, and the row that toggles that flag begins from there. The caller has to hand the
// operand to a list.
MDLOperandValue* valueOperand(const std::string& name, const Value& value)
{
    auto* operand = new MDLOperandValue();
    operand->name.setValueNoHistory(name);
    operand->type.setValueNoHistory(value.getType().toString());
    operand->value.setValueNoHistory(value.toTypedString(nullptr, true));
    operand->metaData.acceptConnection.setValueNoHistory(true);
    return operand;
}

// The bounds are stored as argument 0 for the minimum and 1 for the maximum; setBound in World
// reaches the maximum by that index.
MDLAnnotation* rangeAnnotation(bool soft, int min, int max)
{
    const std::string type = Type(Type::KindInt).toString();
    auto* annotation = new MDLAnnotation();
    annotation->mdlPath.setValueNoHistory(std::string(soft ? "mdl::anno::soft_range(" : "mdl::anno::hard_range(")
                                          + type + "," + type + ")");
    annotation->arguments.pushBackNoHistory(valueOperand("min", integer(min)));
    annotation->arguments.pushBackNoHistory(valueOperand("max", integer(max)));
    return annotation;
}

/// The module graph "shader" of the package "lib" with node 1, an instance
/// of "::lib::mix" whose one operand "v" holds an int; with `exposed`, the
/// node is a graph input whose hard range is 0..100 and soft range 0..50.
struct World : ModuleGraphTest
{
    // Makes a complete small document for a single row. The node is added after the controller
    // exists, as an edit, so the controller learns of it the way it would in use.
    explicit World(bool exposed = false)
    {
        // The setting is static and outlives this object, so it is written for both values of
        // exposed and never carried over from the world of an earlier row.
        TestGraphController::graphInput = exposed;
        auto module = std::make_shared<Ptv::Module::CustomModule>("::lib", "/lib.mdl");
        auto desc = std::make_shared<Ptv::Module::PluginDesc>("::lib::mix", "module_graph_instance");
        desc->addInput(std::make_shared<Ptv::Module::PropertyDesc>("v", Type(Type::KindInt)));
        desc->addOutput(std::make_shared<Ptv::Module::PropertyDesc>("out", Type(Type::KindInt)));
        EXPECT_TRUE(module->getPluginDescMgr()->addPluginDesc(desc));
        TestGraphController::definition = makeDefinition({module});

        node = new MDLGraphNode();
        node->uid.setValueNoHistory(1);
        instance = new MDLGraphNodeImplementationMDLInstance();
        instance->mdlPath.setValueNoHistory("::lib::mix");
        operand = valueOperand("v", integer(3));
        instance->operands.pushBackNoHistory(operand);
        node->implementation.setNoHistory(instance);
        EXPECT_NE(controller(), nullptr);
        // From here on the graph holds the node with its implementation and operand; the members
        // node, instance and operand are plain pointers into it.
        edit([&](Ptv::Data::ModificationContext& context) { graph->nodes.pushBack(context, node); });
        if (exposed) {
            // Exposing the node creates the graph input, which is the last and single entry of the
            // list. The annotations go in hard first and soft second, the positions 0 and 1 that
            // setBound counts on, and the range check is updated once both are there.
            nodeController()->setIsGraphInput(true);
            EXPECT_FALSE(graph->inputs.empty());
            input = static_cast<MDLInput*>(graph->inputs.back());
            input->annotations.pushBackNoHistory(rangeAnnotation(false, 0, 100));
            input->annotations.pushBackNoHistory(rangeAnnotation(true, 0, 50));
            nodeController()->updateRangeChecking();
        }
        // Forgets the commands of the setup, so the destructor counts just the groups opened by
        // the row.
        services.executed.clear();
    }
    /// Every command group opened while the row ran was closed, also when
    /// a listener threw.
    ~World() override
    {
        // Opening commands carry a text after their name, as in "BeginGroupCommand (...)", so they
        // are matched by their beginning, while the closing ones are matched whole. The numbers
        // have to be equal, and a row without any group passes with 0 and 0.
        const QStringList names = commandNames();
        EXPECT_EQ(names.filter(QRegularExpression("^BeginGroupCommand")).size(), names.count("EndGroupCommand"))
            << "a command group was left open: " << names.join(", ").toStdString();
    }
    // The empty body makes World a concrete class, so a row can create it as an ordinary object
    // although it derives from a test fixture.
    void TestBody() override {}
    using ModuleGraphTest::controller;
    using ModuleGraphTest::edit;
    using ModuleGraphTest::graph;
    using ModuleGraphTest::services;

    // Looked up on each call and not stored, because a listener may close the graph's controllers
    // while a row runs. Null when node 1 has no controller of this type.
    ModuleNodeController* nodeController()
    {
        return dynamic_cast<ModuleNodeController*>(controller()->findNodeController(1));
    }
    /// Closes the graph's controller, as the holder of the component that
    /// made it may.
    void closeView()
    {
        // Takes the controller from the cache, so it has to exist already. Deleting it also ends
        // the controllers it owns, which is how the rows using closedWithTheView get rid of their
        // emitter.
        auto* graphController = findCachedController(ControllerObjectBox(graph));
        ASSERT_NE(graphController, nullptr);
        delete graphController;
    }
    /// Sets the "max" bound of the input's range annotation.
    void setBound(bool soft, int max)
    {
        // Works just in a world made with exposed set, since input is null otherwise. The change
        // is a recorded edit, so it reaches the controllers like any other change of the document.
        edit([&](Ptv::Data::ModificationContext& context) {
            auto* bound =
                static_cast<MDLOperandValue*>(input->annotations.itemAt(soft ? 1 : 0)->arguments.itemAt(1));
            bound->value.setValue(context, integer(max).toTypedString(nullptr, true));
        });
    }

    MDLGraphNode* node = nullptr;
    MDLGraphNodeImplementationMDLInstance* instance = nullptr;
    MDLOperandValue* operand = nullptr;
    // Stays null unless the world was made with exposed set.
    MDLInput* input = nullptr;
};

template <typename Emitter>
using Point = TestSupport::HeldSignalPoint<World, Emitter>;

// The type of steps depends on Emitter in a way the compiler can't deduce from, so each call names
// the emitter type while the signal's type is deduced. This also lets a row pair a derived emitter
// with a signal declared in its base class.
template <typename Emitter, typename Signal>
TestSupport::EmitterRow row(const char* name, Signal signal, typename Point<Emitter>::Steps steps)
{
    return TestSupport::heldSignalRow<World, Emitter>(name, signal, std::move(steps));
}

// For emitters held by shared pointers: the held entry keeps the emitter and, if given, a second
// object that owns it too. Dropping the emitter means letting go of both.
template <typename Emitter>
typename Point<Emitter>::Held ownedBy(std::shared_ptr<Emitter> emitter, std::shared_ptr<void> others = {})
{
    return TestSupport::heldBy<World>(std::move(emitter), std::move(others));
}

/// An emitter the graph's controllers own: dropping closes them.
template <typename Emitter>
typename Point<Emitter>::Held closedWithTheView(World& world, Emitter* emitter)
{
    // The owner part is left empty because the test holds no share of the emitter; the function
    // closes the graph's controller instead. It captures world by reference, so the world has to
    // outlive the held entry.
    return {emitter, {}, [&world] { world.closeView(); }};
}

/// The description annotation's controller of the graph's list; the list
/// controller is one of its owners.
Point<ModuleAnnotationController>::Held descriptionController(World& world)
{
    // The list controller is passed on as a second owner. It stays alive while the row runs, so
    // the annotation's controller can go on following its list, and it is released together with
    // the emitter.
    auto list = ModuleAnnotationListController::create(
        ModuleAnnotationListController::AnnotationListBox(&world.graph->annotations));
    return ownedBy(list->getDescriptionAnnotation(), list);
}

Value text(const std::string& content)
{
    return Value::DataT<std::string>::create(content);
}

/// A description annotation of the text, made without history.
MDLAnnotation* describing(const std::string& content)
{
    auto* annotation = new MDLAnnotation();
    annotation->mdlPath.setValueNoHistory("mdl::anno::description(string)");
    annotation->arguments.pushBackNoHistory(valueOperand("description", text(content)));
    return annotation;
}

/// An evaluator whose evaluation announces a new value of its output.
class AnnouncingEvaluator : public ModuleNodeEvaluator
{
public:
    // Refers to the world's node alone; the other parts of the reference stay empty.
    explicit AnnouncingEvaluator(MDLGraphNode* node)
        : ModuleNodeEvaluator(nullptr, NodeReference{ObjectBox(node), {}, {}})
    {
    }
    // Emits directly from the call, without computing anything, so a listener's exception comes
    // out of evaluate itself. The remaining overrides are there to make the class concrete: no
    // upstream evaluators, no result, nothing running.
    void evaluate() override { Q_EMIT signalOutputValueChanged(0); }
    std::vector<SPtr> getUpstreamEvaluators() const override { return {}; }
    std::shared_ptr<void> getEvaluationResult() const override { return {}; }
    void cancelEvaluation() override {}
    bool isEvaluating() const override { return false; }
};

// The table is built at the first call and the same object is returned from then on. Building it
// creates no document; the functions stored in the rows do that when a row runs.
const std::vector<TestSupport::EmitterRow>& moduleControllerRows()
{
    using Annotation = ModuleAnnotationController;
    using List = ModuleAnnotationListController;
    using Operand = ModuleOperandBaseController;
    using Parameters = ModuleParametersController;
    using Ranged = ModuleRangedValueController;
    // The held entry has the only share of this controller, so dropping it destroys the controller
    // while the operand stays in the document.
    auto operandController = [](World& world) {
        return ownedBy(std::make_shared<Operand>(Operand::OperandBox(world.operand)));
    };
    // Turns a change of the operand into a step that runs it inside one edit. The emitter is not
    // used: the change goes to the document, and the controller has to notice it by itself.
    auto editOperand = [](std::function<void(World&, int, Ptv::Data::ModificationContext&)> change) {
        // The change is captured by value because the returned step is kept in the static table,
        // long after this call has ended.
        return [change](World& world, Operand&, int n) {
            world.edit([&](Ptv::Data::ModificationContext& context) { change(world, n, context); });
        };
    };
    using Steps = Point<Annotation>::Steps;
    static const std::vector<TestSupport::EmitterRow> rows = {
        row<Annotation>("ModuleAnnotationController edit", &Annotation::signalValueChanged,
                        Steps(descriptionController, [](World&, Annotation& annotation, int n) {
                            // The step number is part of the text, so successive steps set
                            // different texts. The graph starts without a description here, so the
                            // first step also has to bring the annotation into being.
                            annotation.setValue(text("about " + std::to_string(n)));
                        })),
        row<Annotation>("ModuleAnnotationController edit of a present annotation", &Annotation::signalValueChanged,
                        Steps(
                            [](World& world) {
                                // Stored before the list controller is made, so that the
                                // annotation's controller is bound to an existing annotation from
                                // the start.
                                world.graph->annotations.pushBackNoHistory(describing("stored"));
                                return descriptionController(world);
                            },
                            [](World&, Annotation& annotation, int n) {
                                annotation.setValue(text("about " + std::to_string(n)));
                            })),
        // The graph's label is its display name annotation, edited in a
        // step of the graph controller's own.
        row<Annotation>("ModuleAnnotationController edit of the graph's label", &Annotation::signalValueChanged,
                        Steps(
                            [](World& world) {
                                // This controller belongs to the graph controller's own annotation
                                // list. The raw pointer is valid just as long as the graph
                                // controller, hence the held entry that closes the view.
                                Annotation* label =
                                    world.controller()->getAnnotationsController()->getDisplayNameAnnotation().get();
                                return closedWithTheView(world, label);
                            },
                            [](World& world, Annotation&, int n) {
                                // Goes through the graph controller and not through the emitter,
                                // so the signal is raised in the middle of a step that somebody
                                // else opened.
                                world.controller()->setLabel(QStringLiteral("label %1").arg(n));
                            })),
        // Each insertion in front binds the controller to the new first
        // annotation of its key.
        row<Annotation>("ModuleAnnotationController follows its list", &Annotation::signalValueChanged,
                        Steps(descriptionController, [](World& world, Annotation&, int n) {
                            // The emitter is bound to the first annotation with its key. Inserting
                            // "front 2" ahead of "front 1" thus moves the binding to another
                            // annotation without editing the value of the old one.
                            world.edit([&](Ptv::Data::ModificationContext& context) {
                                world.graph->annotations.insert(context, 0, describing("front " + std::to_string(n)));
                            });
                        })),
        // A list has two range controllers: the soft one is made, asked for
        // again from inside the call (it is there already), then the hard
        // one is made.
        row<List>("ModuleAnnotationListController range added", &List::signalRangeAdded,
                  Point<List>::Steps(
                      [](World& world) { return ownedBy(List::create(List::AnnotationListBox(&world.graph->annotations))); },
                      [](World&, List& list, int) { list.getRangeAnnotation(true, Type(Type::KindInt)); })
                      .then([](World&, List& list, int) { list.getRangeAnnotation(false, Type(Type::KindInt)); })),
        row<ModuleGraphController>(
            "ModuleGraphController nodes of interest", &ModuleGraphController::nodesOfInterestChanged,
            Point<ModuleGraphController>::Steps(
                [](World& world) { return closedWithTheView<ModuleGraphController>(world, world.controller()); },
                [](World& world, ModuleGraphController& graph, int) {
                    // The same node is toggled at each step, so it goes in and out of the set by
                    // turns and every call is a change.
                    graph.toggleNodesOfInterest({world.nodeController()});
                })),
        row<ModuleNodeEvaluator>("ModuleNodeEvaluator output value", &ModuleNodeEvaluator::signalOutputValueChanged,
                                 Point<ModuleNodeEvaluator>::Steps(
                                     [](World& world) {
                                         // Converted to a pointer to the base class, because the
                                         // row is written for ModuleNodeEvaluator and the held
                                         // entry has to match it.
                                         return ownedBy(std::shared_ptr<ModuleNodeEvaluator>(
                                             std::make_shared<AnnouncingEvaluator>(world.node)));
                                     },
                                     [](World&, ModuleNodeEvaluator& evaluator, int) { evaluator.evaluate(); })),
        row<Operand>("ModuleOperandBaseController value", &Operand::signalValueChanged,
                     Point<Operand>::Steps(operandController,
                                           editOperand([](World& world, int n, Ptv::Data::ModificationContext& context) {
                                               // Counting from 10 keeps the new values apart from
                                               // the starting 3: step 1 stores 11, step 2 stores
                                               // 12.
                                               world.operand->value.setValue(
                                                   context, integer(10 + n).toTypedString(nullptr, true));
                                           }))),
        // The operand controller's own edit of the value, marked default
        // or not in the same step.
        row<ModuleOperandController>(
            "ModuleOperandBaseController value set by its controller", &Operand::signalValueChanged,
            Point<ModuleOperandController>::Steps(
                [](World& world) {
                    // The emitter is the derived controller, while the signal it is watched for is
                    // declared in ModuleOperandBaseController.
                    return ownedBy(std::make_shared<ModuleOperandController>(Operand::OperandBox(world.operand)));
                },
                [](World&, ModuleOperandController& operand, int n) {
                    // Even steps mark the value as default and odd ones do not: step 1 sets 11
                    // unmarked, step 2 sets 12 marked. Value and flag thus change together.
                    EXPECT_TRUE(operand.setValue(integer(10 + n), n % 2 == 0));
                })),
        row<Operand>("ModuleOperandBaseController type", &Operand::signalTypeChanged,
                     Point<Operand>::Steps(operandController,
                                           editOperand([](World& world, int n, Ptv::Data::ModificationContext& context) {
                                               // Switches between float for odd steps and int for
                                               // even ones, so the type differs from one step to
                                               // the next. The stored value text is left as it is.
                                               world.operand->type.setValue(
                                                   context, Type(n % 2 ? Type::KindFloat : Type::KindInt).toString());
                                           }))),
        row<Operand>("ModuleOperandBaseController name", &Operand::signalNameChanged,
                     Point<Operand>::Steps(operandController, [](World&, Operand& operand, int n) {
                         // The operand starts as "v" and becomes "v1", "v2" and so on, so no step
                         // sets the name it already has.
                         operand.setName("v" + std::to_string(n));
                     })),
        row<Operand>("ModuleOperandBaseController accept connection", &Operand::signalAcceptConnectionChanged,
                     Point<Operand>::Steps(operandController, [](World&, Operand& operand, int) {
                         // Inverts the current state instead of setting a fixed one, so repeated
                         // steps still change something. The flag starts as true from
                         // valueOperand.
                         operand.setAcceptConnection(!operand.getAcceptConnection());
                     })),
        row<Operand>("ModuleOperandBaseController is default", &Operand::signalIsDefaultValueChanged,
                     Point<Operand>::Steps(operandController, [](World&, Operand& operand, int) {
                         // Inverted from its current state for the same reason: a fixed value
                         // would change nothing the second time.
                         operand.setIsDefaultValue(!operand.getIsDefaultValue());
                     })),
        row<Parameters>("ModuleParametersController item list", &Parameters::signalItemListChanged,
                        Point<Parameters>::Steps(
                            [](World& world) { return ownedBy(Parameters::create(Parameters::NodeBox(world.node))); },
                            [](World& world, Parameters&, int n) {
                                world.edit([&](Ptv::Data::ModificationContext& context) {
                                    // Adds the operands "p1", "p2" and so on to the instance
                                    // itself. The node type describes just "v", so the change of
                                    // the list comes from the document and not from the
                                    // description.
                                    world.instance->operands.pushBack(
                                        context, valueOperand("p" + std::to_string(n), integer(n)));
                                });
                            })),
        // The node controller owns the ranged value controller: dropping
        // closes the graph's controllers.
        row<Ranged>("ModuleRangedValueController range", &Ranged::signalRangeValueChanged,
                    Point<Ranged>::Steps(
                        [](World& world) {
                            // This controller is made for a node with ranges, so the row asks for
                            // a world with exposed set. The steps then move the soft maximum from
                            // 50 to 51, 52 and so on, below the hard maximum of 100.
                            Ranged* ranged = world.nodeController()->getRangedValueController().get();
                            EXPECT_NE(ranged, nullptr);
                            // Both calls come before the first step, so the controller is already
                            // listening to the ranges when setBound changes one.
                            ranged->connectRange(false);
                            ranged->connectRange(true);
                            return closedWithTheView(world, ranged);
                        },
                        [](World& world, Ranged&, int n) { world.setBound(true, 50 + n); })
                        .inWorld([] { return std::make_unique<World>(true); })),
    };
    return rows;
}

} // namespace ModuleEmitterRows

using ModuleEmitterRows::moduleControllerRows;

KESTRUNE_LISTENER_ACTION_TABLE(ModuleEmittersListenerActionsTest, moduleControllerRows);
