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

/// Drops the entry of the object and the entries of objects gone.
template <class T>
void removalIndexDrop(std::vector<Ptv::Data::DataPointerBox<T>>& entries, const T* entry)
{
    std::erase_if(entries, [entry](const Ptv::Data::DataPointerBox<T>& box) {
        const T* held = box.get();
        return !held || held == entry;
    });
}

template <class T>
std::vector<T*> removalIndexAlive(const std::vector<Ptv::Data::DataPointerBox<T>>& entries)
{
    std::vector<T*> alive;
    alive.reserve(entries.size());
    for (const Ptv::Data::DataPointerBox<T>& box : entries) {
        if (T* held = box.get())
            alive.push_back(held);
    }
    return alive;
}

} // namespace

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
        visitNodeConnections(*static_cast<CompNode*>(child), [this](Connection* connection) {
            m_readers[connection->connRef.value()].emplace_back(connection);
        });
    }
    for (Ptv::Data::BaseObject* child : graph->guiObjects) {
        auto* object = static_cast<GUIObject*>(child);
        std::uint32_t uid = 0;
        if (pinnedUid(*object, uid))
            m_pinned[uid].emplace_back(object);
    }
    m_right = true;
}

std::vector<Connection*> GraphRemovalIndex::readersOf(std::uint32_t uid) const
{
    const auto found = m_readers.find(uid);
    return found == m_readers.end() ? std::vector<Connection*>() : removalIndexAlive(found->second);
}

std::vector<GUIObject*> GraphRemovalIndex::pinnedTo(std::uint32_t uid) const
{
    const auto found = m_pinned.find(uid);
    return found == m_pinned.end() ? std::vector<GUIObject*>() : removalIndexAlive(found->second);
}

void GraphRemovalIndex::forgetConnection(Connection* connection)
{
    const auto found = m_readers.find(connection->connRef.value());
    if (found == m_readers.end())
        return;
    removalIndexDrop(found->second, connection);
    if (found->second.empty())
        m_readers.erase(found);
}

void GraphRemovalIndex::willErase(Ptv::Data::BaseObject* child)
{
    if (!child)
        return;
    if (auto* connection = dynamic_cast<Connection*>(child)) {
        forgetConnection(connection);
    } else if (auto* object = dynamic_cast<GUIObject*>(child)) {
        if (Graph* graph = m_graph.get(); graph && object->parent() == &graph->guiObjects && m_guiObjectCount > 0)
            --m_guiObjectCount;
        std::uint32_t uid = 0;
        if (pinnedUid(*object, uid)) {
            const auto found = m_pinned.find(uid);
            if (found != m_pinned.end()) {
                removalIndexDrop(found->second, object);
                if (found->second.empty())
                    m_pinned.erase(found);
            }
        }
    } else if (auto* node = dynamic_cast<CompNode*>(child)) {
        if (Graph* graph = m_graph.get(); graph && node->parent() == &graph->compNodes && m_nodeCount > 0)
            --m_nodeCount;
        // Its own connections go with it.
        visitNodeConnections(*node, [this](Connection* connection) { forgetConnection(connection); });
    }
    if (m_listening)
        m_erased.insert(child);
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
        // Any other change below the nodes or GUI objects: walk again.
        m_right = false;
        m_erased.clear();
        return;
    }
}

} // namespace Ptv::MVXDataControl
