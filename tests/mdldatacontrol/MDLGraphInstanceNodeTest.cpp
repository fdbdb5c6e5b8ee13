// Nodes that instance another MDL graph: names, types and definition
// parameters from the instanced graph's constants, the default values they
// take on an editing road only, and resets; the connectors under slots that
// edit the arguments while a connector is announced, and under each edit of
// the arguments and the instanced graph's constants in every frame.
#include "MDLGraphFixture.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "mvxdatacontrol/graph/GraphEdits.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "support/InstanceEditDraws.h"
#include "support/MirrorSlotEdits.h"
#include "support/TestSupport.h"

#include "data/XmlDataWriter.h"
#include "iray/types/MDLFloat.h"
#include "iray/types/MDLTypeStruct.h"
#include "mdldata/content/MDLGraphNodeImplementationConstant.h"
#include "mdldata/content/MDLGraphNodeImplementationMDLGraphInstance.h"
#include "mdldatacontrol/MDLGraphNodeControllerMDLGraphInstance.h"
#include "mdldatacontrol/MDLParameterController.h"
#include "mdldatacontrol/MDLParametersController.h"
#include "mvxdatacontrol/graph/GraphController.h"

using namespace MDLGraphTesting;
using Zel::MDLData::Content::MDLGraphNodeImplementationMDLGraphInstance;
using Zel::MDLDataControl::MDLGraphNodeController;
using Zel::MDLDataControl::MDLGraphNodeControllerMDLGraphInstance;

namespace {

const char* const InnerModuleSource = R"(mdl 1.7;
export float scale(float s = 1.0) = s;
)";

/// The graph "inner" (uid 101): the exposed constant "roughness" (0.75)
/// feeding, through a Dot, a scale node; this graph holds an instance of it
/// (uid 1) whose "roughness" (0.25) is a default value and "gloss" (0.5)
/// is not.
class GraphInstances : public MDLRendererTest
{
protected:
    void SetUp() override
    {
        MDLRendererTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(importModule("inner.mdl", InnerModuleSource));
        inner = world->addGraph(101, "inner");
        world->addConstant(10, "roughness", "mdl::float", "0.75", true, inner);
        world->addConstant(11, "gloss", "mdl::float", "0.5", true, inner);
        MDLGraphNode* dot = world->addDot(12, inner);
        MDLGraphWorld::linkNoHistory(*dot, "input", 10);
        auto* scale = new Zel::MDLData::Content::MDLGraphNodeImplementationMDLInstance();
        scale->mdlPath.setValueNoHistory("mdl::inner::scale(float)");
        scale->operands.pushBackNoHistory(valueOperand("s", "mdl::float", "1").release());
        MDLGraphNode* reader = world->addNode(13, scale, inner);
        MDLGraphWorld::linkNoHistory(*reader, "s", 12);

        auto* instance = new MDLGraphNodeImplementationMDLGraphInstance();
        instance->path.setValueNoHistory(MDLGraphWorld::urlOf(inner));
        auto roughness = valueOperand("roughness", "mdl::float", "0.25");
        roughness->metaData.isDefaultValue.setValueNoHistory(true);
        roughness->metaData.acceptConnection.setValueNoHistory(true);
        instance->operands.pushBackNoHistory(roughness.release());
        instance->operands.pushBackNoHistory(valueOperand("gloss", "mdl::float", "0.125").release());
        world->addNode(1, instance);
    }

    MDLGraphNodeControllerMDLGraphInstance* node() const
    {
        return dynamic_cast<MDLGraphNodeControllerMDLGraphInstance*>(world->controller()->findNodeController(1));
    }
    std::string value(const std::string& name) const
    {
        const auto parameter = node()->getParametersController()->getParameter(name);
        return parameter && parameter->getValue() ? parameter->getValue()->toString() : std::string();
    }

    MDLGraph* inner = nullptr;
};

} // namespace

TEST_F(GraphInstances, InputsStandForTheInstancedConstants)
{
    MDLGraphNodeControllerMDLGraphInstance* instance = node();
    ASSERT_TRUE(instance);
    MDLGraphController* innerController = MDLGraphController::getController(MDLGraphController::GraphBox(inner));
    EXPECT_EQ(instance->findInstancedGraphController(), innerController);
    EXPECT_EQ(instance->getIdentifier(), QStringLiteral("inner"));
    ASSERT_EQ(instance->getInputConnectorControllers().size(), 2);
    const MDLGraphNodeControllerConstant* roughness = instance->findInstancedConstantNode("roughness");
    ASSERT_TRUE(roughness);
    EXPECT_EQ(roughness->getParameterName(), "roughness");
    EXPECT_FALSE(instance->findInstancedConstantNode("nothing"));
    EXPECT_EQ(instance->getInputMDLType("roughness")->getName().str(), "mdl::float");
    EXPECT_FALSE(instance->getInputMDLType("nothing"));
    const auto material = std::dynamic_pointer_cast<Ptv::IRay::MDLTypeStruct>(instance->getOutputMDLType(3).type);
    ASSERT_TRUE(material);
    EXPECT_EQ(material->getPredefinedKind(), Ptv::IRay::MDLTypeStruct::Material);
    // The definition parameter behind the input is the scale's, through
    // the Dot.
    const auto parameter = instance->getDefinitionParameter("roughness");
    ASSERT_TRUE(parameter);
    EXPECT_EQ(parameter->getName(), "s");
    EXPECT_FALSE(instance->getDefinitionParameter("gloss"));
    QString label;
    QString description;
    instance->getInputLabelAndDescription("gloss", label, description);
    EXPECT_EQ(label, QStringLiteral("gloss"));

    // A constant renamed in the instanced graph is found by its new name.
    const qsizetype mark = world->mark();
    innerController->findConstantByParameterName("gloss")->setParameterName("shine");
    EXPECT_FALSE(instance->findInstancedConstantNode("gloss"));
    EXPECT_TRUE(instance->findInstancedConstantNode("shine"));
    world->undoSince(mark);
    EXPECT_TRUE(instance->findInstancedConstantNode("gloss"));
}

// A constant taken out of the graph is no longer found while the delivery
// of its removal runs, though its controller lives until the modification
// ends.
TEST_F(GraphInstances, ARemovedConstantIsNotFoundDuringTheDeliveryOfItsRemoval)
{
    MDLGraphController* innerController = MDLGraphController::getController(MDLGraphController::GraphBox(inner));
    ASSERT_TRUE(innerController->findConstantByParameterName("gloss"));
    ASSERT_TRUE(innerController->hasConstantNodes());
    std::vector<std::string> heard;
    const boost::signals2::scoped_connection removed = innerController->nodeRemoved.connect([&](std::uint32_t) {
        heard.push_back(std::string(innerController->findConstantByParameterName("gloss") ? "gloss" : "-") + " "
                        + (innerController->findConstantByParameterName("roughness") ? "roughness" : "-") + " "
                        + (innerController->hasConstantNodes() ? "constants" : "none"));
    });
    for (const std::size_t at : {1, 0}) {
        ASSERT_TRUE(Ptv::MVXDataControl::GraphEdits::run(
            [&](Ptv::Data::ModificationContext& context) {
                inner->nodes.eraseRange(context, at, 1);
                return true;
            },
            QStringLiteral("Remove")));
    }
    EXPECT_EQ(heard, (std::vector<std::string>{"- roughness constants", "- - none"}));
}

TEST_F(GraphInstances, DefaultValuesFollowTheInstancedConstantsOnAnEditingRoadOnly)
{
    // Reading the package changes nothing.
    const QString read = world->graphXml();
    ASSERT_TRUE(node());
    EXPECT_EQ(world->graphXml(), read);
    EXPECT_EQ(value("roughness"), "0.25");

    const qsizetype mark = world->mark();
    node()->prepareForEditing();
    const QStringList commands = world->commandsSince(mark);
    ASSERT_FALSE(commands.isEmpty());
    EXPECT_EQ(commands.front(), "BeginGroupCommand (Synchronize MDL Graph instance input's default values)");
    EXPECT_EQ(value("roughness"), "0.75");
    EXPECT_TRUE(node()->getParametersController()->getParameter("roughness")->getIsDefaultValue());
    EXPECT_EQ(value("gloss"), "0.125");
    // Once in step, nothing more is recorded.
    const qsizetype again = world->mark();
    node()->prepareForEditing();
    EXPECT_EQ(world->commandsSince(again), QStringList());
    world->undoSince(mark);
    EXPECT_EQ(value("roughness"), "0.25");
    world->redoUndone();
    EXPECT_EQ(value("roughness"), "0.75");
}

TEST_F(GraphInstances, ResettingCopiesTheConstantsValueAsDefault)
{
    const qsizetype mark = world->mark();
    node()->resetParameterValue("gloss");
    EXPECT_EQ(world->commandsSince(mark).front(), "BeginGroupCommand (Reset MDL parameter value)");
    EXPECT_EQ(value("gloss"), "0.5");
    EXPECT_TRUE(node()->getParametersController()->getParameter("gloss")->getIsDefaultValue());
    const qsizetype none = world->mark();
    node()->resetParameterValue("nothing");
    EXPECT_EQ(world->commandsSince(none), QStringList());
    world->undoSince(mark);
    EXPECT_EQ(value("gloss"), "0.125");
    EXPECT_FALSE(node()->getParametersController()->getParameter("gloss")->getIsDefaultValue());
}

TEST_F(GraphInstances, NewInstancesCopyTheInputsAsDefaults)
{
    MDLGraphController* controller = world->controller();
    MDLGraphNodeController* added = controller->addMDLGraphInstanceNode(MDLGraphController::ObjectBox(inner));
    ASSERT_TRUE(added);
    const auto& parameters = added->getParametersController()->getParameters();
    ASSERT_EQ(parameters.size(), 2);
    EXPECT_EQ(parameters[0]->getName(), "roughness");
    EXPECT_EQ(parameters[0]->getValue()->toString(), "0.75");
    EXPECT_TRUE(parameters[0]->getIsDefaultValue());
    EXPECT_TRUE(parameters[0]->getAcceptConnection());
    EXPECT_EQ(parameters[1]->getName(), "gloss");
    EXPECT_EQ(added->getInputConnectorControllers().size(), 2);
}

namespace {

/// A new exposed constant node of the uid and parameter name.
MDLGraphNode* newGraphConstant(std::uint32_t uid, const char* name)
{
    auto* constant = new Zel::MDLData::Content::MDLGraphNodeImplementationConstant();
    constant->operands.pushBackNoHistory(valueOperand(name, "mdl::float", "0").release());
    constant->isExposed.setValueNoHistory(true);
    auto* node = new MDLGraphNode();
    node->uid.setValueNoHistory(uid);
    node->implementation.setNoHistory(constant);
    return node;
}

class GraphInstanceSlots : public GraphInstances, public testing::WithParamInterface<std::size_t>
{
protected:
    MDLGraphNodeImplementationMDLGraphInstance* arguments() const
    {
        return node()->getMDLNode()->implementation.childAs<MDLGraphNodeImplementationMDLGraphInstance>();
    }

    Ptv::Data::BaseObject* argumentNamed(const std::string& name) const
    {
        for (auto* operand : arguments()->operands.items()) {
            if (operand->name.value() == name)
                return operand;
        }
        return nullptr;
    }

    /// Whether the instanced graph holds a constant.
    bool innerHasConstant() const
    {
        return std::any_of(inner->nodes.begin(), inner->nodes.end(), [](const auto* held) {
            const auto* node = dynamic_cast<const MDLGraphNode*>(held);
            return node && node->implementation.template childAs<Zel::MDLData::Content::MDLGraphNodeImplementationConstant>();
        });
    }

    /// One connector per argument, in argument order, while the instanced
    /// graph has a constant; none without.
    void expectInStep(const char* step) const
    {
        SCOPED_TRACE(step);
        const bool constants = innerHasConstant();
        std::vector<std::string> names;
        for (const auto* operand : arguments()->operands.items()) {
            if (constants)
                names.push_back(operand->name.value());
        }
        std::vector<std::string> connectors;
        for (const auto* connector : node()->getInputConnectorControllers())
            connectors.push_back(connector->getIdentifier());
        EXPECT_EQ(connectors, names);
    }

    /// Runs the case's slot on the first announcement of a connector whose
    /// identifier `triggers` takes during `step` (one command), its undo
    /// and its redo: the slot edits the arguments.
    void runSlotCase(const std::function<bool(const std::string&)>& triggers,
                     const std::function<void(Ptv::Data::ModificationContext&)>& step)
    {
        const TestSupport::MirrorSlotEdit& test = TestSupport::mirrorListenerActions().at(GetParam());
        SCOPED_TRACE(test.name);
        MDLGraphNodeControllerMDLGraphInstance* instance = node();
        ASSERT_TRUE(instance);
        bool fired = false;
        int made = 0;
        const auto act = [&](const std::string& name) {
            if (fired || !triggers(name))
                return;
            fired = true;
            const auto again = [&] {
                Ptv::MVXDataControl::GraphEdits::run(
                    [this](Ptv::Data::ModificationContext& context) {
                        arguments()->operands.insert(context, 1, valueOperand("n3", "mdl::float", "0").release());
                        return true;
                    },
                    QStringLiteral("Again"));
            };
            TestSupport::mirrorSlotAct(test, again, [&] {
                Ptv::MVXDataControl::GraphEdits::run(
                    [&](Ptv::Data::ModificationContext& context) {
                        test.edit(arguments()->operands, context, argumentNamed(name), [&made] {
                            return valueOperand("x" + std::to_string(++made), "mdl::float", "0").release();
                        });
                        return true;
                    },
                    QStringLiteral("Slot edit"));
            });
        };
        if (test.onRemoval) {
            instance->inputConnectorAboutToBeRemoved.connect([&](Ptv::MVXDataControl::NodeController::Index index) {
                act(instance->getInputConnectorControllers().at(qsizetype(index))->getIdentifier());
            });
        } else {
            instance->inputConnectorInserted.connect([&](Ptv::MVXDataControl::NodeController::Index index) {
                act(instance->getInputConnectorControllers().at(qsizetype(index))->getIdentifier());
            });
        }
        TestSupport::runMirrorStep(test, [&] {
            ASSERT_TRUE(Ptv::MVXDataControl::GraphEdits::run(
                [&](Ptv::Data::ModificationContext& context) {
                    step(context);
                    return true;
                },
                QStringLiteral("Step")));
        });
        TestSupport::expectInStepThroughUndoAndRedo(world->services.commandsNamed(QStringLiteral("Step")), test, fired,
                                                    [this](const char* step) { expectInStep(step); });
    }
};

} // namespace

// Two arguments come in with one command; a slot of the first connector's
// announcement edits the arguments, during the command, its undo and its
// redo.
TEST_P(GraphInstanceSlots, TheConnectorsFollowEditsOfSlotsDuringTheReplay)
{
    runSlotCase([](const std::string& name) { return !name.empty() && name.front() == 'n'; },
                [this](Ptv::Data::ModificationContext& context) {
                    arguments()->operands.insert(context, 1, valueOperand("n1", "mdl::float", "0").release());
                    arguments()->operands.insert(context, 2, valueOperand("n2", "mdl::float", "0").release());
                });
}

// The instanced graph's first constant comes with one command (after its
// constants went): every argument's connector comes, and a slot of the
// first one's announcement edits the arguments, during the command, its
// undo (the connectors go again) and its redo. A slot of insertions acts
// while the graph has a constant: an argument that the undo brings back
// may be announced before the connectors go.
TEST_P(GraphInstanceSlots, TheConnectorsThatComeWithTheFirstConstantFollowEditsOfSlots)
{
    ASSERT_TRUE(Ptv::MVXDataControl::GraphEdits::run(
        [this](Ptv::Data::ModificationContext& context) {
            inner->nodes.eraseRange(context, 0, 2);
            return true;
        },
        QStringLiteral("Before")));
    expectInStep("without constants");
    const bool onRemoval = TestSupport::mirrorListenerActions().at(GetParam()).onRemoval;
    runSlotCase([this, onRemoval](const std::string&) { return onRemoval || innerHasConstant(); },
                [this](Ptv::Data::ModificationContext& context) { inner->nodes.pushBack(context, newGraphConstant(14, "shine")); });
}

INSTANTIATE_TEST_SUITE_P(Slots, GraphInstanceSlots,
                         testing::Range<std::size_t>(0, TestSupport::mirrorListenerActions().size()),
                         TestSupport::mirrorSlotEditName);

namespace {

/// What the node controller shows of its arguments: its input connectors
/// (identifier, label) and its parameters (name, value), in order.
std::string argumentsShown(const MDLGraphNodeController& node)
{
    std::string text;
    for (const auto* connector : node.getInputConnectorControllers()) {
        QString label;
        QString description;
        node.getInputLabelAndDescription(connector->getIdentifier(), label, description);
        text += "in " + connector->getIdentifier() + " [" + label.toStdString() + "]\n";
    }
    for (const auto& parameter : node.getParametersController()->getParameters())
        text += "parameter " + parameter->getName() + " "
            + (parameter->getValue() ? parameter->getValue()->toString() : std::string("none")) + "\n";
    return text;
}

/// An edit of the instance's arguments or of the instanced graph's
/// constants, made in one modification; some start from a state of their
/// own, made by an edit before (null: the fixture's).
struct InterfaceEdit
{
    using Run = std::function<void(Ptv::Data::ModificationContext&, Zel::MDLData::Content::MDLOperandList& arguments,
                                   std::vector<Zel::MDLData::Content::MDLOperandBase*>& constants, MDLGraph& instanced)>;
    const char* name;
    Run run;
    Run before = nullptr;
};

/// The instanced graph loses both its constants (the Dot and the scale
/// stay): a graph without constants gives its instances no inputs.
void removeTheConstants(Ptv::Data::ModificationContext& c, Zel::MDLData::Content::MDLOperandList&,
                        std::vector<Zel::MDLData::Content::MDLOperandBase*>&, MDLGraph& g)
{
    g.nodes.eraseRange(c, 0, 2);
}

const std::vector<InterfaceEdit>& interfaceEdits()
{
    using Ptv::Data::ModificationContext;
    using Zel::MDLData::Content::MDLOperandBase;
    using Zel::MDLData::Content::MDLOperandList;
    using Constants = std::vector<MDLOperandBase*>;
    static const std::vector<InterfaceEdit> edits{
        {"ArgumentInserted",
         [](ModificationContext& c, MDLOperandList& a, Constants&, MDLGraph&) {
             a.insert(c, 1, valueOperand("shine", "mdl::float", "0").release());
         }},
        {"ArgumentRemoved",
         [](ModificationContext& c, MDLOperandList& a, Constants&, MDLGraph&) { a.eraseRange(c, 0, 1); }},
        {"ArgumentMoved", [](ModificationContext& c, MDLOperandList& a, Constants&, MDLGraph&) { a.move(c, 0, 1); }},
        {"ArgumentRenamed",
         [](ModificationContext& c, MDLOperandList& a, Constants&, MDLGraph&) {
             a.itemAt(1)->name.setValue(c, "shine");
         }},
        {"ArgumentRenamedTwice",
         [](ModificationContext& c, MDLOperandList& a, Constants&, MDLGraph&) {
             a.itemAt(1)->name.setValue(c, "shine");
             a.itemAt(1)->name.setValue(c, "sheen");
         }},
        {"ArgumentsSwapNames",
         [](ModificationContext& c, MDLOperandList& a, Constants&, MDLGraph&) {
             a.itemAt(0)->name.setValue(c, "gloss");
             a.itemAt(1)->name.setValue(c, "roughness");
         }},
        {"ArgumentMovedThenRenamed",
         [](ModificationContext& c, MDLOperandList& a, Constants&, MDLGraph&) {
             a.move(c, 0, 1);
             a.itemAt(1)->name.setValue(c, "shine");
         }},
        {"ArgumentInsertedThenRenamed",
         [](ModificationContext& c, MDLOperandList& a, Constants&, MDLGraph&) {
             a.insert(c, 0, valueOperand("new", "mdl::float", "0").release());
             a.itemAt(0)->name.setValue(c, "gloss");
             a.itemAt(2)->name.setValue(c, "new");
         }},
        {"ArgumentRenamedThenRemoved",
         [](ModificationContext& c, MDLOperandList& a, Constants&, MDLGraph&) {
             a.itemAt(0)->name.setValue(c, "shine");
             a.eraseRange(c, 0, 1);
         }},
        {"ConstantRenamed",
         [](ModificationContext& c, MDLOperandList&, Constants& k, MDLGraph&) { k[1]->name.setValue(c, "shine"); }},
        {"ConstantsSwapNames",
         [](ModificationContext& c, MDLOperandList&, Constants& k, MDLGraph&) {
             k[0]->name.setValue(c, "gloss");
             k[1]->name.setValue(c, "roughness");
         }},
        // A constant of the instanced graph added, removed (one stays) or
        // moved.
        {"ConstantAdded",
         [](ModificationContext& c, MDLOperandList&, Constants&, MDLGraph& g) {
             g.nodes.insert(c, 0, newGraphConstant(14, "shine"));
         }},
        {"ConstantRemoved",
         [](ModificationContext& c, MDLOperandList&, Constants&, MDLGraph& g) { g.nodes.eraseRange(c, 1, 1); }},
        {"ConstantMoved",
         [](ModificationContext& c, MDLOperandList&, Constants&, MDLGraph& g) { g.nodes.move(c, 0, 1); }},
        // The graph's last constants go, or its first one comes: the inputs
        // go and come with them.
        {"EveryConstantRemoved", removeTheConstants},
        {"EveryNodeRemoved", [](ModificationContext& c, MDLOperandList&, Constants&, MDLGraph& g) { g.nodes.clear(c); }},
        {"FirstConstantAdded",
         [](ModificationContext& c, MDLOperandList&, Constants&, MDLGraph& g) {
             g.nodes.insert(c, 1, newGraphConstant(14, "shine"));
         },
         removeTheConstants},
        {"EveryConstantRemovedThenOneAdded",
         [](ModificationContext& c, MDLOperandList& a, Constants& k, MDLGraph& g) {
             removeTheConstants(c, a, k, g);
             g.nodes.pushBack(c, newGraphConstant(14, "roughness"));
         }},
        // A path naming no graph shows every argument, as one naming a graph
        // with constants does.
        {"PathNamesNoGraph",
         [](ModificationContext& c, MDLOperandList& a, Constants&, MDLGraph&) {
             dynamic_cast<MDLGraphNodeImplementationMDLGraphInstance*>(a.parent())->path.setValue(c, "pkg:///nothing");
         },
         removeTheConstants},
        {"InstancedGraphRenamed",
         [](ModificationContext& c, MDLOperandList&, Constants&, MDLGraph& g) { g.identifier.setValue(c, "renamed"); },
         removeTheConstants},
    };
    return edits;
}

using InterfaceEditCase = std::tuple<std::size_t, InstanceEditDraws::Frame>;

class GraphInstanceInterfaceEdits : public GraphInstances, public testing::WithParamInterface<InterfaceEditCase>
{
};

} // namespace

// Each edit of the arguments or of the instanced graph's constants, in
// every frame an edit has, leaves the live controller showing what one
// built afresh on the data shows.
TEST_P(GraphInstanceInterfaceEdits, TheControllerShowsWhatOneBuiltAfreshShows)
{
    using Ptv::Data::ModificationContext;
    const InterfaceEdit& edit = interfaceEdits().at(std::get<0>(GetParam()));
    const InstanceEditDraws::Frame frame = std::get<1>(GetParam());
    const auto expectAsFresh = [&](const std::string& step) {
        SCOPED_TRACE(step);
        MDLGraphController fresh(MDLGraphController::GraphBox(world->graph));
        fresh.initializeNodeControllers();
        const auto* built = dynamic_cast<const MDLGraphNodeController*>(fresh.findNodeController(1));
        ASSERT_TRUE(node() && built);
        EXPECT_EQ(argumentsShown(*node()), argumentsShown(*built));
    };
    ASSERT_TRUE(node());
    expectAsFresh("at the start");
    auto& arguments =
        node()->getMDLNode()->implementation.childAs<MDLGraphNodeImplementationMDLGraphInstance>()->operands;
    std::vector<Zel::MDLData::Content::MDLOperandBase*> constants;
    for (MDLGraphNode* held : inner->nodes.items()) {
        if (auto* constant = held->implementation.childAs<Zel::MDLData::Content::MDLGraphNodeImplementationConstant>())
            constants.push_back(constant->operands.itemAt(0));
    }
    ASSERT_EQ(constants.size(), 2u);
    if (edit.before) {
        ASSERT_TRUE(Ptv::MVXDataControl::GraphEdits::run(
            [&](ModificationContext& context) {
                edit.before(context, arguments, constants, *inner);
                return true;
            },
            QStringLiteral("Before")));
        expectAsFresh("before the edit");
    }
    // The graphs (the outer edits of the nested frames mark the package).
    const auto text = [this] {
        QString written;
        for (const MDLGraph* graph : {world->graph, inner}) {
            Ptv::Data::XmlDataWriter writer(&written);
            writer.writeDocument(graph);
        }
        return written.toStdString();
    };
    InstanceEditDraws::Draws draws(1);
    const auto run = [&](ModificationContext& context) { edit.run(context, arguments, constants, *inner); };
    const auto outer = [&](ModificationContext& context) {
        world->package->desc.setValue(context, world->package->desc.value() + "+");
    };
    const std::string broken = InstanceEditDraws::runInFrame(world->services, draws, frame, run, outer, text);
    EXPECT_EQ(broken, "");
    expectAsFresh(InstanceEditDraws::frameName(frame));
}

INSTANTIATE_TEST_SUITE_P(
    Edits, GraphInstanceInterfaceEdits,
    testing::Combine(testing::Range<std::size_t>(0, interfaceEdits().size()),
                     testing::ValuesIn(InstanceEditDraws::everyFrame)),
    [](const testing::TestParamInfo<InterfaceEditCase>& info) {
        std::string frame = InstanceEditDraws::frameName(std::get<1>(info.param));
        frame.erase(std::remove_if(frame.begin(), frame.end(), [](char c) { return !std::isalnum(c); }), frame.end());
        return std::string(interfaceEdits().at(std::get<0>(info.param)).name) + "_" + frame;
    });
