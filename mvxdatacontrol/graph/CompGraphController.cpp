// Construction of a compositing graph's controller, the list of its node
// controllers and the mirrors of its outputs, presets and root outputs,
// all kept in step with the graph by replaying its change lists.
#include "mvxdatacontrol/graph/CompGraphController.h"

#include <functional>
#include <memory>
#include <vector>

#include <QCoreApplication>

#include "core/ComponentsTable.h"
#include "data/ChildChangeReplay.h"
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

QString CompGraphController::commandText(const char* text)
{
    return QCoreApplication::translate("Ptv::MVXDataControl::CompGraphController", text);
}

CompGraphController* CompGraphController::fromGraphBox(const GraphBox& graph)
{
    Graph* data = graph.get();
    if (!data)
        return nullptr;
    if (CompGraphController* building = CompGraphsUnderConstruction::find(data))
        return building;
    return GraphControllerListener::controllerOf<CompGraphController>(GraphControllerListener::ObjectBox(data));
}

GraphRemovalIndex* CompGraphController::removalIndex()
{
    Graph* data = m_graph.get();
    if (!data)
        return nullptr;
    if (!m_removalIndex)
        m_removalIndex = std::make_unique<GraphRemovalIndex>(*data);
    return m_removalIndex.get();
}

CompGraphController::CompGraphController(const GraphBox& graph)
    : m_graph(graph)
    , m_alive(std::make_shared<bool>(true))
{
    Graph* data = graph.get();
    if (!data)
        return;
    const CompGraphsUnderConstruction::Scope building(data, this);
    m_attributes = std::make_unique<AttributesController>(
        Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Attributes>(&data->attributes));
    m_lastInvalidationId = Ptv::Data::ModificationContext::drawModificationNumber();

    m_inputs = InputsController::getFromGraph(InputsController::InputsBox(&data->paramInputs));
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
        for (int i = 0; i < m_inputs->getInputCount(); ++i)
            watchInput(std::uint32_t(i));
    }

    m_parametersBridge.connect([this](const Ptv::Data::DataMessage&) {
        invalidateAllNodes();
        parametersChanged();
    });
    m_nodesBridge.connect(this, &CompGraphController::onNodesChanged);
    m_outputsBridge.connect(this, &CompGraphController::onOutputsChanged);
    m_presetsBridge.connect(this, &CompGraphController::onPresetsChanged);
    m_rootOutputsBridge.connect(this, &CompGraphController::onRootOutputsChanged);
    m_primaryInputBridge.connect(
        [this](const Ptv::Data::DataMessage&) { primaryInputChanged(getPrimaryInputController()); });
    data->baseParameters.addListener(m_parametersBridge);
    data->compNodes.addListener(m_nodesBridge);
    data->graphOutputs.addListener(m_outputsBridge);
    data->presets.addListener(m_presetsBridge);
    data->root.rootOutputs.addListener(m_rootOutputsBridge);
    data->primaryInput.addListener(m_primaryInputBridge);

    m_options = std::make_unique<OptionsController>(
        Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Options>(&data->options));
    ParametersController::Sets parameterSets;
    if (DataDescAccessor* library = DataDescAccessor::instance())
        parameterSets.push_back(library->getCommonParameters());
    m_parameters = std::make_unique<ParametersController>(
        ParametersController::ParameterListBox(&data->baseParameters), parameterSets, false);
    m_options->optionChanged.connect(
        [this](const QString& name, const QVariant& value) { onOptionChanged(name, value); });

    replayPresets(nullptr);
    replayOutputs(nullptr);
    outputsChanged();
    replayRootOutputs(nullptr);
    syncNodeControllers(nullptr, nullptr);
    clearAddedNodeControllers();

    m_attributes->physicalSizeChanged.connect([this] { onAttributesChanged(); });
    m_identifierBridge.connect([this](const Ptv::Data::DataMessage&) { identifierChanged(); });
    m_labelBridge.connect([this](const Ptv::Data::DataMessage&) { labelChanged(); });
    data->identifier.addListener(m_identifierBridge);
    data->attributes.label.addListener(m_labelBridge);

    m_uvTile = getUVTile();
    if (const auto recorder = Ptv::Core::ComponentsTable::getComponent<UVTileUsageRecorder>())
        recorder->useTile(recordedTile(m_uvTile));
    loadThumbnailMode();
}

CompGraphController::~CompGraphController()
{
    *m_alive = false;
    if (const auto recorder = Ptv::Core::ComponentsTable::getComponent<UVTileUsageRecorder>())
        recorder->releaseTile(recordedTile(m_uvTile));
    // By its own entry, not through the graph: a controller dies with its
    // graph too, when the graph is no longer a Graph but a bare data object.
    CompGraphsUnderConstruction::forget(this);
    flushPendingDeletions();
    m_options.reset();
    m_parameters.reset();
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
    m_inputs.reset();
}

bool CompGraphController::isNodeListEmpty() const
{
    return getNodeControllers().isEmpty();
}

// ---- Node controllers ---------------------------------------------------------------

NodeController* CompGraphController::createNodeController(CompNode* node, int position,
                                                          std::vector<CompNode*>& created)
{
    const CompNodeController::CompNodeBox box(node);
    Ptv::Data::BaseObject* implementation = node->compImplementation.child();
    CompNodeController* controller = nullptr;
    if (auto* filter = dynamic_cast<Ptv::MVXData::Content::CompFilter*>(implementation)) {
        DataDescAccessor* library = DataDescAccessor::instance();
        const auto description = library && library->getFilters()
                                      ? library->getFilters()->getFilter(filter->filter.value())
                                      : std::shared_ptr<Ptv::MVXData::Desc::Filter>();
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
        output->invalidated.connect([this](const InvalidationContext& context) { invalidated(context); });
        controller = output;
    } else if (dynamic_cast<Ptv::MVXData::Content::CompInputBridge*>(implementation)) {
        controller = new CompInputNodeController(box, this);
    } else {
        // No implementation: a controller without connectors keeps the
        // node's place.
        controller = new CompFilterNodeController(box, this);
    }
    insertNodeController(controller, position);
    created.push_back(node);
    return controller;
}

void CompGraphController::syncNodeControllers(Ptv::Data::ModificationContext* context,
                                              const Ptv::Data::ChildChangeList* changes)
{
    Graph* data = m_graph.get();
    if (!data)
        return;
    std::vector<CompNode*> created;
    Ptv::Data::ChildChangeReplay::ChildCursor nodes(data->compNodes);
    Ptv::Data::ChildChangeReplay::Steps steps;
    steps.insert = [this, &nodes, &created](std::size_t at, std::size_t content) {
        if (auto* node = dynamic_cast<CompNode*>(nodes.at(content)))
            createNodeController(node, int(at), created);
    };
    steps.remove = [this](std::size_t at) { releaseNodeController(int(at)); };
    steps.move = [this](std::size_t from, std::size_t to) { moveNodeController(int(from), int(to)); };
    if (changes && releaseNodeControllers(removedPositionsOnly(*changes)))
        return;
    if (changes)
        Ptv::Data::ChildChangeReplay::replay(*changes, steps);
    else
        Ptv::Data::ChildChangeReplay::insertAll(data->compNodes.size(), steps);
    for (CompNode* node : created)
        addConnections(context, node->connections, node->uid.value());
}

void CompGraphController::onNodesChanged(const Ptv::Data::DataMessage& message)
{
    syncNodeControllers(message.context, &message.changes);
    clearAddedNodeControllers();
}

// ---- Mirrors of outputs, presets and root outputs -------------------------------

namespace {

/// What a mirror of a graph's child list does at each step besides keeping
/// its entries in order: release an entry that leaves it, and tell listeners
/// about an entry that came in (after), leaves (before) or moved (after).
template <class Entry>
struct CompGraphMirrorSteps
{
    std::function<Entry(Ptv::Data::BaseObject*)> make;
    std::function<void(Entry&)> release;
    std::function<void(std::size_t)> inserted;
    std::function<void(std::size_t)> removed;
    std::function<void(std::size_t, std::size_t)> moved;
};

/// Brings `mirror` (one entry per child of `list`) in step with the list's
/// changes, or fills the empty mirror from the whole list without changes.
template <class Entry>
void compGraphReplayMirror(std::vector<Entry>& mirror, const Ptv::Data::ContainerListBase& list,
                           const Ptv::Data::ChildChangeList* changes, const CompGraphMirrorSteps<Entry>& hooks)
{
    Ptv::Data::ChildChangeReplay::ChildCursor children(list);
    Ptv::Data::ChildChangeReplay::Steps steps;
    steps.insert = [&mirror, &children, &hooks](std::size_t at, std::size_t content) {
        mirror.insert(mirror.begin() + std::ptrdiff_t(at), hooks.make(children.at(content)));
        if (hooks.inserted)
            hooks.inserted(at);
    };
    steps.remove = [&mirror, &hooks](std::size_t at) {
        if (hooks.removed)
            hooks.removed(at);
        if (hooks.release)
            hooks.release(mirror[at]);
        mirror.erase(mirror.begin() + std::ptrdiff_t(at));
    };
    steps.move = [&mirror, &hooks](std::size_t from, std::size_t to) {
        Entry entry = mirror[from];
        mirror.erase(mirror.begin() + std::ptrdiff_t(from));
        mirror.insert(mirror.begin() + std::ptrdiff_t(to), entry);
        if (hooks.moved)
            hooks.moved(from, to);
    };
    if (changes)
        Ptv::Data::ChildChangeReplay::replay(*changes, steps);
    else
        Ptv::Data::ChildChangeReplay::insertAll(list.size(), steps);
}

/// Steps of a mirror that owns one controller per child (of kind `Child`)
/// and tells the signals of each step.
template <class Controller, class Child, class Signal, class MoveSignal>
CompGraphMirrorSteps<Controller*> compGraphOwningSteps(Signal& inserted, Signal& removed, MoveSignal& moved)
{
    CompGraphMirrorSteps<Controller*> hooks;
    hooks.make = [](Ptv::Data::BaseObject* child) {
        return new Controller(Ptv::Data::DataPointerBox<Child>(static_cast<Child*>(child)));
    };
    hooks.release = [](Controller*& controller) { delete controller; };
    hooks.inserted = [&inserted](std::size_t at) { inserted(at); };
    hooks.removed = [&removed](std::size_t at) { removed(at); };
    hooks.moved = [&moved](std::size_t from, std::size_t to) { moved(from, to); };
    return hooks;
}

} // namespace

void CompGraphController::replayOutputs(const Ptv::Data::ChildChangeList* changes)
{
    Graph* data = m_graph.get();
    if (!data)
        return;
    compGraphReplayMirror(m_outputControllers, data->graphOutputs, changes,
                          compGraphOwningSteps<OutputController, GraphOutput>(outputInserted, outputRemoved,
                                                                              outputMoved));
}

void CompGraphController::replayPresets(const Ptv::Data::ChildChangeList* changes)
{
    Graph* data = m_graph.get();
    if (!data)
        return;
    compGraphReplayMirror(m_presetControllers, data->presets, changes,
                          compGraphOwningSteps<PresetController, Preset>(presetInserted, presetRemoved, presetMoved));
}

void CompGraphController::replayRootOutputs(const Ptv::Data::ChildChangeList* changes)
{
    Graph* data = m_graph.get();
    if (!data)
        return;
    // Root outputs are not announced: their controllers only follow them.
    CompGraphMirrorSteps<RootOutputController*> hooks;
    hooks.make = [](Ptv::Data::BaseObject* child) {
        return new RootOutputController(RootOutputController::RootOutputBox(static_cast<RootOutput*>(child)));
    };
    hooks.release = [](RootOutputController*& controller) { delete controller; };
    compGraphReplayMirror(m_rootOutputControllers, data->root.rootOutputs, changes, hooks);
}

void CompGraphController::onOutputsChanged(const Ptv::Data::DataMessage& message)
{
    replayOutputs(&message.changes);
    outputsChanged();
}

void CompGraphController::onPresetsChanged(const Ptv::Data::DataMessage& message)
{
    replayPresets(&message.changes);
}

void CompGraphController::onRootOutputsChanged(const Ptv::Data::DataMessage& message)
{
    replayRootOutputs(&message.changes);
}

} // namespace Ptv::MVXDataControl
