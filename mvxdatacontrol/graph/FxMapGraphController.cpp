#include "mvxdatacontrol/graph/FxMapGraphController.h"

#include <unordered_map>
#include <unordered_set>

#include <QCoreApplication>

#include "data/AttachedListener.h"
#include "core/LifeGuard.h"
#include "data/ChildChangeSequence.h"
#include "data/DataMessage.h"
#include "data/ListenerBridge.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/FxMapGraph.h"
#include "mvxdatacontrol/graph/Connections.h"
#include "mvxdatacontrol/graph/ControllersUnderConstruction.h"
#include "mvxdatacontrol/graph/FxMapDataController.h"
#include "mvxdatacontrol/graph/FxMapNodeController.h"
#include "mvxdatacontrol/graph/GraphEdits.h"
#include "mvxdatacontrol/graph/GraphControllerListener.h"
#include "mvxdatacontrol/graph/InvalidationContext.h"
#include "mvxdatacontrol/graph/ListErasePositions.h"
#include "mvxdatacontrol/graph/NodeRemoval.h"
#include "mvxdatacontrol/resources/GuiObjectController.h"

namespace Ptv::MVXDataControl {

using Ptv::MVXData::Content::Connection;
using Ptv::MVXData::Content::FxMapData;
using Ptv::MVXData::Content::FxMapGraph;
using Ptv::MVXData::Content::FxMapNode;
using Ptv::MVXData::Content::GUIObject;

namespace {

/// Drops the entries at the positions (increasing, in range) in one pass.
template <typename Entry>
void fxMapDropPositions(std::vector<Entry*>& mirror, const std::vector<std::size_t>& positions)
{
    std::size_t next = 0;
    std::size_t write = 0;
    for (std::size_t read = 0; read < mirror.size(); ++read) {
        if (next < positions.size() && positions[next] == read) {
            ++next;
            continue;
        }
        mirror[write++] = mirror[read];
    }
    mirror.resize(write);
}

QString fxMapGraphText(const char* text)
{
    return QCoreApplication::translate("Ptv::MVXDataControl::FxMapGraphController", text);
}

/// A node controller asks for its data controller while the graph's
/// controller is built.
using FxMapGraphsUnderConstruction = ControllersUnderConstruction<FxMapGraph, FxMapGraphController>;

/// What a removal needs to find fast, built in one pass over the graph: the
/// connections by the uid of the node they read, the number of nodes using
/// each data record, the first record of each uid and the GUI objects by
/// the node they are pinned to.
struct FxMapRemovalIndex
{
    explicit FxMapRemovalIndex(FxMapGraph& graph)
        : nodes(graph.paramsGraphNodes)
        , records(graph.paramsGraphDatas)
        , guiObjects(graph.guiObjects)
    {
        for (Ptv::Data::BaseObject* child : graph.paramsGraphNodes) {
            auto* node = static_cast<FxMapNode*>(child);
            ++dataUsers[node->data.value()];
            for (Connection* connection : collectNodeConnections(*node))
                readers[connection->connRef.value()].push_back(connection);
        }
        for (Ptv::Data::BaseObject* child : graph.paramsGraphDatas) {
            auto* data = static_cast<FxMapData*>(child);
            datas.emplace(data->uid.value(), data);
        }
        for (Ptv::Data::BaseObject* child : graph.guiObjects) {
            auto* object = static_cast<GUIObject*>(child);
            std::uint32_t uid = 0;
            std::string kind;
            if (!object->dependency.value().empty() &&
                GuiObjectController::parseDependency(object->dependency.value(), uid, kind))
                pinned[uid].push_back(object);
        }
    }

    std::unordered_map<std::uint32_t, std::vector<Connection*>> readers;
    std::unordered_map<std::uint32_t, std::size_t> dataUsers;
    /// The first record of each uid (emplace keeps the first).
    std::unordered_map<std::uint32_t, FxMapData*> datas;
    std::unordered_map<std::uint32_t, std::vector<GUIObject*>> pinned;
    ListErasePositions nodes;
    ListErasePositions records;
    ListErasePositions guiObjects;
    /// Nodes whose dependents are gone and that wait to be erased.
    std::unordered_set<const Ptv::Data::BaseObject*> erasing;
};

/// Removes what depends on an FX-map node: the root mark, its data record
/// when no other node uses it, the connections reading from it (those of
/// nodes waiting to be erased go with them) and the GUI objects pinned to
/// it. The node itself is erased afterwards.
void removeFxMapNodeDependents(Ptv::Data::ModificationContext& context, FxMapGraph& graph, FxMapNode& node,
                               FxMapRemovalIndex& index)
{
    const std::uint32_t uid = node.uid.value();
    const std::uint32_t dataUid = node.data.value();
    if (uid == graph.rootNode.value())
        graph.rootNode.setValue(context, 0u);

    std::size_t& users = index.dataUsers[dataUid];
    if (users <= 1) {
        const auto data = index.datas.find(dataUid);
        if (data != index.datas.end()) {
            index.records.erase(context, data->second);
            index.datas.erase(data);
        }
    }
    if (users > 0)
        --users;

    const auto readers = index.readers.find(uid);
    if (readers != index.readers.end()) {
        for (Connection* connection : readers->second) {
            const Ptv::Data::BaseObject* owner = connection->parent() ? connection->parent()->parent() : nullptr;
            if (index.erasing.count(owner))
                continue;
            if (connection->isAttachedToRoot())
                removeConnection(context, *connection);
        }
        index.readers.erase(readers);
    }
    const auto pinned = index.pinned.find(uid);
    if (pinned != index.pinned.end()) {
        for (GUIObject* object : pinned->second)
            index.guiObjects.erase(context, object);
        index.pinned.erase(pinned);
    }
}

/// Removes the objects in order: FX-map nodes with what depends on them,
/// connections and GUI objects; detached objects are skipped. Nodes met one
/// after the other lose their dependents first and are erased together
/// afterwards, so that the node list changes only once the links are gone.
void removeFxMapObjects(Ptv::Data::ModificationContext& context, FxMapGraph& graph, const ObjectBoxList& objects)
{
    std::unique_ptr<FxMapRemovalIndex> index;
    std::vector<FxMapNode*> toErase;
    auto eraseNodes = [&] {
        for (FxMapNode* node : toErase)
            index->nodes.erase(context, node);
        toErase.clear();
        index->erasing.clear();
    };
    for (const auto& box : objects) {
        Ptv::Data::BaseObject* object = box.get();
        if (!object || !object->isAttachedToRoot())
            continue;
        if (auto* node = dynamic_cast<FxMapNode*>(object)) {
            if (node->parent() != &graph.paramsGraphNodes)
                continue;
            if (!index)
                index = std::make_unique<FxMapRemovalIndex>(graph);
            if (!index->erasing.insert(node).second)
                continue;
            removeFxMapNodeDependents(context, graph, *node, *index);
            toErase.push_back(node);
            continue;
        }
        if (index)
            eraseNodes();
        if (!object->isAttachedToRoot())
            continue;
        if (auto* connection = dynamic_cast<Connection*>(object)) {
            removeConnection(context, *connection);
        } else if (auto* gui = dynamic_cast<GUIObject*>(object)) {
            // The index, when there is one, knows the graph's GUI objects.
            if (!index || !index->guiObjects.erase(context, gui)) {
                if (auto* list = dynamic_cast<Ptv::Data::ContainerListBase*>(gui->parent()))
                    list->eraseObject(context, gui);
            }
        }
    }
    if (index)
        eraseNodes();
}

/// Links the inputs fed by the nodes of the list to what fed the nodes
/// (through each node's first input).
void bridgeFxMapObjects(Ptv::Data::ModificationContext& context, FxMapGraph& graph, const ObjectBoxList& objects)
{
    FxMapGraphController* controller =
        FxMapGraphController::fromGraphBox(FxMapGraphController::GraphBox(&graph));
    if (!controller)
        return;
    reconnectAroundControlledNodes(context, *controller, objects, [](const Ptv::MVXData::Content::Node& node) {
        return dynamic_cast<const FxMapNode*>(&node) != nullptr;
    });
}

} // namespace

struct FxMapGraphController::Impl
{
    explicit Impl(FxMapGraphController* owner)
        : nodeSequence(owner->nodeSteps())
        , dataSequence(owner->dataSteps())
    {
    }

    Ptv::Data::ListenerBridge<3, Ptv::Data::MessageKind::ChildrenInserted | Ptv::Data::MessageKind::ChildrenRemoved |
                                     Ptv::Data::MessageKind::ChildMoved>
        nodesBridge;
    Ptv::Data::ListenerBridge<3, Ptv::Data::MessageKind::ChildrenInserted | Ptv::Data::MessageKind::ChildrenRemoved |
                                     Ptv::Data::MessageKind::ChildMoved>
        datasBridge;
    Ptv::Data::ListenerBridge<3, Ptv::Data::MessageKind::ValueChanged> rootBridge;
    /// One entry per node and per data record, in the lists' order.
    std::vector<FxMapNodeController*> nodeMirror;
    std::vector<FxMapDataController*> dataMirror;
    /// Data controllers by record uid, in data-controller list order within
    /// a uid; rebuilt on the first lookup after a change.
    mutable std::unordered_map<std::uint32_t, FxMapDataController*> dataIndex;
    mutable bool dataIndexStale = true;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    Ptv::Data::ChildChangeSequence nodeSequence;
    Ptv::Data::ChildChangeSequence dataSequence;
    /// Nodes that got a controller whose connections are not watched yet.
    std::vector<Ptv::Data::DataPointerBox<FxMapNode>> created;
};

FxMapGraphController* FxMapGraphController::fromGraphBox(const GraphBox& graph)
{
    FxMapGraph* data = graph.get();
    if (!data)
        return nullptr;
    if (FxMapGraphController* building = FxMapGraphsUnderConstruction::find(data))
        return building;
    return GraphControllerListener::controllerOf<FxMapGraphController>(GraphControllerListener::ObjectBox(data));
}

FxMapGraphController::FxMapGraphController(const GraphBox& graph)
    : m_graph(graph)
    , m_impl(std::make_unique<Impl>(this))
{
    FxMapGraph* data = graph.get();
    if (!data)
        return;
    const FxMapGraphsUnderConstruction::Scope building(data, this);
    m_impl->nodesBridge.connect(
        [this](const Ptv::Data::DataMessage& message) { replayNodes(message.context, &message.changes); });
    m_impl->datasBridge.connect([this](const Ptv::Data::DataMessage& message) { replayDatas(&message.changes); });
    m_impl->rootBridge.connect([this](const Ptv::Data::DataMessage&) { changed(); });
    data->paramsGraphNodes.addListener(m_impl->nodesBridge);
    data->paramsGraphDatas.addListener(m_impl->datasBridge);
    data->rootNode.addListener(m_impl->rootBridge);

    replayDatas(nullptr);
    replayNodes(nullptr, nullptr);
}

FxMapGraphController::~FxMapGraphController()
{
    *m_impl->alive = false;
    // By its own entry, not through the graph: a controller dies with its
    // graph too, when the graph is no longer an FxMapGraph but a bare data object.
    FxMapGraphsUnderConstruction::forget(this);
    close();
    for (FxMapDataController* controller : m_dataControllers)
        delete controller;
    m_dataControllers.clear();
    m_impl->dataMirror.clear();
    m_impl->nodeMirror.clear();
    m_impl.reset();
    // The base deletes the node controllers; they leave without a last
    // invalidation.
    for (NodeController* node : getNodeControllers()) {
        if (auto* base = dynamic_cast<BaseNodeController*>(node))
            base->setClosing();
    }
}

// ---- Mirrors --------------------------------------------------------------------------

Ptv::Data::ChildChangeSequence::Steps FxMapGraphController::dataSteps()
{
    Ptv::Data::ChildChangeSequence::Steps steps;
    steps.insert = [this](std::size_t at, std::size_t content, Ptv::Data::BaseObject* child) {
        auto* controller = new FxMapDataController(FxMapDataController::FxMapDataBox(static_cast<FxMapData*>(child)));
        controller->changed.connect([this] { changed(); });
        controller->uidChanged.connect([this] { m_impl->dataIndexStale = true; });
        m_impl->dataMirror.insert(m_impl->dataMirror.begin() + std::ptrdiff_t(at), controller);
        // The controller enters the list at its record's place in the list.
        const int position = int(content) < m_dataControllers.size() ? int(content) : int(m_dataControllers.size());
        m_dataControllers.insert(position, controller);
        m_impl->dataIndexStale = true;
        dataControllerInserted(unsigned(position));
    };
    steps.remove = [this](std::size_t at) {
        FxMapDataController* controller = m_impl->dataMirror[at];
        m_impl->dataMirror.erase(m_impl->dataMirror.begin() + std::ptrdiff_t(at));
        // Controllers enter the list at their record's place: unless records
        // moved, the controller stands at the mirror's place.
        const qsizetype position =
            qsizetype(at) < m_dataControllers.size() && m_dataControllers.at(qsizetype(at)) == controller
                ? qsizetype(at)
                : m_dataControllers.indexOf(controller);
        if (position >= 0)
            m_dataControllers.removeAt(position);
        m_impl->dataIndexStale = true;
        // Deleted before the announcement, which may close this controller.
        delete controller;
        if (position >= 0)
            dataControllerRemoved(unsigned(position));
    };
    // A moved record keeps its controller: only the mirror follows.
    steps.move = [this](std::size_t from, std::size_t to) {
        FxMapDataController* controller = m_impl->dataMirror[from];
        m_impl->dataMirror.erase(m_impl->dataMirror.begin() + std::ptrdiff_t(from));
        m_impl->dataMirror.insert(m_impl->dataMirror.begin() + std::ptrdiff_t(to), controller);
    };
    steps.removeAll = [this](const std::vector<std::size_t>& positions) { return removeDataControllers(positions); };
    return steps;
}

void FxMapGraphController::replayDatas(const Ptv::Data::ChildChangeList* changes)
{
    if (FxMapGraph* data = m_graph.get()) {
        if (changes)
            m_impl->dataSequence.replay(data->paramsGraphDatas, *changes);
        else
            m_impl->dataSequence.fill(data->paramsGraphDatas);
    }
}

bool FxMapGraphController::removeDataControllers(const std::vector<std::size_t>& positions)
{
    // Records taken out in one edit leave the lists in one pass each; the
    // removals are announced afterwards, in order, at the places the step
    // by step replay would give.
    if (positions.empty() || positions.back() >= m_impl->dataMirror.size())
        return false;
    std::vector<qsizetype> places;
    places.reserve(positions.size());
    for (std::size_t position : positions) {
        FxMapDataController* controller = m_impl->dataMirror[position];
        const qsizetype place =
            qsizetype(position) < m_dataControllers.size() && m_dataControllers.at(qsizetype(position)) == controller
                ? qsizetype(position)
                : m_dataControllers.indexOf(controller);
        if (place < 0 || (!places.empty() && place <= places.back()))
            return false;
        places.push_back(place);
    }
    std::vector<FxMapDataController*> taken;
    taken.reserve(positions.size());
    for (std::size_t position : positions)
        taken.push_back(m_impl->dataMirror[position]);
    fxMapDropPositions(m_impl->dataMirror, positions);
    QList<FxMapDataController*> kept;
    kept.reserve(m_dataControllers.size() - qsizetype(places.size()));
    std::size_t next = 0;
    for (qsizetype i = 0; i < m_dataControllers.size(); ++i) {
        if (next < places.size() && places[next] == i)
            ++next;
        else
            kept.append(m_dataControllers.at(i));
    }
    m_dataControllers.swap(kept);
    m_impl->dataIndexStale = true;
    qDeleteAll(taken);
    // Each announcement may close this controller.
    const Ptv::Core::LifeGuard alive(this);
    for (std::size_t k = 0; k < taken.size() && alive; ++k)
        dataControllerRemoved(unsigned(places[k] - qsizetype(k)));
    return true;
}

Ptv::Data::ChildChangeSequence::Steps FxMapGraphController::nodeSteps()
{
    Ptv::Data::ChildChangeSequence::Steps steps;
    steps.insert = [this](std::size_t at, std::size_t, Ptv::Data::BaseObject* child) {
        auto* node = static_cast<FxMapNode*>(child);
        auto* controller = new FxMapNodeController(FxMapNodeController::FxMapNodeBox(node), this);
        m_impl->nodeMirror.insert(m_impl->nodeMirror.begin() + std::ptrdiff_t(at), controller);
        controller->invalidated.connect(
            boost::signals2::signal<void(const InvalidationContext&)>::slot_type([this](const InvalidationContext&) {
                changed();
            }).track_foreign(m_impl->alive));
        m_impl->created.emplace_back(node);
        // Node controllers are appended, whatever the node's place; the
        // announcement comes last.
        insertNodeController(controller, -1);
    };
    steps.remove = [this](std::size_t at) {
        FxMapNodeController* controller = m_impl->nodeMirror[at];
        m_impl->nodeMirror.erase(m_impl->nodeMirror.begin() + std::ptrdiff_t(at));
        // Node controllers are appended: while no node moved, the list
        // stands in node order and the controller at the mirror's place.
        removeNodeController(controller, int(at));
    };
    steps.move = [this](std::size_t from, std::size_t to) {
        FxMapNodeController* controller = m_impl->nodeMirror[from];
        m_impl->nodeMirror.erase(m_impl->nodeMirror.begin() + std::ptrdiff_t(from));
        m_impl->nodeMirror.insert(m_impl->nodeMirror.begin() + std::ptrdiff_t(to), controller);
    };
    steps.removeAll = [this](const std::vector<std::size_t>& positions) { return removeNodeControllers(positions); };
    return steps;
}

void FxMapGraphController::replayNodes(Ptv::Data::ModificationContext* context,
                                       const Ptv::Data::ChildChangeList* changes)
{
    FxMapGraph* data = m_graph.get();
    if (!data)
        return;
    const auto outcome =
        changes ? m_impl->nodeSequence.replay(data->paramsGraphNodes, *changes) : m_impl->nodeSequence.fill(data->paramsGraphNodes);
    // The replay that brought the controllers in step watches the new
    // nodes' connections, once the nodes that a slot removed again are out.
    if (outcome != Ptv::Data::ChildChangeSequence::Replayed)
        return;
    std::vector<Ptv::Data::DataPointerBox<FxMapNode>> created;
    created.swap(m_impl->created);
    const Ptv::Core::LifeGuard alive(this);
    for (const auto& box : created) {
        FxMapNode* node = box.get();
        if (!node || node->parent() != &data->paramsGraphNodes)
            continue;
        addConnections(context, node->connections, node->uid.value());
        if (!alive)
            return;
    }
    clearAddedNodeControllers();
}

bool FxMapGraphController::removeNodeControllers(const std::vector<std::size_t>& positions)
{
    // Nodes taken out in one edit leave the lists in one pass each.
    if (positions.empty() || positions.back() >= m_impl->nodeMirror.size())
        return false;
    const QList<NodeController*>& list = getNodeControllers();
    std::vector<int> places;
    places.reserve(positions.size());
    for (std::size_t position : positions) {
        NodeController* controller = m_impl->nodeMirror[position];
        const int place = int(position) < int(list.size()) && list.at(qsizetype(position)) == controller
                              ? int(position)
                              : int(list.indexOf(controller));
        if (place < 0 || (!places.empty() && place <= places.back()))
            return false;
        places.push_back(place);
    }
    fxMapDropPositions(m_impl->nodeMirror, positions);
    removeNodeControllersAt(places);
    return true;
}

// ---- Lookups --------------------------------------------------------------------------

FxMapDataController* FxMapGraphController::getDataController(std::uint32_t dataUid) const
{
    if (m_impl->dataIndexStale) {
        m_impl->dataIndex.clear();
        for (FxMapDataController* controller : m_dataControllers)
            m_impl->dataIndex.emplace(controller->getUid(), controller);
        m_impl->dataIndexStale = false;
    }
    const auto found = m_impl->dataIndex.find(dataUid);
    return found == m_impl->dataIndex.end() ? nullptr : found->second;
}

FxMapDataController* FxMapGraphController::getDataController(const FxMapNodeController* node) const
{
    return node ? getDataController(node->getDataUid()) : nullptr;
}

FxMapNodeController* FxMapGraphController::getRootNodeController() const
{
    FxMapGraph* data = m_graph.get();
    if (!data || !data->isAttachedToRoot())
        return nullptr;
    const std::uint32_t root = data->rootNode.value();
    return root == 0 ? nullptr : dynamic_cast<FxMapNodeController*>(findNodeController(root));
}

// ---- Edits ------------------------------------------------------------------------------

void FxMapGraphController::removeNode(NodeController* node, bool bridge)
{
    Ptv::MVXData::Content::Node* data = node ? node->getNodeData() : nullptr;
    if (!data || !data->isAttachedToRoot())
        return;
    runRemoval({node}, bridge, fxMapGraphText("Remove Node"));
}

void FxMapGraphController::removeNodes(const std::vector<NodeController*>& nodes, bool bridge)
{
    std::vector<NodeController*> alive;
    for (NodeController* node : nodes) {
        Ptv::MVXData::Content::Node* data = node ? node->getNodeData() : nullptr;
        if (data && data->isAttachedToRoot())
            alive.push_back(node);
    }
    if (!alive.empty())
        runRemoval(alive, bridge, fxMapGraphText("Remove Nodes"));
}

void FxMapGraphController::runRemoval(const std::vector<NodeController*>& nodes, bool bridge, const QString& undoText)
{
    const GraphBox graph = m_graph;
    ObjectBoxList objects;
    for (NodeController* node : nodes)
        objects.emplace_back(node->getNodeData());
    GraphEdits::run(
        [&graph, &objects, bridge](Ptv::Data::ModificationContext& context) {
            if (!graph)
                return false;
            if (bridge)
                bridgeFxMapObjects(context, *graph, objects);
            removeFxMapObjects(context, *graph, objects);
            return true;
        },
        undoText);
}

void FxMapGraphController::setRootNode(FxMapNodeController* node)
{
    if (node == getRootNodeController())
        return;
    if (!m_graph)
        return;
    const GraphBox graph = m_graph;
    const std::uint32_t uid = node ? node->getRecordedUid() : 0;
    GraphEdits::run(
        [&graph, uid](Ptv::Data::ModificationContext& context) {
            if (!graph)
                return false;
            graph->rootNode.setValue(context, uid);
            return true;
        },
        fxMapGraphText("Set Node as Root"));
}

} // namespace Ptv::MVXDataControl
