#include "mvxdatacontrol/graph/CompInstanceNodeController.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <unordered_map>
#include <unordered_set>

#include <QCoreApplication>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>

#include "core/ComponentsTable.h"
#include "core/LifeGuard.h"
#include "data/DataMessage.h"
#include "data/DataPointerBox.h"
#include "data/ListenerBridge.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/GraphOutput.h"
#include "mvxdata/content/OutputBridging.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdata/desc/Filter.h"
#include "mvxdata/desc/Parameter.h"
#include "mvxdata/desc/ParametersSet.h"
#include "mvxdatacontrol/behavior/ReferenceArrivals.h"
#include "mvxdatacontrol/content/ParamInputStruct.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/graph/ChainedWork.h"
#include "mvxdatacontrol/graph/CompGraphController.h"
#include "mvxdatacontrol/graph/GraphInstanceContext.h"
#include "mvxdatacontrol/graph/GraphRenderCacheListener.h"
#include "mvxdatacontrol/graph/GraphSettings.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/InstanceDescription.h"
#include "mvxdatacontrol/graph/InvalidationContext.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"
#include "mvxdatacontrol/graph/SubGraphListener.h"
#include "mvxdatacontrol/package/PackageEntry.h"
#include "mvxdatacontrol/package/PackagesListManager.h"
#include "mvxdatacontrol/params/EntryInputController.h"
#include "mvxdatacontrol/params/InputsController.h"
#include "mvxdatacontrol/params/OutputController.h"
#include "mvxdatacontrol/params/ParametersController.h"

namespace Ptv::MVXDataControl {

using Ptv::MVXData::Content::CompInstance;
using Ptv::MVXData::Content::CompNode;
using Ptv::MVXData::Content::CompOutput;
using Ptv::MVXData::Content::Graph;
using Ptv::MVXData::Desc::Filter;

/// One entry input of the instanced graph and the input connector made for
/// it.
struct CompInstanceNodeController::ReferenceInputStruct
{
    EntryInputController* input = nullptr;
    InputConnectorController* connector = nullptr;
    std::vector<boost::signals2::scoped_connection> connections;
};

namespace {

QString instanceNodeText(const char* text)
{
    return QCoreApplication::translate("Ptv::MVXData::Desc::Filters", text);
}

/// Whether a message heard on a list of the watched graph, the one the
/// description was built from, tells of edits that can be followed: edits
/// of its elements, the list not ending.
bool followableListMessage(const Ptv::Data::DataMessage& message, const Graph* watched, const Graph* indexed,
                           const Ptv::Data::BaseObject* list)
{
    return watched && watched == indexed && message.object.get() == list && !message.items.empty()
           && !message.has(Ptv::Data::MessageKind::AboutToBeDeleted);
}

/// The element of the list an item heard on it is about: the one put in or
/// taken out (not moved), or the one an attribute inside it changed; null
/// for any other item.
Ptv::Data::BaseObject* listElementOf(const Ptv::Data::ModificationItem* item, const Ptv::Data::BaseObject* list)
{
    if (!item || !item->object)
        return nullptr;
    if (item->object == list)
        return !item->moved
                       && (item->type == Ptv::Data::ModificationItem::Removed
                           || item->type == Ptv::Data::ModificationItem::Inserted)
                   ? item->child
                   : nullptr;
    if (item->type != Ptv::Data::ModificationItem::AttributeChanged)
        return nullptr;
    const Ptv::Data::BaseObject* child = item->object;
    while (child->parent() && child->parent() != list)
        child = child->parent();
    return child->parent() == list ? const_cast<Ptv::Data::BaseObject*>(child) : nullptr;
}

bool instanceVariableType(const ConnectorTypeRecord& record)
{
    return record.kind == ConnectorTypeRecord::Flags && (record.typeFlags == 3 || record.typeFlags == 2307);
}

/// The ghost instances waiting for a package, by the uid of the package
/// their path names (0 for a path that names none). Loading a package
/// looks again only at the ghosts that package may resolve, so that the
/// other instances pay nothing for it. Each ghost also waits for the graph
/// its path names to enter the tree (an undo of its deletion brings it
/// back, no package arriving), among the instances that wait for it; and
/// one that lost its graph to a rename hears that graph's name change again
/// (the rename undone or taken back).
class GhostInstanceWaitList
{
public:
    static GhostInstanceWaitList& instance()
    {
        static GhostInstanceWaitList list;
        return list;
    }

    void wait(CompInstanceNodeController* controller, std::uint32_t packageUid, const QString& path,
              Graph* former)
    {
        // A ghost built again keeps hearing the graph it lost.
        if (const auto waiting = m_arrivals.find(controller); !former && waiting != m_arrivals.end())
            former = waiting->second->former();
        leave(controller);
        m_waiting[packageUid].insert(controller);
        m_keys[controller] = packageUid;
        const QString graphKey = Behavior::ReferenceArrivals::keyOfUrl(path);
        if (!graphKey.isEmpty() || (former && former->isAttachedToRoot())) {
            auto arrival = std::make_unique<GraphArrival>(*this, controller, former);
            Behavior::ReferenceArrivals::compGraphs().subscribe(arrival.get(), graphKey);
            m_arrivals[controller] = std::move(arrival);
        }
        connectToPackages();
    }

    void leave(CompInstanceNodeController* controller)
    {
        if (const auto arrival = m_arrivals.find(controller); arrival != m_arrivals.end()) {
            Behavior::ReferenceArrivals::compGraphs().unsubscribe(arrival->second.get());
            arrival->second->stopListening();
            // Left while a ghost is told of its graph (its look found it):
            // the subscriber may be the one told, and goes once the telling
            // is over.
            if (m_telling > 0)
                m_leftArrivals.push_back(std::move(arrival->second));
            m_arrivals.erase(arrival);
        }
        const auto key = m_keys.find(controller);
        if (key == m_keys.end())
            return;
        const auto bucket = m_waiting.find(key->second);
        if (bucket != m_waiting.end()) {
            bucket->second.erase(controller);
            if (bucket->second.empty())
                m_waiting.erase(bucket);
        }
        m_keys.erase(key);
    }

    std::size_t size() const { return m_keys.size(); }

private:
    /// A ghost waiting for its graph to enter the tree, or for the graph
    /// it followed last (still in the tree) to change its name.
    class GraphArrival : public Behavior::ReferenceArrivals::Subscriber
    {
    public:
        GraphArrival(GhostInstanceWaitList& list, CompInstanceNodeController* ghost, Graph* former)
            : m_list(list)
            , m_ghost(ghost)
        {
            if (!former || !former->isAttachedToRoot())
                return;
            m_renamed.connect([this](const Ptv::Data::DataMessage& message) {
                if (!message.has(Ptv::Data::MessageKind::AboutToBeDeleted))
                    m_list.onGraphArrived(m_ghost);
            });
            former->identifier.addListener(m_renamed);
            m_former.reset(former);
        }
        ~GraphArrival() override { stopListening(); }
        GraphArrival(const GraphArrival&) = delete;
        GraphArrival& operator=(const GraphArrival&) = delete;

        void referenceArrived(Ptv::Data::BaseObject*) override { m_list.onGraphArrived(m_ghost); }
        Graph* former() const { return m_former.get(); }
        void stopListening()
        {
            if (Graph* former = m_former.get())
                former->identifier.removeListener(&m_renamed);
            m_former.reset();
        }

    private:
        GhostInstanceWaitList& m_list;
        CompInstanceNodeController* m_ghost;
        Ptv::Data::DataPointerBox<Graph> m_former;
        Ptv::Data::ListenerBridge<5, Ptv::Data::MessageKind::ValueChanged> m_renamed;
    };

    void onGraphArrived(CompInstanceNodeController* ghost)
    {
        // Told once per arrival: the subscribers that left meanwhile are
        // no longer told, and go after it.
        ++m_telling;
        {
            const auto done = qScopeGuard([this] {
                if (--m_telling == 0)
                    m_leftArrivals.clear();
            });
            if (m_keys.count(ghost))
                ghost->onPackageAdded();
        }
    }

    void connectToPackages()
    {
        const QSharedPointer<PackagesListManager> manager =
            Ptv::Core::ComponentsTable::getComponent<PackagesListManager>();
        if (!manager || manager.get() == m_manager.data())
            return;
        m_manager = manager.get();
        QObject::connect(manager.get(), &PackagesListManager::packageAdded, manager.get(),
                         [this](const PackageEntry* entry) { onPackageAdded(entry); });
    }

    void onPackageAdded(const PackageEntry* entry)
    {
        std::vector<CompInstanceNodeController*> ghosts;
        for (const std::uint32_t key : {std::uint32_t(entry ? entry->getUid() : 0), std::uint32_t(0)}) {
            const auto bucket = m_waiting.find(key);
            if (bucket != m_waiting.end())
                ghosts.insert(ghosts.end(), bucket->second.begin(), bucket->second.end());
            if (key == 0)
                break;
        }
        for (CompInstanceNodeController* ghost : ghosts) {
            // A ghost resolved (or deleted) by an earlier one has left.
            if (m_keys.count(ghost))
                ghost->onPackageAdded();
        }
    }

    std::unordered_map<std::uint32_t, std::unordered_set<CompInstanceNodeController*>> m_waiting;
    std::unordered_map<CompInstanceNodeController*, std::uint32_t> m_keys;
    std::unordered_map<CompInstanceNodeController*, std::unique_ptr<GraphArrival>> m_arrivals;
    std::vector<std::unique_ptr<GraphArrival>> m_leftArrivals;
    int m_telling = 0;
    QPointer<PackagesListManager> m_manager;
};

} // namespace

CompInstanceNodeController::CompInstanceNodeController(const CompNodeBox& node, GraphController* graphController)
    : CompNodeController(node, graphController)
{
    m_bridgingsListener.connect(this, &CompInstanceNodeController::onBridgingsChanged);
    buildInstanceDescription();
    m_inputsListener.connect(this, &CompInstanceNodeController::onInputsListChanged);
    m_graphListener.connect([this](const Ptv::Data::DataMessage&) {
        const Ptv::Core::LifeGuard alive(this);
        refreshDescription();
        if (alive)
            instancedGraphChanged();
    });
    m_outputsListener.connect(this, &CompInstanceNodeController::onOutputsListChanged);
    m_primaryInputListener.connect([this](const Ptv::Data::DataMessage&) {
        if (isNodeAlive())
            markDescriptionOutOfDate();
    });
    watchInstancedGraph();
    followEntryInputs();
    updateConnectors();
    if (ParametersController* parameters = getParametersController(); parameters && m_description)
        parameters->createParameterControllers(
            {m_description->getParametersSet("__common__"), m_description->getMainParametersSet()},
            m_description->hasMainInput());
    m_pathListener.connect(this, &CompInstanceNodeController::onPathChanged);
    if (CompInstance* implementation = instance())
        implementation->path.addListener(m_pathListener);
}

CompInstanceNodeController::~CompInstanceNodeController()
{
    // The parameter controllers read this node's own description.
    releaseParameterControllers();
    GhostInstanceWaitList::instance().leave(this);
    m_subGraphInvalidated.disconnect();
    m_inputsConnections.clear();
    m_entryInputs.clear();
    m_followedInputs.reset();
}

CompInstance* CompInstanceNodeController::instance() const
{
    CompNode* data = getCompNodeData();
    return data ? data->compImplementation.childAs<CompInstance>() : nullptr;
}

CompInstanceNodeController* CompInstanceNodeController::fromImplementation(
    const Ptv::Data::DataPointerBox<CompInstance>& implementation)
{
    CompInstance* data = implementation.get();
    Ptv::Data::BaseObject* holder = data ? data->parent() : nullptr;
    auto* node = holder ? dynamic_cast<CompNode*>(holder->parent()) : nullptr;
    return node ? dynamic_cast<CompInstanceNodeController*>(CompNodeController::findController(CompNodeBox(node)))
                : nullptr;
}

// ---- The instanced graph ------------------------------------------------------------

QString CompInstanceNodeController::getGraphPath() const
{
    if (!isNodeAlive())
        return {};
    CompInstance* implementation = instance();
    return implementation ? QString::fromStdString(implementation->path.value()) : QString();
}

namespace {
std::uint64_t instanceResolutionEpochCounter = 0;
} // namespace

std::uint64_t CompInstanceNodeController::resolutionEpoch()
{
    return instanceResolutionEpochCounter;
}

Graph* CompInstanceNodeController::getInstancedGraph() const
{
    // The path is looked up again whenever a modification may have changed
    // what it names. Until then the answer found last holds (a node or
    // graph destroyed meanwhile reads as gone).
    if (m_resolution.stamp.isCurrent())
        return getCompNodeData() ? m_resolution.graph.get() : nullptr;
    m_resolution.stamp.take();
    ++instanceResolutionEpochCounter;
    m_resolution.controller.clear();
    m_resolution.controllerKnown = false;
    Graph* graph = nullptr;
    CompNode* data = getCompNodeData();
    CompInstance* implementation = instance();
    if (data && data->isAttachedToRoot() && implementation && !implementation->path.value().empty()) {
        const auto found = UrlTools::getBoxesFromUrl(data->topmostAncestor(),
                                                     QString::fromStdString(implementation->path.value()));
        graph = dynamic_cast<Graph*>(found.get());
        if (graph && !graph->isAttachedToRoot())
            graph = nullptr;
    }
    m_resolution.graph = graph;
    return graph;
}

CompGraphController* CompInstanceNodeController::getInstancedGraphController() const
{
    Graph* graph = getInstancedGraph();
    if (!graph)
        return nullptr;
    if (m_resolution.controllerKnown && m_resolution.controller)
        return m_resolution.controller.data();
    CompGraphController* controller = CompGraphController::fromGraphBox(CompGraphController::GraphBox(graph));
    m_resolution.controller = controller;
    m_resolution.controllerKnown = true;
    return controller;
}

GraphController* CompInstanceNodeController::getReferencedGraphController() const
{
    return getInstancedGraphController();
}

void CompInstanceNodeController::buildInstanceDescription()
{
    CompNode* data = getCompNodeData();
    if (!data)
        return;
    Graph* graph = getInstancedGraph();
    // The new description is complete before it replaces the old one.
    m_description = Ptv::MVXDataControl::buildInstanceDescription(graph, *data);
    m_ghost = graph == nullptr;
    indexGraphOutputs(graph);
    indexDescribedParameters(graph);
    markBridgingsInStep();
    if (m_ghost) {
        const QString path = getGraphPath();
        // The graph followed until now (renamed, say) is still watched:
        // the ghost hears it take its name back.
        GhostInstanceWaitList::instance().wait(this, path.isEmpty() ? 0u : UrlTools::getDependencyUid(path), path,
                                               m_watchedGraph.get());
    } else {
        GhostInstanceWaitList::instance().leave(this);
    }
}

void CompInstanceNodeController::watchInstancedGraph()
{
    Graph* graph = getInstancedGraph();
    Graph* previous = m_watchedGraph.get();
    if (previous && previous != graph) {
        // The node no longer instances that graph: stop hearing it.
        previous->paramInputs.removeListener(&m_inputsListener);
        previous->graphOutputs.removeListener(&m_outputsListener);
        previous->removeListener(&m_graphListener);
        previous->primaryInput.removeListener(&m_primaryInputListener);
    }
    m_watchedGraph = graph;
    if (!graph)
        return;
    // A graph newly watched has none of these listeners (they leave the
    // graph watched before, and die with a graph that dies): its tables,
    // which hold one entry per instance of it, are searched only when the
    // same graph is watched again.
    const bool fresh = previous != graph;
    if (fresh || !graph->paramInputs.hasListener(&m_inputsListener))
        graph->paramInputs.addListener(m_inputsListener);
    if (fresh || !graph->graphOutputs.hasListener(&m_outputsListener))
        graph->graphOutputs.addListener(m_outputsListener);
    if (fresh || !graph->hasListener(&m_graphListener))
        graph->addListener(m_graphListener);
    if (fresh || !graph->primaryInput.hasListener(&m_primaryInputListener))
        graph->primaryInput.addListener(m_primaryInputListener);
    // The instanced graph's controller, which builds the controllers of the
    // instances it holds in turn, is not built from inside the build of
    // this node's graph: a chain of instances is built one graph after the
    // other, before the outermost build returns.
    const Ptv::Core::LifeGuard alive(this);
    ChainedWork::graphControllerBuilds().handOn([this, alive] {
        if (alive)
            followInstancedGraphController();
    });
}

void CompInstanceNodeController::followInstancedGraphController()
{
    CompGraphController* controller = getInstancedGraphController();
    if (controller && controller != m_subGraphController) {
        m_subGraphInvalidated.disconnect();
        m_subGraphController = controller;
        m_subGraphInvalidated = controller->invalidated.connect(
            [this](const InvalidationContext& context) { onSubGraphInvalidated(context); });
    }
}

void CompInstanceNodeController::markDescriptionOutOfDate()
{
    m_pendingUpdate = true;
    m_onlyOutputsRemoved = false;
    m_removedOutputs.clear();
    m_outputEditsKnown = false;
    m_touchedIdentifiers.clear();
    m_inputEditsKnown = false;
    m_inputsAdded.clear();
    m_inputsRemoved.clear();
    m_inputsEdited.clear();
}

void CompInstanceNodeController::onOutputsListChanged(const Ptv::Data::DataMessage& message)
{
    // Outputs removed, and nothing else, since the description was last
    // brought up to date: the next refresh takes their outputs out of it
    // instead of building it again. Outputs added, removed or edited
    // inside are followed in the outputs index, for a refresh that changes
    // the description where it stands.
    const bool fresh = !m_pendingUpdate;
    const bool onlyRemovals = fresh || m_onlyOutputsRemoved;
    const bool known = fresh || m_outputEditsKnown;
    m_pendingUpdate = true;
    if (fresh)
        m_inputEditsKnown = true;
    Graph* graph = m_watchedGraph.get();
    const Ptv::Data::BaseObject* outputs = graph ? &graph->graphOutputs : nullptr;
    if (!known || !followableListMessage(message, graph, m_indexedGraph.get(), outputs)) {
        markDescriptionOutOfDate();
        return;
    }
    bool removal = onlyRemovals && message.kind == Ptv::Data::MessageKind::ChildrenRemoved;
    std::vector<std::string> identifiers;
    std::vector<const Ptv::MVXData::Content::GraphOutput*> touched;
    for (const Ptv::Data::ModificationItem* item : message.items) {
        // An output put in or taken out, or an attribute of one (or of a
        // part of one).
        const auto* output = dynamic_cast<const Ptv::MVXData::Content::GraphOutput*>(listElementOf(item, outputs));
        if (!output) {
            markDescriptionOutOfDate();
            return;
        }
        if (item->object == outputs && item->type == Ptv::Data::ModificationItem::Removed)
            identifiers.push_back(output->identifier.value());
        else
            removal = false;
        touched.push_back(output);
    }
    m_outputEditsKnown = true;
    for (const Ptv::MVXData::Content::GraphOutput* output : touched)
        fileGraphOutput(output);
    m_onlyOutputsRemoved = removal;
    if (removal)
        m_removedOutputs.insert(m_removedOutputs.end(), identifiers.begin(), identifiers.end());
}

void CompInstanceNodeController::onInputsListChanged(const Ptv::Data::DataMessage& message)
{
    if (!isNodeAlive())
        return;
    // Inputs added, removed or edited inside since the description was last
    // brought up to date are kept for the next refresh, which describes
    // only theirs again; the outputs side stands as it was.
    if (!m_pendingUpdate) {
        m_pendingUpdate = true;
        m_onlyOutputsRemoved = true;
        m_outputEditsKnown = true;
        m_inputEditsKnown = true;
    }
    using Ptv::MVXData::Content::ParamInput;
    Graph* graph = m_watchedGraph.get();
    const Ptv::Data::BaseObject* inputs = graph ? &graph->paramInputs : nullptr;
    if (!m_inputEditsKnown || !followableListMessage(message, graph, m_indexedGraph.get(), inputs)) {
        markDescriptionOutOfDate();
        return;
    }
    for (const Ptv::Data::ModificationItem* item : message.items) {
        // An input put in or taken out, or an attribute of one (or of a
        // part of one) but its uid and type, which decide which input is
        // the primary one.
        auto* input = dynamic_cast<ParamInput*>(listElementOf(item, inputs));
        if (!input || item->object == &input->uid || item->object == &input->type) {
            markDescriptionOutOfDate();
            return;
        }
        if (item->object != inputs)
            m_inputsEdited.emplace_back(input);
        else if (item->type == Ptv::Data::ModificationItem::Removed)
            m_inputsRemoved.push_back(input);
        else
            m_inputsAdded.emplace_back(Ptv::Data::DataPointerBox<ParamInput>(input), item->newIndex);
    }
}

void CompInstanceNodeController::indexDescribedParameters(const Graph* graph)
{
    m_parameterOfInput.clear();
    m_primaryInputUid = 0;
    const auto main = graph && m_description ? m_description->getMainParametersSet() : nullptr;
    if (!main || main->parameters.size() != graph->paramInputs.size())
        return;
    std::size_t position = 0;
    for (const Ptv::Data::BaseObject* child : graph->paramInputs) {
        const auto* input = static_cast<const Ptv::MVXData::Content::ParamInput*>(child);
        const Ptv::MVXData::Desc::Parameter* parameter = main->parameters[position++];
        m_parameterOfInput.emplace(input, parameter);
        // The primary input's parameter is flagged (no input is, without
        // an image input, and the primary uid is then 0).
        if (parameter->flags & InstancePrimaryInput)
            m_primaryInputUid = input->uid.value();
    }
}

bool CompInstanceNodeController::updateDescribedParameters(
    std::vector<ParameterChange>& changes, std::vector<std::unique_ptr<Ptv::MVXData::Desc::Parameter>>& retired)
{
    using Ptv::MVXData::Content::ParamInput;
    using Ptv::MVXData::Desc::Parameter;
    if (m_inputsAdded.empty() && m_inputsRemoved.empty() && m_inputsEdited.empty())
        return true;
    // Changed where it stands only while this controller alone holds the
    // description (its parameters controller aside), for the graph it was
    // built from.
    Graph* graph = getInstancedGraph();
    const std::shared_ptr<Ptv::MVXData::Desc::ParametersSet> main =
        m_description ? m_description->getMainParametersSet() : nullptr;
    if (!main || m_ghost || !graph || graph != m_indexedGraph.get()
        || m_description.use_count() != (m_indexedDescription == m_description ? 2 : 1) || main.use_count() > 3
        || m_inStepRollbacks != Ptv::Data::ModificationContext::unheardRollbackCount()
        || m_parameterOfInput.size() != main->parameters.size()
        || main->byIdentifier.size() != main->parameters.size())
        return false;
    const auto& inputs = graph->paramInputs;
    // Each input that comes or goes moves the parameters and controllers
    // after it: many of them in one go are left to the whole build, whose
    // cost is that of the inputs once.
    if (m_inputsAdded.size() + m_inputsRemoved.size() > 16)
        return false;
    // An image input coming or going may change which input is primary.
    auto imageType = [](int type) { return type == 1 || type == 2; };
    std::unordered_set<const ParamInput*> removed;
    for (const ParamInput* input : m_inputsRemoved) {
        const auto described = m_parameterOfInput.find(input);
        if (described == m_parameterOfInput.end() || imageType(described->second->type)
            || !removed.insert(input).second)
            return false;
    }
    std::vector<std::pair<std::int64_t, ParamInput*>> added;
    std::unordered_set<const ParamInput*> adding;
    // A single input added, and none removed, stands where it was put (a
    // move would have left the edits unknown): its place is not looked for
    // in a list whose record of places the insertion made stale.
    const bool single = m_inputsAdded.size() == 1 && m_inputsRemoved.empty();
    for (const auto& [box, put] : m_inputsAdded) {
        ParamInput* input = box.get();
        const std::int64_t index = !input ? -1 : single ? std::int64_t(put) : inputs.indexOf(input);
        if (index < 0 || removed.count(input) || m_parameterOfInput.count(input) || imageType(int(input->type.value()))
            || !adding.insert(input).second)
            return false;
        added.emplace_back(index, input);
    }
    std::sort(added.begin(), added.end());
    std::vector<ParamInput*> edited;
    std::unordered_set<const ParamInput*> editing;
    for (const auto& box : m_inputsEdited) {
        ParamInput* input = box.get();
        // Edited and then removed, or added: seen there.
        if (!input || removed.count(input))
            return false;
        if (adding.count(input) || !editing.insert(input).second)
            continue;
        edited.push_back(input);
    }
    auto describe = [this](ParamInput* input) {
        return buildParameterDescFromInput(ParamInputStruct(Ptv::Data::DataPointerBox<ParamInput>(input)),
                                           m_primaryInputUid);
    };
    const bool indexed = m_indexedDescription == m_description;
    auto unindexImage = [this, indexed](const Parameter* parameter) {
        if (!indexed)
            return;
        if (const auto found = m_imageParameters.find(parameter->identifier);
            found != m_imageParameters.end() && found->second == parameter)
            m_imageParameters.erase(found);
    };
    for (const ParamInput* input : m_inputsRemoved) {
        const Parameter* parameter = m_parameterOfInput[input];
        const auto place = std::find(main->parameters.begin(), main->parameters.end(), parameter);
        if (place == main->parameters.end())
            return false;
        const auto at = std::size_t(place - main->parameters.begin());
        unindexImage(parameter);
        retired.push_back(main->takeParameter(at));
        m_parameterOfInput.erase(input);
        changes.push_back({parameter, at, false});
    }
    // Put in the order of their places: each goes where it stands.
    std::vector<ParameterChange> placed;
    for (const auto& [index, input] : added) {
        if (std::size_t(index) > main->parameters.size())
            return false;
        Parameter* parameter = describe(input);
        main->insertParameter(std::size_t(index), parameter);
        m_parameterOfInput.emplace(input, parameter);
        placed.push_back({nullptr, std::size_t(index), true});
    }
    for (ParamInput* input : edited) {
        const std::int64_t index = inputs.indexOf(input);
        const auto described = m_parameterOfInput.find(input);
        if (index < 0 || std::size_t(index) >= main->parameters.size() || described == m_parameterOfInput.end()
            || main->parameters[std::size_t(index)] != described->second)
            return false;
        unindexImage(described->second);
        Parameter* parameter = describe(input);
        retired.push_back(main->replaceParameter(std::size_t(index), parameter));
        described->second = parameter;
        changes.push_back({retired.back().get(), std::size_t(index), true});
    }
    changes.insert(changes.end(), placed.begin(), placed.end());
    if (main->parameters.size() != inputs.size() || main->byIdentifier.size() != main->parameters.size())
        return false;
    if (indexed) {
        for (const ParameterChange& change : changes) {
            const Parameter* parameter = change.placed ? main->parameters[change.position] : nullptr;
            if (parameter && (parameter->type & 3) != 0)
                m_imageParameters.emplace(parameter->identifier, parameter);
        }
    }
    m_inputsAdded.clear();
    m_inputsRemoved.clear();
    m_inputsEdited.clear();
    return true;
}

void CompInstanceNodeController::indexGraphOutputs(const Graph* graph)
{
    m_indexedGraph.reset(const_cast<Graph*>(graph));
    m_graphOutputsNamed.clear();
    m_graphOutputKeys.clear();
    m_touchedIdentifiers.clear();
    if (!graph)
        return;
    for (const Ptv::Data::BaseObject* child : graph->graphOutputs) {
        const auto* output = static_cast<const Ptv::MVXData::Content::GraphOutput*>(child);
        m_graphOutputsNamed[output->identifier.value()].push_back(output);
        m_graphOutputKeys.emplace(output, output->identifier.value());
    }
}

void CompInstanceNodeController::fileGraphOutput(const Ptv::MVXData::Content::GraphOutput* output)
{
    const Graph* graph = m_indexedGraph.get();
    const bool held = graph && graph->graphOutputs.indexOf(output) >= 0;
    const auto key = m_graphOutputKeys.find(output);
    if (key != m_graphOutputKeys.end()) {
        m_touchedIdentifiers.insert(key->second);
        if (held && key->second == output->identifier.value())
            return;
        if (const auto named = m_graphOutputsNamed.find(key->second); named != m_graphOutputsNamed.end()) {
            std::erase(named->second, output);
            if (named->second.empty())
                m_graphOutputsNamed.erase(named);
        }
        m_graphOutputKeys.erase(key);
    }
    if (!held)
        return;
    m_touchedIdentifiers.insert(output->identifier.value());
    m_graphOutputsNamed[output->identifier.value()].push_back(output);
    m_graphOutputKeys.emplace(output, output->identifier.value());
}

void CompInstanceNodeController::markBridgingsInStep()
{
    CompInstance* implementation = instance();
    Ptv::Data::BaseObject* bridgings = implementation ? &implementation->outputBridgings : nullptr;
    if (bridgings != m_watchedBridgings.get()) {
        if (Ptv::Data::BaseObject* previous = m_watchedBridgings.get())
            previous->removeListener(&m_bridgingsListener);
        m_watchedBridgings.reset(bridgings);
        if (bridgings)
            bridgings->addListener(m_bridgingsListener);
    }
    m_bridgingsRemoved.clear();
    m_bridgingsAdded.clear();
    m_bridgingsRenamed.clear();
    m_bridgingsKnown = bridgings != nullptr;
    // What the running modification recorded so far is in the description.
    const Ptv::Data::ModificationContext* running = Ptv::Data::ModificationContext::current();
    m_bridgingsReadContext = running ? running->id() : 0;
    m_bridgingsReadItems = running ? running->items().size() : 0;
    m_inStepRollbacks = Ptv::Data::ModificationContext::unheardRollbackCount();
}

void CompInstanceNodeController::onBridgingsChanged(const Ptv::Data::DataMessage& message)
{
    // An edit outside a modification, or the list ending, leaves nothing
    // to read: the next removal checks every bridging.
    if (!message.context || message.has(Ptv::Data::MessageKind::AboutToBeDeleted)) {
        m_bridgingsKnown = false;
        return;
    }
    readBridgingEdits(*message.context);
}

void CompInstanceNodeController::readBridgingEdits(const Ptv::Data::ModificationContext& context)
{
    if (!m_bridgingsKnown)
        return;
    const Ptv::Data::BaseObject* bridgings = m_watchedBridgings.get();
    const auto& items = context.items();
    // A later modification recorded everything after what was read of an
    // earlier one: the messages of the earlier one came here while it ran.
    std::size_t from = context.id() == m_bridgingsReadContext ? m_bridgingsReadItems : 0;
    if (!bridgings || from > items.size()) {
        m_bridgingsKnown = false;
        return;
    }
    for (; from < items.size(); ++from) {
        const Ptv::Data::ModificationItem& item = items[from];
        if (item.object == bridgings) {
            auto* bridging = dynamic_cast<Ptv::MVXData::Content::OutputBridging*>(item.child);
            if ((item.type != Ptv::Data::ModificationItem::Removed && item.type != Ptv::Data::ModificationItem::Inserted)
                || item.moved || !bridging) {
                m_bridgingsKnown = false;
                return;
            }
            if (item.type == Ptv::Data::ModificationItem::Removed)
                m_bridgingsRemoved.push_back(bridging->uid.value());
            else
                m_bridgingsAdded.emplace_back(bridging);
            continue;
        }
        // An edit inside a bridging of the list: only a new identifier is
        // followed.
        auto* renamed = item.object ? dynamic_cast<Ptv::MVXData::Content::OutputBridging*>(item.object->parent())
                                    : nullptr;
        if (renamed && renamed->parent() == bridgings && item.type == Ptv::Data::ModificationItem::AttributeChanged
            && item.object == static_cast<const Ptv::Data::BaseObject*>(&renamed->identifier)) {
            m_bridgingsRenamed.emplace_back(renamed);
            continue;
        }
        for (const Ptv::Data::BaseObject* above = item.object ? item.object->parent() : nullptr; above;
             above = above->parent()) {
            if (above == bridgings) {
                m_bridgingsKnown = false;
                return;
            }
        }
    }
    m_bridgingsReadContext = context.id();
    m_bridgingsReadItems = items.size();
}

bool CompInstanceNodeController::bridgingsLostExactly(const std::vector<std::uint32_t>& uids)
{
    CompInstance* implementation = instance();
    if (!implementation || &implementation->outputBridgings != m_watchedBridgings.get())
        return false;
    // The edits of the running modification not yet announced.
    if (const Ptv::Data::ModificationContext* running = Ptv::Data::ModificationContext::current())
        readBridgingEdits(*running);
    if (!m_bridgingsKnown || m_inStepRollbacks != Ptv::Data::ModificationContext::unheardRollbackCount()
        || m_bridgingsRemoved.size() != uids.size() || !m_bridgingsAdded.empty()
        || !m_bridgingsRenamed.empty())
        return false;
    std::unordered_map<std::uint32_t, std::size_t> leaving;
    for (const std::uint32_t uid : uids)
        ++leaving[uid];
    for (const std::uint32_t uid : m_bridgingsRemoved) {
        const auto found = leaving.find(uid);
        if (found == leaving.end() || found->second == 0)
            return false;
        --found->second;
    }
    return true;
}

bool CompInstanceNodeController::removeDescribedOutputs(const std::vector<std::string>& identifiers,
                                                        std::vector<std::uint32_t>& gone)
{
    // The description is changed where it stands only while this
    // controller alone holds it (and its index): whoever took it keeps
    // what it read.
    CompInstance* implementation = instance();
    if (!m_description || m_ghost || !implementation || !getInstancedGraph()
        || m_description.use_count() != (m_indexedDescription == m_description ? 2 : 1))
        return false;
    indexDescribedOutputs();
    if (!m_distinctUids)
        return false;
    // The outputs of the removed identifiers go (a rebuild makes one output
    // per bridging, and the bridgings of those outputs went with them):
    // what stays is one output per bridging, in the bridgings' order, each
    // described from the graph output it was described from.
    std::unordered_set<std::string> named;
    std::size_t leaving = 0;
    for (const std::string& identifier : identifiers) {
        if (!named.insert(identifier).second)
            continue;
        if (const auto found = m_outputsNamed.find(identifier); found != m_outputsNamed.end())
            leaving += found->second.size();
    }
    if (m_description->outputs.size() - leaving != implementation->outputBridgings.size())
        return false;
    std::vector<std::uint32_t> leavingUids;
    for (const std::string& identifier : named) {
        if (const auto found = m_outputsNamed.find(identifier); found != m_outputsNamed.end()) {
            for (const auto output : found->second)
                leavingUids.push_back(std::uint32_t(output->uid));
        }
    }
    // The outputs that stay stand as the bridgings do, uid and identifier
    // each: a bridging edited or moved in the same delivery leaves the
    // count as it should be, and only a rebuild follows it. When every
    // edit of the bridgings since the description was in step with them
    // removed the bridging of one of these outputs, they do; else each
    // bridging is compared.
    if (!bridgingsLostExactly(leavingUids)) {
        auto bridging = implementation->outputBridgings.items().begin();
        for (const auto& output : m_description->outputs) {
            if (named.count(output.identifier))
                continue;
            const auto* held = *bridging;
            if (std::uint32_t(output.uid) != held->uid.value() || output.identifier != held->identifier.value())
                return false;
            ++bridging;
        }
    }
    for (const std::string& identifier : named) {
        const auto found = m_outputsNamed.find(identifier);
        if (found == m_outputsNamed.end())
            continue;
        for (const auto output : found->second) {
            gone.push_back(std::uint32_t(output->uid));
            m_outputsByUid.erase(std::uint32_t(output->uid));
            m_description->outputs.erase(output);
        }
        m_outputsByIdentifier.erase(identifier);
        m_outputsNamed.erase(found);
    }
    markBridgingsInStep();
    return true;
}

bool CompInstanceNodeController::updateDescribedOutputs(std::vector<std::uint32_t>& gone,
                                                        std::vector<std::pair<std::int64_t, std::uint32_t>>& added,
                                                        std::vector<std::uint32_t>& changed)
{
    using Ptv::MVXData::Content::GraphOutput;
    using Ptv::MVXData::Content::OutputBridging;
    using Place = std::list<Filter::Output>::iterator;
    // As for removals: changed where it stands only while this controller
    // alone holds it, for the graph it was built from.
    CompInstance* implementation = instance();
    Graph* graph = getInstancedGraph();
    if (!m_description || m_ghost || !implementation || !graph || graph != m_indexedGraph.get()
        || &implementation->outputBridgings != m_watchedBridgings.get()
        || m_description.use_count() != (m_indexedDescription == m_description ? 2 : 1))
        return false;
    if (const Ptv::Data::ModificationContext* running = Ptv::Data::ModificationContext::current())
        readBridgingEdits(*running);
    // A modification taken back after its messages came leaves what was
    // followed unknown.
    if (!m_bridgingsKnown || m_inStepRollbacks != Ptv::Data::ModificationContext::unheardRollbackCount())
        return false;
    indexDescribedOutputs();
    if (!m_distinctUids)
        return false;
    const auto& bridgings = implementation->outputBridgings;

    // What came, by place in the list, and what went: a bridging added and
    // gone again, or a uid that went and came back, is left to a rebuild.
    std::vector<std::pair<std::int64_t, OutputBridging*>> arriving;
    std::unordered_set<std::uint32_t> arrivingUids;
    for (const auto& box : m_bridgingsAdded) {
        OutputBridging* bridging = box.get();
        const std::int64_t index = bridging ? bridgings.indexOf(bridging) : -1;
        if (index < 0 || !arrivingUids.insert(bridging->uid.value()).second)
            return false;
        arriving.emplace_back(index, bridging);
    }
    std::sort(arriving.begin(), arriving.end());
    for (const std::uint32_t uid : m_bridgingsRemoved) {
        if (arrivingUids.count(uid) || !m_outputsByUid.count(uid))
            return false;
    }

    // The place of the described output of the uid.
    auto placeOf = [this](std::uint32_t uid, Place& place) {
        const auto found = m_outputsByUid.find(uid);
        if (found == m_outputsByUid.end())
            return false;
        const auto named = m_outputsNamed.find(found->second->identifier);
        if (named == m_outputsNamed.end())
            return false;
        for (const Place candidate : named->second) {
            if (&*candidate == found->second) {
                place = candidate;
                return true;
            }
        }
        return false;
    };
    auto unindex = [this](Place place) {
        m_outputsByUid.erase(std::uint32_t(place->uid));
        const auto named = m_outputsNamed.find(place->identifier);
        if (named == m_outputsNamed.end())
            return;
        std::erase(named->second, place);
        if (named->second.empty()) {
            m_outputsByIdentifier.erase(place->identifier);
            m_outputsNamed.erase(named);
        } else {
            m_outputsByIdentifier[place->identifier] = &*named->second.front();
        }
    };
    // Only an identifier no other output has is indexed here (the order of
    // outputs sharing one is the rebuild's to make).
    auto index = [this](Place place) {
        std::vector<Place>& named = m_outputsNamed[place->identifier];
        if (!named.empty())
            return false;
        named.push_back(place);
        m_outputsByIdentifier[place->identifier] = &*place;
        return m_outputsByUid.emplace(std::uint32_t(place->uid), &*place).second;
    };
    // The graph output a rebuild describes the identifier from (the first
    // of the identifier; several are left to the rebuild).
    bool ambiguous = false;
    auto graphOutput = [this, &ambiguous](const std::string& identifier) -> const GraphOutput* {
        const auto found = m_graphOutputsNamed.find(identifier);
        if (found == m_graphOutputsNamed.end())
            return nullptr;
        ambiguous = ambiguous || found->second.size() != 1;
        return found->second.front();
    };

    for (const std::uint32_t uid : m_bridgingsRemoved) {
        Place place;
        if (!placeOf(uid, place))
            return false;
        unindex(place);
        m_description->outputs.erase(place);
        gone.push_back(uid);
    }
    std::unordered_set<std::string> touched = std::move(m_touchedIdentifiers);
    m_touchedIdentifiers.clear();
    for (const auto& box : m_bridgingsRenamed) {
        OutputBridging* bridging = box.get();
        // Renamed, then removed or added in the same time: seen above.
        if (!bridging || bridgings.indexOf(bridging) < 0 || arrivingUids.count(bridging->uid.value()))
            continue;
        Place place;
        if (!placeOf(bridging->uid.value(), place))
            return false;
        if (place->identifier == bridging->identifier.value())
            continue;
        touched.insert(place->identifier);
        unindex(place);
        place->identifier = bridging->identifier.value();
        if (!index(place))
            return false;
        touched.insert(place->identifier);
    }
    for (const auto& [position, bridging] : arriving) {
        Place at = m_description->outputs.begin();
        if (position > 0) {
            const auto* before = static_cast<const OutputBridging*>(bridgings.at(std::size_t(position - 1)));
            if (!before || !placeOf(before->uid.value(), at))
                return false;
            ++at;
        }
        const Place place =
            m_description->outputs.insert(at, describeInstanceOutput(bridging->uid.value(), bridging->identifier.value(),
                                                                     graphOutput(bridging->identifier.value())));
        if (!index(place))
            return false;
        added.emplace_back(position, bridging->uid.value());
    }
    if (ambiguous || m_description->outputs.size() != bridgings.size())
        return false;
    // The outputs of the identifiers whose graph output came, went, or
    // changed are described again.
    for (const std::string& identifier : touched) {
        const auto named = m_outputsNamed.find(identifier);
        if (named == m_outputsNamed.end())
            continue;
        const GraphOutput* found = graphOutput(identifier);
        for (const Place place : named->second) {
            if (arrivingUids.count(std::uint32_t(place->uid)))
                continue;
            *place = describeInstanceOutput(std::uint32_t(place->uid), place->identifier, found);
            changed.push_back(std::uint32_t(place->uid));
        }
    }
    if (ambiguous)
        return false;
    markBridgingsInStep();
    return true;
}

bool CompInstanceNodeController::refreshDescription()
{
    if (!isNodeAlive())
        return false;
    Graph* graph = getInstancedGraph();
    if (graph && m_description &&
        (graph->identifier.value() != m_description->label ||
         graph->attributes.description.value() != m_description->description))
        markDescriptionOutOfDate();
    // A ghost whose graph can be found again, or an instance whose graph
    // is gone, is out of date as well.
    if ((graph == nullptr) != m_ghost)
        markDescriptionOutOfDate();
    if (!m_pendingUpdate)
        return false;
    m_pendingUpdate = false;
    const std::vector<std::string> removed = std::move(m_removedOutputs);
    m_removedOutputs.clear();
    const bool onlyRemovals = std::exchange(m_onlyOutputsRemoved, false);
    const bool editsKnown = std::exchange(m_outputEditsKnown, false);
    // A modification taken back after its messages came leaves the inputs
    // followed unknown (read before the outputs side is brought in step).
    const bool inputsInStep = std::exchange(m_inputEditsKnown, false)
                              && m_inStepRollbacks == Ptv::Data::ModificationContext::unheardRollbackCount();
    // Outputs removed from the graph leave the description, their
    // connectors and the nodes that read them; outputs added or renamed
    // come or change where they stand, and so do the parameters of inputs
    // added, removed or edited; the rest stands as it was. The parameters
    // taken out live until their controllers have gone.
    std::vector<std::uint32_t> gone;
    std::vector<std::pair<std::int64_t, std::uint32_t>> added;
    std::vector<std::uint32_t> changed;
    std::vector<ParameterChange> parameterChanges;
    std::vector<std::unique_ptr<Ptv::MVXData::Desc::Parameter>> retired;
    bool removing = onlyRemovals && removeDescribedOutputs(removed, gone);
    const bool updating = !removing && editsKnown && updateDescribedOutputs(gone, added, changed);
    m_touchedIdentifiers.clear();
    if ((!removing && !updating) || !inputsInStep || !updateDescribedParameters(parameterChanges, retired)) {
        gone.clear();
        added.clear();
        changed.clear();
        parameterChanges.clear();
        removing = false;
        buildInstanceDescription();
    } else {
        removing = true;
    }
    m_inputsAdded.clear();
    m_inputsRemoved.clear();
    m_inputsEdited.clear();
    followEntryInputs();
    // The connectors, the parameter controllers and the sub-graph listener
    // announce what changed: a slot may close the graph.
    const Ptv::Core::LifeGuard alive(this);
    std::vector<QPointer<BaseNodeController>> readers;
    if (removing) {
        if (parameterChanges.empty())
            updatePrimaryInputProperties();
        else
            updatePrimaryInputProperties(parameterChanges);
        if (!removeOutputConnectors(gone, readers) || !placeOutputConnectors(added, changed, readers))
            return false;
    } else {
        updateConnectors();
    }
    if (!alive)
        return false;
    if (ParametersController* parameters = getParametersController(); parameters && m_description) {
        // Only the controllers of the parameters changed in place go and
        // come, each where it stands; anything else rebuilds them all.
        const auto main = m_description->getMainParametersSet();
        bool inStep = removing;
        for (std::size_t k = 0; inStep && k < parameterChanges.size(); ++k) {
            const ParameterChange& change = parameterChanges[k];
            inStep = change.placed ? parameters->replaceParameterController(change.former, main, change.position,
                                                                            m_description->hasMainInput())
                                   : parameters->replaceParameterController(change.former, main, main->parameters.size(),
                                                                            m_description->hasMainInput(),
                                                                            change.position);
            if (!alive)
                return false;
            parameters = getParametersController();
            if (!parameters || !m_description || m_description->getMainParametersSet() != main)
                break;
        }
        if (!inStep && parameters && m_description) {
            parameters->rebuildParameterControllers(
                {m_description->getParametersSet("__common__"), m_description->getMainParametersSet()},
                m_description->hasMainInput());
            if (!alive)
                return false;
        }
    }
    if (CompNode* data = getCompNodeData()) {
        if (SubGraphListener* listener = SubGraphListener::getOrAttach(data))
            listener->subGraphChanged(SubGraphChangeDesc{0, Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>(data)});
        if (!alive)
            return false;
    }
    watchInstancedGraph();
    // A parameter changed changes what the node gives.
    if (!removing || !parameterChanges.empty()) {
        invalidate();
        return bool(alive);
    }
    // What the other outputs give has not changed: only the nodes that
    // read a removed or changed one are invalidated, in one pass.
    const InvalidationContext context;
    for (const QPointer<BaseNodeController>& reader : readers) {
        if (reader && reader->isNodeAlive())
            reader->invalidateInPass(context, 2);
        if (!alive)
            return false;
    }
    return bool(alive);
}

void CompInstanceNodeController::onPackageAdded()
{
    // The package may hold the graph the path names: look again.
    m_resolution.stamp.clear();
    ++instanceResolutionEpochCounter;
    if (refreshDescription())
        instancedGraphChanged();
}

void CompInstanceNodeController::onPathChanged(const Ptv::Data::DataMessage& message)
{
    if (message.has(Ptv::Data::MessageKind::AboutToBeDeleted))
        return;
    m_resolution.stamp.clear();
    ++instanceResolutionEpochCounter;
    watchInstancedGraph();
    if (refreshDescription())
        instancedGraphChanged();
}

// ---- Connectors ------------------------------------------------------------------------

void CompInstanceNodeController::updatePrimaryInputProperties(const std::vector<ParameterChange>& changes)
{
    const std::shared_ptr<Ptv::MVXData::Desc::Filter> description = m_description;
    const auto main = description ? description->getMainParametersSet() : nullptr;
    if (!main)
        return;
    for (const ParameterChange& change : changes) {
        const Ptv::MVXData::Desc::Parameter* parameter =
            change.placed && change.position < main->parameters.size() ? main->parameters[change.position] : nullptr;
        if (!parameter || !parameter->isConnectable)
            continue;
        if (InputConnectorController* input = getInputConnectorController(parameter->identifier))
            input->setProperty(QStringLiteral("isPrimaryInput"), unsigned(parameter->flags & InstancePrimaryInput));
    }
}

void CompInstanceNodeController::updatePrimaryInputProperties()
{
    const std::shared_ptr<Ptv::MVXData::Desc::Filter> description = m_description;
    if (!description)
        return;
    if (const auto main = description->getMainParametersSet()) {
        for (const Ptv::MVXData::Desc::Parameter* parameter : main->parameters) {
            if (!parameter->isConnectable)
                continue;
            if (InputConnectorController* input = getInputConnectorController(parameter->identifier))
                input->setProperty(QStringLiteral("isPrimaryInput"), unsigned(parameter->flags & InstancePrimaryInput));
        }
    }
}

bool CompInstanceNodeController::removeOutputConnectors(const std::vector<std::uint32_t>& uids,
                                                        std::vector<QPointer<BaseNodeController>>& readers)
{
    std::vector<std::pair<int, OutputConnectorController*>> leaving;
    for (const std::uint32_t uid : uids) {
        const int index = getOutputConnectorIndexByUid(uid);
        if (index >= 0)
            leaving.emplace_back(index, getOutputConnectorControllers().at(index));
    }
    std::sort(leaving.begin(), leaving.end());
    for (const auto& [index, connector] : leaving) {
        for (ConnectorController* linked : connector->getConnectedNodes()) {
            if (BaseNodeController* owner = linked->getNodeController())
                readers.emplace_back(owner);
        }
    }
    // Each connector dropped is announced: a slot may take connectors out,
    // or end this node.
    for (const auto& [index, connector] : leaving) {
        if (holdsConnector(connector) && !deleteOutputConnectorController(connector))
            return false;
    }
    return true;
}

bool CompInstanceNodeController::placeOutputConnectors(
    const std::vector<std::pair<std::int64_t, std::uint32_t>>& added, const std::vector<std::uint32_t>& changed,
    std::vector<QPointer<BaseNodeController>>& readers)
{
    const std::shared_ptr<Ptv::MVXData::Desc::Filter> description = m_description;
    if (!description || (added.empty() && changed.empty()))
        return true;
    // Each connector placed or changed is announced: a slot may take
    // connectors out, or end this node. Anything not as expected then is
    // set right by placing every connector.
    const Ptv::Core::LifeGuard alive(this);
    auto describe = [](OutputConnectorController* connector, const Filter::Output& output) {
        connector->setIdentifier(output.identifier);
        connector->setLabel(QString::fromStdString(output.label.empty() ? output.identifier : output.label));
        connector->setDescription(QString::fromStdString(output.description));
    };
    bool inStep = true;
    for (const auto& [position, uid] : added) {
        const Filter::Output* output = describedOutput(uid);
        if (!output || getOutputConnectorControllerByUid(uid)
            || position > std::int64_t(getOutputConnectorControllers().size())) {
            inStep = false;
            break;
        }
        auto* connector = new OutputConnectorController(this, uid);
        connector->setIdentifier(output->identifier);
        insertOutputConnectorController(connector, int(position));
        if (!alive)
            return false;
        if (!holdsConnector(connector)) {
            inStep = false;
            break;
        }
        describe(connector, *output);
    }
    for (std::size_t k = 0; inStep && k < changed.size(); ++k) {
        const Filter::Output* output = describedOutput(changed[k]);
        OutputConnectorController* connector = getOutputConnectorControllerByUid(changed[k]);
        if (!output || !connector) {
            inStep = false;
            break;
        }
        for (ConnectorController* linked : connector->getConnectedNodes()) {
            if (BaseNodeController* owner = linked->getNodeController())
                readers.emplace_back(owner);
        }
        describe(connector, *output);
        if (!alive)
            return false;
    }
    if (!inStep)
        updateConnectors();
    return bool(alive);
}

void CompInstanceNodeController::updateConnectors()
{
    const std::shared_ptr<Ptv::MVXData::Desc::Filter> description = m_description;
    if (!description)
        return;
    updatePrimaryInputProperties();
    const QList<OutputConnectorController*> remaining = getOutputConnectorControllers();
    // With outputs of distinct uids, the connector of an output is the first
    // of the connectors there at the start with its uid (the connectors
    // placed meanwhile carry other uids, and placing keeps the order of the
    // others): found by uid at once. Repeated uids are searched as they
    // stand.
    std::unordered_map<std::uint32_t, OutputConnectorController*> existing;
    bool distinct = true;
    {
        std::unordered_map<std::uint32_t, int> described;
        for (const Filter::Output& output : description->outputs)
            distinct = distinct && ++described[std::uint32_t(output.uid)] == 1;
        for (OutputConnectorController* connector : remaining)
            existing.emplace(connector->getOutputUid(), connector);
    }
    // Each connector placed or dropped is announced: a slot may take
    // connectors out, or end this node.
    const Ptv::Core::LifeGuard alive(this);
    QSet<OutputConnectorController*> placed;
    int position = 0;
    for (const Filter::Output& output : description->outputs) {
        const std::uint32_t uid = std::uint32_t(output.uid);
        OutputConnectorController* connector = nullptr;
        if (distinct) {
            const auto found = existing.find(uid);
            connector = found == existing.end() || !holdsConnector(found->second) ? nullptr : found->second;
        } else {
            for (OutputConnectorController* candidate : getOutputConnectorControllers()) {
                if (candidate->getOutputUid() == uid) {
                    connector = candidate;
                    break;
                }
            }
        }
        if (connector) {
            moveOutputConnectorController(connector, position);
        } else {
            connector = new OutputConnectorController(this, uid);
            connector->setIdentifier(output.identifier);
            insertOutputConnectorController(connector, position);
        }
        if (!alive)
            return;
        if (!holdsConnector(connector))
            continue;
        connector->setIdentifier(output.identifier);
        connector->setLabel(QString::fromStdString(output.label.empty() ? output.identifier : output.label));
        connector->setDescription(QString::fromStdString(output.description));
        placed.insert(connector);
        ++position;
    }
    for (OutputConnectorController* gone : remaining) {
        if (!placed.contains(gone) && holdsConnector(gone) && !deleteOutputConnectorController(gone))
            return;
    }
}

void CompInstanceNodeController::followEntryInputs()
{
    // Read from the graph's inputs, without its controller, which may not
    // be built yet.
    Graph* graph = getInstancedGraph();
    QSharedPointer<InputsController> inputs;
    if (graph)
        inputs = InputsController::getFromGraph(InputsController::InputsBox(&graph->paramInputs));
    // Without a graph the connectors stay, with their links, until another
    // graph is found.
    if (!inputs || inputs == m_followedInputs)
        return;
    clearEntryInputs();
    m_followedInputs = inputs;
    m_inputsConnections.emplace_back(
        inputs->entryInputInserted.connect([this](std::uint32_t position) { onEntryInputInserted(position); }));
    m_inputsConnections.emplace_back(inputs->entryInputMoved.connect(
        [this](std::uint32_t from, std::uint32_t to) { onEntryInputMoved(from, to); }));
    m_inputsConnections.emplace_back(
        inputs->entryInputRemoved.connect([this](std::uint32_t position) { onEntryInputRemoved(position); }));
    for (int i = 0; i < inputs->getEntryInputCount(); ++i)
        onEntryInputInserted(std::uint32_t(i));
}

void CompInstanceNodeController::clearEntryInputs()
{
    m_inputsConnections.clear();
    while (!m_entryInputs.empty())
        onEntryInputRemoved(std::uint32_t(m_entryInputs.size() - 1));
    m_followedInputs.reset();
}

void CompInstanceNodeController::onEntryInputInserted(std::uint32_t position)
{
    EntryInputController* entry = m_followedInputs ? m_followedInputs->getEntryInput(int(position)) : nullptr;
    if (!entry || position > m_entryInputs.size())
        return;
    auto reference = std::make_unique<ReferenceInputStruct>();
    ReferenceInputStruct* record = reference.get();
    record->input = entry;
    record->connector = new InputConnectorController(this, entry->getIdentifierStdString());
    record->connector->setLabel(entry->getLabel());
    record->connector->setDescription(entry->getDescription());
    Graph* graph = getInstancedGraph();
    if (graph && m_followedInputs->findPrimaryEntryInput(graph->primaryInput.value()) == entry)
        record->connector->setProperty(QStringLiteral("isPrimaryInput"), true);
    auto changed = [record](const QString&) {
        record->connector->setIdentifier(record->input->getIdentifierStdString());
        record->connector->setLabel(record->input->getLabel());
        record->connector->setDescription(record->input->getDescription());
    };
    record->connections.emplace_back(entry->identifierChanged.connect(changed));
    record->connections.emplace_back(entry->labelChanged.connect(changed));
    record->connections.emplace_back(entry->descriptionChanged.connect(changed));
    m_entryInputs.insert(m_entryInputs.begin() + std::ptrdiff_t(position), std::move(reference));
    insertInputConnectorController(record->connector, int(position));
}

void CompInstanceNodeController::onEntryInputMoved(std::uint32_t from, std::uint32_t to)
{
    if (from >= m_entryInputs.size() || to >= m_entryInputs.size())
        return;
    std::unique_ptr<ReferenceInputStruct> record = std::move(m_entryInputs[from]);
    m_entryInputs.erase(m_entryInputs.begin() + std::ptrdiff_t(from));
    InputConnectorController* connector = record->connector;
    m_entryInputs.insert(m_entryInputs.begin() + std::ptrdiff_t(to), std::move(record));
    moveInputConnectorController(connector, int(to));
}

void CompInstanceNodeController::onEntryInputRemoved(std::uint32_t position)
{
    if (position >= m_entryInputs.size())
        return;
    std::unique_ptr<ReferenceInputStruct> record = std::move(m_entryInputs[position]);
    m_entryInputs.erase(m_entryInputs.begin() + std::ptrdiff_t(position));
    record->connections.clear();
    deleteInputConnectorController(record->connector);
}

// ---- Invalidation ----------------------------------------------------------------------

void CompInstanceNodeController::carryInvalidation(const InvalidationContext& context,
                                                   const std::function<void(const InvalidationContext&)>& hop)
{
    // A pass goes on into the next graph of a chain of instances once it
    // has left the graph it runs in (the hop keeps its own copy of the
    // pass), so that a chain is invalidated one graph after the other.
    ChainedWork& hops = ChainedWork::invalidationHops();
    if (!hops.isRunning()) {
        hops.run([&hop, &context] { hop(context); });
        return;
    }
    const auto pass = std::make_shared<const InvalidationContext>(context, context.getOriginBox());
    const Ptv::Core::LifeGuard alive(this);
    hops.handOn([alive, pass, hop] {
        if (alive)
            hop(*pass);
    });
}

void CompInstanceNodeController::onSubGraphInvalidated(const InvalidationContext& context)
{
    if (!isNodeAlive() || context.getOrigin())
        return;
    carryInvalidation(context, [this](const InvalidationContext& pass) {
        if (!isNodeAlive())
            return;
        setLastInvalidationId(pass);
        invalidateInPass(pass, 2);
    });
}

void CompInstanceNodeController::onInvalidated(const InvalidationContext& context)
{
    // Outputs only removed or added leave the render caches of the others
    // as they were: a node of thousands of outputs losing or gaining them
    // one edit each does not visit those that stay.
    CompNode* data = isOutputsRemovalPass(context) ? nullptr : getCompNodeData();
    if (data) {
        for (Ptv::Data::BaseObject* output : data->compOutputs) {
            if (GraphRenderCacheListener* cache = GraphRenderCacheListener::find(GraphRenderCacheListener::ObjectBox(output))) {
                cache->invalidate([&context](const GraphInstanceContext& target) {
                    return context.concerns(target.object, target.instancePath);
                });
            }
        }
    }
    if (context.isInContextEdition() && getInstancedGraphController()) {
        Ptv::Data::BaseObject* origin = context.getOrigin();
        const InvalidationContext derived(context, origin && origin->isAttachedToRoot()
                                                       ? context.getOriginBox()
                                                       : InvalidationContext::ObjectBox(getNodeData()));
        carryInvalidation(derived, [this](const InvalidationContext& pass) {
            if (CompGraphController* graph = getInstancedGraphController())
                graph->propagateToAllNodes(pass);
        });
    }
    CompNodeController::onInvalidated(context);
}

// ---- Questions ---------------------------------------------------------------------------

ConnectorTypeRecord CompInstanceNodeController::getInputType(const std::string& identifier) const
{
    if (CompGraphController* graph = getInstancedGraphController()) {
        if (InputsController* inputs = graph->getInputsController()) {
            if (EntryInputController* entry = inputs->findEntryInputByIdentifier(identifier))
                return ConnectorTypeRecord::fromFlags(std::int32_t(entry->getType()));
        }
    }
    return CompNodeController::getInputType(identifier);
}

void CompInstanceNodeController::indexDescribedOutputs() const
{
    if (m_indexedDescription == m_description)
        return;
    m_indexedDescription = m_description;
    m_outputsByIdentifier.clear();
    m_outputsByUid.clear();
    m_outputsNamed.clear();
    m_distinctUids = true;
    m_imageParameters.clear();
    if (!m_description)
        return;
    for (auto output = m_description->outputs.begin(); output != m_description->outputs.end(); ++output) {
        m_outputsByIdentifier.emplace(output->identifier, &*output);
        m_distinctUids = m_outputsByUid.emplace(std::uint32_t(output->uid), &*output).second && m_distinctUids;
        m_outputsNamed[output->identifier].push_back(output);
    }
    if (const auto main = m_description->getMainParametersSet()) {
        for (const Ptv::MVXData::Desc::Parameter* parameter : main->parameters) {
            if ((parameter->type & 3) != 0)
                m_imageParameters.emplace(parameter->identifier, parameter);
        }
    }
}

const Filter::Output* CompInstanceNodeController::describedOutput(const std::string& identifier) const
{
    indexDescribedOutputs();
    const auto found = m_outputsByIdentifier.find(identifier);
    return found == m_outputsByIdentifier.end() ? nullptr : found->second;
}

const Filter::Output* CompInstanceNodeController::describedOutput(std::uint32_t uid) const
{
    indexDescribedOutputs();
    const auto found = m_outputsByUid.find(uid);
    return found == m_outputsByUid.end() ? nullptr : found->second;
}

ConnectorTypeRecord CompInstanceNodeController::getOutputType(const std::string& identifier) const
{
    if (const Filter::Output* output = describedOutput(identifier))
        return ConnectorTypeRecord::fromFlags(output->type);
    return ConnectorTypeRecord::fromFlags(0);
}

ConnectorTypeRecord CompInstanceNodeController::getResolvedInputType(const std::string& identifier) const
{
    const ConnectorTypeRecord declared = getInputType(identifier);
    return instanceVariableType(declared) ? getNodeType() : declared;
}

ConnectorTypeRecord CompInstanceNodeController::getResolvedOutputType(const std::string& identifier) const
{
    const ConnectorTypeRecord declared = getOutputType(identifier);
    return instanceVariableType(declared) ? getNodeType() : declared;
}

bool CompInstanceNodeController::hasVariableType(const std::string& identifier) const
{
    if (!m_description)
        return false;
    if (const Filter::Output* output = describedOutput(identifier))
        return output->type == 3;
    // The first image parameter of the identifier, found at once: each link
    // to an instance of a graph of thousands of inputs asks.
    indexDescribedOutputs();
    const auto found = m_imageParameters.find(identifier);
    return found != m_imageParameters.end() && (found->second->type == 3 || found->second->type == 2307);
}

std::string CompInstanceNodeController::getOutputIdentifier(std::uint32_t outputUid) const
{
    if (const Filter::Output* output = describedOutput(outputUid))
        return output->identifier;
    return uniqueFilterOutputIdentifier();
}

QString CompInstanceNodeController::getIdentifier() const
{
    CompGraphController* graph = getInstancedGraphController();
    return graph ? graph->getIdentifier() : QString();
}

QString CompInstanceNodeController::getLabel() const
{
    CompGraphController* graph = getInstancedGraphController();
    return graph ? graph->getLabel() : instanceNodeText("Ghost Instance");
}

QString CompInstanceNodeController::getDescription() const
{
    CompGraphController* graph = getInstancedGraphController();
    return graph ? graph->getDescription()
                 : instanceNodeText("Represents a graph which cannot be located in any of the loaded Packages");
}

const Ptv::MVXData::Desc::Parameter* CompInstanceNodeController::getParameterDesc(const std::string& identifier) const
{
    if (!m_description)
        return nullptr;
    if (const auto main = m_description->getMainParametersSet()) {
        if (const Ptv::MVXData::Desc::Parameter* parameter = main->getParameter(identifier))
            return parameter;
    }
    if (const auto common = m_description->getParametersSet("__common__"))
        return common->getParameter(identifier);
    return nullptr;
}

bool CompInstanceNodeController::isPrimaryInputConnector(const std::string& identifier) const
{
    const Ptv::MVXData::Desc::Parameter* parameter = getParameterDesc(identifier);
    return parameter && (parameter->flags & InstancePrimaryInput);
}

bool CompInstanceNodeController::isMixedTypeInput(const std::string& identifier) const
{
    const int type = getInputType(identifier).maskedFlags(~0);
    return type == 258 || type == 2049 || type == 2307;
}

OutputController* CompInstanceNodeController::getSubGraphOutputController(const OutputConnectorController* output) const
{
    if (!output || !getOutputConnectorController(output->getIdentifier()))
        return nullptr;
    return getSubGraphOutputControllerByIdentifier(output->getIdentifier());
}

OutputController* CompInstanceNodeController::getSubGraphOutputControllerByIdentifier(const std::string& identifier) const
{
    if (!getOutputConnectorController(identifier))
        return nullptr;
    CompGraphController* graph = getInstancedGraphController();
    return graph ? graph->getOutputControllerByIdentifier(QString::fromStdString(identifier)) : nullptr;
}

QString CompInstanceNodeController::getSubGraphInputGroup(const std::string& identifier) const
{
    Graph* graph = getInstancedGraph();
    if (!graph)
        return {};
    for (Ptv::Data::BaseObject* child : graph->paramInputs) {
        auto* input = static_cast<Ptv::MVXData::Content::ParamInput*>(child);
        if (input->identifier.value() == identifier)
            return ParamInputStruct(Ptv::Data::DataPointerBox<Ptv::MVXData::Content::ParamInput>(input)).group();
    }
    return {};
}

} // namespace Ptv::MVXDataControl
