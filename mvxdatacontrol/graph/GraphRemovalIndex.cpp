#include "mvxdatacontrol/graph/GraphRemovalIndex.h"

#include <algorithm>
#include <string>

#include "data/ModificationItem.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/Connection.h"
#include "mvxdata/content/GUIObject.h"
#include "mvxdata/content/Graph.h"
#include "mvxdatacontrol/graph/Connections.h"
#include "mvxdatacontrol/resources/GuiObjectController.h"

namespace Ptv::MVXDataControl {

using Ptv::MVXData::Content::CompNode;
using Ptv::MVXData::Content::Connection;
using Ptv::MVXData::Content::GUIObject;
using Ptv::MVXData::Content::Graph;

namespace {

/// The node of the graph whose connection list the connection is in, or
/// null.
CompNode* removalIndexNodeOf(const Connection& connection, const Graph& graph)
{
    const Ptv::Data::BaseObject* list = connection.parent();
    auto* node = list ? dynamic_cast<CompNode*>(list->parent()) : nullptr;
    if (!node || node->parent() != &graph.compNodes)
        return nullptr;
    return list == &node->connections || list == &node->guiConnections ? node : nullptr;
}

/// Every connection of the node, shown or not.
template <class Visit>
void removalIndexEveryConnection(CompNode& node, const Visit& visit)
{
    Ptv::Data::ContainerList<Connection>* const lists[] = {&node.connections, &node.guiConnections};
    for (Ptv::Data::ContainerList<Connection>* list : lists) {
        for (Ptv::Data::BaseObject* child : *list)
            visit(static_cast<Connection*>(child));
    }
}

/// A child put in or taken out of one of the graph's own lists (its nodes,
/// its GUI objects), whose length the index counts; false for a change it
/// cannot follow. A moved child changes nothing the index holds.
template <class Child, class In, class Out>
bool removalIndexFollowChild(const Ptv::Data::ModificationItem& item, std::size_t& count, const In& in,
                             const Out& out)
{
    if (item.type == Ptv::Data::ModificationItem::Moved)
        return true;
    auto* child = dynamic_cast<Child*>(item.child);
    if (!child)
        return false;
    if (item.type == Ptv::Data::ModificationItem::Inserted) {
        ++count;
        in(*child);
        return true;
    }
    if (item.type != Ptv::Data::ModificationItem::Removed)
        return false;
    if (count > 0)
        --count;
    out(*child);
    return true;
}

} // namespace

template <class T>
void GraphRemovalIndex::Entries<T>::clear()
{
    m_byUid.clear();
    m_placeOf.clear();
}

template <class T>
void GraphRemovalIndex::Entries<T>::put(T* object, std::uint32_t uid)
{
    drop(object);
    const std::uint64_t order = m_next++;
    m_byUid[uid].emplace(order, Ptv::Data::DataPointerBox<T>(object));
    m_placeOf.emplace(object, std::pair{uid, order});
}

template <class T>
void GraphRemovalIndex::Entries<T>::drop(const T* object)
{
    const auto place = m_placeOf.find(object);
    if (place == m_placeOf.end())
        return;
    const auto entries = m_byUid.find(place->second.first);
    if (entries != m_byUid.end()) {
        entries->second.erase(place->second.second);
        if (entries->second.empty())
            m_byUid.erase(entries);
    }
    m_placeOf.erase(place);
}

template <class T>
std::vector<T*> GraphRemovalIndex::Entries<T>::under(std::uint32_t uid) const
{
    std::vector<T*> alive;
    const auto entries = m_byUid.find(uid);
    if (entries == m_byUid.end())
        return alive;
    alive.reserve(entries->second.size());
    for (const auto& entry : entries->second) {
        if (T* held = entry.second.get())
            alive.push_back(held);
    }
    return alive;
}

bool GraphRemovalIndex::pinnedUid(const GUIObject& object, std::uint32_t& uid)
{
    const std::string& dependency = object.dependency.value();
    std::string kind;
    return !dependency.empty() && GuiObjectController::parseDependency(dependency, uid, kind);
}

GraphRemovalIndex::GraphRemovalIndex(Graph& graph, bool listening)
    : m_graph(&graph)
    , m_listening(listening)
{
    if (!m_listening)
        return;
    m_listener.connect([this](const Ptv::Data::DataMessage& message) { onChanged(message); });
    graph.compNodes.addListener(m_listener);
    graph.guiObjects.addListener(m_listener);
}

// The listener's entries on the graph's lists end with it (the graph may be
// half destroyed when its controller and this index go).
GraphRemovalIndex::~GraphRemovalIndex() = default;

void GraphRemovalIndex::prepare()
{
    Graph* graph = m_graph.get();
    if (!graph)
        return;
    // Right only when every change heard was an erasure made through it and
    // nothing has changed below the nodes and GUI objects in the running
    // modification (its message has not come yet). An erasure not heard
    // (its modification rolled back) counts as a change.
    const bool right = m_listening && m_right && m_erased.empty() && !graph->compNodes.hasPendingMessage() &&
                       !graph->guiObjects.hasPendingMessage() && graph->compNodes.size() == m_nodeCount &&
                       graph->guiObjects.size() == m_guiObjectCount;
    if (!right)
        walk();
}

void GraphRemovalIndex::walk()
{
    ++m_walks;
    m_readers.clear();
    m_pinned.clear();
    m_erased.clear();
    Graph* graph = m_graph.get();
    if (!graph)
        return;
    m_nodeCount = graph->compNodes.size();
    m_guiObjectCount = graph->guiObjects.size();
    for (Ptv::Data::BaseObject* child : graph->compNodes) {
        visitNodeConnections(*static_cast<CompNode*>(child),
                             [this](Connection* connection) { m_readers.put(connection, connection->connRef.value()); });
    }
    for (Ptv::Data::BaseObject* child : graph->guiObjects) {
        auto* object = static_cast<GUIObject*>(child);
        std::uint32_t uid = 0;
        if (pinnedUid(*object, uid))
            m_pinned.put(object, uid);
    }
    m_right = true;
}

std::vector<Connection*> GraphRemovalIndex::readersOf(std::uint32_t uid) const
{
    return m_readers.under(uid);
}

std::vector<GUIObject*> GraphRemovalIndex::pinnedTo(std::uint32_t uid) const
{
    return m_pinned.under(uid);
}

void GraphRemovalIndex::willErase(Ptv::Data::BaseObject* child)
{
    if (!child)
        return;
    if (auto* connection = dynamic_cast<Connection*>(child)) {
        m_readers.drop(connection);
    } else if (auto* object = dynamic_cast<GUIObject*>(child)) {
        if (Graph* graph = m_graph.get(); graph && object->parent() == &graph->guiObjects && m_guiObjectCount > 0)
            --m_guiObjectCount;
        m_pinned.drop(object);
    } else if (auto* node = dynamic_cast<CompNode*>(child)) {
        if (Graph* graph = m_graph.get(); graph && node->parent() == &graph->compNodes && m_nodeCount > 0)
            --m_nodeCount;
        // Its own connections go with it.
        dropNodeConnections(*node);
    }
    if (m_listening)
        m_erased.insert(child);
}

void GraphRemovalIndex::dropNodeConnections(CompNode& node)
{
    removalIndexEveryConnection(node, [this](Connection* connection) { m_readers.drop(connection); });
}

void GraphRemovalIndex::refreshConnection(Connection* connection)
{
    Graph* graph = m_graph.get();
    CompNode* node = graph && connection ? removalIndexNodeOf(*connection, *graph) : nullptr;
    if (!node) {
        m_readers.drop(connection);
        return;
    }
    // Shown links hide the effective ones of their inputs: the node is read
    // again whole, as the walk reads it.
    if (!node->guiConnections.empty()) {
        refreshNode(*node);
        return;
    }
    m_readers.put(connection, connection->connRef.value());
}

void GraphRemovalIndex::refreshNode(CompNode& node)
{
    dropNodeConnections(node);
    Graph* graph = m_graph.get();
    if (!graph || node.parent() != &graph->compNodes)
        return;
    visitNodeConnections(node,
                         [this](Connection* connection) { m_readers.put(connection, connection->connRef.value()); });
}

void GraphRemovalIndex::refreshGuiObject(GUIObject* object)
{
    Graph* graph = m_graph.get();
    std::uint32_t uid = 0;
    if (graph && object->parent() == &graph->guiObjects && pinnedUid(*object, uid))
        m_pinned.put(object, uid);
    else
        m_pinned.drop(object);
}

bool GraphRemovalIndex::follow(const Ptv::Data::ModificationItem& item)
{
    Graph* graph = m_graph.get();
    if (!graph || !item.object)
        return false;
    const bool inserted = item.type == Ptv::Data::ModificationItem::Inserted;
    const bool removed = item.type == Ptv::Data::ModificationItem::Removed;
    const bool moved = item.type == Ptv::Data::ModificationItem::Moved;
    // A removed child is kept by the modification's history until its
    // messages are delivered: it can still be read here.
    if (item.object == &graph->compNodes) {
        return removalIndexFollowChild<CompNode>(
            item, m_nodeCount, [this](CompNode& node) { refreshNode(node); },
            [this](CompNode& node) { dropNodeConnections(node); });
    }
    if (item.object == &graph->guiObjects) {
        return removalIndexFollowChild<GUIObject>(
            item, m_guiObjectCount, [this](GUIObject& object) { refreshGuiObject(&object); },
            [this](GUIObject& object) { m_pinned.drop(&object); });
    }
    // Below a node or a GUI object: what changed, and under which of them.
    Connection* connection = nullptr;
    for (Ptv::Data::BaseObject* at = item.object; at; at = at->parent()) {
        if (at->parent() == &graph->guiObjects) {
            if (auto* object = dynamic_cast<GUIObject*>(at))
                refreshGuiObject(object);
            return true;
        }
        if (at->parent() == &graph->compNodes) {
            auto* node = dynamic_cast<CompNode*>(at);
            if (!node)
                return false;
            if (connection) {
                // A link changed: its source, its input.
                refreshConnection(connection);
                if (connection->parent() == &node->guiConnections)
                    refreshNode(*node);
                return true;
            }
            if (item.object != &node->connections && item.object != &node->guiConnections)
                return true; // parameters, place, outputs: no link of the index
            if (moved)
                return true;
            auto* child = dynamic_cast<Connection*>(item.child);
            if (!child || !(inserted || removed))
                return false;
            if (item.object == &node->guiConnections || !node->guiConnections.empty()) {
                m_readers.drop(child);
                refreshNode(*node);
            } else if (inserted) {
                refreshConnection(child);
            } else {
                m_readers.drop(child);
            }
            return true;
        }
        if (!connection)
            connection = dynamic_cast<Connection*>(at);
    }
    // Outside the graph's lists now (taken out later in the modification):
    // a connection goes from the index; anything else below a node taken
    // out went with it.
    if (connection)
        m_readers.drop(connection);
    return true;
}

void GraphRemovalIndex::onChanged(const Ptv::Data::DataMessage& message)
{
    if (!m_right)
        return;
    if (message.items.empty() && message.has(Ptv::Data::MessageKind::ChildChanges)) {
        m_right = false;
        m_erased.clear();
        return;
    }
    for (const Ptv::Data::ModificationItem* item : message.items) {
        if (item->type == Ptv::Data::ModificationItem::Removed && item->moved == 0) {
            const auto found = m_erased.find(item->child);
            if (found != m_erased.end()) {
                m_erased.erase(found);
                continue;
            }
        }
        if (!follow(*item)) {
            // A change it cannot follow: walk again.
            m_right = false;
            m_erased.clear();
            return;
        }
    }
}

} // namespace Ptv::MVXDataControl
