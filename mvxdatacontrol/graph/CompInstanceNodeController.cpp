#include "mvxdatacontrol/graph/CompInstanceNodeController.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <unordered_map>
#include <unordered_set>

#include <QCoreApplication>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>

#include "core/ComponentsTable.h"
#include "core/FirstFailure.h"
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
#include "mvxdatacontrol/graph/InstanceRefreshWork.h"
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

namespace {

QString instanceNodeText(const char* text)
{
    return QCoreApplication::translate("Ptv::MVXData::Desc::Filters", text);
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

    /// `holder`: the graph holding the ghost's node, when the node is out
    /// of the tree (its graph deleted, say): the ghost waits for that graph
    /// to enter the tree again (an undo brings it back) instead of the one
    /// its path names.
    void wait(CompInstanceNodeController* controller, std::uint32_t packageUid, const QString& path,
              Graph* former, const Ptv::Data::BaseObject* holder)
    {
        // A ghost built again keeps hearing the graph it lost.
        if (const auto waiting = m_arrivals.find(controller); !former && waiting != m_arrivals.end())
            former = waiting->second->former();
        leave(controller);
        m_waiting[packageUid].insert(controller);
        m_keys[controller] = packageUid;
        const QString graphKey = holder ? Behavior::ReferenceArrivals::keyOfDetached(holder)
                                        : Behavior::ReferenceArrivals::keyOfUrl(path);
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
    // The primary input the graph names changes which parameter is marked
    // primary: the next refresh marks it where it stands.
    m_primaryInputListener.connect([this](const Ptv::Data::DataMessage& message) {
        if (!isNodeAlive())
            return;
        if (message.has(Ptv::Data::MessageKind::AboutToBeDeleted))
            markDescriptionOutOfDate();
        else
            beginFollowedEdits();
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
    m_namedWatch.clear();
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
    Ptv::Data::BaseObject* named = nullptr;
    CompNode* data = getCompNodeData();
    CompInstance* implementation = instance();
    if (data && data->isAttachedToRoot() && implementation && !implementation->path.value().empty()) {
        named = UrlTools::getBoxesFromUrl(data->topmostAncestor(), QString::fromStdString(implementation->path.value()))
                    .get();
        if (named && !named->isAttachedToRoot())
            named = nullptr;
    }
    auto* graph = dynamic_cast<Graph*>(named);
    m_resolution.named.reset(named);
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
        // A node out of the tree follows no graph until its own graph
        // comes back.
        const Ptv::Data::BaseObject* holder =
            data->isAttachedToRoot() || !data->parent() ? nullptr : data->parent()->parent();
        GhostInstanceWaitList::instance().wait(this, path.isEmpty() ? 0u : UrlTools::getDependencyUid(path), path,
                                               m_watchedGraph.get(), holder);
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
    // The path names the first item of its name, whatever its kind: one of
    // that name coming before it, moving, renamed to it, or it leaving or
    // renamed away makes another the named one. A ghost keeps hearing the
    // list of the item it lost, and hears the list of a folder or a
    // resource that hides the graphs of the name.
    CompNode* data = getCompNodeData();
    CompInstance* implementation = instance();
    m_namedWatch.follow(m_resolution.named.get(), data ? data->topmostAncestor() : nullptr,
                        implementation ? QString::fromStdString(implementation->path.value()) : QString());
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
    forgetInputEdits();
}

void CompInstanceNodeController::beginFollowedEdits()
{
    if (m_pendingUpdate)
        return;
    m_pendingUpdate = true;
    m_onlyOutputsRemoved = true;
    m_outputEditsKnown = true;
    m_inputEditsKnown = true;
}

void CompInstanceNodeController::forgetInputEdits()
{
    m_inputsAdded.clear();
    m_inputsRemoved.clear();
    m_inputsMoved.clear();
    m_inputsEdited.clear();
    m_inputTypeChanged = false;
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
    // A ghost whose graph can be found again, an instance whose graph is
    // gone, or one whose path names another graph now (one of the same
    // name came before it, or it left), is out of date as well: what was
    // followed in place was followed on the graph watched.
    if ((graph == nullptr) != m_ghost || graph != m_watchedGraph.get())
        markDescriptionOutOfDate();
    if (!m_pendingUpdate)
        return false;
    m_pendingUpdate = false;
    const std::vector<std::string> removed = std::move(m_removedOutputs);
    m_removedOutputs.clear();
    const bool onlyRemovals = std::exchange(m_onlyOutputsRemoved, false);
    const bool editsKnown = std::exchange(m_outputEditsKnown, false);
    // A modification taken back after its messages came is heard as an
    // undo: what it took back is followed as any other edit.
    const bool inputsInStep = std::exchange(m_inputEditsKnown, false);
    // Outputs removed from the graph leave the description, their
    // connectors and the nodes that read them; outputs added or renamed
    // come or change where they stand, and so do the parameters of inputs
    // added, removed or edited; the rest stands as it was. The parameters
    // taken out live until their controllers have gone.
    std::vector<std::uint32_t> gone;
    std::vector<std::pair<std::int64_t, std::uint32_t>> added;
    std::vector<std::uint32_t> changed;
    std::vector<std::pair<std::optional<std::uint32_t>, std::uint32_t>> moved;
    std::vector<ParameterChange> parameterChanges;
    std::vector<std::unique_ptr<Ptv::MVXData::Desc::Parameter>> retired;
    bool removing = onlyRemovals && removeDescribedOutputs(removed, gone);
    const bool updating = !removing && editsKnown && updateDescribedOutputs(gone, added, changed, moved);
    m_touchedIdentifiers.clear();
    if ((!removing && !updating) || !inputsInStep || !updateDescribedParameters(parameterChanges, retired)) {
        gone.clear();
        added.clear();
        changed.clear();
        moved.clear();
        parameterChanges.clear();
        removing = false;
        buildInstanceDescription();
        Detail::countInstanceRefreshWork(
            1 + (graph ? graph->graphOutputs.size() + graph->paramInputs.size() : 0));
    } else {
        removing = true;
        // A parameter moved is one item changed, though it leaves its place
        // and takes another.
        const auto movedParameters = std::count_if(parameterChanges.begin(), parameterChanges.end(),
                                                   [](const ParameterChange& change) { return change.moved && !change.placed; });
        Detail::countInstanceRefreshWork(1 + gone.size() + added.size() + changed.size() + moved.size()
                                         + parameterChanges.size() - std::size_t(movedParameters));
    }
    forgetInputEdits();
    followEntryInputs();
    // The connectors, the parameter controllers and the sub-graph listener
    // announce what changed: a slot may close the graph.
    const Ptv::Core::LifeGuard alive(this);
    std::vector<QPointer<BaseNodeController>> readers;
    if (removing) {
        // The marks of the primary input change with the parameters only:
        // the outputs followed in place leave the input connectors as they
        // were, and a node of thousands of inputs does not visit them.
        updatePrimaryInputProperties(parameterChanges);
        if (!removeOutputConnectors(gone, readers) || !placeOutputConnectors(added, changed, moved, readers))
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
            // The parameter of an input moved still stands in the set, at
            // its new place: its controller, at the former place, counts it.
            const bool stands =
                !change.placed && change.moved && main->getParameter(change.former->identifier) == change.former;
            inStep = change.placed ? parameters->replaceParameterController(change.former, main, change.position,
                                                                            m_description->hasMainInput())
                                   : parameters->replaceParameterController(change.former, main, main->parameters.size(),
                                                                            m_description->hasMainInput(),
                                                                            change.position + (stands ? 1 : 0));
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
    // A parameter changed changes what the node gives; inputs only moved
    // leave it as it was.
    if (!removing || std::any_of(parameterChanges.begin(), parameterChanges.end(),
                                 [](const ParameterChange& change) { return !change.moved; })) {
        invalidate();
        return bool(alive);
    }
    // What the other outputs give has not changed: only the nodes that
    // read a removed or changed one are invalidated, in one pass.
    const InvalidationContext context;
    Ptv::Core::FirstFailure failure;
    for (const QPointer<BaseNodeController>& reader : readers) {
        if (reader && reader->isNodeAlive())
            failure.run([&] { reader->invalidateInPass(context, 2); });
        if (!alive)
            break;
    }
    failure.rethrow();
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

void CompInstanceNodeController::onNamedGraphChanged()
{
    m_resolution.stamp.clear();
    ++instanceResolutionEpochCounter;
    Graph* graph = getInstancedGraph();
    // Nothing of the name left: a graph removed is kept until an undo
    // brings it back. Another item named now is followed, a graph or a
    // folder or a resource that makes the node a ghost.
    Ptv::Data::BaseObject* named = m_resolution.named.get();
    if (!m_namedWatch.namesAnother(named))
        return;
    if (graph == m_watchedGraph.get()) {
        m_namedWatch.follow(named);
        return;
    }
    markDescriptionOutOfDate();
    watchInstancedGraph();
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
