// Construction of a compositing graph's controller, the list of its node
// controllers and the mirrors of its outputs, presets and root outputs,
// all kept in step with the graph by replaying its change lists.
#include "mvxdatacontrol/graph/CompGraphController.h"

#include <functional>
#include <memory>
#include <vector>

#include <QCoreApplication>

#include "core/ListenerCall.h"
#include "core/ComponentsTable.h"
#include "core/LifeGuard.h"
#include "data/ChildChangeSequence.h"
#include "data/DataMessage.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/desc/Filter.h"
#include "mvxdata/desc/Filters.h"
#include "mvxdata/desc/FiltersEnum.h"
#include "mvxdatacontrol/graph/AttributesController.h"
#include "mvxdatacontrol/graph/CompFilterNodeController.h"
#include "mvxdatacontrol/graph/CompFilterPassthroughNodeController.h"
#include "mvxdatacontrol/graph/CompFilterValueProcessorNodeController.h"
#include "mvxdatacontrol/graph/CompInputNodeController.h"
#include "mvxdatacontrol/graph/CompInstanceNodeController.h"
#include "mvxdatacontrol/graph/CompOutputNodeController.h"
#include "mvxdatacontrol/graph/ControllersUnderConstruction.h"
#include "mvxdatacontrol/graph/GraphControllerListener.h"
#include "mvxdatacontrol/graph/GraphRemovalIndex.h"
#include "mvxdatacontrol/graph/InvalidationContext.h"
#include "mvxdatacontrol/graph/OptionsController.h"
#include "mvxdatacontrol/graph/UVTileUsageRecorder.h"
#include "mvxdatacontrol/io/DataDescAccessor.h"
#include "mvxdatacontrol/params/InputsController.h"
#include "mvxdatacontrol/params/OutputController.h"
#include "mvxdatacontrol/params/ParametersController.h"
#include "mvxdatacontrol/params/PresetController.h"
#include "mvxdatacontrol/resources/RootOutputController.h"

namespace Ptv::MVXDataControl {

using Ptv::MVXData::Content::CompNode;
using Ptv::MVXData::Content::Graph;
using Ptv::MVXData::Content::GraphOutput;
using Ptv::MVXData::Content::Preset;
using Ptv::MVXData::Content::RootOutput;

namespace {

using CompGraphsUnderConstruction = ControllersUnderConstruction<Graph, CompGraphController>;

} // namespace

// The translation context is fixed here, so a text is found only when the catalogue files it under
// this class name. Without an entry Qt returns the text as passed.
QString CompGraphController::commandText(const char* text)
{
    return QCoreApplication::translate("Ptv::MVXDataControl::CompGraphController", text);
}

// Looks first among the controllers whose constructor is still running, then asks the listener.
// Code reached from the constructor, such as that of a node controller being made, thus gets the
// half-built controller instead of asking the listener for one in the middle of construction.
CompGraphController* CompGraphController::fromGraphBox(const GraphBox& graph)
{
    Graph* data = graph.get();
    if (!data)
        return nullptr;
    if (CompGraphController* building = CompGraphsUnderConstruction::find(data))
        return building;
    return GraphControllerListener::controllerOf<CompGraphController>(GraphControllerListener::ObjectBox(data));
}

// The index is made from the graph itself on the first call and then reused. The graph is tested
// before the cached index, so once the graph is gone the answer is null even if an index was made.
GraphRemovalIndex* CompGraphController::removalIndex()
{
    Graph* data = m_graph.get();
    if (!data)
        return nullptr;
    if (!m_removalIndex)
        m_removalIndex = std::make_unique<GraphRemovalIndex>(*data);
    return m_removalIndex.get();
}

// The four sequences are given their steps here but do not run them until the fills further down.
// The steps capture this controller or references to its members, so they hold only as long as it
// lives at the same address.
CompGraphController::CompGraphController(const GraphBox& graph)
    : m_graph(graph)
    , m_nodeSequence(nodeSteps())
    , m_outputSequence(outputSteps())
    , m_presetSequence(presetSteps())
    , m_rootOutputSequence(rootOutputSteps())
    , m_alive(std::make_shared<bool>(true))
{
    // Without a graph the inputs, options, parameters and attributes controllers stay null and no
    // bridge is attached, so the getters for them can return null.
    Graph* data = graph.get();
    if (!data)
        return;
    // Registers this controller for the rest of the constructor, which is what lets fromGraphBox
    // find it before the listener can hand it out.
    const CompGraphsUnderConstruction::Scope building(data, this);
    m_attributes = std::make_unique<AttributesController>(
        Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Attributes>(&data->attributes));
    m_lastInvalidationId = Ptv::Data::ModificationContext::drawModificationNumber();

    m_inputs = InputsController::getFromGraph(InputsController::InputsBox(&data->paramInputs));
    // The inputs controller is held by a shared pointer and may outlive this one. Its slots
    // therefore track m_alive: once that shared flag is destroyed, the signals drop the slots
    // instead of calling a deleted object.
    if (m_inputs) {
        // The tweak inputs' default values are heard through the list: no
        // tweak controller is made for it.
        m_inputs->tweakDefaultValueChanged.connect(
            boost::signals2::signal<void(std::uint32_t)>::slot_type(&CompGraphController::onInputValueChanged, this,
                                                                    boost::placeholders::_1)
                .track_foreign(m_alive));
        m_inputs->inputInserted.connect(
            boost::signals2::signal<void(unsigned int)>::slot_type(&CompGraphController::watchInput, this, boost::placeholders::_1)
                .track_foreign(m_alive));
        // inputInserted reports only inputs added from now on, so those already in the list are
        // watched one by one.
        for (int i = 0; i < m_inputs->getInputCount(); ++i)
            watchInput(std::uint32_t(i));
    }

    // A false result means that a slot closed this controller during the pass. parametersChanged
    // is then a destroyed member and must not be raised.
    m_parametersBridge.connect([this](const Ptv::Data::DataMessage&) {
        if (invalidateAllNodes())
            parametersChanged();
    });
    m_nodesBridge.connect(this, &CompGraphController::onNodesChanged);
    m_outputsBridge.connect(this, &CompGraphController::onOutputsChanged);
    m_presetsBridge.connect(this, &CompGraphController::onPresetsChanged);
    m_rootOutputsBridge.connect(this, &CompGraphController::onRootOutputsChanged);
    m_primaryInputBridge.connect(
        [this](const Ptv::Data::DataMessage&) { primaryInputChanged(getPrimaryInputController()); });
    // Listening starts before the mirrors are filled below, so a change that a slot makes during a
    // fill also reaches the handlers and their sequences.
    data->baseParameters.addListener(m_parametersBridge);
    data->compNodes.addListener(m_nodesBridge);
    data->graphOutputs.addListener(m_outputsBridge);
    data->presets.addListener(m_presetsBridge);
    data->root.rootOutputs.addListener(m_rootOutputsBridge);
    data->primaryInput.addListener(m_primaryInputBridge);

    m_options = std::make_unique<OptionsController>(
        Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Options>(&data->options));
    // Without a library the list of sets stays empty, and the parameters controller is still made.
    ParametersController::Sets parameterSets;
    if (DataDescAccessor* library = DataDescAccessor::instance())
        parameterSets.push_back(library->getCommonParameters());
    m_parameters = std::make_unique<ParametersController>(
        ParametersController::ParameterListBox(&data->baseParameters), parameterSets, false);
    // Capturing this without tracking is enough here, unlike for the inputs: the options
    // controller belongs to this object alone and its signal goes away with it. The same holds for
    // the attributes signal below.
    m_options->optionChanged.connect(
        [this](const QString& name, const QVariant& value) { onOptionChanged(name, value); });

    // The outputs are mirrored before the node controllers are made, so a node controller that
    // looks up an output's controller while it is built can find it.
    m_presetSequence.fill(data->presets);
    m_outputSequence.fill(data->graphOutputs);
    outputsChanged();
    m_rootOutputSequence.fill(data->root.rootOutputs);
    // Null changes ask for a fill from the whole node list, and the null context says that no
    // modification is behind it.
    syncNodeControllers(nullptr, nullptr);
    clearAddedNodeControllers();

    m_attributes->physicalSizeChanged.connect([this] { onAttributesChanged(); });
    m_identifierBridge.connect([this](const Ptv::Data::DataMessage&) { identifierChanged(); });
    m_labelBridge.connect([this](const Ptv::Data::DataMessage&) { labelChanged(); });
    data->identifier.addListener(m_identifierBridge);
    data->attributes.label.addListener(m_labelBridge);

    // The tile is kept in m_uvTile so that the destructor can release it through the same
    // recordedTile mapping. Use and release have to name the same tile to balance; one that stands
    // for none or all is counted as (0, 0) both times.
    m_uvTile = getUVTile();
    if (const auto recorder = Ptv::Core::ComponentsTable::getComponent<UVTileUsageRecorder>())
        recorder->useTile(recordedTile(m_uvTile));
    loadThumbnailMode();
}

CompGraphController::~CompGraphController()
{
    *m_alive = false;
    // The recorder announces a tile no longer used, here from a destructor,
    // which an exception may not leave: a listener's exception stops at its
    // call.
    if (const auto recorder = Ptv::Core::ComponentsTable::getComponent<UVTileUsageRecorder>())
        Ptv::Core::callListener(QStringLiteral("Graph"), QStringLiteral("A listener of the UV tiles in use failed"),
                                [&] { recorder->releaseTile(recordedTile(m_uvTile)); });
    // By its own entry, not through the graph: a controller dies with its
    // graph too, when the graph is no longer a Graph but a bare data object.
    CompGraphsUnderConstruction::forget(this);
    close();
    m_options.reset();
    m_parameters.reset();
    // The mirrors hold raw pointers that they own, so clearing a list alone would leak its
    // controllers. They are deleted directly rather than through the remove steps, so no removal
    // signal is raised for them.
    for (PresetController* preset : m_presetControllers)
        delete preset;
    m_presetControllers.clear();
    for (OutputController* output : m_outputControllers)
        delete output;
    m_outputControllers.clear();
    for (RootOutputController* rootOutput : m_rootOutputControllers)
        delete rootOutput;
    m_rootOutputControllers.clear();
    m_attributes.reset();
    // This gives up only this controller's share; another holder can keep the inputs controller
    // alive.
    m_inputs.reset();
}

bool CompGraphController::isNodeListEmpty() const
{
    return getNodeControllers().isEmpty();
}

// ---- Node controllers ---------------------------------------------------------------

NodeController* CompGraphController::createNodeController(CompNode* node, int position)
{
    const CompNodeController::CompNodeBox box(node);
    // The implementation's type picks the controller class. A null implementation fails each cast
    // below and so ends in the last branch.
    Ptv::Data::BaseObject* implementation = node->compImplementation.child();
    CompNodeController* controller = nullptr;
    if (auto* filter = dynamic_cast<Ptv::MVXData::Content::CompFilter*>(implementation)) {
        DataDescAccessor* library = DataDescAccessor::instance();
        const auto description = library && library->getFilters()
                                      ? library->getFilters()->getFilter(filter->filter.value())
                                      : std::shared_ptr<Ptv::MVXData::Desc::Filter>();
        // A missing library, a missing filter table or an unknown filter all leave the description
        // null. The kind is then -1, which matches neither special case, so the node gets the
        // general filter controller.
        const int kind = description ? int(description->kind) : -1;
        if (kind == Ptv::MVXData::Desc::FILTER_VALUEPROCESSOR)
            controller = new CompFilterValueProcessorNodeController(box, this);
        else if (kind == Ptv::MVXData::Desc::FILTER_PASSTHROUGH)
            controller = new CompFilterPassthroughNodeController(box, this);
        else
            controller = new CompFilterNodeController(box, this);
    } else if (dynamic_cast<Ptv::MVXData::Content::CompInstance*>(implementation)) {
        controller = new CompInstanceNodeController(box, this);
    } else if (dynamic_cast<Ptv::MVXData::Content::CompOutputBridge*>(implementation)) {
        auto* output = new CompOutputNodeController(box, this);
        // Connected before the controller is inserted, so an invalidation raised during the
        // insertion announcement is already passed on to the graph's own signal.
        output->invalidated.connect([this](const InvalidationContext& context) { invalidated(context); });
        controller = output;
    } else if (dynamic_cast<Ptv::MVXData::Content::CompInputBridge*>(implementation)) {
        controller = new CompInputNodeController(box, this);
    } else {
        // No implementation: a controller without connectors keeps the
        // node's place.
        controller = new CompFilterNodeController(box, this);
    }
    // Filed first: the announcement may remove the node again.
    m_created.emplace_back(node);
    insertNodeController(controller, position);
    return controller;
}

Ptv::Data::ChildChangeSequence::Steps CompGraphController::nodeSteps()
{
    Ptv::Data::ChildChangeSequence::Steps steps;
    steps.insert = [this](std::size_t at, std::size_t, Ptv::Data::BaseObject* child) {
        if (auto* node = dynamic_cast<CompNode*>(child))
            createNodeController(node, int(at));
    };
    steps.remove = [this](std::size_t at) { releaseNodeController(int(at)); };
    steps.move = [this](std::size_t from, std::size_t to) { moveNodeController(int(from), int(to)); };
    // Lets the sequence drop many nodes in one call instead of one remove step each. The result is
    // passed back because a false answer means that nothing was released.
    steps.removeAll = [this](const std::vector<std::size_t>& positions) { return releaseNodeControllers(positions); };
    return steps;
}

// The result says whether this controller still exists, not whether anything changed. A missing
// graph therefore gives true, and false means that the caller must not touch a member again.
bool CompGraphController::syncNodeControllers(Ptv::Data::ModificationContext* context,
                                              const Ptv::Data::ChildChangeList* changes)
{
    Graph* data = m_graph.get();
    if (!data)
        return true;
    const auto outcome = changes ? m_nodeSequence.replay(data->compNodes, *changes) : m_nodeSequence.fill(data->compNodes);
    // A slot closed this controller during the replay, so m_created and the other members are
    // gone.
    if (outcome == Ptv::Data::ChildChangeSequence::Ended)
        return false;
    // The replay that brought the controllers in step watches the new
    // nodes' connections, once the nodes that a slot removed again are out.
    if (outcome == Ptv::Data::ChildChangeSequence::Waiting)
        return true;
    // The list is swapped out before the loop: adding connections can run slots that insert more
    // nodes, and those are filed in the emptied member without disturbing this iteration.
    std::vector<Ptv::Data::DataPointerBox<CompNode>> created;
    created.swap(m_created);
    const Ptv::Core::LifeGuard alive(this);
    for (const auto& box : created) {
        CompNode* node = box.get();
        // A node removed again since it was filed shows up as an empty box or as a node with
        // another parent. Only nodes still in this graph's list are watched.
        if (!node || node->parent() != &data->compNodes)
            continue;
        addConnections(context, node->connections, node->uid.value());
        // addConnections can end in a slot that deletes this controller. The guard is a local, so
        // it can still be asked afterwards, and the loop stops before using the object again.
        if (!alive)
            return false;
    }
    return true;
}

void CompGraphController::onNodesChanged(const Ptv::Data::DataMessage& message)
{
    // The clean-up is a call on this object, so it runs only when the sync reports that the
    // controller survived.
    if (syncNodeControllers(message.context, &message.changes))
        clearAddedNodeControllers();
}

// ---- Mirrors of outputs, presets and root outputs -------------------------------

namespace {

/// The steps of a mirror of a graph's child list that owns one controller
/// per child (made by `make`) and tells the signals of each step, if any:
/// after an entry came in or moved, before it leaves. A slot may close the
/// graph's controller (the owner), which deletes the mirror's controllers.
template <class Controller, class Signal = void (*)(std::size_t), class MoveSignal = void (*)(std::size_t, std::size_t)>
Ptv::Data::ChildChangeSequence::Steps compGraphMirrorSteps(const GraphController* owner,
                                                          Ptv::Platform::BlockedSequence<Controller*>& mirror,
                                                          std::function<Controller*(Ptv::Data::BaseObject*)> make,
                                                          Signal* inserted = nullptr, Signal* removed = nullptr,
                                                          MoveSignal* moved = nullptr)
{
    // The lambdas keep the mirror by reference and the signals by address, so all of them must
    // outlive the sequence that stores the steps. When no signals are passed, the default function
    // pointer types exist only to make the guarded calls below compile.
    Ptv::Data::ChildChangeSequence::Steps steps;
    steps.insert = [&mirror, make, inserted](std::size_t at, std::size_t, Ptv::Data::BaseObject* child) {
        mirror.insert(at, make(child));
        if (inserted)
            (*inserted)(at);
    };
    steps.remove = [owner, &mirror, removed](std::size_t at) {
        if (removed) {
            // If a slot deletes the owner, the mirror and the entry at this position are already
            // gone, so the step returns on the local guard alone without reading either.
            const Ptv::Core::LifeGuard alive(owner);
            (*removed)(at);
            if (!alive)
                return;
        }
        // The entry leaves the list before it is deleted, so code run by its destructor cannot
        // find a dying controller in the mirror.
        Controller* leaving = mirror[at];
        mirror.erase(at);
        delete leaving;
    };
    // The target position counts in the list after the entry has been taken out. With A, B, C, D,
    // a move from 0 to 2 first leaves B, C, D and then gives B, C, A, D. The controller object
    // stays the same, so pointers to it remain valid.
    steps.move = [&mirror, moved](std::size_t from, std::size_t to) {
        Controller* entry = mirror[from];
        mirror.erase(from);
        mirror.insert(to, entry);
        if (moved)
            (*moved)(from, to);
    };
    return steps;
}

/// Makes the controller of a child of kind `Child`.
template <class Controller, class Child>
Controller* compGraphMake(Ptv::Data::BaseObject* child)
{
    // The cast is unchecked: this may only be used on a list whose children are all of kind Child.
    return new Controller(Ptv::Data::DataPointerBox<Child>(static_cast<Child*>(child)));
}

} // namespace

Ptv::Data::ChildChangeSequence::Steps CompGraphController::outputSteps()
{
    // Passing the addresses of the three signals also fixes the signal types of the template. They
    // are members of this controller, as the mirror is, so they live as long as each other.
    return compGraphMirrorSteps<OutputController>(this, m_outputControllers, compGraphMake<OutputController, GraphOutput>,
                                                  &outputInserted, &outputRemoved, &outputMoved);
}

Ptv::Data::ChildChangeSequence::Steps CompGraphController::presetSteps()
{
    return compGraphMirrorSteps<PresetController>(this, m_presetControllers, compGraphMake<PresetController, Preset>,
                                                  &presetInserted, &presetRemoved, &presetMoved);
}

Ptv::Data::ChildChangeSequence::Steps CompGraphController::rootOutputSteps()
{
    // Root outputs are not announced: their controllers only follow them.
    return compGraphMirrorSteps<RootOutputController>(
        this, m_rootOutputControllers, compGraphMake<RootOutputController, RootOutput>);
}

void CompGraphController::onOutputsChanged(const Ptv::Data::DataMessage& message)
{
    Graph* data = m_graph.get();
    // outputsChanged is raised once for the whole message, after its single steps were announced.
    // It is held back when the replay is still waiting, and also when it ended because a slot
    // closed this controller, whose signal would then be gone.
    if (data && m_outputSequence.replay(data->graphOutputs, message.changes) == Ptv::Data::ChildChangeSequence::Replayed)
        outputsChanged();
}

void CompGraphController::onPresetsChanged(const Ptv::Data::DataMessage& message)
{
    // The outcome can be ignored because nothing follows the replay: even if a slot closed this
    // controller, no member is used afterwards.
    if (Graph* data = m_graph.get())
        m_presetSequence.replay(data->presets, message.changes);
}

void CompGraphController::onRootOutputsChanged(const Ptv::Data::DataMessage& message)
{
    // The replay must read the same list that the constructor filled from, the one inside the
    // graph's root object, since the positions in the changes count in it.
    if (Graph* data = m_graph.get())
        m_rootOutputSequence.replay(data->root.rootOutputs, message.changes);
}

} // namespace Ptv::MVXDataControl
