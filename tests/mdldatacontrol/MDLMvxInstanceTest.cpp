// Compositing-graph instances in MDL graphs: the behaviour that keeps an
// instance's parameters and bridgings in step with the compositing graph
// (every change made in the step that caused it, undone and redone with
// it), and the node controller that follows the bridgings and the graph's
// outputs.
#include "MDLGraphFixture.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>


#include <QDir>

#include "data/CommandDataModification.h"
#include "data/DataMessage.h"
#include "data/ListenerBridge.h"
#include "iray/materials/FunctionDefinitionMgr.h"
#include "iray/types/MDLTypeTextureReference.h"
#include "mdldata/content/InputBridging.h"
#include "mdldata/content/MDLGraphNodeImplementationConstant.h"
#include "mdldata/content/MDLGraphNodeImplementationMVXInstance.h"
#include "mdldata/content/MDLGraphNodeImplementationSelector.h"
#include "mdldata/content/Parameter.h"
#include "mdldatacontrol/MDLGraphNodeControllerMVXGraphInstance.h"
#include "mdldatacontrol/MDLNodeImplementations.h"
#include "mdldatacontrol/SyncMDLMvxInstance.h"
#include "mvxdata/content/Connection.h"
#include "mvxdata/content/ConstantValues.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/GraphOutput.h"
#include "mvxdata/content/OutputBridging.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdata/content/Usage.h"
#include "moduledatacontrol/MDLGraphIsAliveChangeNotifier.h"
#include "mvxdatacontrol/behavior/SyncCompInstance.h"
#include "mvxdatacontrol/data/DataController.h"
#include "mvxdatacontrol/graph/CompGraphController.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"
#include "mvxdatacontrol/io/DataDynamicFactory.h"
#include "mvxdatacontrol/io/DataNotifier.h"
#include "mvxdatacontrol/params/OutputController.h"
#include "../mvxdatacontrol/behavior/HidingShape.h"
#include "support/MirrorSlotEdits.h"
#include "support/TestSupport.h"

using namespace MDLGraphTesting;
using Ptv::MVXData::Content::ParamInput;
using Zel::MDLData::Content::InputBridging;
using Zel::MDLData::Content::MDLGraphNodeImplementationMVXInstance;
using Zel::MDLData::Content::Parameter;
using Zel::MDLDataControl::MDLGraphNodeController;
using Zel::MDLDataControl::MDLGraphNodeControllerMVXGraphInstance;
using Zel::MDLDataControl::Behavior::SyncMDLMvxInstance;

namespace {

// The names come in the order of the list, so a comparison with the result checks the places of
// the parameters as well as their presence.
QStringList names(const Ptv::Data::ContainerList<Parameter>& parameters)
{
    QStringList result;
    for (const Parameter* parameter : parameters.items())
        result.append(QString::fromStdString(parameter->name.value()));
    return result;
}

QStringList identifiers(const Ptv::Data::ContainerList<InputBridging>& bridgings)
{
    QStringList result;
    for (const InputBridging* bridging : bridgings.items())
        result.append(QString::fromStdString(bridging->identifier.value()));
    return result;
}

// Makes an input that belongs to no graph yet; the list it is put into takes it over. A value
// input gets a one-component default whatever type is given, so a caller passing 512 has to
// replace the default with a two-component one. A connectable input gets no default.
ParamInput* newInput(const std::string& identifier, bool connectable, unsigned int type, float initial = 0.0F)
{
    auto* input = new ParamInput();
    input->identifier.setValueNoHistory(identifier);
    input->isConnectable.setValueNoHistory(connectable);
    input->type.setValueNoHistory(type);
    if (!connectable) {
        auto* value = new Ptv::MVXData::Content::ConstantValueFloat1();
        value->setValueNoHistory(Ptv::Data::Vec<float, 1>(initial));
        input->defaultValue.setNoHistory(value);
    }
    return input;
}

std::unique_ptr<Zel::MDLData::Content::MDLGraphNodeImplementationConstant>
createConstantOperands(const std::string& name, const std::string& type, const std::string& value)
{
    auto constant = std::make_unique<Zel::MDLData::Content::MDLGraphNodeImplementationConstant>();
    // The operand is released into the list, which owns it from then on.
    constant->operands.pushBackNoHistory(valueOperand(name, type, value).release());
    return constant;
}

/// An MDL graph holding a compositing-graph instance of "Comp" (uid 1,
/// made as the graph controller makes new ones) and a reader (uid 2) of
/// its first output.
class MvxInstanceWorld
{
public:
    // The graph of the world passed in must have no nodes yet: the instance is read back at index
    // 0 and the reader at index 1.
    explicit MvxInstanceWorld(MDLGraphWorld& world)
        : world(world)
    {
        // The tests count on what this graph holds: a connectable input "A", a value input "B"
        // with the default 0.5, and the outputs "out" and "mask" in this order.
        comp = world.addCompositingGraph();
        MDLGraphNodeController* added =
            world.controller()->addMVXGraphInstanceNode(MDLGraphController::ObjectBox(comp));
        node = world.graph->nodes.itemAt(0);
        instance = node->implementation.childAs<MDLGraphNodeImplementationMVXInstance>();
        // The cast gives null when the node made has another controller class; several tests
        // assert this pointer first.
        controller = dynamic_cast<MDLGraphNodeControllerMVXGraphInstance*>(added);
        world.services.modifier->executeModification(
            [&](Ptv::Data::ModificationContext& context) {
                auto* added = new MDLGraphNode();
                added->uid.setValueNoHistory(2);
                added->implementation.setNoHistory(
                    createConstantOperands("reader", "float", "0").release());
                world.graph->nodes.pushBack(context, added);
                return true;
            },
            QStringLiteral("reader"));
        reader = world.graph->nodes.itemAt(1);
        // The reader reads the first output and feeds the bridged input;
        // made by a command, so that the controllers know of the links.
        const std::uint32_t readerUid = reader->uid.value();
        // A link into the instance names the bridging's local identifier, and a link out of it
        // names the uid of the output bridging. Neither uses the compositing graph's own names,
        // which is why links survive a rename there.
        const std::uint32_t outputUid = instance->outputBridgings.itemAt(0)->uid.value();
        const std::string bridged = instance->inputBridgings.itemAt(0)->localIdentifier.value();
        world.services.modifier->executeModification(
            [&](Ptv::Data::ModificationContext& context) {
                // A connection is stored on the node that reads and names its source by uid. The
                // first row lets the reader take the instance's first output, the second feeds the
                // reader's output 0 into the bridged input.
                for (const auto& [target, input, source, output] :
                     {std::tuple{reader, std::string("reader"), node->uid.value(), outputUid},
                      std::tuple{node, bridged, readerUid, 0u}}) {
                    auto* connection = new Ptv::MVXData::Content::Connection();
                    connection->identifier.setValueNoHistory(input);
                    connection->connRef.setValueNoHistory(source);
                    connection->connRefOutput.setValueNoHistory(output);
                    target->connections.pushBack(context, connection);
                }
                return true;
            },
            QStringLiteral("links"));
        // Forgetting the commands run so far keeps a later undo from reaching back into the
        // set-up.
        world.services.executed.clear();
    }

    /// Runs the edit of the compositing graph as a command.
    void edit(const std::function<void(Ptv::Data::ModificationContext&)>& change)
    {
        // The change and whatever the synchronisation writes in answer to it end up in one command
        // named "edit", so that one undo takes back both.
        world.services.modifier->executeModification(
            [&change](Ptv::Data::ModificationContext& context) {
                change(context);
                return true;
            },
            QStringLiteral("edit"));
    }

    // Finds an input by the name it has now and gives null when there is none. After a rename the
    // former name finds nothing, so tests that rename keep the pointer.
    ParamInput* input(const std::string& identifier) const
    {
        for (ParamInput* candidate : comp->paramInputs.items()) {
            if (candidate->identifier.value() == identifier)
                return candidate;
        }
        return nullptr;
    }

    MDLGraphWorld& world;
    // These are plain pointers to objects the data tree holds. An object taken out of its list may
    // be replaced when an edit is taken back, so a test that removes something should read it from
    // the list again.
    Ptv::MVXData::Content::Graph* comp = nullptr;
    MDLGraphNode* node = nullptr;
    MDLGraphNode* reader = nullptr;
    MDLGraphNodeImplementationMVXInstance* instance = nullptr;
    MDLGraphNodeControllerMVXGraphInstance* controller = nullptr;
};

// Adds the synchronisation to the world, so edits of the compositing graph reach the instance's
// parameters and bridgings.
class MvxInstanceTest : public MDLGraphTest
{
protected:
    MvxInstanceTest()
        : mvx(world)
    {
        // The binding comes last, when the instance is in the graph with its links. It therefore
        // starts from data that is already in step.
        behaviour->setup(mvx.instance, nullptr);
    }

    MvxInstanceWorld mvx;
    // Declared after mvx and so destroyed before it. A test may also replace it to have the
    // binding made anew on changed data.
    std::unique_ptr<SyncMDLMvxInstance> behaviour = SyncMDLMvxInstance::create();
};

class MvxInstanceWithRenderer : public MDLRendererTest
{
};

/// What a controller built afresh on the graph shows of the node of the
/// uid, by `shown`.
std::string shownAfresh(MDLGraphWorld& world, std::uint32_t uid,
                        const std::function<std::string(const Ptv::MVXDataControl::NodeController&)>& shown)
{
    // A second controller on the same data lives for this call alone. What it shows is turned into
    // text before it goes, so nothing returned refers to it.
    MDLGraphController fresh(MDLGraphController::GraphBox(world.graph));
    fresh.initializeNodeControllers();
    const auto* built = fresh.findNodeController(uid);
    return built ? shown(*built) : std::string("no controller");
}

/// The node's input identifiers in their order (new ones come last on the
/// node, whatever their bridgings' places).
std::string sortedInputs(const Ptv::MVXDataControl::NodeController& node)
{
    QStringList inputs = inputIdentifiers(node);
    inputs.sort();
    return inputs.join(QStringLiteral(" ")).toStdString();
}

} // namespace

// ---- The behaviour --------------------------------------------------------------

TEST_F(MvxInstanceTest, BindingMakesNothingTheInstanceHolds)
{
    // The fixture has already bound one synchronisation to this instance. A second binding finds
    // parameters and bridgings matching the graph and must leave the data as it is.
    const QString before = world.graphXml();
    auto again = SyncMDLMvxInstance::create();
    again->setup(mvx.instance, nullptr);
    EXPECT_EQ(world.graphXml(), before);
    // The split used throughout: the connectable input "A" is held as an input bridging, the value
    // input "B" as a parameter.
    EXPECT_EQ(identifiers(mvx.instance->inputBridgings), QStringList{"A"});
    EXPECT_EQ(names(mvx.instance->mvxParameters), QStringList{"B"});
}

TEST_F(MvxInstanceTest, InputsAddedRemovedAndMovedFollow)
{
    const qsizetype mark = world.mark();
    // "D" is connectable and comes last, so its bridging follows that of "A". "C" is a value input
    // put first, so its parameter comes before "B". The two lists are ordered independently, each
    // by the inputs of its kind.
    mvx.edit([&](Ptv::Data::ModificationContext& context) {
        mvx.comp->paramInputs.pushBack(context, newInput("D", true, 1));
        mvx.comp->paramInputs.insert(context, 0, newInput("C", false, 256, 2.0F));
    });
    EXPECT_EQ(world.commandsSince(mark), QStringList{"edit"});
    EXPECT_EQ(identifiers(mvx.instance->inputBridgings), (QStringList{"A", "D"}));
    EXPECT_EQ(names(mvx.instance->mvxParameters), (QStringList{"C", "B"}));
    // The local identifier is what links refer to, so a new bridging needs one of its own: it
    // starts with "$" and differs from that of "A".
    const std::string dLocal = mvx.instance->inputBridgings.itemAt(1)->localIdentifier.value();
    EXPECT_TRUE(QString::fromStdString(dLocal).startsWith('$'));
    EXPECT_NE(dLocal, mvx.instance->inputBridgings.itemAt(0)->localIdentifier.value());

    // Removing the connectable "A" takes its bridging and the node's link
    // into it.
    const std::string aLocal = mvx.instance->inputBridgings.itemAt(0)->localIdentifier.value();
    mvx.edit([&](Ptv::Data::ModificationContext& context) { mvx.comp->paramInputs.eraseObject(context, mvx.input("A")); });
    EXPECT_EQ(identifiers(mvx.instance->inputBridgings), QStringList{"D"});
    EXPECT_EQ(mvx.node->connections.size(), 0u);
    // Moving "B" before "C" reorders the parameters.
    mvx.edit([&](Ptv::Data::ModificationContext& context) { mvx.comp->paramInputs.move(context, 1, -1); });
    // With "A" gone the inputs are C, B, D. Moving index 1 by -1 gives B, C, D, and the
    // parameters, which leave out the connectable "D", read B, C.
    EXPECT_EQ(names(mvx.instance->mvxParameters), (QStringList{"B", "C"}));

    world.undoSince(mark);
    EXPECT_EQ(identifiers(mvx.instance->inputBridgings), QStringList{"A"});
    EXPECT_EQ(names(mvx.instance->mvxParameters), QStringList{"B"});
    // The link taken with "A" must come back along with its bridging and name the same local
    // identifier, otherwise it would lead into nothing.
    ASSERT_EQ(mvx.node->connections.size(), 1u);
    EXPECT_EQ(mvx.node->connections.itemAt(0)->identifier.value(), aLocal);
    world.redoUndone();
    EXPECT_EQ(identifiers(mvx.instance->inputBridgings), QStringList{"D"});
    EXPECT_EQ(names(mvx.instance->mvxParameters), (QStringList{"B", "C"}));
    EXPECT_EQ(mvx.node->connections.size(), 0u);
}

TEST_F(MvxInstanceTest, RenamesRetypesAndDefaultsFollow)
{
    // The pointer is kept because the lookup by "B" finds nothing once the input is renamed.
    ParamInput* b = mvx.input("B");
    const qsizetype mark = world.mark();
    mvx.edit([&](Ptv::Data::ModificationContext& context) { b->identifier.setValue(context, "Bee"); });
    EXPECT_EQ(names(mvx.instance->mvxParameters), QStringList{"Bee"});
    // The type and the default change in one edit. The parameter has to end with a value of the
    // new kind, so the value object itself is replaced and not merely its number.
    mvx.edit([&](Ptv::Data::ModificationContext& context) {
        auto* value = new Ptv::MVXData::Content::ConstantValueFloat2();
        value->setValueNoHistory(Ptv::Data::Vec<float, 2>(1.0F, 2.0F));
        b->type.setValue(context, 512);
        b->defaultValue.set(context, value);
    });
    const auto* retyped = mvx.instance->mvxParameters.itemAt(0)->value.childAs<Zel::MDLData::Content::ValueFloat2>();
    ASSERT_TRUE(retyped);
    EXPECT_EQ(retyped->value(), (Ptv::Data::Vec<float, 2>(1.0F, 2.0F)));
    // A parameter no longer at its default keeps its value.
    mvx.instance->mvxParameters.itemAt(0)->isDefaultValue.setValueNoHistory(false);
    // The default becomes (5, 5) while the parameter is marked as changed by hand, so it has to
    // stay at (1, 2).
    mvx.edit([&](Ptv::Data::ModificationContext& context) {
        auto* value = new Ptv::MVXData::Content::ConstantValueFloat2();
        value->setValueNoHistory(Ptv::Data::Vec<float, 2>(5.0F, 5.0F));
        b->defaultValue.set(context, value);
    });
    EXPECT_EQ(mvx.instance->mvxParameters.itemAt(0)->value.childAs<Zel::MDLData::Content::ValueFloat2>()->value(),
              (Ptv::Data::Vec<float, 2>(1.0F, 2.0F)));
    // The mark was cleared without history, so no undo would restore it; it is set back by hand
    // before the undo below.
    mvx.instance->mvxParameters.itemAt(0)->isDefaultValue.setValueNoHistory(true);
    // The connectable "A" renamed: its bridging follows.
    mvx.edit([&](Ptv::Data::ModificationContext& context) { mvx.input("A")->identifier.setValue(context, "Ay"); });
    EXPECT_EQ(identifiers(mvx.instance->inputBridgings), QStringList{"Ay"});
    world.undoSince(mark);
    EXPECT_EQ(names(mvx.instance->mvxParameters), QStringList{"B"});
    EXPECT_EQ(identifiers(mvx.instance->inputBridgings), QStringList{"A"});
    // The undo brings back the one-component value object too, not just the name.
    EXPECT_TRUE(mvx.instance->mvxParameters.itemAt(0)->value.childAs<Zel::MDLData::Content::ValueFloat1>());
}

TEST_F(MvxInstanceTest, OutputsRemovedTakeTheirLinksAndMovedOnesReorder)
{
    const std::uint32_t outUid = mvx.instance->outputBridgings.itemAt(0)->uid.value();
    const qsizetype mark = world.mark();
    // Moving index 0 by 1 puts "mask" first. The bridging of "out" has to move with its uid
    // unchanged, since the reader's link names that uid.
    mvx.edit([&](Ptv::Data::ModificationContext& context) { mvx.comp->graphOutputs.move(context, 0, 1); });
    ASSERT_EQ(mvx.instance->outputBridgings.size(), 2u);
    EXPECT_EQ(mvx.instance->outputBridgings.itemAt(0)->identifier.value(), "mask");
    EXPECT_EQ(mvx.instance->outputBridgings.itemAt(1)->uid.value(), outUid);
    EXPECT_EQ(outputIdentifiers(*mvx.controller), (QStringList{"mask", "out"}));
    // After the move index 1 is "out", the output the reader is linked to, so its link has to go
    // as well.
    mvx.edit([&](Ptv::Data::ModificationContext& context) {
        mvx.comp->graphOutputs.eraseObject(context, mvx.comp->graphOutputs.itemAt(1));
    });
    ASSERT_EQ(mvx.instance->outputBridgings.size(), 1u);
    EXPECT_EQ(mvx.instance->outputBridgings.itemAt(0)->identifier.value(), "mask");
    EXPECT_EQ(mvx.reader->connections.size(), 0u);
    EXPECT_EQ(outputIdentifiers(*mvx.controller), QStringList{"mask"});
    mvx.edit([&](Ptv::Data::ModificationContext& context) {
        auto* output = new Ptv::MVXData::Content::GraphOutput();
        output->identifier.setValueNoHistory("extra");
        output->uid.setValueNoHistory(42);
        mvx.comp->graphOutputs.pushBack(context, output);
    });
    EXPECT_EQ(outputIdentifiers(*mvx.controller), (QStringList{"mask", "extra"}));
    world.undoSince(mark);
    // The bridging returns under its former uid, so the reader's restored link finds it again.
    EXPECT_EQ(mvx.instance->outputBridgings.itemAt(0)->uid.value(), outUid);
    EXPECT_EQ(mvx.reader->connections.size(), 1u);
    EXPECT_EQ(outputIdentifiers(*mvx.controller), (QStringList{"out", "mask"}));
    world.redoUndone();
    EXPECT_EQ(outputIdentifiers(*mvx.controller), (QStringList{"mask", "extra"}));
}

// An output the instance holds no bridging of (none stood when the
// synchronisation began, outside any edit) taken out of the graph takes
// no link: the links reading output 0 of the node read no bridging of it.
TEST_F(MvxInstanceTest, AnOutputWithoutBridgingRemovedTakesNoLinks)
{
    Ptv::Data::BaseObject* mask = mvx.instance->outputBridgings.itemAt(1);
    ASSERT_EQ(static_cast<Ptv::MVXData::Content::OutputBridging*>(mask)->identifier.value(), "mask");
    // Taking the bridging without history hands it to the caller, who has to delete it. The
    // fixture's synchronisation was bound while this bridging stood, which is why a new one is
    // made below.
    delete mvx.instance->outputBridgings.takeNoHistory(mask);
    auto* link = new Ptv::MVXData::Content::Connection();
    link->identifier.setValueNoHistory("zero");
    link->connRef.setValueNoHistory(mvx.node->uid.value());
    // This link reads output 0, a number no bridging is meant to carry. If the missing bridging of
    // "mask" were treated as one with uid 0, the removal would take this link away.
    link->connRefOutput.setValueNoHistory(0);
    mvx.reader->connections.pushBackNoHistory(link);
    behaviour = SyncMDLMvxInstance::create();
    behaviour->setup(mvx.instance, nullptr);
    const std::size_t links = mvx.reader->connections.size();
    mvx.edit([&](Ptv::Data::ModificationContext& context) {
        // Index 1 of the graph's outputs is still "mask"; only the instance's bridging for it was
        // taken out.
        mvx.comp->graphOutputs.eraseObject(context, mvx.comp->graphOutputs.itemAt(1));
    });
    EXPECT_EQ(mvx.reader->connections.size(), links);
    ASSERT_EQ(mvx.instance->outputBridgings.size(), 1u);
    EXPECT_EQ(mvx.instance->outputBridgings.itemAt(0)->identifier.value(), "out");
}

// Outputs renamed one edit each, one of them from inside the delivery of
// another's rename and one to the name the other had, rename their own
// bridgings where they stand, undone and redone with them; an output added
// gets a bridging of a uid of its own, and one added under the name a
// renamed bridging carries takes that bridging.
TEST_F(MvxInstanceTest, RenamedOutputsRenameTheirBridgings)
{
    // Names and uids are read apart: a rename has to change the first list and leave the second
    // alone, which shows that no bridging was replaced by a new one.
    const auto bridgings = [this] {
        QStringList result;
        for (const auto* bridging : mvx.instance->outputBridgings.items())
            result.append(QString::fromStdString(bridging->identifier.value()));
        return result;
    };
    const auto uids = [this] {
        std::vector<std::uint32_t> result;
        for (const auto* bridging : mvx.instance->outputBridgings.items())
            result.push_back(bridging->uid.value());
        return result;
    };
    Ptv::MVXData::Content::GraphOutput* out = mvx.comp->graphOutputs.itemAt(0);
    Ptv::MVXData::Content::GraphOutput* mask = mvx.comp->graphOutputs.itemAt(1);
    const std::vector<std::uint32_t> first = uids();
    const qsizetype mark = world.mark();
    const auto rename = [this](Ptv::MVXData::Content::GraphOutput* output, const std::string& to) {
        mvx.edit([&](Ptv::Data::ModificationContext& context) { output->identifier.setValue(context, to); });
    };
    rename(out, "o1");
    EXPECT_EQ(bridgings(), (QStringList{"o1", "mask"}));
    // "mask" takes the name "out" that the first output had until the edit before. The second
    // bridging must be the one renamed, which the unchanged uids confirm.
    rename(mask, "out");
    EXPECT_EQ(bridgings(), (QStringList{"o1", "out"}));
    EXPECT_EQ(uids(), first);
    EXPECT_EQ(outputIdentifiers(*mvx.controller), (QStringList{"o1", "out"}));
    // A listener renames the second output from inside the delivery of the
    // first one's rename, in the same edit.
    Ptv::Data::ListenerBridge<5, 2> follower;
    // The rename goes into the context of the edit being delivered, so it belongs to the same
    // step. Once "mask" is called "m3" the name check fails, which keeps the listener from acting
    // again.
    follower.connect([&](const Ptv::Data::DataMessage& message) {
        if (auto* context = Ptv::Data::ModificationContext::ofCommand(message.context);
            context && mask->identifier.value() == "out")
            mask->identifier.setValue(*context, std::string("m3"));
    });
    out->identifier.addListener(follower);
    rename(out, "o2");
    // The listener is taken off before anything is undone, so that it plays no part in the undo
    // and redo below, and before it goes out of scope.
    out->identifier.removeListener(&follower);
    EXPECT_EQ(bridgings(), (QStringList{"o2", "m3"}));
    EXPECT_EQ(uids(), first);
    EXPECT_EQ(outputIdentifiers(*mvx.controller), (QStringList{"o2", "m3"}));
    // "fresh" matches no bridging and gets a new one. "m3" is the name the second bridging already
    // carries, so no other is made: four outputs end up with three bridgings.
    for (const std::string& name : {std::string("fresh"), std::string("m3")}) {
        mvx.edit([&](Ptv::Data::ModificationContext& context) {
            auto* output = new Ptv::MVXData::Content::GraphOutput();
            output->identifier.setValueNoHistory(name);
            output->uid.setValueNoHistory(name == "m3" ? 43 : 44);
            mvx.comp->graphOutputs.pushBack(context, output);
        });
    }
    EXPECT_EQ(bridgings(), (QStringList{"o2", "m3", "fresh"}));
    const std::vector<std::uint32_t> last = uids();
    ASSERT_EQ(last.size(), 3u);
    // A uid used twice would make a link to the new output read one of the older ones.
    EXPECT_NE(last[2], last[0]);
    EXPECT_NE(last[2], last[1]);
    world.undoSince(mark);
    EXPECT_EQ(bridgings(), (QStringList{"out", "mask"}));
    EXPECT_EQ(uids(), first);
    world.redoUndone();
    EXPECT_EQ(bridgings(), (QStringList{"o2", "m3", "fresh"}));
    EXPECT_EQ(uids(), last);
}

// One edit removes an output (a connectable input) and renames another to
// the removed one's name, in either order: the removed one's bridging goes
// with its links, the renamed one keeps its own bridging and links, undone
// and redone with them.
TEST_F(MvxInstanceTest, RemovedWhileAnotherTakesItsNameTakesOnlyItsOwnBridging)
{
    // "D" is added before the marks are taken, so the undo at the end of each pass leaves it in
    // place for the next.
    mvx.edit([&](Ptv::Data::ModificationContext& context) {
        mvx.comp->paramInputs.pushBack(context, newInput("D", true, 1));
    });
    ASSERT_EQ(mvx.instance->inputBridgings.size(), 2u);
    const std::string aLocal = mvx.instance->inputBridgings.itemAt(0)->localIdentifier.value();
    const std::string dLocal = mvx.instance->inputBridgings.itemAt(1)->localIdentifier.value();
    ASSERT_EQ(mvx.node->connections.size(), 1u);
    ASSERT_EQ(mvx.reader->connections.size(), 1u);
    const std::uint32_t outUid = mvx.instance->outputBridgings.itemAt(0)->uid.value();
    // Both orders start from the same data, since each pass ends with an undo to its mark.
    for (const bool removedFirst : {true, false}) {
        SCOPED_TRACE(removedFirst ? "removed, then the other renamed" : "the other renamed, then removed");
        const qsizetype mark = world.mark();
        const QString before = world.graphXml();
        mvx.edit([&](Ptv::Data::ModificationContext& context) {
            // "out" (read by the reader) takes the name of "mask", which goes;
            // "A" (linked on the node) the name of "D", which goes.
            Ptv::MVXData::Content::GraphOutput* out = mvx.comp->graphOutputs.itemAt(0);
            Ptv::MVXData::Content::GraphOutput* mask = mvx.comp->graphOutputs.itemAt(1);
            ParamInput* a = mvx.input("A");
            ParamInput* d = mvx.input("D");
            // Removed first, "mask" and "D" are gone before their names are taken over. In the
            // other order two outputs and two inputs share a name for a while, and a lookup by
            // name could then pick the wrong bridging.
            if (removedFirst) {
                mvx.comp->graphOutputs.eraseObject(context, mask);
                mvx.comp->paramInputs.eraseObject(context, d);
            }
            out->identifier.setValue(context, "mask");
            a->identifier.setValue(context, "D");
            if (!removedFirst) {
                mvx.comp->graphOutputs.eraseObject(context, mask);
                mvx.comp->paramInputs.eraseObject(context, d);
            }
        });
        ASSERT_EQ(mvx.instance->outputBridgings.size(), 1u);
        // The uid tells which bridging is left: it is that of "out", now named "mask", and the
        // reader's link still names it.
        EXPECT_EQ(mvx.instance->outputBridgings.itemAt(0)->uid.value(), outUid);
        EXPECT_EQ(mvx.instance->outputBridgings.itemAt(0)->identifier.value(), "mask");
        ASSERT_EQ(mvx.reader->connections.size(), 1u);
        EXPECT_EQ(mvx.reader->connections.itemAt(0)->connRefOutput.value(), outUid);
        ASSERT_EQ(mvx.instance->inputBridgings.size(), 1u);
        // The same holds for the inputs: the local identifier of "A" remains under the new name
        // "D", so the node's link stays valid.
        EXPECT_EQ(mvx.instance->inputBridgings.itemAt(0)->localIdentifier.value(), aLocal);
        EXPECT_EQ(mvx.instance->inputBridgings.itemAt(0)->identifier.value(), "D");
        ASSERT_EQ(mvx.node->connections.size(), 1u);
        EXPECT_EQ(mvx.node->connections.itemAt(0)->identifier.value(), aLocal);
        const QString after = world.graphXml();
        world.undoSince(mark);
        EXPECT_EQ(world.graphXml(), before);
        world.redoUndone();
        EXPECT_EQ(world.graphXml(), after);
        // Undone once more, so that the next pass finds both pairs under their first names; the
        // local identifier of "D" must be the former one too.
        world.undoSince(mark);
        EXPECT_EQ(identifiers(mvx.instance->inputBridgings), (QStringList{"A", "D"}));
        EXPECT_EQ(mvx.instance->inputBridgings.itemAt(1)->localIdentifier.value(), dLocal);
    }
}

TEST_F(MDLGraphTest, CommonParametersAreAddedWhereMissing)
{
    // This instance is put into no graph, so the test owns it and deletes it at the end.
    auto* instance = new MDLGraphNodeImplementationMVXInstance();
    auto* tiling = new Parameter();
    // One of the common parameters is there beforehand with a value other than a fresh one might
    // have. It must be neither overwritten nor added a second time.
    tiling->name.setValueNoHistory("$tiling");
    auto* three = new Zel::MDLData::Content::ValueFloat1();
    three->setValueNoHistory(Ptv::Data::Vec<float, 1>(3.0F));
    tiling->value.setNoHistory(three);
    instance->parameters.pushBackNoHistory(tiling);
    SyncMDLMvxInstance::addCommonParameters(instance, nullptr);
    // The parameter already held keeps its place in front, and the four missing ones follow it.
    EXPECT_EQ(names(instance->parameters),
              (QStringList{"$tiling", "$directx_normal", "$use_physical_size", "$uvw", "$normal_mapping_path"}));
    EXPECT_EQ(instance->parameters.itemAt(0)->value.childAs<Zel::MDLData::Content::ValueFloat1>()->value(),
              (Ptv::Data::Vec<float, 1>(3.0F)));
    // Called with an implementation of another kind, the function has to return without failing.
    Zel::MDLData::Content::MDLGraphNodeImplementationSelector other;
    SyncMDLMvxInstance::addCommonParameters(&other, nullptr);
    delete instance;
}

// ---- The node controller --------------------------------------------------------

TEST_F(MvxInstanceTest, ConnectorsFollowTheBridgingLists)
{
    MDLGraphNodeControllerMVXGraphInstance* node = mvx.controller;
    ASSERT_TRUE(node);
    const std::string a = mvx.instance->inputBridgings.itemAt(0)->localIdentifier.value();
    // "$uvw" comes from the instance's base parameters and stands first; the bridged input follows
    // under its local identifier, not under the name "A".
    EXPECT_EQ(inputIdentifiers(*node), (QStringList{"$uvw", QString::fromStdString(a)}));
    // The controller translates in both directions between the local identifier and the
    // compositing graph's name.
    EXPECT_EQ(node->getBridgedIdentifier(a), "A");
    EXPECT_EQ(node->getLocalIdentifier("A"), a);
    EXPECT_TRUE(node->getBridgedInputController(a));
    // Without a renderer the bridged inputs are textures, the rest untyped.
    EXPECT_TRUE(std::dynamic_pointer_cast<Ptv::IRay::MDLTypeTextureReference>(node->getInputMDLType(a)));
    EXPECT_FALSE(node->getInputMDLType("$uvw"));
    EXPECT_FALSE(node->getOutputMDLType(0).type);
    // Here a null type is refused, unlike for instances of MDL definitions, where an existing
    // parameter accepts it. The input's own type is accepted.
    EXPECT_FALSE(node->isParameterTypeCompatible(1, nullptr));
    EXPECT_TRUE(node->isParameterTypeCompatible(1, node->getInputMDLType(a)));

    // Bridgings inserted and moved: new connectors come last on the node;
    // a move reorders the node's connectors by the bridgings, "$uvw" first.
    mvx.edit([&](Ptv::Data::ModificationContext& context) {
        // Both bridgings are inserted at index 0, so the one made last comes first: E, D, A. The
        // edit changes the instance's list directly and leaves the compositing graph out of it.
        for (const char* name : {"D", "E"}) {
            auto* bridging = new InputBridging();
            bridging->localIdentifier.setValueNoHistory(std::string("$") + name);
            bridging->identifier.setValueNoHistory(name);
            mvx.instance->inputBridgings.insert(context, 0, bridging);
        }
    });
    EXPECT_EQ(identifiers(mvx.instance->inputBridgings), (QStringList{"E", "D", "A"}));
    // The new connectors come after the old one and in the order of the bridgings, E before D,
    // although D was inserted first.
    EXPECT_EQ(inputIdentifiers(*node), (QStringList{"$uvw", QString::fromStdString(a), "$E", "$D"}));
    // Moving index 2 by -2 gives A, E, D, which is the order the connectors already had, so
    // nothing changes on the node.
    mvx.edit([&](Ptv::Data::ModificationContext& context) { mvx.instance->inputBridgings.move(context, 2, -2); });
    EXPECT_EQ(identifiers(mvx.instance->inputBridgings), (QStringList{"A", "E", "D"}));
    EXPECT_EQ(inputIdentifiers(*node), (QStringList{"$uvw", QString::fromStdString(a), "$E", "$D"}));
    // Moving index 0 by 2 gives E, D, A. This time the connector of "A" has to go to the end,
    // behind "$uvw" and the other two.
    mvx.edit([&](Ptv::Data::ModificationContext& context) { mvx.instance->inputBridgings.move(context, 0, 2); });
    EXPECT_EQ(identifiers(mvx.instance->inputBridgings), (QStringList{"E", "D", "A"}));
    EXPECT_EQ(inputIdentifiers(*node), (QStringList{"$uvw", "$E", "$D", QString::fromStdString(a)}));
    // Removing one bridging takes exactly its connector.
    mvx.edit([&](Ptv::Data::ModificationContext& context) {
        mvx.instance->inputBridgings.eraseObject(context, mvx.instance->inputBridgings.itemAt(1));
    });
    // Index 1 was "D", so "$uvw", "$E" and the connector of "A" remain.
    EXPECT_EQ(inputIdentifiers(*node).size(), 3);
    EXPECT_FALSE(inputIdentifiers(*node).contains(QStringLiteral("$D")));
}

// Input bridgings named anew (one, then two swapping their local
// identifiers in one edit), undone and redone: the node's input connectors
// are those of a controller built afresh.
TEST_F(MvxInstanceTest, InputConnectorsFollowTheirBridgingsLocalIdentifiers)
{
    ASSERT_TRUE(mvx.controller);
    // The comparison uses the sorted inputs, because a controller that lived through the edits may
    // hold them in another order than a new one.
    const auto expectAsFresh = [&](const std::string& step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(sortedInputs(*mvx.controller), shownAfresh(world, mvx.node->uid.value(), sortedInputs));
    };
    const qsizetype mark = world.mark();
    mvx.edit([&](Ptv::Data::ModificationContext& context) {
        auto* bridging = new InputBridging();
        bridging->localIdentifier.setValueNoHistory("$D");
        bridging->identifier.setValueNoHistory("D");
        mvx.instance->inputBridgings.pushBack(context, bridging);
    });
    expectAsFresh("a bridging added");
    mvx.edit([&](Ptv::Data::ModificationContext& context) {
        // Index 1 is the bridging just added. Its local identifier changes in place, so the
        // connector has to take the new name without any change to the list.
        mvx.instance->inputBridgings.itemAt(1)->localIdentifier.setValue(context, "$E");
    });
    expectAsFresh("renamed");
    EXPECT_TRUE(mvx.controller->getInputConnectorController("$E"));
    mvx.edit([&](Ptv::Data::ModificationContext& context) {
        auto& bridgings = mvx.instance->inputBridgings;
        // The first name is copied before it is overwritten, otherwise it would be lost. Between
        // the two writes both bridgings are called "$E", so a connector cannot be found by name
        // alone at that moment.
        const std::string first = bridgings.itemAt(0)->localIdentifier.value();
        bridgings.itemAt(0)->localIdentifier.setValue(context, bridgings.itemAt(1)->localIdentifier.value());
        bridgings.itemAt(1)->localIdentifier.setValue(context, first);
    });
    expectAsFresh("two swapping names");
    world.undoSince(mark);
    expectAsFresh("undone");
    world.redoUndone();
    expectAsFresh("redone");
}

TEST_F(MvxInstanceTest, OutputConnectorsFollowTheSubGraphsOutputs)
{
    MDLGraphNodeControllerMVXGraphInstance* node = mvx.controller;
    int outputs = 0;
    QObject::connect(node, &MDLGraphNodeControllerMVXGraphInstance::signalOutputsChanged, [&] { ++outputs; });
    Ptv::MVXDataControl::CompGraphController* sub = node->getSubGraphController();
    ASSERT_TRUE(sub);
    EXPECT_EQ(node->getIdentifier(), QStringLiteral("Comp"));
    // The label is set through the sub-graph's own controller, and the node's connector for that
    // output has to show it without being asked.
    sub->getOutputController(1)->setLabel(QStringLiteral("Mask"));
    EXPECT_EQ(node->getOutputConnectorControllers()[1]->getLabel(), QStringLiteral("Mask"));
    // Exactly one signal for one change: a second connection to the same output would announce the
    // label twice.
    const int afterLabel = outputs;
    EXPECT_EQ(afterLabel, 1) << "one relay per output";
    sub->getOutputController(0)->setIdentifier(QStringLiteral("colour"));
    EXPECT_EQ(node->getOutputConnectorControllers()[0]->getIdentifier(), "colour");
    EXPECT_EQ(outputs, afterLabel + 1);
}

TEST_F(MvxInstanceTest, DefaultValuesFollowTheSubGraphOnAnEditingRoadOnly)
{
    auto* value = mvx.instance->mvxParameters.itemAt(0)->value.childAs<Zel::MDLData::Content::ValueFloat1>();
    // The value is written without a command, so nothing brings it back into step: the parameter
    // holds 0.125 while the input's default is 0.5, like data read in that state.
    value->setValueNoHistory(Ptv::Data::Vec<float, 1>(0.125F));
    const QString read = world.graphXml();
    // Reading changes nothing: a new controller of the node syncs nothing.
    auto* again = MDLGraphNodeControllerMVXGraphInstance::create(
        MDLGraphNodeControllerMVXGraphInstance::MDLNodeBox(mvx.node), world.controller());
    EXPECT_EQ(world.graphXml(), read);
    // The extra controller is deleted as soon as the data has been compared; making it is all that
    // was to be tested.
    delete again;
    const qsizetype mark = world.mark();
    // Preparing for editing is the point at which the default may be taken over: one command
    // changes 0.125 into 0.5.
    mvx.controller->prepareForEditing();
    EXPECT_EQ(world.commandsSince(mark), QStringList{"Synchronize MVX Graph instance input's default values"});
    EXPECT_EQ(mvx.instance->mvxParameters.itemAt(0)->value.childAs<Zel::MDLData::Content::ValueFloat1>()->value(),
              (Ptv::Data::Vec<float, 1>(0.5F)));
    // With the values equal, the second call must record nothing, not even a command without
    // changes.
    const qsizetype second = world.mark();
    mvx.controller->prepareForEditing();
    EXPECT_EQ(world.commandsSince(second), QStringList());
    world.undoSince(mark);
    EXPECT_EQ(world.graphXml(), read);
}

TEST_F(MDLGraphTest, AnInstanceOfNothingIsNamedAsSuch)
{
    // The path leads to no graph, and the two parameters have no value. The node must still be
    // built and be able to answer.
    auto* instance = new MDLGraphNodeImplementationMVXInstance();
    instance->path.setValueNoHistory("pkg:///lib/nothing");
    for (const char* name : {"$uvw", "$UVW"}) {
        auto* parameter = new Parameter();
        parameter->name.setValueNoHistory(name);
        instance->parameters.pushBackNoHistory(parameter);
    }
    world.addNode(1, instance);
    const auto* node = dynamic_cast<MDLGraphNodeControllerMVXGraphInstance*>(world.controller()->findNodeController(1));
    ASSERT_TRUE(node);
    // A fixed name replaces the graph's name when the path finds none.
    EXPECT_EQ(node->getIdentifier(), QStringLiteral("MVX instance"));
    EXPECT_TRUE(node->getLabel().isEmpty());
    EXPECT_TRUE(node->getInputConnectorControllers().isEmpty()) << "no value: no $uvw";
    // The questions about output 0 have to be answered although there is neither a graph nor an
    // output to ask.
    EXPECT_EQ(node->getSubGraphOutputTypeRecord(0).kind, Ptv::MVXDataControl::ConnectorTypeRecord::None);
    EXPECT_EQ(node->getOutputSRGBState(0, 0), 3);
    EXPECT_FALSE(node->isNormalOutput(0));
}

TEST_F(MvxInstanceWithRenderer, OutputsAreTypedByTheirUsageAndFlags)
{
    // No synchronisation is bound in this test: the world alone gives the node and its controller,
    // and the types are asked of that controller.
    MvxInstanceWorld mvx(*world);
    // The base module's types are known once read.
    const auto functions = context().getFunctionDefinitionMgr().lock();
    const auto lookup = functions ? functions->getFunctionDefinitions("mdl::base::file_texture") : nullptr;
    // The lookup's return type serves as the expected type further down, so the test stops here if
    // the definition could not be read.
    ASSERT_TRUE(lookup && lookup->getReturnValue().type && lookup->getParametersController());
    mvx.edit([&](Ptv::Data::ModificationContext& context) {
        // The usage decides before the type flag does: an output used as "Normal" is a float3.
        auto* usage = new Ptv::MVXData::Content::Usage();
        usage->name.setValueNoHistory("Normal");
        mvx.comp->graphOutputs.itemAt(0)->usages.pushBack(context, usage);
    });
    MDLGraphNodeControllerMVXGraphInstance* node = mvx.controller;
    EXPECT_TRUE(node->isNormalOutput(0));
    EXPECT_EQ(node->getOutputMDLType(0).type->getName().str(), "mdl::float3");
    // By the output's type flag: colour; a flag outside the table gives
    // the texture lookup's return type.
    EXPECT_EQ(node->getOutputMDLType(1).type->getName().str(), "mdl::color");
    // The flag is written without a command and the next call already gives another type, so the
    // answer depends on the flag's present value.
    mvx.comp->graphOutputs.itemAt(1)->channels.setValueNoHistory(8192);
    EXPECT_EQ(node->getOutputMDLType(1).type->getName().str(), "mdl::base::texture_return");
    EXPECT_EQ(typeNameOf(node->getInputMDLType("$uvw")), "mdl::base::texture_coordinate_info");
    EXPECT_EQ(node->getOutputSRGBState(0, 0), 2);
}

namespace {

/// The instance's connectors alone, without the behaviour that keeps the
/// instance in step with the compositing graph.
class MvxInstanceSlots : public MDLGraphTest, public testing::WithParamInterface<std::size_t>
{
protected:
    // The local identifier is the name with "$" in front, so "n1" becomes "$n1". The slots of the
    // test tell the bridgings of its step by that "$n".
    static InputBridging* bridging(const std::string& name)
    {
        auto* made = new InputBridging();
        made->localIdentifier.setValueNoHistory("$" + name);
        made->identifier.setValueNoHistory(name);
        return made;
    }

    // Gives null when no bridging has this local identifier, as may happen when a connector is
    // announced after its bridging has left the list.
    Ptv::Data::BaseObject* bridgingWithLocal(const std::string& local) const
    {
        for (auto* candidate : mvx.instance->inputBridgings.items()) {
            if (candidate->localIdentifier.value() == local)
                return candidate;
        }
        return nullptr;
    }

    /// One connector per bridging (besides "$uvw").
    void expectInStep(const char* step) const
    {
        // Both lists are sorted before they are compared, so the order is left open, while a
        // missing, surplus or doubled connector shows up. "$uvw" is skipped because it belongs to
        // a base parameter and has no bridging.
        SCOPED_TRACE(step);
        std::vector<std::string> locals;
        for (const auto* listed : mvx.instance->inputBridgings.items())
            locals.push_back(listed->localIdentifier.value());
        std::vector<std::string> connectors;
        for (const auto* connector : mvx.controller->getInputConnectorControllers()) {
            if (connector->getIdentifier() != "$uvw")
                connectors.push_back(connector->getIdentifier());
        }
        std::sort(locals.begin(), locals.end());
        std::sort(connectors.begin(), connectors.end());
        EXPECT_EQ(connectors, locals);
    }

    MvxInstanceWorld mvx{world};
};

} // namespace

// Two bridgings come in with one command; a slot of the first connector's
// announcement edits the bridgings, during the command, its undo and its
// redo.
TEST_P(MvxInstanceSlots, TheConnectorsFollowEditsOfSlotsDuringTheReplay)
{
    const TestSupport::MirrorSlotEdit& test = TestSupport::mirrorListenerActions().at(GetParam());
    SCOPED_TRACE(test.name);
    MDLGraphNodeControllerMVXGraphInstance* node = mvx.controller;
    ASSERT_TRUE(node);
    bool fired = false;
    int made = 0;
    // Reacts once, and to a connector whose name starts with "$n". The bridgings the edits make
    // are called "$x1", "$x2" and so on and do not set it off.
    const auto act = [&](const std::string& local) {
        if (fired || local.rfind("$n", 0) != 0)
            return;
        // Set before the edit runs, because that edit can announce connectors itself and come back
        // here before it has returned.
        fired = true;
        const auto again = [&] {
            mvx.edit([this](Ptv::Data::ModificationContext& context) { mvx.instance->inputBridgings.insert(context, 1, bridging("n3")); });
        };
        TestSupport::mirrorSlotAct(test, again, [&] {
            mvx.edit([&](Ptv::Data::ModificationContext& context) {
                test.edit(mvx.instance->inputBridgings, context, bridgingWithLocal(local),
                          [&made] { return bridging("x" + std::to_string(++made)); });
            });
        });
    };
    // Turns the announced index into a name. For a removal the signal sent beforehand is used,
    // when the connector is still in the list and its name can be read.
    const auto named = [node](Ptv::MVXDataControl::NodeController::Index index) {
        return node->getInputConnectorControllers().at(qsizetype(index))->getIdentifier();
    };
    if (test.onRemoval)
        node->inputConnectorAboutToBeRemoved.connect([&](auto index) { act(named(index)); });
    else
        node->inputConnectorInserted.connect([&](auto index) { act(named(index)); });
    TestSupport::runMirrorStep(test, [&] {
        // The step has a name of its own so that it can be found among the commands, apart from
        // the "edit" commands the slots run.
        world.services.modifier->executeModification(
            [this](Ptv::Data::ModificationContext& context) {
                // The bridging of "A" stays at index 0 and the two new ones follow it. Two are
                // needed: the first one's announcement is where the slot edits the list, with the
                // second still to be dealt with.
                mvx.instance->inputBridgings.insert(context, 1, bridging("n1"));
                mvx.instance->inputBridgings.insert(context, 2, bridging("n2"));
                return true;
            },
            QStringLiteral("Step"));
    });
    TestSupport::expectInStepThroughUndoAndRedo(world.services.commandsNamed(QStringLiteral("Step")), test, fired,
                                                [this](const char* step) { expectInStep(step); });
}

INSTANTIATE_TEST_SUITE_P(Slots, MvxInstanceSlots,
                         testing::Range<std::size_t>(0, TestSupport::mirrorListenerActions().size()),
                         TestSupport::mirrorSlotEditName);

// A nested edit removes the first output, or the bridged input, of the
// compositing graph and fails (answering false, or throwing): once it is
// taken back the bridgings, their uids and the links are what they were,
// and a removal that holds still takes them.
TEST_F(MvxInstanceTest, FailedNestedRemovalsLeaveBridgingsAndLinks)
{
    // The uids are written beside the XML, so a bridging made anew under the same name but with
    // another uid would be noticed.
    const auto state = [this] {
        QString text = world.graphXml();
        for (const auto* bridging : mvx.instance->outputBridgings.items())
            text += QStringLiteral("\n%1 %2").arg(QString::fromStdString(bridging->identifier.value())).arg(bridging->uid.value());
        return text;
    };
    const QString before = state();
    for (const bool throwing : {false, true}) {
        for (const bool output : {true, false}) {
            SCOPED_TRACE(std::string(throwing ? "throwing " : "false ") + (output ? "output" : "input"));
            mvx.edit([&](Ptv::Data::ModificationContext& context) {
                // The outer edit changes something itself before and after the nested one. It goes
                // on and succeeds, so what is taken back is the nested edit alone; the last write
                // restores the text for the comparison.
                mvx.comp->attributes.description.setValue(context, "outer");
                Ptv::Data::CommandDataModification nested(
                    [&](Ptv::Data::ModificationContext& inner) {
                        if (output)
                            mvx.comp->graphOutputs.eraseObject(inner, mvx.comp->graphOutputs.itemAt(0));
                        else
                            mvx.comp->paramInputs.eraseObject(inner, mvx.input("A"));
                        if (throwing)
                            throw std::runtime_error("refused");
                        return false;
                    },
                    QStringLiteral("Nested"));
                // An edit that answers false makes execute() return false, while a throwing one
                // lets its exception through. It is caught here so that the outer edit can finish
                // in both cases.
                try {
                    EXPECT_FALSE(nested.execute());
                } catch (const std::runtime_error&) {
                }
                mvx.comp->attributes.description.setValue(context, "");
            });
            EXPECT_EQ(state(), before);
        }
    }
    // A real removal after the four failed ones shows that they left the synchronisation working:
    // the bridging and both links go this time.
    mvx.edit([&](Ptv::Data::ModificationContext& context) {
        mvx.comp->graphOutputs.eraseObject(context, mvx.comp->graphOutputs.itemAt(0));
        mvx.comp->paramInputs.eraseObject(context, mvx.input("A"));
    });
    EXPECT_EQ(mvx.instance->outputBridgings.size(), 1u);
    EXPECT_EQ(mvx.reader->connections.size(), 0u);
    EXPECT_TRUE(mvx.node->connections.empty());
}

// An output moved and then renamed: the connector of the output's bridging
// takes the name, the other keeps its own, as a fresh build shows them.
TEST_F(MvxInstanceTest, AnOutputMovedThenRenamedRenamesItsOwnConnector)
{
    // Connectors and bridgings are written in the same form, name and uid, so comparing the two
    // lists checks names, uids and order at once.
    const auto connectors = [this] {
        QStringList result;
        for (const auto* connector : mvx.controller->getOutputConnectorControllers())
            result.append(QStringLiteral("%1 %2").arg(QString::fromStdString(connector->getIdentifier())).arg(connector->getOutputUid()));
        return result;
    };
    const auto bridgings = [this] {
        QStringList result;
        for (const auto* bridging : mvx.instance->outputBridgings.items())
            result.append(QStringLiteral("%1 %2").arg(QString::fromStdString(bridging->identifier.value())).arg(bridging->uid.value()));
        return result;
    };
    // The output is held by pointer because the move changes its index from 0 to 1.
    Ptv::MVXData::Content::GraphOutput* out = mvx.comp->graphOutputs.itemAt(0);
    const qsizetype mark = world.mark();
    mvx.edit([&](Ptv::Data::ModificationContext& context) { mvx.comp->graphOutputs.move(context, 0, 1); });
    EXPECT_EQ(connectors(), bridgings());
    mvx.edit([&](Ptv::Data::ModificationContext& context) { out->identifier.setValue(context, "colour"); });
    // The renamed output is now second. Going by its former index 0 would have renamed the
    // connector of "mask" instead.
    EXPECT_EQ(outputIdentifiers(*mvx.controller), (QStringList{"mask", "colour"}));
    EXPECT_EQ(connectors(), bridgings());
    world.undoSince(mark);
    EXPECT_EQ(outputIdentifiers(*mvx.controller), (QStringList{"out", "mask"}));
    EXPECT_EQ(connectors(), bridgings());
}

// A value input's default set as the data controller sets one (its
// constant replaced): the parameter left at its default takes it, also
// after a removal of the input cancelled after its delivery; the undo
// brings the former value back; a parameter no longer at its default
// keeps its value.
TEST_F(MvxInstanceTest, ADefaultReplacedIsFollowedByTheParameterAtIt)
{
    ParamInput* b = mvx.input("B");
    Parameter* parameter = mvx.instance->mvxParameters.itemAt(0);
    ASSERT_TRUE(parameter->isDefaultValue.value());
    // The variable is captured by reference, so the lambda reads whichever parameter it points to
    // after being set again below. The answer -1 means that the value is missing or of another
    // kind.
    const auto value = [&parameter] {
        const auto* one = parameter->value.childAs<Zel::MDLData::Content::ValueFloat1>();
        return one ? one->value()[0] : -1.0F;
    };
    const auto setDefault = [&](float to) {
        mvx.edit([&](Ptv::Data::ModificationContext& context) {
            EXPECT_TRUE(Ptv::MVXDataControl::DataController::setConstantValue(context, *b,
                                                                              Ptv::Data::Vec<float, 1>(to)));
        });
    };
    const qsizetype mark = world.mark();
    setDefault(0.25F);
    EXPECT_EQ(value(), 0.25F);
    // The nested removal runs as a command of its own and has reached the synchronisation when the
    // outer edit is cancelled. The input and its parameter must then both come back.
    world.services.modifier->executeModification(
        [&](Ptv::Data::ModificationContext& context) {
            world.services.commands->execute(Ptv::Core::ICommand::SPtr(new Ptv::Data::CommandDataModification(
                [&](Ptv::Data::ModificationContext& inner) {
                    mvx.comp->paramInputs.eraseObject(inner, b);
                    return true;
                },
                QStringLiteral("Nested"))));
            context.cancel();
            return false;
        },
        QStringLiteral("Cancelled"));
    ASSERT_EQ(mvx.instance->mvxParameters.size(), 1u);
    // Read from the list again, since the removal and its taking back may have put another object
    // in place of the one pointed to.
    parameter = mvx.instance->mvxParameters.itemAt(0);
    EXPECT_EQ(value(), 0.25F);
    // The input that came back must still be followed, not just be present: its new default has to
    // arrive at the parameter.
    setDefault(0.75F);
    EXPECT_EQ(value(), 0.75F);
    // Both defaults are undone along with it, from 0.75 over 0.25 to the first 0.5.
    world.undoSince(mark);
    parameter = mvx.instance->mvxParameters.itemAt(0);
    EXPECT_EQ(value(), 0.5F);
    // From here on the parameter counts as changed by hand, so the default 0.125 must leave its
    // 0.5 alone.
    parameter->isDefaultValue.setValueNoHistory(false);
    setDefault(0.125F);
    EXPECT_EQ(value(), 0.5F);
}

// Two value inputs swap names in one edit (and back by undo): each keeps
// its own parameter, renamed, with its type and its value.
TEST_F(MvxInstanceTest, ValueInputsSwappingNamesKeepTheirParameters)
{
    // Type 512 goes with two components, so the one-component default made by newInput is replaced
    // before the input enters the graph.
    auto* c = newInput("C", false, 512);
    auto* pair = new Ptv::MVXData::Content::ConstantValueFloat2();
    pair->setValueNoHistory(Ptv::Data::Vec<float, 2>(3.0F, 4.0F));
    c->defaultValue.setNoHistory(pair);
    mvx.edit([&](Ptv::Data::ModificationContext& context) { mvx.comp->paramInputs.pushBack(context, c); });
    ASSERT_EQ(names(mvx.instance->mvxParameters), (QStringList{"B", "C"}));
    // Written as "name=value", so a parameter that took the other's name but not its value, or the
    // reverse, is noticed. A "?" stands for a value of any other kind.
    const auto values = [this] {
        QStringList result;
        for (const Parameter* parameter : mvx.instance->mvxParameters.items()) {
            QString value = QStringLiteral("?");
            if (const auto* one = parameter->value.childAs<Zel::MDLData::Content::ValueFloat1>())
                value = QString::number(one->value()[0]);
            else if (const auto* two = parameter->value.childAs<Zel::MDLData::Content::ValueFloat2>())
                value = QStringLiteral("%1,%2").arg(two->value()[0]).arg(two->value()[1]);
            result.append(QString::fromStdString(parameter->name.value()) + "=" + value);
        }
        return result;
    };
    const qsizetype mark = world.mark();
    ParamInput* b = mvx.input("B");
    // After the first write both inputs are called "C". The second rename therefore cannot find
    // its parameter by the old name; it has to know which parameter belongs to which input.
    mvx.edit([&](Ptv::Data::ModificationContext& context) {
        b->identifier.setValue(context, "C");
        c->identifier.setValue(context, "B");
    });
    // "B" with 0.5 is now "C", and "C" with (3, 4) is now "B". The places are unchanged, as the
    // inputs were renamed and not moved.
    EXPECT_EQ(values(), (QStringList{"C=0.5", "B=3,4"}));
    world.undoSince(mark);
    EXPECT_EQ(values(), (QStringList{"B=0.5", "C=3,4"}));
    // Then a rename of each alone still finds its own.
    mvx.edit([&](Ptv::Data::ModificationContext& context) { c->identifier.setValue(context, "D"); });
    // The name "C" is free again after the edit before, so this rename meets no other input of
    // that name.
    mvx.edit([&](Ptv::Data::ModificationContext& context) { b->identifier.setValue(context, "C"); });
    EXPECT_EQ(values(), (QStringList{"C=0.5", "D=3,4"}));
}

// One edit renames an instanced output and then runs a nested removal of it
// that fails: the bridging is renamed, of the same uid, the reader's link
// stays on it, and undone the output has its bridging back.
TEST_F(MvxInstanceTest, RenameThenFailedNestedRemovalOfTheSameOutput)
{
    // The uid that the reader's link names is written as well, which shows whether the link still
    // leads to the bridging.
    const auto state = [this] {
        QString text;
        for (const auto* bridging : mvx.instance->outputBridgings.items())
            text += QStringLiteral("%1 %2\n").arg(QString::fromStdString(bridging->identifier.value())).arg(bridging->uid.value());
        for (const auto* connection : mvx.reader->connections.items())
            text += QStringLiteral("link %1\n").arg(connection->connRefOutput.value());
        return text;
    };
    const QString before = state();
    const std::uint32_t first = mvx.instance->outputBridgings.itemAt(0)->uid.value();
    Ptv::MVXData::Content::GraphOutput* out = mvx.comp->graphOutputs.itemAt(0);
    const qsizetype mark = world.mark();
    mvx.edit([&](Ptv::Data::ModificationContext& context) {
        // The rename belongs to the outer edit and stays. The removal nested after it takes the
        // bridging under its new name, and its failure has to bring it back under that name, not
        // under "out".
        out->identifier.setValue(context, "colour");
        Ptv::Data::CommandDataModification nested(
            [&](Ptv::Data::ModificationContext& inner) {
                mvx.comp->graphOutputs.eraseObject(inner, out);
                return false;
            },
            QStringLiteral("Nested"));
        EXPECT_FALSE(nested.execute());
    });
    // The expected text differs from the first in one line: the bridging has another name and the
    // same uid. The link's line is the same, since a link names the uid.
    QString renamed = before;
    renamed.replace(QStringLiteral("out %1").arg(first), QStringLiteral("colour %1").arg(first));
    EXPECT_EQ(state(), renamed);
    // The sub-graph's own controller is checked too: it saw the same removal taken back and must
    // list both outputs in their order.
    QStringList subGraph;
    for (const auto* output : mvx.controller->getSubGraphController()->getOutputControllers())
        subGraph.append(output->getIdentifier());
    EXPECT_EQ(subGraph, (QStringList{"colour", "mask"}));
    world.undoSince(mark);
    EXPECT_EQ(state(), before);
    // A removal after the undo shows that the output is tied to its bridging again, so that both
    // the bridging and the link go with it.
    mvx.edit([&](Ptv::Data::ModificationContext& context) { mvx.comp->graphOutputs.eraseObject(context, out); });
    EXPECT_EQ(mvx.instance->outputBridgings.size(), 1u);
    EXPECT_EQ(mvx.reader->connections.size(), 0u);
}

// The path names the first compositing graph of its name: the instanced one
// removed, moved after a second of its name, or the second moved before it,
// in every frame an edit can have, makes the synchronisation follow the one
// named then (taking it up writes nothing), and after the taking back the
// first again.
TEST_F(MvxInstanceTest, AnotherGraphOfTheInstancedOnesNameBecomingTheNamedOneIsFollowed)
{
    // The second graph has the same name and a "B" with the same type and default as the first, so
    // changing over to it gives the synchronisation nothing to write.
    auto* twin = new Ptv::MVXData::Content::Graph();
    twin->identifier.setValueNoHistory("Comp");
    twin->uid.setValueNoHistory(21);
    twin->paramInputs.pushBackNoHistory(newInput("B", false, 256, 0.5F));
    // Added at the end, the twin comes after the first graph, and the path goes on naming the
    // first one. Its command is forgotten so that no undo removes it.
    mvx.edit([&](Ptv::Data::ModificationContext& context) { world.package->content.pushBack(context, twin); });
    world.services.executed.clear();
    // Gives the number of items when the graph is not in the package.
    const auto indexOf = [this](const Ptv::MVXData::Content::Graph* graph) {
        std::size_t index = 0;
        for (const auto* item : world.package->content.items()) {
            if (item == graph)
                break;
            ++index;
        }
        return index;
    };
    // Removing the twin's value input takes the parameter only while the
    // twin is the named graph.
    const auto twinFollowed = [&] {
        const qsizetype mark = world.mark();
        // The twin's one input is taken out as a probe. If the twin is followed, the parameter "B"
        // disappears with it; if not, it stays. The undo then leaves everything as it was.
        mvx.edit([&](Ptv::Data::ModificationContext& context) { twin->paramInputs.eraseRange(context, 0, 1); });
        const bool followed = names(mvx.instance->mvxParameters).isEmpty();
        world.undoSince(mark);
        EXPECT_EQ(names(mvx.instance->mvxParameters), QStringList{"B"});
        return followed;
    };
    enum class Edit { Removed, MovedAfter, OtherMovedBefore };
    enum class Frame { Plain, Nested, CancelledAfterDelivery, Undone, Redone };
    for (const Edit edit : {Edit::Removed, Edit::MovedAfter, Edit::OtherMovedBefore}) {
        for (const Frame frame : {Frame::Plain, Frame::Nested, Frame::CancelledAfterDelivery, Frame::Undone, Frame::Redone}) {
            SCOPED_TRACE(std::to_string(int(edit)) + " " + std::to_string(int(frame)));
            const QString before = world.graphXml();
            // The offset is the distance between the two places: with the first graph at 1 and the
            // twin at 3, the first moves by 2 or the twin by -2. Either way the twin is then the
            // first of that name.
            const auto change = [&](Ptv::Data::ModificationContext& context) {
                if (edit == Edit::Removed)
                    world.package->content.eraseObject(context, mvx.comp);
                else if (edit == Edit::MovedAfter)
                    world.package->content.move(context, indexOf(mvx.comp), std::int32_t(indexOf(twin) - indexOf(mvx.comp)));
                else
                    world.package->content.move(context, indexOf(twin), -std::int32_t(indexOf(twin) - indexOf(mvx.comp)));
            };
            const qsizetype mark = world.mark();
            if (frame == Frame::Nested) {
                mvx.edit([&](Ptv::Data::ModificationContext&) {
                    Ptv::Data::CommandDataModification nested(
                        [&](Ptv::Data::ModificationContext& inner) {
                            change(inner);
                            return true;
                        },
                        QStringLiteral("Nested"));
                    EXPECT_TRUE(nested.execute());
                });
            } else if (frame == Frame::CancelledAfterDelivery) {
                // The change has been delivered when the function returns false, so the
                // synchronisation may have changed over already and has to go back to the first
                // graph.
                world.services.modifier->executeModification(
                    [&](Ptv::Data::ModificationContext& context) {
                        change(context);
                        return false;
                    },
                    QStringLiteral("cancelled"));
            } else {
                mvx.edit(change);
            }
            if (frame == Frame::Undone)
                world.undoSince(mark);
            if (frame == Frame::Redone) {
                // The edit alone (the world's redo takes every command it undid).
                const auto command = world.services.executed.last().dynamicCast<Ptv::Core::IUndoableCommand>();
                ASSERT_TRUE(command && command->undo() && command->redo());
            }
            // Tells whether the edit still stands after its frame. A cancelled or undone one does
            // not, and the first graph must be followed again.
            const bool holds = frame == Frame::Plain || frame == Frame::Nested || frame == Frame::Redone;
            // Whichever graph is followed, changing over must not have touched the parameters.
            EXPECT_EQ(names(mvx.instance->mvxParameters), QStringList{"B"});
            EXPECT_EQ(twinFollowed(), holds);
            // In the other two frames the edit has already been taken back, so there is nothing
            // left to undo.
            if (holds)
                world.undoSince(mark);
            EXPECT_EQ(world.graphXml(), before);
            EXPECT_FALSE(twinFollowed());
        }
    }
}

// The path names the first item of its name, whatever its kind: a folder or
// a resource named as the compositing graph before it hides it. After each
// shape's edit, undone and redone, the synchronisation follows the graph
// only while it is the named item (a value input removed takes its
// parameter only then), and so does the controller (an output renamed
// renames its connector only then), as a fresh build shows it. The
// synchronisation is made while the hider stands.
TEST_F(MvxInstanceTest, AFolderOrAResourceOfTheGraphsNameBeforeItHidesIt)
{
    // Takes the graph's value input out as a probe and undoes it. The parameter goes with it just
    // when the synchronisation follows this graph.
    const auto inputFollowed = [&] {
        const qsizetype mark = world.mark();
        mvx.edit([&](Ptv::Data::ModificationContext& context) { mvx.comp->paramInputs.eraseObject(context, mvx.input("B")); });
        const bool followed = !names(mvx.instance->mvxParameters).contains(QStringLiteral("B"));
        world.undoSince(mark);
        EXPECT_TRUE(names(mvx.instance->mvxParameters).contains(QStringLiteral("B")));
        return followed;
    };
    const auto outputs = [](const Ptv::MVXDataControl::NodeController& node) {
        return outputIdentifiers(node).join(QStringLiteral(" ")).toStdString();
    };
    const auto renameFollowed = [&] {
        const qsizetype mark = world.mark();
        mvx.edit([&](Ptv::Data::ModificationContext& context) {
            mvx.comp->graphOutputs.itemAt(0)->identifier.setValue(context, "colour");
        });
        const bool followed = outputIdentifiers(*mvx.controller).contains(QStringLiteral("colour"));
        // This has to hold in both cases: whether the rename is followed or not, the living
        // controller and a new one must agree.
        EXPECT_EQ(outputs(*mvx.controller), shownAfresh(world, mvx.node->uid.value(), outputs));
        world.undoSince(mark);
        return followed;
    };
    const auto expectFollowing = [&](bool named, const char* step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(inputFollowed(), named);
        EXPECT_EQ(renameFollowed(), named);
    };
    for (const BehaviorTest::HidingShape& shape : BehaviorTest::HidingShape::all()) {
        SCOPED_TRACE(shape.name);
        const qsizetype start = world.mark();
        // Set by the edit below to the item that shares the graph's name, and handed on to the
        // shape's own edit.
        Ptv::Data::BaseObject* hider = nullptr;
        mvx.edit([&](Ptv::Data::ModificationContext& context) { hider = shape.prepare(context, *world.package, *mvx.comp); });
        // The synchronisation made afresh while the hider stands.
        behaviour = SyncMDLMvxInstance::create();
        // Binding now means that the synchronisation may start while the path names something
        // else. It must still take up the graph later, when the hider no longer stands before it.
        behaviour->setup(mvx.instance, nullptr);
        expectFollowing(shape.namedBefore(), "at the start");
        mvx.edit([&](Ptv::Data::ModificationContext& context) { shape.run(context, *world.package, *mvx.comp, hider); });
        // The command is kept before the probes run, as they execute commands of their own and the
        // last one would no longer be the shape's.
        const auto command = world.services.executed.last().dynamicCast<Ptv::Core::IUndoableCommand>();
        ASSERT_TRUE(command);
        shape.expectThroughUndoAndRedo([&] { return command->undo(); }, [&] { return command->redo(); }, expectFollowing);
        world.undoSince(start);
        // With the preparation undone too, no hider is left and the graph is the named item again.
        expectFollowing(true, "all undone");
    }
}

// The node's controller follows the compositing graph the path names: the
// instanced one removed, moved after a second of its name, or the second
// moved before it, in every frame an edit can have, and a rename of the
// first output of the graph named then renames the connector of its
// bridging, as a fresh build shows it; after the taking back the first
// graph's renames are followed again.
TEST_F(MvxInstanceTest, TheControllerFollowsAnotherGraphOfTheInstancedOnesNameBecomingTheNamedOne)
{
    auto* twin = new Ptv::MVXData::Content::Graph();
    twin->identifier.setValueNoHistory("Comp");
    twin->uid.setValueNoHistory(21);
    // The twin gets the same inputs and outputs with the same uids, so the change to it leaves the
    // bridgings and connectors alone. Which graph is followed then shows only through an edit.
    for (const ParamInput* input : mvx.comp->paramInputs.items()) {
        ParamInput* copy = newInput(input->identifier.value(), input->isConnectable.value(), input->type.value(), 0.5F);
        copy->uid.setValueNoHistory(input->uid.value());
        twin->paramInputs.pushBackNoHistory(copy);
    }
    for (const auto* output : mvx.comp->graphOutputs.items()) {
        auto* copy = new Ptv::MVXData::Content::GraphOutput();
        copy->identifier.setValueNoHistory(output->identifier.value());
        copy->uid.setValueNoHistory(output->uid.value());
        twin->graphOutputs.pushBackNoHistory(copy);
    }
    mvx.edit([&](Ptv::Data::ModificationContext& context) { world.package->content.pushBack(context, twin); });
    world.services.executed.clear();
    const auto connectors = [this] {
        QStringList result;
        for (const auto* connector : mvx.controller->getOutputConnectorControllers())
            result.append(QStringLiteral("%1 %2").arg(QString::fromStdString(connector->getIdentifier())).arg(connector->getOutputUid()));
        return result;
    };
    const auto bridgings = [this] {
        QStringList result;
        for (const auto* bridging : mvx.instance->outputBridgings.items())
            result.append(QStringLiteral("%1 %2").arg(QString::fromStdString(bridging->identifier.value())).arg(bridging->uid.value()));
        return result;
    };
    const auto indexOf = [this](const Ptv::MVXData::Content::Graph* graph) {
        std::size_t index = 0;
        for (const auto* item : world.package->content.items()) {
            if (item == graph)
                break;
            ++index;
        }
        return index;
    };
    // A rename of the named graph's first output reaches the connector.
    const auto renameFollowed = [&](Ptv::MVXData::Content::Graph* named) {
        // The probe renames an output of the graph that should be followed. Connector and bridging
        // both have to take the name, so it tests the controller and the synchronisation together,
        // and its undo has to be followed as well.
        const qsizetype mark = world.mark();
        mvx.edit([&](Ptv::Data::ModificationContext& context) { named->graphOutputs.itemAt(0)->identifier.setValue(context, "colour"); });
        EXPECT_EQ(outputIdentifiers(*mvx.controller), (QStringList{"colour", "mask"}));
        EXPECT_EQ(connectors(), bridgings());
        world.undoSince(mark);
        EXPECT_EQ(outputIdentifiers(*mvx.controller), (QStringList{"out", "mask"}));
        EXPECT_EQ(connectors(), bridgings());
    };
    enum class Edit { Removed, MovedAfter, OtherMovedBefore };
    enum class Frame { Plain, Nested, NestedFailing, CancelledAfterDelivery, Undone, Redone };
    for (const Edit edit : {Edit::Removed, Edit::MovedAfter, Edit::OtherMovedBefore}) {
        for (const Frame frame : {Frame::Plain, Frame::Nested, Frame::NestedFailing, Frame::CancelledAfterDelivery,
                                  Frame::Undone, Frame::Redone}) {
            SCOPED_TRACE(std::to_string(int(edit)) + " " + std::to_string(int(frame)));
            const auto change = [&](Ptv::Data::ModificationContext& context) {
                if (edit == Edit::Removed)
                    world.package->content.eraseObject(context, mvx.comp);
                else if (edit == Edit::MovedAfter)
                    world.package->content.move(context, indexOf(mvx.comp), std::int32_t(indexOf(twin) - indexOf(mvx.comp)));
                else
                    world.package->content.move(context, indexOf(twin), -std::int32_t(indexOf(twin) - indexOf(mvx.comp)));
            };
            const qsizetype mark = world.mark();
            if (frame == Frame::Nested || frame == Frame::NestedFailing) {
                mvx.edit([&](Ptv::Data::ModificationContext& context) {
                    // Gives the outer edit a change of its own, so that something of it remains
                    // when the nested edit fails.
                    mvx.comp->attributes.description.setValue(context, "outer");
                    Ptv::Data::CommandDataModification nested(
                        [&](Ptv::Data::ModificationContext& inner) {
                            change(inner);
                            return frame == Frame::Nested;
                        },
                        QStringLiteral("Nested"));
                    EXPECT_EQ(nested.execute(), frame == Frame::Nested);
                });
            } else if (frame == Frame::CancelledAfterDelivery) {
                world.services.modifier->executeModification(
                    [&](Ptv::Data::ModificationContext& context) {
                        change(context);
                        return false;
                    },
                    QStringLiteral("cancelled"));
            } else {
                mvx.edit(change);
            }
            if (frame == Frame::Undone)
                world.undoSince(mark);
            if (frame == Frame::Redone) {
                const auto command = world.services.executed.last().dynamicCast<Ptv::Core::IUndoableCommand>();
                ASSERT_TRUE(command && command->undo() && command->redo());
            }
            // In the other three frames the edit has been taken back, so the first graph is probed
            // and not the twin.
            const bool holds = frame == Frame::Plain || frame == Frame::Nested || frame == Frame::Redone;
            EXPECT_EQ(connectors(), bridgings());
            renameFollowed(holds ? twin : mvx.comp);
            // Takes back what the frame left standing, be it the edit itself or the outer edit
            // around a failed one. The empty description checked below confirms the latter.
            world.undoSince(mark);
            world.services.executed.clear();
            EXPECT_EQ(mvx.comp->attributes.description.value(), "");
            renameFollowed(mvx.comp);
        }
    }
}

// The compositing graph enters the live tree after the instance: a package
// holding it registered later, or the graph (the only one of its name)
// removed and brought back in every frame that takes a removal back. It is
// taken up when it arrives (writing nothing), and an input added to it then
// adds the instance's parameter; the node's controller follows its renames.
TEST_F(MvxInstanceTest, AGraphArrivingAfterTheInstanceIsTakenUp)
{
    // The program's notifier: it tells what enters the live tree.
    const auto notifier = world.services.registration.add(new Ptv::MVXDataControl::DataNotifier());
    notifier->addFunctor(new Ptv::MVXDataControl::DataDynamicFactory<Ptv::MVXDataControl::Behavior::SyncCompInstance>());
    notifier->setRoot(Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>(world.services.packages->getRoot().get()));
    // Adds a value input as a probe and tells whether the instance got a parameter for it. The
    // undo must take that parameter away again.
    const auto added = [&](Ptv::MVXData::Content::Graph* graph) {
        const qsizetype mark = world.mark();
        mvx.edit([&](Ptv::Data::ModificationContext& context) { graph->paramInputs.pushBack(context, newInput("D", false, 256)); });
        const bool followed = names(mvx.instance->mvxParameters).contains("D");
        world.undoSince(mark);
        EXPECT_FALSE(names(mvx.instance->mvxParameters).contains("D"));
        return followed;
    };
    // The probe has to succeed before any removal, otherwise the later results would say nothing.
    ASSERT_TRUE(added(mvx.comp));
    enum class Frame { NestedFailing, CancelledAfterDelivery, Undone };
    // In all three frames the graph leaves the package and comes back. No other bears its name, so
    // the path names nothing in between and there is no graph left to listen to.
    for (const Frame frame : {Frame::NestedFailing, Frame::CancelledAfterDelivery, Frame::Undone}) {
        SCOPED_TRACE(int(frame));
        const QString before = world.graphXml();
        const auto remove = [&](Ptv::Data::ModificationContext& context) {
            world.package->content.eraseObject(context, mvx.comp);
        };
        const qsizetype mark = world.mark();
        if (frame == Frame::NestedFailing) {
            mvx.edit([&](Ptv::Data::ModificationContext& context) {
                world.graph->attributes.description.setValue(context, "outer");
                Ptv::Data::CommandDataModification nested(
                    [&](Ptv::Data::ModificationContext& inner) {
                        remove(inner);
                        return false;
                    },
                    QStringLiteral("Nested"));
                EXPECT_FALSE(nested.execute());
            });
        } else if (frame == Frame::CancelledAfterDelivery) {
            world.services.modifier->executeModification(
                [&](Ptv::Data::ModificationContext& context) {
                    remove(context);
                    return false;
                },
                QStringLiteral("cancelled"));
        } else {
            mvx.edit(remove);
        }
        world.undoSince(mark);
        world.services.executed.clear();
        // The pointer is used again below, so the same graph object must be back in the tree.
        ASSERT_TRUE(mvx.comp->isAttachedToRoot());
        EXPECT_EQ(world.graphXml(), before);
        EXPECT_TRUE(added(mvx.comp));
        // The node's controller follows the graph's renames again.
        const qsizetype renamed = world.mark();
        mvx.edit([&](Ptv::Data::ModificationContext& context) { mvx.comp->graphOutputs.itemAt(0)->identifier.setValue(context, "colour"); });
        EXPECT_EQ(outputIdentifiers(*mvx.controller), (QStringList{"colour", "mask"}));
        world.undoSince(renamed);
        EXPECT_EQ(outputIdentifiers(*mvx.controller), (QStringList{"out", "mask"}));
    }

    // The path names a graph of a package registered after the instance.
    const std::string url = "pkg:///Late?dependency=33";
    // The path now names a graph that does not exist yet. There is nothing to follow until the
    // package is registered, which no edit of the instance announces.
    mvx.edit([&](Ptv::Data::ModificationContext& context) { mvx.instance->path.setValue(context, url); });
    // The change of path is forgotten here, so that the probes' undo cannot take it back.
    world.services.executed.clear();
    Ptv::MVXData::Content::Package* package = PackagesListFixture::Services::newPackage("late");
    auto* late = new Ptv::MVXData::Content::Graph();
    // The package is filled before it is registered, so the graph arrives complete, with a "B"
    // that matches the parameter the instance already has.
    late->identifier.setValueNoHistory("Late");
    late->uid.setValueNoHistory(22);
    late->paramInputs.pushBackNoHistory(newInput("B", false, 256));
    package->content.pushBackNoHistory(late);
    world.services.packages->registerPackages({PackagesListFixture::Services::record(
        package, 33, QDir(world.services.folder.path()).filePath(QStringLiteral("late.mvx")))});
    world.services.executed.clear();
    // The record's number 33 is the dependency in the path. Checking the address first makes sure
    // that the path really names this graph.
    ASSERT_EQ(world.urlOf(late), url);
    EXPECT_TRUE(added(late));
    // The former graph is still in its package, but the path no longer names it, so its edits must
    // not reach the instance.
    EXPECT_FALSE(added(mvx.comp));
}

namespace {

/// What the node shows: its input connectors (in the order of their
/// identifiers: new ones come last on the node) and its output connectors
/// with their labels.
std::string connectorsShown(const Ptv::MVXDataControl::NodeController& node)
{
    std::string text = "in " + sortedInputs(node) + "\n";
    for (const auto* output : node.getOutputConnectorControllers())
        text += "out " + output->getIdentifier() + " [" + output->getLabel().toStdString() + "]\n";
    return text;
}

/// An edit of what the compositing-graph instance's controller shows.
struct ShownEdit
{
    const char* name;
    std::function<void(Ptv::Data::ModificationContext&, MvxInstanceWorld&, Ptv::MVXData::Content::Graph& other)> run;
};

// The table is a static inside the function and is made at the first call, so the suite's
// instantiation can read it whatever the order in which static objects are initialised.
const std::vector<ShownEdit>& shownEdits()
{
    using Ptv::Data::ModificationContext;
    using Ptv::MVXData::Content::Graph;
    static const std::vector<ShownEdit> edits{
        {"UvwParameterRemoved",
         [](ModificationContext& c, MvxInstanceWorld& w, Graph&) {
             auto& parameters = w.instance->parameters;
             for (std::size_t i = 0; i < parameters.size(); ++i) {
                 if (parameters.itemAt(i)->name.value() == "$uvw") {
                     // Erasing moves the later parameters down by one, so the loop ends here and
                     // does not go on with an index that is out of step.
                     parameters.eraseRange(c, i, 1);
                     return;
                 }
             }
         }},
        {"PathNamesAnotherGraph",
         [](ModificationContext& c, MvxInstanceWorld& w, Graph& other) {
             // The other graph's outputs have the same names but labels of their own, so the
             // labels show which graph the controller reads.
             w.instance->path.setValue(c, MDLGraphWorld::urlOf(&other));
         }},
        {"OutputLabelled",
         [](ModificationContext& c, MvxInstanceWorld& w, Graph&) {
             w.comp->graphOutputs.itemAt(1)->attributes.label.setValue(c, "Mask");
         }},
        {"OutputAddedThenLabelled",
         [](ModificationContext& c, MvxInstanceWorld& w, Graph&) {
             auto* output = new Ptv::MVXData::Content::GraphOutput();
             output->identifier.setValueNoHistory("extra");
             output->uid.setValueNoHistory(42);
             // Put first, the new output shifts the other two. It is labelled in a second edit by
             // the test, so the controller must already be listening to it by then.
             w.comp->graphOutputs.insert(c, 0, output);
         }},
    };
    return edits;
}

class MvxInstanceShownEdits : public MvxInstanceTest, public testing::WithParamInterface<std::size_t>
{
};

} // namespace

// Each edit of what the instance's controller shows (its base parameters,
// the graph its path names, the labels of that graph's outputs), then its
// undo and its redo, leaves it showing what one built afresh shows.
TEST_P(MvxInstanceShownEdits, TheControllerShowsWhatOneBuiltAfreshShows)
{
    const ShownEdit& edit = shownEdits().at(GetParam());
    ASSERT_TRUE(mvx.controller);
    // Another graph whose outputs bear the same identifiers, labelled.
    auto* other = new Ptv::MVXData::Content::Graph();
    other->identifier.setValueNoHistory("Other");
    other->uid.setValueNoHistory(21);
    // The names match the instance's bridgings, so the change of path keeps the connectors and
    // shows itself in labels such as "Other out".
    for (const auto& [identifier, uid] : {std::pair<const char*, unsigned int>{"out", 50}, {"mask", 51}}) {
        auto* output = new Ptv::MVXData::Content::GraphOutput();
        output->identifier.setValueNoHistory(identifier);
        output->uid.setValueNoHistory(uid);
        output->attributes.label.setValueNoHistory(std::string("Other ") + identifier);
        other->graphOutputs.pushBackNoHistory(output);
    }
    mvx.edit([&](Ptv::Data::ModificationContext& context) { world.package->content.pushBack(context, other); });
    const auto expectAsFresh = [&](const std::string& step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(connectorsShown(*mvx.controller), shownAfresh(world, mvx.node->uid.value(), connectorsShown));
    };
    // Checked before any edit too, so that a later difference can be put down to the edit.
    expectAsFresh("at the start");
    const qsizetype mark = world.mark();
    mvx.edit([&](Ptv::Data::ModificationContext& context) { edit.run(context, mvx, *other); });
    if (std::string(edit.name) == "OutputAddedThenLabelled")
        mvx.edit([&](Ptv::Data::ModificationContext& context) {
            // Index 0 is the output the edit before has inserted.
            mvx.comp->graphOutputs.itemAt(0)->attributes.label.setValue(context, "Extra");
        });
    expectAsFresh("after the edit");
    world.undoSince(mark);
    expectAsFresh("undone");
    world.redoUndone();
    expectAsFresh("redone");
}

INSTANTIATE_TEST_SUITE_P(Edits, MvxInstanceShownEdits, testing::Range<std::size_t>(0, shownEdits().size()),
                         [](const testing::TestParamInfo<std::size_t>& info) { return shownEdits().at(info.param).name; });

namespace {

/// The node controllers of the graph controller in their order: each
/// node's uid with its input and output identifiers.
std::string describeNodes(const MDLGraphController& controller)
{
    // One text per node, in the form "2 (inputs -> outputs)", so a single comparison covers the
    // number, the order and the connectors of the nodes.
    std::string text;
    for (const Ptv::MVXDataControl::NodeController* node : controller.getNodeControllers()) {
        text += std::to_string(node->getNodeUid()) + " (" + inputIdentifiers(*node).join(QStringLiteral(" ")).toStdString()
                + " -> " + outputIdentifiers(*node).join(QStringLiteral(" ")).toStdString() + ") ";
    }
    return text;
}

/// The same of a controller built afresh on the graph.
std::string describeNodesAfresh(MDLGraph* graph)
{
    // The controller made here exists for this call alone and is described before it goes.
    MDLGraphController fresh{MDLGraphController::GraphBox(graph)};
    fresh.initializeNodeControllers();
    return describeNodes(fresh);
}

} // namespace

// A graph's controller first asked for while the graph is deleted has no
// node controllers; once the undo brings the graph back it has those a
// controller built afresh has, and follows later edits: a rename of an
// instanced output, a node added.
TEST_F(MDLGraphTest, AControllerAskedForWhileItsGraphIsDeletedMakesItsNodesOnceItIsBack)
{
    // The program's notifier: it announces the graphs entering the tree.
    const auto notifier = world.services.registration.add(new Ptv::MVXDataControl::DataNotifier());
    // The announcement is set up before the notifier gets its root. It is what later tells the
    // waiting controller that its graph has come back.
    Zel::ModuleDataControl::MDLGraphIsAliveChangeNotifier::announceGraphs(*notifier);
    notifier->setRoot(Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>(world.services.packages->getRoot().get()));
    Ptv::MVXData::Content::Graph* comp = world.addCompositingGraph();
    MDLGraph* graph = world.addGraph(101, "second");
    MDLGraphNode* node = world.addNode(
        1, Zel::MDLDataControl::createMVXGraphInstanceImplementation(
               Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Graph>(comp)),
        graph);
    world.addConstant(2, "k", "float", "0", false, graph);
    // The instance in this second graph gets its own synchronisation, so that the later rename
    // reaches its bridgings.
    const auto behaviour = SyncMDLMvxInstance::create();
    behaviour->setup(node->implementation.childAs<MDLGraphNodeImplementationMVXInstance>(), nullptr);
    // Taken while the graph stands, this text is what the controller has to show after the undo.
    // The check after it makes sure that it really contains the outputs.
    const std::string first = describeNodesAfresh(graph);
    ASSERT_NE(first.find("-> out mask"), std::string::npos) << first;
    const auto edit = [&](const std::function<void(Ptv::Data::ModificationContext&)>& change) {
        world.services.modifier->executeModification(
            [&change](Ptv::Data::ModificationContext& context) {
                change(context);
                return true;
            },
            QStringLiteral("edit"));
    };
    const qsizetype mark = world.mark();
    edit([&](Ptv::Data::ModificationContext& context) { world.package->content.eraseObject(context, graph); });
    // The graph is out of the tree, but the object must live on for the undo, so asking for its
    // controller by pointer is still possible.
    ASSERT_FALSE(graph->isAttachedToRoot());
    // A controller is given even now, without nodes. It has to fill itself when the graph returns,
    // as nobody asks it to.
    MDLGraphController* asked = MDLGraphController::getController(MDLGraphController::GraphBox(graph));
    ASSERT_NE(asked, nullptr);
    EXPECT_TRUE(asked->getNodeControllers().isEmpty());
    world.undoSince(mark);
    world.services.executed.clear();
    ASSERT_TRUE(graph->isAttachedToRoot());
    EXPECT_EQ(describeNodes(*asked), first);
    // Asking again after the return must give the same controller; a second one would leave
    // holders of the first with an outdated view.
    EXPECT_EQ(MDLGraphController::getController(MDLGraphController::GraphBox(graph)), asked);
    // A rename of an instanced output is followed.
    edit([&](Ptv::Data::ModificationContext& context) {
        comp->graphOutputs.itemAt(0)->identifier.setValue(context, "colour");
    });
    // The expected text is made after the rename, and the check that it contains "colour" keeps
    // the comparison from passing on two texts that both missed the change.
    const std::string renamed = describeNodesAfresh(graph);
    EXPECT_NE(renamed.find("-> colour mask"), std::string::npos) << renamed;
    EXPECT_EQ(describeNodes(*asked), renamed);
    // A node added gets its controller.
    EXPECT_NE(asked->addMVXGraphInstanceNode(MDLGraphController::ObjectBox(comp)), nullptr);
    // The instance and the constant were there before, so the node just added makes three.
    EXPECT_EQ(asked->getNodeControllers().size(), 3);
    EXPECT_EQ(describeNodes(*asked), describeNodesAfresh(graph));
}
