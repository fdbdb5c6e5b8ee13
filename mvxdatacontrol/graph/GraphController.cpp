#include "mvxdatacontrol/graph/GraphController.h"

#include <algorithm>

#include <QScopeGuard>

#include "core/LifeGuard.h"
#include "data/AttachedListener.h"
#include "data/DataMessage.h"
#include "data/ModificationContext.h"
#include "data/ModificationEndHooks.h"
#include "mvxdata/content/Connection.h"
#include "mvxdata/content/Node.h"
#include "mvxdatacontrol/graph/BaseNodeController.h"
#include "mvxdatacontrol/graph/ConnectionController.h"
#include "mvxdatacontrol/graph/ConnectionsListener.h"
#include "mvxdatacontrol/graph/CreateLinkCommand.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"
#include "mvxdatacontrol/graph/RemoveLinkCommand.h"

namespace Ptv::MVXDataControl {

using Ptv::MVXData::Content::Connection;
using Ptv::MVXData::Content::ConnectionList;

GraphController::GraphController() = default;

GraphController::~GraphController()
{
    // The removed node controllers go first (no link reaches them any
    // more), then the links: a link controller unlinks connectors that
    // belong to the node controllers, which must still be alive then.
    close();
    for (LinkEntry& entry : m_links) {
        delete entry.link;
        entry.link = nullptr;
    }
    m_links.clear();
    qDeleteAll(m_leavingLinks);
    m_leavingLinks.clear();
    m_linkIndex.clear();
    for (auto& [key, watch] : m_watched) {
        watch.forget();
        ConnectionList* list = watch.list.get();
        if (list && list->isAttachedToRoot()) {
            if (auto* listener = Ptv::Data::findAttachedListener<ConnectionsListener>(list)) {
                list->removeListener(listener);
                delete listener;
            }
        }
    }
    m_watched.clear();
    const QList<NodeController*> nodes = m_nodes;
    m_nodes.clear();
    ++m_nodeListVersion;
    m_byUid.clear();
    m_uidOf.clear();
    for (NodeController* node : nodes) {
        if (auto* base = dynamic_cast<BaseNodeController*>(node))
            base->setClosing();
    }
    qDeleteAll(nodes);
}

// ---- Node controllers --------------------------------------------------------

void GraphController::indexNode(NodeController* controller)
{
    const std::uint32_t uid = controller->getNodeUid();
    m_uidOf[controller] = uid;
    auto& bucket = m_byUid[uid];
    bucket.push_back(controller);
    if (bucket.size() > 1) {
        // Several nodes share the uid: keep the bucket in list order so that
        // the first in the list is found.
        boost::container::small_vector<NodeController*, 1> ordered;
        for (NodeController* node : m_nodes) {
            if (std::find(bucket.begin(), bucket.end(), node) != bucket.end())
                ordered.push_back(node);
        }
        bucket.swap(ordered);
    }
}

void GraphController::unindexNode(NodeController* controller)
{
    const std::uint32_t* known = m_uidOf.find(controller);
    if (!known)
        return;
    const std::uint32_t uid = *known;
    if (auto* nodes = m_byUid.find(uid)) {
        nodes->erase(std::remove(nodes->begin(), nodes->end(), controller), nodes->end());
        if (nodes->empty())
            m_byUid.erase(uid);
    }
    m_uidOf.erase(controller);
}

GraphController::LinkList GraphController::linksOfNode(std::uint32_t uid) const
{
    // A copy: the links told about a node may leave the index meanwhile.
    const auto* links = m_linksByNode.find(uid);
    return links ? LinkList(links->links.begin() + std::ptrdiff_t(links->head), links->links.end()) : LinkList();
}

void GraphController::reindexNodeController(NodeController* controller)
{
    if (!m_uidOf.contains(controller))
        return;
    unindexNode(controller);
    indexNode(controller);
    tellLinksOfNode(controller->getNodeUid(), &ConnectionController::onNodeControllerInserted, controller);
}

void GraphController::insertNodeController(NodeController* controller, int index)
{
    int position = index;
    if (position < 0 || position >= int(m_nodes.size())) {
        position = int(m_nodes.size());
        m_nodes.append(controller);
    } else {
        m_nodes.insert(position, controller);
    }
    ++m_nodeListVersion;
    m_added.append(controller);
    indexNode(controller);
    const Ptv::Core::LifeGuard alive(this);
    tellLinksOfNode(controller->getNodeUid(), &ConnectionController::onNodeControllerInserted, controller);
    if (!alive)
        return;
    // Last: a slot may remove the node again or close this controller.
    nodeInserted(std::uint32_t(position));
}

void GraphController::retireNodeController(NodeController* controller)
{
    const std::uint32_t* known = m_uidOf.find(controller);
    const std::uint32_t uid = known ? *known : controller->getNodeUid();
    unindexNode(controller);
    const Ptv::Core::LifeGuard alive(this);
    tellLinksOfNode(uid, &ConnectionController::onNodeControllerRemoved, controller);
    if (alive)
        deferDeletion(controller);
}

void GraphController::tellLinksOfNode(std::uint32_t uid, void (ConnectionController::*tell)(NodeController*),
                                      NodeController* controller)
{
    // A link's ends announce what they gained or lost, and a slot may end
    // links, the node or this controller: each link is told only while it
    // and this controller live.
    const LinkList links = linksOfNode(uid);
    std::vector<Ptv::Core::LifeGuard> alive;
    alive.reserve(links.size());
    for (const ConnectionController* link : links)
        alive.emplace_back(link->lifeMark());
    const Ptv::Core::LifeGuard self(this);
    for (std::size_t i = 0; i < links.size() && self; ++i) {
        if (alive[i])
            (links[i]->*tell)(controller);
    }
}

void GraphController::deferDeletion(NodeController* controller)
{
    m_pendingDeletion.push_back(controller);
    if (m_pendingDeletion.size() == 1) {
        Ptv::Data::ModificationEndHooks::defer([this, alive = Ptv::Core::LifeGuard(this)] {
            if (alive)
                flushPendingDeletions();
        });
    }
}

void GraphController::close()
{
    m_closing = true;
    flushPendingDeletions();
}

void GraphController::flushPendingDeletions()
{
    std::vector<NodeController*> pending;
    pending.swap(m_pendingDeletion);
    for (NodeController* controller : pending) {
        if (m_closing) {
            if (auto* base = dynamic_cast<BaseNodeController*>(controller))
                base->setClosing();
        }
        delete controller;
    }
}

void GraphController::removeNodeController(NodeController* controller, int likelyIndex)
{
    const int index = likelyIndex >= 0 && likelyIndex < int(m_nodes.size()) && m_nodes.at(likelyIndex) == controller
                          ? likelyIndex
                          : int(m_nodes.indexOf(controller));
    if (index >= 0)
        removeNodeControllerAt(index);
}

bool GraphController::removeNodeControllersAt(const std::vector<int>& indices)
{
    for (std::size_t k = 0; k < indices.size(); ++k) {
        if (indices[k] < 0 || indices[k] >= int(m_nodes.size()) || (k > 0 && indices[k] <= indices[k - 1]))
            return false;
    }
    if (indices.empty())
        return true;
    std::vector<NodeController*> taken;
    taken.reserve(indices.size());
    for (const int index : indices)
        taken.push_back(m_nodes.at(index));
    // The controllers after the first one taken close up in place: a
    // removal near the end of a long list moves little, and a few removals
    // move the rest of the list in one block each.
    if (indices.size() <= 8) {
        for (auto it = indices.rbegin(); it != indices.rend(); ++it)
            m_nodes.removeAt(*it);
    } else {
        qsizetype write = indices.front();
        std::size_t next = 0;
        for (qsizetype read = indices.front(); read < m_nodes.size(); ++read) {
            if (next < indices.size() && indices[next] == read)
                ++next;
            else
                m_nodes[write++] = m_nodes.at(read);
        }
        m_nodes.resize(write);
    }
    ++m_nodeListVersion;
    for (NodeController* controller : taken)
        retireNodeController(controller);
    if (!m_added.isEmpty()) {
        // Controllers that came and went in one delivery (a slot removed
        // them again) are not announced as added.
        const std::unordered_set<const NodeController*> gone(taken.begin(), taken.end());
        m_added.removeIf([&gone](const NodeController* node) { return gone.count(node) != 0; });
    }
    const Ptv::Core::LifeGuard alive(this);
    for (std::size_t k = 0; k < taken.size() && alive; ++k) {
        // The place the controller had once the ones before it were gone.
        nodeRemoved(std::uint32_t(indices[k] - int(k)));
    }
    return true;
}

void GraphController::removeNodeControllerAt(int index)
{
    if (index < 0 || index >= int(m_nodes.size()))
        return;
    NodeController* controller = m_nodes.at(index);
    m_nodes.removeAt(index);
    ++m_nodeListVersion;
    retireNodeController(controller);
    // A controller that came and went in one delivery (a slot removed it
    // again) is not announced as added.
    if (!m_added.isEmpty())
        m_added.removeOne(controller);
    // Last: a slot may close this controller.
    nodeRemoved(std::uint32_t(index));
}

void GraphController::moveNodeController(int from, int to)
{
    if (from < 0 || to < 0 || from >= int(m_nodes.size()) || to >= int(m_nodes.size()) || from == to)
        return;
    NodeController* controller = m_nodes.at(from);
    m_nodes.move(from, to);
    ++m_nodeListVersion;
    // Nodes sharing a uid are found first in list order.
    unindexNode(controller);
    indexNode(controller);
}

std::vector<QPointer<NodeController>> GraphController::guarded(const QList<NodeController*>& controllers)
{
    return std::vector<QPointer<NodeController>>(controllers.begin(), controllers.end());
}

NodeController* GraphController::findNodeController(std::uint32_t uid) const
{
    const auto* found = m_byUid.find(uid);
    return !found || found->empty() ? nullptr : found->front();
}

// ---- Links --------------------------------------------------------------------

void GraphController::registerLink(ConnectionController* link)
{
    // Each link registers once, when it is made: it is filed under each of
    // its node uids once (a link from a node to itself, once), without a
    // search of the node's links.
    m_linksByNode[link->getSourceNodeUid()].links.push_back(link);
    if (link->getTargetNodeUid() != link->getSourceNodeUid())
        m_linksByNode[link->getTargetNodeUid()].links.push_back(link);
}

void GraphController::unregisterLink(ConnectionController* link)
{
    for (const std::uint32_t uid : {link->getSourceNodeUid(), link->getTargetNodeUid()}) {
        NodeLinks* entry = m_linksByNode.find(uid);
        if (!entry)
            continue;
        auto& links = entry->links;
        // Looked for from both ends: the links of a node usually leave in
        // the order they came, or the other way round.
        std::size_t found = links.size();
        for (std::size_t front = entry->head, back = links.size(); front < back; ++front) {
            if (links[front] == link) {
                found = front;
                break;
            }
            if (links[--back] == link) {
                found = back;
                break;
            }
        }
        if (found == entry->head && found < links.size()) {
            links[found] = nullptr;
            ++entry->head;
            if (entry->head * 2 >= links.size()) {
                links.erase(links.begin(), links.begin() + std::ptrdiff_t(entry->head));
                entry->head = 0;
            }
        } else if (found + 1 == links.size()) {
            links.pop_back();
        } else if (found < links.size()) {
            links.erase(links.begin() + std::ptrdiff_t(found));
        }
        if (entry->head == links.size())
            m_linksByNode.erase(uid);
    }
}

int GraphController::countLinks(const ConnectorController* connector) const
{
    int count = 0;
    for (const LinkEntry& entry : m_links) {
        if (entry.link && (static_cast<const ConnectorController*>(entry.link->getOutputConnector()) == connector ||
                           static_cast<const ConnectorController*>(entry.link->getInputConnector()) == connector))
            ++count;
    }
    return count;
}

std::vector<ConnectionController*> GraphController::getLinks() const
{
    std::vector<ConnectionController*> links;
    links.reserve(m_links.size());
    for (const LinkEntry& entry : m_links)
        links.push_back(entry.link);
    return links;
}

std::list<GraphController::LinkEntry>::iterator GraphController::findLink(const ConnectionListBox& list,
                                                                           std::uint32_t key)
{
    const auto* found = m_linkIndex.find({list.get(), key});
    return found ? *found : m_links.end();
}

std::uint64_t GraphController::linkIndex(std::list<LinkEntry>::const_iterator entry) const
{
    return std::uint64_t(std::distance(m_links.cbegin(), entry));
}

void GraphController::addConnections(Ptv::Data::ModificationContext* context, ConnectionList& list,
                                     std::uint32_t nodeUid)
{
    ConnectionsListener* listener = Ptv::Data::findOrAttachListener<ConnectionsListener>(
        &list, [&list] { return new ConnectionsListener(list); });
    listener->resynchronize();
    listener->setNodeUid(nodeUid);
    const ConnectionListBox box(&list);
    // The watch is brought up to date before any link is made: a list that
    // left the graph and came back (undo of a removal) got a new listener,
    // and the one the watch remembers is gone.
    Watch& watch = m_watched[&list];
    const bool fresh = watch.listener != listener || watch.list.get() != &list || !watch.reaches();
    if (fresh) {
        watch.forget();
        watch.list = box;
        watch.listener = listener;
        watch.alive = listener;
    }
    // Each new link is announced, and a slot may close this controller
    // (whose end takes the listener too).
    const Ptv::Core::LifeGuard alive(this);
    for (std::uint32_t i = 0; i < listener->connectionCount(); ++i) {
        const std::uint32_t key = listener->connectionIdAt(i);
        if (findLink(box, key) == m_links.end())
            addConnection(box, context, key);
        if (!alive)
            return;
    }
    if (fresh)
        watch.follow(this, box, listener);
}

bool GraphController::Watch::reaches() const
{
    if (!listener || !alive)
        return false;
    return direct ? listener->watcher() == this : !connections.empty() && connections.front().connected();
}

void GraphController::Watch::follow(GraphController* owner, const ConnectionListBox& watched,
                                    ConnectionsListener* followed)
{
    controller = owner;
    list = watched;
    listener = followed;
    alive = followed;
    if (!followed->watcher()) {
        // The usual case: the listener calls the watch itself, with no
        // signal connections to make, to call or to free.
        followed->setWatcher(this);
        direct = true;
        return;
    }
    direct = false;
    GraphController* graph = owner;
    const ConnectionListBox box = watched;
    connections.emplace_back(followed->connectionAdded.connect(
        [graph, box](Ptv::Data::ModificationContext& context, std::uint32_t key) {
            graph->addConnection(box, &context, key);
        }));
    connections.emplace_back(followed->connectionRemoved.connect(
        [graph, box](Ptv::Data::ModificationContext& context, std::uint32_t key) {
            graph->removeConnection(box, &context, key);
        }));
    connections.emplace_back(followed->connectionChanged.connect(
        [graph, box](const Ptv::Data::DataMessage& message, const ConnectionDataInfo& before,
                     const ConnectionDataInfo& after, std::uint32_t key) {
            graph->connectionChanged(box, message, before, after, key);
        }));
}

void GraphController::Watch::forget()
{
    connections.clear();
    if (direct && alive && listener->watcher() == this)
        listener->setWatcher(nullptr);
    direct = false;
}

void GraphController::Watch::onConnectionAdded(Ptv::Data::ModificationContext& context, std::uint32_t id)
{
    controller->addConnection(list, &context, id);
}

void GraphController::Watch::onConnectionRemoved(Ptv::Data::ModificationContext& context, std::uint32_t id)
{
    controller->removeConnection(list, &context, id);
}

void GraphController::Watch::onConnectionChanged(const Ptv::Data::DataMessage& message,
                                                 const ConnectionDataInfo& before, const ConnectionDataInfo& after,
                                                 std::uint32_t id)
{
    controller->connectionChanged(list, message, before, after, id);
}

void GraphController::applyLinkDisplayType(Ptv::Data::ModificationContext& context, const ConnectionListBox& list,
                                           ConnectionController* link)
{
    ConnectionList* connections = list.get();
    if (!connections)
        return;
    BaseNodeController* source = link->getSourceNodeController();
    BaseNodeController* target = link->getTargetNodeController();
    std::uint32_t wanted = 0;
    if (source && target && source->isPassthrough() && target->isPassthrough()) {
        auto* sourceNode = source->getNodeData();
        if (sourceNode && !sourceNode->userId.value().empty())
            wanted = 1;
    }
    for (const Ptv::Data::ModificationItem& item : context.items()) {
        if (item.type != Ptv::Data::ModificationItem::Inserted || item.object != connections)
            continue;
        auto* connection = dynamic_cast<Connection*>(item.child);
        if (!connection || connection->parent() != connections ||
            connection->identifier.value() != link->getIdentifier())
            continue;
        if (connection->displayType.value() != wanted)
            connection->displayType.setValue(context, wanted);
        return;
    }
}

void GraphController::addConnection(const ConnectionListBox& list, Ptv::Data::ModificationContext* context,
                                    std::uint32_t key)
{
    // A remembered listener counts only while its signals still reach us:
    // the list's listeners go when the list leaves the graph.
    const auto watch = m_watched.find(list.get());
    ConnectionsListener* listener = nullptr;
    if (watch != m_watched.end() && watch->second.reaches())
        listener = watch->second.listener;
    if (!listener)
        listener = Ptv::Data::findAttachedListener<ConnectionsListener>(list.get());
    if (!listener || !listener->hasConnection(key) || findLink(list, key) != m_links.end())
        return;
    auto* link = new ConnectionController(this, listener->connectionInfoById(key));
    const std::uint64_t index = m_links.size();
    const auto entry = m_links.insert(m_links.end(), LinkEntry{list, link, key});
    m_linkIndex[{list.get(), key}] = entry;
    if (context && !context->items().empty() && context->mode() == Ptv::Data::ModificationContext::CommandMode)
        applyLinkDisplayType(*context, list, link);
    // Each announcement may close this controller (and with it the link),
    // or end the link: its ends are announced once it is filed.
    const Ptv::Core::LifeGuard alive(this);
    const Ptv::Core::LifeGuard linkAlive(link->lifeMark());
    link->connectEnds();
    if (!alive || !linkAlive)
        return;
    linkInserted(index);
    if (alive && context) {
        if (BaseNodeController* source = link->getSourceNodeController())
            source->notifyOutputConnectionAdded(context, link);
        if (!alive)
            return;
        if (BaseNodeController* target = link->getTargetNodeController())
            target->notifyInputConnectionAdded(context, link);
    }
    // No member call on a controller a slot ended.
    if (alive)
        announceLinksChanged(alive);
}

void GraphController::announceLinksChanged(const Ptv::Core::LifeGuard& alive)
{
    linksChanged();
    if (alive)
        graphChanged();
}

void GraphController::removeConnection(const ConnectionListBox& list, Ptv::Data::ModificationContext* context,
                                       std::uint32_t key)
{
    const auto entry = findLink(list, key);
    if (entry == m_links.end())
        return;
    ConnectionController* link = entry->link;
    // Each announcement may close this controller, which then deletes the
    // link with its list, or end the link.
    const Ptv::Core::LifeGuard alive(this);
    const Ptv::Core::LifeGuard linkAlive(link->lifeMark());
    // The link leaves also when a slot throws: the connection is gone from
    // the data, and the edit's rollback brings it back as a new one.
    bool left = false;
    const auto leave = [&] {
        if (left || !alive || !linkAlive)
            return false;
        left = true;
        // Looked up again: a slot's edit may have changed the links meanwhile.
        const auto current = findLink(list, key);
        if (current == m_links.end() || current->link != link)
            return false;
        m_linkIndex.erase({current->list.get(), key});
        m_links.erase(current);
        delete link;
        return true;
    };
    const auto onThrow = qScopeGuard([&leave] { leave(); });
    if (!linkRemoved.empty())
        linkRemoved(linkIndex(entry));
    if (!alive)
        return;
    if (BaseNodeController* source = link->getSourceNodeController())
        source->notifyOutputConnectionRemoved(context, link);
    if (!alive)
        return;
    if (BaseNodeController* target = link->getTargetNodeController())
        target->notifyInputConnectionRemoved(context, link);
    if (!alive || !linkAlive)
        return;
    link->disconnectEnds();
    // No member call on a controller a slot ended.
    if (leave())
        announceLinksChanged(alive);
}

void GraphController::connectionChanged(const ConnectionListBox& list, const Ptv::Data::DataMessage& message,
                                        const ConnectionDataInfo& before, const ConnectionDataInfo& after,
                                        std::uint32_t key)
{
    const auto entry = findLink(list, key);
    if (entry == m_links.end())
        return;
    if (before.identifier == after.identifier && before.connRef == after.connRef &&
        before.connRefOutput == after.connRefOutput)
        return;
    // Any change of the link's ends makes a new link controller: the old one
    // found its connectors with the old values.
    ConnectionController* old = entry->link;
    ConnectionDataInfo info = after;
    info.nodeUid = old->getTargetNodeUid();
    ConnectionController* link = new ConnectionController(this, info);
    entry->link = link;
    // The old link is filed with the leaving ones, which this controller
    // deletes with its links should a slot close it.
    m_leavingLinks.push_back(old);
    const std::uint64_t index = (!linkRemoved.empty() || !linkInserted.empty()) ? linkIndex(entry) : 0;
    const Ptv::Core::LifeGuard alive(this);
    link->connectEnds();
    if (!alive)
        return;
    if (!linkRemoved.empty())
        linkRemoved(index);
    if (!alive)
        return;
    if (BaseNodeController* source = old->getSourceNodeController())
        source->notifyOutputConnectionRemoved(message.context, old);
    if (!alive)
        return;
    if (BaseNodeController* target = old->getTargetNodeController())
        target->notifyInputConnectionRemoved(message.context, old);
    if (!alive)
        return;
    old->disconnectEnds();
    if (!alive)
        return;
    m_leavingLinks.erase(std::find(m_leavingLinks.begin(), m_leavingLinks.end(), old));
    delete old;
    // Looked up again: a slot's edit may have changed the links meanwhile.
    const auto current = findLink(list, key);
    if (current == m_links.end() || current->link != link)
        return;
    linkInserted(index);
    if (!alive)
        return;
    if (message.context) {
        if (BaseNodeController* source = link->getSourceNodeController())
            source->notifyOutputConnectionAdded(message.context, link);
        if (!alive)
            return;
        if (BaseNodeController* target = link->getTargetNodeController())
            target->notifyInputConnectionAdded(message.context, link);
    }
    // No member call on a controller a slot ended.
    if (alive)
        announceLinksChanged(alive);
}

// ---- Static operations -----------------------------------------------------------

bool GraphController::createLink(OutputConnectorController* output, InputConnectorController* input)
{
    return CreateLinkCommand().execute(output, input);
}

bool GraphController::removeLink(ConnectorController* a, ConnectorController* b)
{
    return RemoveLinkCommand().execute(a, b);
}

bool GraphController::referencesGraph(const GraphController* graph, const GraphController* target)
{
    if (!graph || !target)
        return false;
    if (graph == target)
        return true;
    std::vector<const GraphController*> toVisit;
    toVisit.reserve(128);
    std::unordered_set<const GraphController*> seen{graph};
    const GraphController* current = graph;
    std::size_t next = 0;
    for (;;) {
        for (NodeController* node : current->getNodeControllers()) {
            const GraphController* referenced = node->getReferencedGraphController();
            if (!referenced)
                continue;
            if (referenced == target)
                return true;
            if (seen.insert(referenced).second)
                toVisit.push_back(referenced);
        }
        if (next >= toVisit.size())
            return false;
        current = toVisit[next++];
    }
}

} // namespace Ptv::MVXDataControl
