#include "mvxdatacontrol/graph/CompGraphController.h"

#include <algorithm>

#include <functional>
#include <unordered_map>
#include <vector>

#include <QCoreApplication>

#include "core/ApplicationSettings.h"
#include "core/ComponentsTable.h"
#include "core/ISettings.h"
#include "data/AttachedListener.h"
#include "data/ChildChangeReplay.h"
#include "data/DataMessage.h"
#include "data/FindParent.h"
#include "data/ModificationContext.h"
#include "data/ModificationEndHooks.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/ConstantValues.h"
#include "mvxdata/content/FxMapGraph.h"
#include "mvxdata/content/FxMapNode.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdata/desc/Filter.h"
#include "mvxdata/desc/Filters.h"
#include "mvxdata/desc/FiltersEnum.h"
#include "mvxdata/content/FuncGraph.h"
#include "mvxdata/content/Parameter.h"
#include "mvxdata/content/TypedValues.h"
#include "mvxdata/desc/Parameter.h"
#include "mvxdata/desc/ParameterEditorId.h"
#include "mvxdata/desc/ParametersSet.h"
#include "mvxdatacontrol/content/ParamInputStruct.h"
#include "mvxdatacontrol/data/DataController.h"
#include "mvxdatacontrol/data/DataTools.h"
#include "mvxdatacontrol/data/ListKeyIndex.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/graph/AttributesController.h"
#include "mvxdatacontrol/graph/CompFilterNodeController.h"
#include "mvxdatacontrol/graph/CompFilterPassthroughNodeController.h"
#include "mvxdatacontrol/graph/CompFilterValueProcessorNodeController.h"
#include "mvxdatacontrol/graph/CompInputNodeController.h"
#include "mvxdatacontrol/graph/CompInstanceNodeController.h"
#include "mvxdatacontrol/graph/InvalidationBatch.h"
#include "mvxdatacontrol/graph/CompNodeBuilder.h"
#include "mvxdatacontrol/graph/CompOutputNodeController.h"
#include "mvxdatacontrol/graph/FuncGraphController.h"
#include "mvxdatacontrol/graph/FuncNodeController.h"
#include "mvxdatacontrol/graph/GraphControllerListener.h"
#include "mvxdatacontrol/graph/GraphEdits.h"
#include "mvxdatacontrol/graph/GraphInstanceContext.h"
#include "mvxdatacontrol/graph/InvalidationContext.h"
#include "mvxdatacontrol/graph/NodeRemoval.h"
#include "mvxdatacontrol/graph/OptionsController.h"
#include "mvxdatacontrol/graph/UVTileUsageRecorder.h"
#include "mvxdatacontrol/io/DataDescAccessor.h"
#include "mvxdatacontrol/params/EntryInputController.h"
#include "mvxdatacontrol/params/InputsController.h"
#include "mvxdatacontrol/params/OutputController.h"
#include "mvxdatacontrol/params/ParametersController.h"
#include "mvxdatacontrol/params/PresetController.h"
#include "mvxdatacontrol/params/TweakInputController.h"
#include "mvxdatacontrol/resources/GraphProfilingData.h"
#include "mvxdatacontrol/resources/RootOutputController.h"
#include "mvxdatacontrol/data/PlacementTarget.h"
#include "mvxdatacontrol/graph/UVTileProvider.h"
#include "mvxdata/content/UVSetMaterialMap.h"

namespace Ptv::MVXDataControl {

using Ptv::MVXData::Content::CompNode;
using Ptv::MVXData::Content::Graph;
using Ptv::MVXData::Content::GraphOutput;
using Ptv::MVXData::Content::ParamInput;
using Ptv::MVXData::Content::Preset;
using Ptv::MVXData::Content::RootOutput;

namespace {

QString compGraphText(const char* text)
{
    return QCoreApplication::translate("Ptv::MVXDataControl::CompGraphController", text);
}

/// Controllers being built, so that a lookup from inside the construction
/// finds the one under way instead of building a second one.
std::unordered_map<const Graph*, CompGraphController*>& compGraphsUnderConstruction()
{
    static std::unordered_map<const Graph*, CompGraphController*> building;
    return building;
}

/// The tile a graph counts as a user of: its own, or (0, 0) for none or all.
Ptv::Core::UVTileCoordinate recordedTile(const Ptv::Core::UVTileCoordinate& tile)
{
    if (tile == Ptv::Core::UVTileCoordinate::undefined || tile == Ptv::Core::UVTileCoordinate::allTiles)
        return {0, 0};
    return tile;
}

} // namespace

CompGraphController* CompGraphController::fromGraphBox(const GraphBox& graph)
{
    Graph* data = graph.get();
    if (!data)
        return nullptr;
    const auto building = compGraphsUnderConstruction().find(data);
    if (building != compGraphsUnderConstruction().end())
        return building->second;
    return GraphControllerListener::controllerOf<CompGraphController>(GraphControllerListener::ObjectBox(data));
}

CompGraphController::CompGraphController(const GraphBox& graph)
    : m_graph(graph)
    , m_alive(std::make_shared<bool>(true))
{
    Graph* data = graph.get();
    if (!data)
        return;
    compGraphsUnderConstruction()[data] = this;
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
    compGraphsUnderConstruction().erase(data);
}

CompGraphController::~CompGraphController()
{
    *m_alive = false;
    if (const auto recorder = Ptv::Core::ComponentsTable::getComponent<UVTileUsageRecorder>())
        recorder->releaseTile(recordedTile(m_uvTile));
    // By its own entry, not through the graph: a controller dies with its
    // graph too, when the graph is no longer a Graph but a bare data object.
    std::erase_if(compGraphsUnderConstruction(), [this](const auto& entry) { return entry.second == this; });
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

void CompGraphController::releaseNodeController(int position)
{
    if (position < 0 || position >= int(getNodeControllers().size()))
        return;
    NodeController* controller = getNodeControllers().at(position);
    removeNodeControllerAt(position);
    deferDeletion(controller);
}

bool CompGraphController::releaseNodeControllers(const std::vector<std::size_t>& positions)
{
    // Nodes taken out in one edit leave the list in one pass; the removals
    // are announced afterwards, in order, at the places the step by step
    // replay would give. The list stands in node order, so the old node
    // positions are the list's.
    const Graph* data = m_graph.get();
    const std::size_t count = std::size_t(getNodeControllers().size());
    if (positions.empty() || !data || positions.back() >= count || data->compNodes.size() + positions.size() != count)
        return false;
    std::vector<int> places(positions.begin(), positions.end());
    std::vector<NodeController*> taken;
    taken.reserve(places.size());
    for (int place : places)
        taken.push_back(getNodeControllers().at(place));
    if (!removeNodeControllersAt(places))
        return false;
    for (NodeController* controller : taken)
        deferDeletion(controller);
    return true;
}

void CompGraphController::deferDeletion(NodeController* controller)
{
    // Other listeners of the running delivery (link controllers among them)
    // may still reach the controller: it is deleted once the modification
    // has ended.
    m_pendingDeletion.push_back(controller);
    if (m_pendingDeletion.size() == 1) {
        std::weak_ptr<bool> alive = m_alive;
        Ptv::Data::ModificationEndHooks::defer([this, alive] {
            if (const auto living = alive.lock(); living && *living)
                flushPendingDeletions();
        });
    }
}

void CompGraphController::flushPendingDeletions()
{
    std::vector<NodeController*> pending;
    pending.swap(m_pendingDeletion);
    for (NodeController* controller : pending) {
        if (!*m_alive) {
            if (auto* base = dynamic_cast<BaseNodeController*>(controller))
                base->setClosing();
        }
        delete controller;
    }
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

// ---- Graph-level changes -------------------------------------------------------

void CompGraphController::invalidateAllNodes()
{
    InvalidationContext context;
    m_lastInvalidationId = context.getId();
    const QList<NodeController*> nodes = getNodeControllers();
    for (NodeController* node : nodes) {
        if (auto* base = dynamic_cast<BaseNodeController*>(node))
            base->setLastInvalidationId(context);
    }
    for (NodeController* node : nodes) {
        if (auto* base = dynamic_cast<BaseNodeController*>(node))
            base->propagateInvalidation(context);
    }
}

void CompGraphController::onOptionChanged(const QString& name, const QVariant& value)
{
    if (name == QLatin1String("uvTile")) {
        const Ptv::Core::UVTileCoordinate tile = getUVTile();
        if (!(tile == m_uvTile)) {
            InvalidationContext pass{InvalidationContext::ObjectBox(m_graph.get())};
            if (parametersUseVariable("$uvtile")) {
                setLastInvalidationId(pass);
                propagateToAllNodes(pass);
            } else {
                VariableMemo memo;
                VariableMemo pathMemo;
                invalidateQualifyingNodes(pass, [&memo, &pathMemo](NodeController* node) {
                    return nodeUsesVariable("$uvtile", node, memo) || usesPathVariables(node, pathMemo);
                });
            }
            if (const auto recorder = Ptv::Core::ComponentsTable::getComponent<UVTileUsageRecorder>()) {
                recorder->releaseTile(recordedTile(m_uvTile));
                recorder->useTile(recordedTile(tile));
            }
            m_uvTile = tile;
            uvTileChanged();
        }
    } else if (name == QLatin1String("defaultParentSize")) {
        InvalidationContext pass{InvalidationContext::ObjectBox(m_graph.get())};
        setLastInvalidationId(pass);
        propagateToAllNodes(pass);
    }
    optionChanged(name, value);
}

void CompGraphController::onAttributesChanged()
{
    if (parametersUseVariable("$physicalsize")) {
        invalidateAllNodes();
    } else {
        InvalidationContext pass;
        VariableMemo memo;
        invalidateQualifyingNodes(pass, [&memo](NodeController* node) {
            auto* base = dynamic_cast<BaseNodeController*>(node);
            auto* comp = dynamic_cast<CompNodeController*>(node);
            return base && base->isNodeAlive() && comp && comp->parameterFunctionsContain("$physicalsize", memo);
        });
    }
    attributesChanged();
}

void CompGraphController::invalidateQualifyingNodes(const InvalidationContext& context,
                                                   const std::function<bool(NodeController*)>& qualifies)
{
    const QList<NodeController*> nodes = getNodeControllers();
    for (NodeController* node : nodes) {
        auto* base = dynamic_cast<BaseNodeController*>(node);
        if (!base || !qualifies(node))
            continue;
        base->setLastInvalidationId(context);
        if (!base->isReachedInPass(context)) {
            base->propagateInvalidation(context);
            base->notifyInvalidation(context, 2);
        }
    }
}

void CompGraphController::propagateToAllNodes(const InvalidationContext& context)
{
    const QList<NodeController*> nodes = getNodeControllers();
    for (NodeController* node : nodes) {
        if (auto* base = dynamic_cast<BaseNodeController*>(node))
            base->propagateInvalidation(context);
    }
}

void CompGraphController::setLastInvalidationId(const InvalidationContext& context)
{
    m_lastInvalidationId = context.getId();
    for (NodeController* node : getNodeControllers()) {
        if (auto* base = dynamic_cast<BaseNodeController*>(node))
            base->setLastInvalidationId(context);
    }
}

void CompGraphController::invalidateNodesUsingVariable(const std::string& name)
{
    Graph* data = m_graph.get();
    if (!data || !data->isAttachedToRoot())
        return;
    InvalidationContext pass;
    VariableMemo memo;
    invalidateQualifyingNodes(pass, [&memo, &name](NodeController* node) {
        auto* comp = dynamic_cast<CompNodeController*>(node);
        return comp && comp->parameterFunctionsContain(name, memo);
    });
}

Ptv::Data::BaseObject* CompGraphController::graphParameters() const
{
    Graph* data = m_graph.get();
    return data ? &data->baseParameters : nullptr;
}

bool CompGraphController::parametersUseVariable(const std::string& name) const
{
    return parametersUseAnyVariable(VariableNames(name));
}

bool CompGraphController::parametersUseAnyVariable(const VariableNames& names) const
{
    Graph* data = m_graph.get();
    if (!data)
        return false;
    VariableMemo memo;
    for (Ptv::Data::BaseObject* child : data->baseParameters) {
        auto* parameter = static_cast<Ptv::MVXData::Content::Parameter*>(child);
        auto* function = parameter->paramValue.childAs<Ptv::MVXData::Content::FuncGraph>();
        FuncGraphController* graph =
            function ? FuncGraphController::fromGraphBox(FuncGraphController::FuncGraphBox(function)) : nullptr;
        if (graph && graph->usesAnyVariable(names, memo))
            return true;
    }
    return false;
}

bool CompGraphController::nodeUsesVariable(const std::string& name, NodeController* node)
{
    VariableMemo memo;
    return nodeUsesVariable(name, node, memo);
}

bool CompGraphController::nodeUsesVariable(const std::string& name, NodeController* node, VariableMemo& memo)
{
    auto* comp = dynamic_cast<CompNodeController*>(node);
    if (!comp)
        return false;
    if (comp->parameterFunctionsContain(name, memo))
        return true;
    auto* instanced = dynamic_cast<CompGraphController*>(comp->getReferencedGraphController());
    return instanced && instanced->graphUsesVariable(name, memo);
}

bool CompGraphController::graphUsesVariable(const std::string& name, VariableMemo& memo) const
{
    // Each instanced graph is looked at once per check; one reached again
    // while it is being looked at (a graph instancing itself) adds nothing.
    bool uses = false;
    if (!memo.begin(this, uses))
        return uses;
    // Only the nodes that can read a variable are asked, through what was
    // kept of them: no type test, path lookup nor hop through the instance
    // node per step once the instanced graph is known.
    getVariableReadingNodes();
    for (std::size_t i = 0; i < m_variableReaders.size(); ++i) {
        VariableReader& reader = m_variableReaders[i];
        if (reader.functions && reader.node->parameterFunctionsContain(name, memo)) {
            uses = true;
            break;
        }
        if (!reader.instance)
            continue;
        CompGraphController* instanced = reader.instanced.data();
        if (!instanced || reader.resolvedEpoch != CompInstanceNodeController::resolutionEpoch() ||
            !instanced->m_graph.get()) {
            instanced = resolveVariableReader(i);
            if (!instanced)
                continue;
        }
        // An earlier instance walked that graph already and found nothing.
        if (reader.repeated)
            continue;
        if (instanced->graphUsesVariable(name, memo)) {
            uses = true;
            break;
        }
    }
    memo.finish(this, uses);
    return uses;
}

CompGraphController* CompGraphController::resolveVariableReader(std::size_t position) const
{
    VariableReader& reader = m_variableReaders[position];
    CompGraphController* instanced = reader.instance->getInstancedGraphController();
    // Read after the resolution, which may have moved it.
    reader.resolvedEpoch = CompInstanceNodeController::resolutionEpoch();
    reader.instanced = instanced;
    reader.repeated = false;
    // Only the closest earlier readers are compared, so that a graph with
    // many instances does not cost their square.
    const std::size_t first = position > 64 ? position - 64 : 0;
    for (std::size_t j = first; instanced && j < position && !reader.repeated; ++j)
        reader.repeated = m_variableReaders[j].instance && m_variableReaders[j].instanced.data() == instanced;
    return instanced;
}

const std::vector<CompGraphController::VariableReader>& CompGraphController::getVariableReadingNodes() const
{
    if (m_variableReadersStamp.isCurrent() && m_variableReadersVersion == getNodeListVersion())
        return m_variableReaders;
    // Taken before the walk: anything the walk itself changes makes the
    // next call read the nodes again.
    m_variableReadersStamp.take();
    m_variableReadersVersion = getNodeListVersion();
    m_variableReaders.clear();
    for (NodeController* node : getNodeControllers()) {
        auto* comp = dynamic_cast<CompNodeController*>(node);
        if (!comp)
            continue;
        // An instance stays a reader while its graph is not found: the
        // graph can come without the node list changing.
        VariableReader reader;
        reader.node = comp;
        reader.instance = dynamic_cast<CompInstanceNodeController*>(comp);
        reader.functions = comp->hasParameterFunctions();
        if (reader.functions || reader.instance)
            m_variableReaders.push_back(std::move(reader));
    }
    return m_variableReaders;
}

bool CompGraphController::usesPathVariables(NodeController* node)
{
    VariableMemo memo;
    return usesPathVariables(node, memo);
}

bool CompGraphController::usesPathVariables(NodeController* node, VariableMemo& memo)
{
    auto* comp = dynamic_cast<CompNodeController*>(node);
    if (!comp)
        return false;
    if (auto* instance = dynamic_cast<CompInstanceNodeController*>(comp)) {
        CompGraphController* instanced = instance->getInstancedGraphController();
        if (!instanced)
            return false;
        bool uses = false;
        if (!memo.begin(instanced, uses))
            return uses;
        for (NodeController* inner : instanced->getNodeControllers()) {
            if (usesPathVariables(inner, memo)) {
                uses = true;
                break;
            }
        }
        memo.finish(instanced, uses);
        return uses;
    }
    return comp->usesResourcePathVariables();
}

QList<FuncNodeController*> CompGraphController::getNodesUsingVariable(const std::string& name) const
{
    QList<FuncNodeController*> readers;
    auto collect = [&readers, &name](Ptv::Data::BaseObject* parameters) {
        auto* list = dynamic_cast<Ptv::Data::ContainerListBase*>(parameters);
        if (!list)
            return;
        for (Ptv::Data::BaseObject* child : *list) {
            auto* parameter = dynamic_cast<Ptv::MVXData::Content::Parameter*>(child);
            auto* function = parameter ? parameter->paramValue.childAs<Ptv::MVXData::Content::FuncGraph>() : nullptr;
            if (FuncGraphController* graph =
                    function ? FuncGraphController::fromGraphBox(FuncGraphController::FuncGraphBox(function)) : nullptr)
                readers.append(graph->getNodesUsingVariable(name));
        }
    };
    collect(graphParameters());
    for (NodeController* node : getNodeControllers()) {
        CompNode* data = dynamic_cast<CompNode*>(node->getNodeData());
        Ptv::Data::BaseObject* implementation = data ? data->compImplementation.child() : nullptr;
        if (auto* filter = dynamic_cast<Ptv::MVXData::Content::CompFilter*>(implementation)) {
            collect(&filter->parameters);
            if (auto* filterController = dynamic_cast<CompFilterNodeController*>(node)) {
                for (Ptv::MVXData::Content::FuncGraph* function : filterController->getFxMapParameterFunctions()) {
                    if (FuncGraphController* graph =
                            FuncGraphController::fromGraphBox(FuncGraphController::FuncGraphBox(function)))
                        readers.append(graph->getNodesUsingVariable(name));
                }
            }
        }
        else if (auto* instance = dynamic_cast<Ptv::MVXData::Content::CompInstance*>(implementation))
            collect(&instance->parameters);
        else if (auto* input = dynamic_cast<Ptv::MVXData::Content::CompInputBridge*>(implementation))
            collect(&input->parameters);
    }
    return readers;
}

void CompGraphController::setUVTile(const Ptv::Core::UVTileCoordinate& tile)
{
    if (tile == getUVTile() || !m_options)
        return;
    const QString text = QString::fromStdString(Ptv::Core::UVTileCoordinate::toString(tile));
    m_options->setOption(QStringLiteral("uvTile"), text);
}

QSize CompGraphController::getDefaultParentSize() const
{
    if (!m_options)
        return {};
    const QString text = m_options->getOption(QStringLiteral("defaultParentSize"), QString()).toString();
    if (text.isEmpty())
        return {};
    const QStringList parts = text.split(QLatin1Char('x'), Qt::KeepEmptyParts);
    if (parts.size() != 2)
        return {};
    bool widthOk = false;
    bool heightOk = false;
    const uint width = parts.at(0).toUInt(&widthOk, 10);
    const uint height = parts.at(1).toUInt(&heightOk, 10);
    if (!widthOk || !heightOk)
        return {};
    return QSize(int(width), int(height));
}

void CompGraphController::setDefaultParentSize(const QSize& size)
{
    if (!size.isValid() || size.isNull() || !m_options)
        return;
    m_options->setOption(QStringLiteral("defaultParentSize"),
                         QStringLiteral("%1x%2").arg(size.width()).arg(size.height()));
}

QSize CompGraphController::getObjectDefaultParentSize(const Ptv::Data::BaseObject* object)
{
    auto* graph = dynamic_cast<Graph*>(const_cast<Ptv::Data::BaseObject*>(object));
    if (!graph && object)
        graph = Ptv::Data::findParent<Graph>(object);
    CompGraphController* controller = graph ? fromGraphBox(GraphBox(graph)) : nullptr;
    return controller ? controller->getDefaultParentSize() : QSize();
}

namespace {

/// The graph that is or holds the target's object, or null.
Graph* compGraphOfTarget(const PlacementTarget& target)
{
    Ptv::Data::BaseObject* object = target.targetObject();
    auto* graph = dynamic_cast<Graph*>(object);
    if (!graph && object)
        graph = Ptv::Data::findParent<Graph>(object);
    return graph;
}

CompGraphController* compGraphControllerOfTarget(const PlacementTarget& target)
{
    Graph* graph = compGraphOfTarget(target);
    return graph ? CompGraphController::fromGraphBox(CompGraphController::GraphBox(graph)) : nullptr;
}

} // namespace

QSize CompGraphController::getTargetDefaultParentSize(const PlacementTarget& target)
{
    CompGraphController* controller = compGraphControllerOfTarget(target);
    return controller ? controller->getDefaultParentSize() : QSize();
}

void CompGraphController::setTargetDefaultParentSize(const PlacementTarget& target, const QSize& size)
{
    if (CompGraphController* controller = compGraphControllerOfTarget(target))
        controller->setDefaultParentSize(size);
}

void CompGraphController::setTargetUVTile(const PlacementTarget& target, const Ptv::Core::UVTileCoordinate& tile)
{
    if (CompGraphController* controller = compGraphControllerOfTarget(target))
        controller->setUVTile(tile);
}

Ptv::Core::UVTileCoordinate CompGraphController::chooseUVTile(const PlacementTarget& target,
                                                              const Ptv::Core::UVTileCoordinate& fallback)
{
    Graph* graph = compGraphOfTarget(target);
    if (!graph)
        return fallback;
    const std::vector<Ptv::Core::UVTileCoordinate> tiles = UVTileProvider::getMaterialMapTiles(target);
    if (tiles.empty())
        return fallback;
    const CompGraphController* controller = fromGraphBox(GraphBox(graph));
    if (!controller)
        return fallback;
    const Ptv::Core::UVTileCoordinate current = controller->getUVTile();
    return std::find(tiles.begin(), tiles.end(), current) != tiles.end() ? current : tiles.front();
}

void CompGraphController::watchInput(std::uint32_t position)
{
    if (m_inputs)
        m_inputs->hearDefaultValue(position);
}

void CompGraphController::onInputValueChanged(std::uint32_t uid)
{
    TweakInputController* input = m_inputs ? m_inputs->findInputByUid(uid) : nullptr;
    if (!input)
        return;
    const std::string name = input->getIdentifierStdString();
    // In a batch, the nodes reading it are found with those of the other
    // inputs changed meanwhile, once.
    if (!InvalidationBatch::holdVariable(*this, m_alive, name))
        invalidateVariableReaders({name});
    inputValueChanged(input);
}

void CompGraphController::invalidateVariableReaders(const std::unordered_set<std::string>& names)
{
    const VariableNames wanted(names);
    if (parametersUseAnyVariable(wanted)) {
        // Every node, which includes every reader.
        invalidateAllNodes();
    } else if (Graph* data = m_graph.get(); data && data->isAttachedToRoot()) {
        InvalidationContext pass;
        VariableMemo memo;
        invalidateQualifyingNodes(pass, [&memo, &wanted](NodeController* node) {
            auto* comp = dynamic_cast<CompNodeController*>(node);
            return comp && comp->parameterFunctionsContainAny(wanted, memo);
        });
    }
}

Ptv::Core::UVTileCoordinate CompGraphController::getUVTile() const
{
    if (!m_options)
        return Ptv::Core::UVTileCoordinate::undefined;
    const QVariant option = m_options->getOption(QStringLiteral("uvTile"), QString());
    return Ptv::Core::UVTileCoordinate::fromString(option.toString().toStdString());
}

void CompGraphController::loadThumbnailMode()
{
    // Read only: building a controller leaves the user's settings alone.
    m_thumbnailMode = 0;
    const QSharedPointer<Ptv::Core::ISettings> settings = Ptv::Core::ApplicationSettings::instance().getSettings();
    if (!settings)
        return;
    const QString key = getGraphUrl();
    if (key.isEmpty())
        return;
    settings->beginGroup(QStringLiteral("session/graph/thumbnail_mode"));
    const QString mode = settings->value(key).toString();
    settings->endGroup();
    m_thumbnailMode = (mode == QLatin1String("displayed") || mode == QLatin1String("none")) ? 1 : 0;
}

void CompGraphController::setThumbnailMode(int mode)
{
    m_thumbnailMode = mode;
    const QSharedPointer<Ptv::Core::ISettings> settings = Ptv::Core::ApplicationSettings::instance().getSettings();
    if (!settings)
        return;
    settings->beginGroup(QStringLiteral("session/graph/thumbnail_mode"));
    settings->setValue(getGraphUrl(), mode != 0 ? QStringLiteral("displayed") : QStringLiteral("all"));
    settings->endGroup();
}

// ---- GraphController overrides -------------------------------------------------

QString CompGraphController::getIdentifier() const
{
    Graph* data = m_graph.get();
    return data ? QString::fromStdString(data->identifier.value()) : QString();
}

QString CompGraphController::getLabel() const
{
    return m_attributes ? QString::fromStdString(m_attributes->getLabel()) : QString();
}

QString CompGraphController::getDescription() const
{
    return m_attributes ? QString::fromStdString(m_attributes->getDescription()) : QString();
}

void CompGraphController::setIdentifier(const QString& identifier)
{
    Graph* data = m_graph.get();
    if (!data)
        return;
    const std::string valid =
        DataTools::getValidIdentifier(DataTools::ObjectBox(static_cast<Ptv::Data::BaseObject*>(data)), identifier)
            .toStdString();
    const GraphBox graph = m_graph;
    GraphEdits::run(
        [graph, valid](Ptv::Data::ModificationContext& context) {
            Graph* target = graph.get();
            if (!target)
                return false;
            target->identifier.setValue(context, valid);
            return true;
        },
        compGraphText("Set Graph Identifier"));
}

void CompGraphController::setLabel(const QString& label)
{
    if (label == getLabel() || !m_attributes)
        return;
    m_attributes->setLabel(label.toStdString());
}

bool CompGraphController::isEditable() const
{
    const bool editable = !m_options || m_options->getOption(QStringLiteral("isEditable"), QStringLiteral("true"))
                                                .toString() == QLatin1String("true");
    return editable && !DataTools::isInCompiledGraph(DataTools::ObjectBox(static_cast<Ptv::Data::BaseObject*>(m_graph.get())));
}

QString CompGraphController::getGraphUrl() const
{
    return UrlTools::getObjectUrl(m_graph.get());
}

// ---- Queries ----------------------------------------------------------------------

OutputController* CompGraphController::getOutputController(int position) const
{
    return position >= 0 && position < int(m_outputControllers.size()) ? m_outputControllers[std::size_t(position)]
                                                                        : nullptr;
}

std::vector<Ptv::Data::DataPointerBox<RootOutput>> CompGraphController::getRootOutputs() const
{
    std::vector<Ptv::Data::DataPointerBox<RootOutput>> boxes;
    boxes.reserve(m_rootOutputControllers.size());
    for (const RootOutputController* controller : m_rootOutputControllers)
        boxes.push_back(controller->getRootOutput());
    return boxes;
}

RootOutputController* CompGraphController::getRootOutputController(std::size_t position) const
{
    return position < m_rootOutputControllers.size() ? m_rootOutputControllers[position] : nullptr;
}

RootOutputController* CompGraphController::getRootOutputControllerForOutput(const OutputController* output) const
{
    if (!output)
        return nullptr;
    const std::uint32_t uid = output->getUid();
    for (RootOutputController* controller : m_rootOutputControllers) {
        if (controller->getRootOutput() && controller->getOutputUid() == uid)
            return controller;
    }
    return nullptr;
}

OutputController* CompGraphController::getOutputControllerByUid(std::uint32_t uid) const
{
    // The output that alone holds the uid, found through the list's key
    // index, has its controller at its place in the mirror (checked): an
    // output node asks for its output each time it is linked.
    if (Graph* data = m_graph.get(); data && m_outputControllers.size() == data->graphOutputs.size()) {
        ListKeyIndex* index = ListKeyIndex::of(data->graphOutputs);
        Ptv::Data::BaseObject* sole = index && index->isCurrent() ? index->soleItemWithNumber(uid) : nullptr;
        const std::int64_t position = ListKeyIndex::knownPosition(data->graphOutputs, sole);
        if (position >= 0 && m_outputControllers[std::size_t(position)]->getGraphOutput().get() == sole)
            return m_outputControllers[std::size_t(position)];
    }
    for (OutputController* output : m_outputControllers) {
        if (output->getUid() == uid)
            return output;
    }
    return nullptr;
}

OutputController* CompGraphController::getOutputControllerByIdentifier(const QString& identifier) const
{
    for (OutputController* output : m_outputControllers) {
        if (output->getIdentifier() == identifier)
            return output;
    }
    return nullptr;
}

PresetController* CompGraphController::findPresetByLabel(const QString& label) const
{
    // The last of that label: searched from the end, where a preset just
    // added stands.
    const std::string wanted = label.toStdString();
    for (auto preset = m_presetControllers.rbegin(); preset != m_presetControllers.rend(); ++preset) {
        if ((*preset)->getLabel() == wanted)
            return *preset;
    }
    return nullptr;
}

CompOutputNodeController* CompGraphController::findOutputNodeController(const QString& identifier) const
{
    for (NodeController* node : getNodeControllers()) {
        auto* output = dynamic_cast<CompOutputNodeController*>(node);
        if (output && output->getOutputController() && output->getIdentifier() == identifier)
            return output;
    }
    return nullptr;
}

CompInputNodeController* CompGraphController::findInputNodeController(const QString& identifier) const
{
    for (NodeController* node : getNodeControllers()) {
        auto* input = dynamic_cast<CompInputNodeController*>(node);
        if (input && input->getIdentifier() == identifier)
            return input;
    }
    return nullptr;
}

EntryInputController* CompGraphController::getPrimaryInputController() const
{
    Graph* data = m_graph.get();
    if (!data || !m_inputs)
        return nullptr;
    if (data->primaryInput.value() != 0)
        return m_inputs->findEntryInputByUid(data->primaryInput.value());
    // Read from the data: only the controller returned is made.
    return m_inputs->findEntryInputWhere([](const Ptv::MVXData::Content::ParamInput& input) {
        const unsigned int type = input.type.value();
        return (type == 1 || type == 2) && input.uid.value() != 0;
    });
}

NodeController* CompGraphController::findNodeController(const Ptv::Data::DataPointerBox<CompNode>& node) const
{
    const CompNode* data = node.get();
    if (!data)
        return nullptr;
    NodeController* found = findNodeController(data->uid.value());
    if (found && found->getNodeData() == data)
        return found;
    for (NodeController* candidate : getNodeControllers()) {
        if (candidate->getNodeData() == data)
            return candidate;
    }
    return nullptr;
}

OutputController* CompGraphController::getOutputControllerByIdentifier(const std::string& identifier) const
{
    for (OutputController* output : m_outputControllers) {
        const auto* data = output->getGraphOutput().get();
        if (data && data->identifier.value() == identifier)
            return output;
    }
    return nullptr;
}

CompOutputNodeController* CompGraphController::findOutputNodeController(const std::string& identifier) const
{
    return findOutputNodeController(QString::fromStdString(identifier));
}

CompInputNodeController* CompGraphController::findInputNodeController(const std::string& identifier) const
{
    return findInputNodeController(QString::fromStdString(identifier));
}

namespace {

template <typename T>
QList<T*> compGraphNodesOfKind(const QList<NodeController*>& nodes)
{
    QList<T*> result;
    for (NodeController* node : nodes) {
        if (auto* typed = dynamic_cast<T*>(node))
            result.append(typed);
    }
    return result;
}

} // namespace

CompOutputNodeController* CompGraphController::getOutputNodeController(int n) const
{
    return getOutputNodeControllers().value(n, nullptr);
}

int CompGraphController::getOutputNodeControllerCount() const
{
    return int(getOutputNodeControllers().size());
}

QList<CompOutputNodeController*> CompGraphController::getOutputNodeControllers() const
{
    return compGraphNodesOfKind<CompOutputNodeController>(getNodeControllers());
}

CompInputNodeController* CompGraphController::getInputNodeController(int n) const
{
    return getInputNodeControllers().value(n, nullptr);
}

int CompGraphController::getInputNodeControllerCount() const
{
    return int(getInputNodeControllers().size());
}

QList<CompInputNodeController*> CompGraphController::getInputNodeControllers() const
{
    return compGraphNodesOfKind<CompInputNodeController>(getNodeControllers());
}

Ptv::Data::DataPointerBox<CompNode> CompGraphController::findOutputNodeByOutputUid(std::uint32_t uid) const
{
    Graph* data = m_graph.get();
    if (!data)
        return {};
    for (Ptv::Data::BaseObject* child : data->compNodes) {
        auto* node = static_cast<CompNode*>(child);
        auto* bridge = node->compImplementation.childAs<Ptv::MVXData::Content::CompOutputBridge>();
        if (bridge && bridge->output.value() == uid)
            return Ptv::Data::DataPointerBox<CompNode>(node);
    }
    return {};
}

Ptv::Data::DataPointerBox<GraphOutput> CompGraphController::getGraphOutputByUid(std::uint32_t uid) const
{
    Graph* data = m_graph.get();
    if (!data)
        return {};
    for (Ptv::Data::BaseObject* child : data->graphOutputs) {
        auto* output = static_cast<GraphOutput*>(child);
        if (output->uid.value() == uid)
            return Ptv::Data::DataPointerBox<GraphOutput>(output);
    }
    return {};
}

unsigned int CompGraphController::getGraphOutputChannels(std::uint32_t uid) const
{
    const auto output = getGraphOutputByUid(uid);
    return output ? output->channels.value() : 0u;
}

Ptv::Data::DataPointerBox<ParamInput> CompGraphController::getGraphInputByUid(std::uint32_t uid) const
{
    Graph* data = m_graph.get();
    if (!data)
        return {};
    for (Ptv::Data::BaseObject* child : data->paramInputs) {
        auto* input = static_cast<ParamInput*>(child);
        if (input->uid.value() == uid)
            return Ptv::Data::DataPointerBox<ParamInput>(input);
    }
    return {};
}

Ptv::Data::DataPointerBox<GraphOutput> CompGraphController::getGraphOutputOfBridge(
    const Ptv::MVXData::Content::CompOutputBridge& bridge) const
{
    return getGraphOutputByUid(bridge.output.value());
}

std::string CompGraphController::getIdentifierBytes() const
{
    Graph* data = m_graph.get();
    return data ? data->identifier.value() : std::string();
}

bool CompGraphController::isOutputComputationEnabled() const
{
    Graph* data = m_graph.get();
    return data && !data->root.disabled.value();
}

bool CompGraphController::isCompiled() const
{
    return DataTools::isInCompiledGraph(DataTools::ObjectBox(static_cast<Ptv::Data::BaseObject*>(m_graph.get())));
}

PresetController* CompGraphController::getPresetController(int position) const
{
    return position >= 0 && position < int(m_presetControllers.size()) ? m_presetControllers[std::size_t(position)]
                                                                        : nullptr;
}

PresetController* CompGraphController::getPresetControllerByLabel(const std::string& label) const
{
    return findPresetByLabel(QString::fromStdString(label));
}

InputController* CompGraphController::exposeParameterAsInput(CompNodeController* node, const std::string& parameter,
                                                            const std::string& identifier, bool setValue,
                                                            unsigned int type)
{
    Graph* data = m_graph.get();
    const Ptv::MVXData::Desc::Parameter* description = node ? node->getParameterDesc(parameter) : nullptr;
    if (!data || !m_inputs || !description)
        return nullptr;
    const std::string wanted = identifier.empty() ? parameter : identifier;
    // An input of that name already stands for the parameter; it is not
    // retyped nor given another value (it may serve other readers).
    if (TweakInputController* existing = m_inputs->findInputByIdentifier(wanted))
        return existing;
    if (EntryInputController* existing = m_inputs->findEntryInputByIdentifier(wanted))
        return existing;
    // A graph parameter of that name blocks the exposure.
    DataDescAccessor* library = DataDescAccessor::instance();
    if (library && library->getCommonParameters() && library->getCommonParameters()->getParameter(wanted))
        return nullptr;
    const unsigned int own = unsigned(description->type);
    unsigned int inputType = type != 0 && type != own ? type : own;
    if (inputType == 258)
        inputType = 256;
    boost::any value = node->getParameterValue(parameter);
    if (own == 16) {
        if (const int* plain = boost::any_cast<int>(&value))
            value = Ptv::Data::Vec<int, 1>(*plain);
        else if (const unsigned int* wide = boost::any_cast<unsigned int>(&value))
            value = Ptv::Data::Vec<int, 1>(int(*wide));
    }
    boost::any converted;
    Ptv::MVXData::Desc::Type::convertValue(converted, int(inputType), value, int(own));
    ParamInputStruct record(*description);
    record.setType(inputType);
    const QString editor = Ptv::MVXData::Desc::getEditorId(*description);
    if (!editor.isNull())
        record.guiProperties()["editorID"] = editor;
    const GraphBox graph = m_graph;
    std::uint32_t uid = 0;
    GraphEdits::run(
        [graph, &record, &converted, &uid, wanted, inputType, setValue](Ptv::Data::ModificationContext& context) {
            Graph* target = graph.get();
            if (!target)
                return false;
            ParamInput* input = DataController::createParamInput(context, target->paramInputs, inputType,
                                                                 record.isConnectable(), QString::fromStdString(wanted),
                                                                 0, DataController::AppendIndex);
            if (!input)
                return false;
            record.setIdentifier(QString::fromStdString(input->identifier.value()));
            record.setUid(input->uid.value());
            record.setDefaultValue(setValue && !converted.empty() ? converted : record.defaultValue());
            updateParamInputFromStruct(record, *input, context);
            uid = input->uid.value();
            return true;
        },
        QCoreApplication::translate("Ptv::MVXDataControl::InputsController", "Add Input Tweak"));
    if (uid == 0)
        return nullptr;
    if (TweakInputController* tweak = m_inputs->findInputByUid(uid))
        return tweak;
    return m_inputs->findEntryInputByUid(uid);
}

// ---- Commands ---------------------------------------------------------------------

template <typename T>
T* CompGraphController::findAddedNode(std::uint32_t uid) const
{
    return uid == 0 ? nullptr : dynamic_cast<T*>(findNodeController(uid));
}

CompFilterNodeController* CompGraphController::addFilterNode(int filterKind)
{
    return addFilterNode(filterKind, NodeEdit(), compGraphText("Add Atomic Node"));
}

CompFilterNodeController* CompGraphController::addFilterNode(int filterKind, const NodeEdit& then,
                                                             const QString& undoText)
{
    const GraphBox graph = m_graph;
    std::uint32_t uid = 0;
    const bool done = GraphEdits::run(
        [graph, filterKind, &then, &uid](Ptv::Data::ModificationContext& context) {
            Graph* data = graph.get();
            CompNode* node = data ? DataController::createCompFilterNode(context, *data, filterKind) : nullptr;
            if (!node)
                return !then;
            auto* filter = node->compImplementation.childAs<Ptv::MVXData::Content::CompFilter>();
            if (filterKind == Ptv::MVXData::Desc::FILTER_FXMAPS && filter) {
                if (auto* fxMap = DataController::createFxMapGraph(context, *filter, std::string())) {
                    if (auto* root = DataController::createFxMapNode(context, *fxMap, "paramset"))
                        fxMap->rootNode.setValue(context, root->uid.value());
                }
            } else if (filterKind == Ptv::MVXData::Desc::FILTER_CURVE && filter) {
                bool present = false;
                for (Ptv::Data::BaseObject* child : filter->parameters)
                    present = present || static_cast<Ptv::MVXData::Content::Parameter*>(child)->name.value() == "exposecurve";
                if (!present) {
                    auto* parameter = new Ptv::MVXData::Content::Parameter;
                    parameter->name.setValueNoHistory("exposecurve");
                    auto* exposed = new Ptv::MVXData::Content::ConstantValueBool;
                    exposed->setValueNoHistory(true);
                    parameter->paramValue.setNoHistory(exposed);
                    filter->parameters.pushBack(context, parameter);
                    if (!node->compOutputs.empty())
                        static_cast<Ptv::MVXData::Content::CompOutput*>(node->compOutputs.front())
                            ->compType.setValue(context, 2u);
                }
            }
            if (then && !then(context, *node))
                return false;
            uid = node->uid.value();
            return true;
        },
        undoText);
    return done ? findAddedNode<CompFilterNodeController>(uid) : nullptr;
}

NodeController* CompGraphController::addResourceNode(int filterKind, const QString& path)
{
    const CompNodeBuilder builder(GraphInstanceContext(GraphInstanceContext::Box(m_graph.get()), {}, {}), this);
    CompNodeBuilder::NodeRequest request;
    request.kind = CompNodeBuilder::AtomicNode;
    request.filter = filterKind;
    request.path = path;
    return builder.createNode(request);
}

CompInputNodeController* CompGraphController::addInputNode(const QString& identifier, unsigned int type,
                                                           const QList<Usage>& usages)
{
    const GraphBox graph = m_graph;
    const QString name = identifier.isEmpty() ? QStringLiteral("input") : identifier;
    std::uint32_t uid = 0;
    GraphEdits::run(
        [graph, name, type, usages, &uid](Ptv::Data::ModificationContext& context) {
            Graph* data = graph.get();
            if (!data)
                return true;
            ParamInput* input = DataController::createParamInput(context, data->paramInputs, type, true, name, 0,
                                                                 DataController::AppendIndex);
            if (!input)
                return true;
            DataController::setConstantValue(context, *input, DataController::getValueAsAny(*input));
            for (const Usage& usage : usages)
                DataController::createUsage(context, input->usages, usage.name, usage.colorSpace, usage.components);
            if (CompNode* node = DataController::createInputNode(context, *data, *input, DataController::AppendIndex))
                uid = node->uid.value();
            return true;
        },
        compGraphText("Add Input Node"));
    return findAddedNode<CompInputNodeController>(uid);
}

CompInstanceNodeController* CompGraphController::addInstanceNode(const GraphBox& instanced)
{
    const GraphBox graph = m_graph;
    std::uint32_t uid = 0;
    GraphEdits::run(
        [graph, instanced, &uid](Ptv::Data::ModificationContext& context) {
            Graph* data = graph.get();
            if (!data)
                return true;
            if (CompNode* node = DataController::createInstanceNode(context, *data, instanced))
                uid = node->uid.value();
            return true;
        },
        compGraphText("Add Instance Node"));
    return findAddedNode<CompInstanceNodeController>(uid);
}

CompInstanceNodeController* CompGraphController::addInstanceNode(const QString& url)
{
    Graph* data = m_graph.get();
    auto* root = data ? Ptv::Data::findParent<Ptv::MVXData::Content::PackagesList>(data) : nullptr;
    if (!root)
        return nullptr;
    auto* instanced = dynamic_cast<Graph*>(UrlTools::getBoxesFromUrl(root, url).get());
    if (!instanced)
        return nullptr;
    return addInstanceNode(GraphBox(instanced));
}

CompOutputNodeController* CompGraphController::addOutputNode(const QString& identifier, unsigned int type,
                                                             const QList<Usage>& usages)
{
    const GraphBox graph = m_graph;
    const QString name = identifier.isEmpty() ? QStringLiteral("output") : identifier;
    std::uint32_t uid = 0;
    GraphEdits::run(
        [graph, name, type, usages, &uid](Ptv::Data::ModificationContext& context) {
            Graph* data = graph.get();
            if (!data)
                return true;
            GraphOutput* output =
                DataController::createGraphOutput(context, *data, name, 0, DataController::AppendIndex);
            if (!output)
                return true;
            output->channels.setValue(context, type);
            for (const Usage& usage : usages)
                DataController::createUsage(context, output->usages, usage.name, usage.colorSpace, usage.components);
            if (CompNode* node =
                    DataController::createCompOutputBridge(context, *data, *output, DataController::AppendIndex))
                uid = node->uid.value();
            return true;
        },
        compGraphText("Add Output Node"));
    return findAddedNode<CompOutputNodeController>(uid);
}

PresetController* CompGraphController::addPreset(const std::string& label)
{
    const GraphBox graph = m_graph;
    std::string added;
    bool made = false;
    GraphEdits::run(
        [graph, label, &added, &made](Ptv::Data::ModificationContext& context) {
            Graph* data = graph.get();
            if (data && DataController::createPreset(context, *data, label)) {
                added = label;
                made = true;
            }
            return true;
        },
        compGraphText("Add Preset"));
    return made ? findPresetByLabel(QString::fromStdString(added)) : nullptr;
}

void CompGraphController::removeNode(NodeController* node, bool keepFlow)
{
    auto* base = dynamic_cast<BaseNodeController*>(node);
    if (!base || !base->isNodeAlive())
        return;
    const GraphBox graph = m_graph;
    const auto data = base->getNode();
    GraphEdits::run(
        [graph, data, keepFlow](Ptv::Data::ModificationContext& context) {
            Graph* target = graph.get();
            if (!target)
                return true;
            std::vector<Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>> objects{
                Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>(data.get())};
            removeGraphObjectsChange(context, *target, objects, keepFlow);
            return true;
        },
        compGraphText("Remove Node"));
}

void CompGraphController::removePreset(PresetController* preset)
{
    if (!preset)
        return;
    const GraphBox graph = m_graph;
    const PresetController::PresetBox data = preset->getPresetBox();
    GraphEdits::run(
        [graph, data](Ptv::Data::ModificationContext& context) {
            Graph* target = graph.get();
            return target && data.get() && target->presets.eraseObject(context, data.get());
        },
        compGraphText("Remove Preset"));
}

void CompGraphController::removePresetAt(int position)
{
    if (position < 0 || position >= int(m_presetControllers.size()))
        return;
    removePreset(m_presetControllers[std::size_t(position)]);
}

void CompGraphController::moveOutput(unsigned int from, unsigned int to)
{
    const GraphBox graph = m_graph;
    GraphEdits::run(
        [graph, from, to](Ptv::Data::ModificationContext& context) {
            if (Graph* target = graph.get())
                target->graphOutputs.move(context, from, std::int32_t(to) - std::int32_t(from));
            return true;
        },
        QString());
}

void CompGraphController::movePreset(unsigned int from, unsigned int to)
{
    const GraphBox graph = m_graph;
    GraphEdits::run(
        [graph, from, to](Ptv::Data::ModificationContext& context) {
            if (Graph* target = graph.get())
                target->presets.move(context, from, std::int32_t(to) - std::int32_t(from));
            return true;
        },
        QString());
}

void CompGraphController::setDisableOutputComputation(bool disabled)
{
    const GraphBox graph = m_graph;
    GraphEdits::run(
        [graph, disabled](Ptv::Data::ModificationContext& context) {
            if (Graph* target = graph.get())
                target->root.disabled.setValue(context, disabled);
            return true;
        },
        QCoreApplication::translate("CompGraphController", "Change Disable Output Computation"));
}

const std::vector<std::pair<const char*, const char*>>& CompGraphController::getGraphTypes()
{
    static const std::vector<std::pair<const char*, const char*>> types = {
        {QT_TRANSLATE_NOOP("MVXGraphTypeLabels", "Unspecified"), ""},
        {QT_TRANSLATE_NOOP("MVXGraphTypeLabels", "Standard material"), "material"},
        {QT_TRANSLATE_NOOP("MVXGraphTypeLabels", "Decal material"), "decal_material"},
        {QT_TRANSLATE_NOOP("MVXGraphTypeLabels", "Atlas material"), "atlas_material"},
        {QT_TRANSLATE_NOOP("MVXGraphTypeLabels", "Environment light"), "light"},
        {QT_TRANSLATE_NOOP("MVXGraphTypeLabels", "Light texture"), "light_texture"},
        {QT_TRANSLATE_NOOP("MVXGraphTypeLabels", "Filter"), "filter"},
        {QT_TRANSLATE_NOOP("MVXGraphTypeLabels", "Mesh based generator"), "mesh_based_generator"},
        {QT_TRANSLATE_NOOP("MVXGraphTypeLabels", "Texture generator"), "texture_generator"},
    };
    return types;
}

bool CompGraphController::setGraphType(const std::string& key)
{
    bool known = false;
    for (const auto& [label, type] : getGraphTypes())
        known = known || key == type;
    if (!known)
        return false;
    const GraphBox graph = m_graph;
    return GraphEdits::run(
        [graph, key](Ptv::Data::ModificationContext& context) {
            Graph* target = graph.get();
            if (!target)
                return false;
            target->graphType.setValue(context, key);
            return true;
        },
        QCoreApplication::translate("CompGraphController", "Set the graph type"));
}

void CompGraphController::setDescription(const QString& description)
{
    if (m_attributes)
        m_attributes->setDescription(description.toStdString());
}

void CompGraphController::setEditable(bool editable)
{
    if (m_options)
        m_options->setOption(QStringLiteral("isEditable"), editable ? QStringLiteral("true") : QStringLiteral("false"));
}

void CompGraphController::setPrimaryInputEntry(const EntryInputController* entry)
{
    if (!entry || entry == getPrimaryInputController())
        return;
    const GraphBox graph = m_graph;
    const std::uint32_t uid = entry->getUid();
    GraphEdits::run(
        [graph, uid](Ptv::Data::ModificationContext& context) {
            if (Graph* target = graph.get())
                target->primaryInput.setValue(context, uid);
            return true;
        },
        QStringLiteral("Debug: Setting input entry as primary"));
}

} // namespace Ptv::MVXDataControl
