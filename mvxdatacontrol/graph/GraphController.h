#pragma once

#include <cstdint>
#include <list>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/LazySignal.h"
#include <boost/container/small_vector.hpp>
#include <boost/signals2/trackable.hpp>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include "data/DataPointerBox.h"
#include "data/ListenerBase.h"
#include "mvxdatacontrol/graph/ConnectionsWatcher.h"
#include "mvxdatacontrol/graph/OpenHashIndex.h"
#include "mvxdatacontrol/graph/VariableMemo.h"

namespace Ptv::Core {
class LifeGuard;
}

namespace Ptv::Data {
class DataMessage;
class ModificationContext;
} // namespace Ptv::Data

namespace Ptv::MVXData::Content {
class ConnectionList;
}

namespace Ptv::MVXDataControl {

class AttributesController;
class ConnectionController;
class ConnectionsListener;
class ConnectorController;
class InputConnectorController;
class NodeController;
class OutputConnectorController;
struct ConnectionDataInfo;

/// Common base of the controllers of every graph kind: the node
/// controllers (one per node, found by uid through an index), the link
/// controllers (one per connection of the watched nodes) and the index
/// signals that announce changes of both.
class GraphController : public QObject, public boost::signals2::trackable
{
public:
    using ConnectionListBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::ConnectionList>;

    GraphController();
    ~GraphController() override;

    virtual QString getIdentifier() const { return {}; }
    virtual QString getLabel() const { return {}; }
    virtual QString getDescription() const { return {}; }
    virtual void setIdentifier(const QString&) {}
    virtual void setLabel(const QString&) {}
    virtual void removeNode(NodeController* node, bool keepFlow) = 0;
    virtual AttributesController* getAttributesController() const { return nullptr; }
    virtual void clearAddedNodeControllers() { m_added.clear(); }

    // ---- Node controllers ------------------------------------------------
    /// Inserts before the element at the index (appends for a negative index
    /// or one not below the count), lets the links that name the node take
    /// it, and announces the final position.
    void insertNodeController(NodeController* controller, int index);
    /// Takes the controller out of the list: the links let go of it and it
    /// is filed for deletion (once the running modification has ended, or
    /// with this controller) before its removal is announced, so that a
    /// slot may close this controller. A caller that knows where the
    /// controller probably stands gives that index: it is tried before the
    /// list is searched.
    void removeNodeController(NodeController* controller, int likelyIndex = -1);
    /// The same with the controller's known position.
    void removeNodeControllerAt(int index);
    /// Moves the controller at `from` so that it stands at `to` (positions
    /// after the move), as a list move of its node does; out of range does
    /// nothing.
    void moveNodeController(int from, int to);
    /// Takes out the controllers at the indices (strictly increasing, all
    /// in range) with one pass over the list, lets the links go of them and
    /// files them for deletion, then announces each removal as
    /// removeNodeControllerAt would have, one after the other (no more once
    /// a slot closed this controller). Answers false, removing nothing,
    /// when the indices are not of that form.
    bool removeNodeControllersAt(const std::vector<int>& indices);
    /// Node controllers taken out of the graph and not yet deleted.
    std::size_t pendingDeletionCount() const { return m_pendingDeletion.size(); }
    /// The first controller in list order whose node has the uid, or null.
    NodeController* findNodeController(std::uint32_t uid) const;
    const QList<NodeController*>& getNodeControllers() const { return m_nodes; }
    /// Whether the controller stands in the node list (it was not taken out
    /// since it came in).
    bool holdsNodeController(const NodeController* controller) const { return m_uidOf.contains(controller); }
    /// The controllers held weakly, in order: a loop that calls out to each
    /// passes over those that a slot deleted meanwhile.
    static std::vector<QPointer<NodeController>> guarded(const QList<NodeController*>& controllers);
    /// Grows whenever a node controller enters or leaves the list: answers
    /// kept about the list hold while it is unchanged.
    std::uint64_t getNodeListVersion() const { return m_nodeListVersion; }
    /// The controllers inserted since the list was last cleared that are
    /// still in the graph.
    const QList<NodeController*>& getAddedNodeControllers() const { return m_added; }
    /// Files the controller under its node's current uid (after a uid change).
    void reindexNodeController(NodeController* controller);

    // ---- Links -------------------------------------------------------------
    /// Number of link controllers one of whose connectors is `connector`.
    int countLinks(const ConnectorController* connector) const;
    std::size_t linkCount() const { return m_links.size(); }
    /// The link controllers in creation order.
    std::vector<ConnectionController*> getLinks() const;

    /// "Connect Nodes": false when a connector is missing, both belong to
    /// one node, or the edit did not run.
    static bool createLink(OutputConnectorController* output, InputConnectorController* input);
    /// "Disconnect Nodes": removes the link between the two connectors.
    static bool removeLink(ConnectorController* a, ConnectorController* b);
    /// True when the target is the graph or is reached through instances.
    static bool referencesGraph(const GraphController* graph, const GraphController* target);

    /// Link controllers register here so that node controllers entering and
    /// leaving the graph reach exactly the links that name their uid.
    void registerLink(ConnectionController* link);
    void unregisterLink(ConnectionController* link);

    Ptv::Core::LazySignal<void(std::uint32_t)> nodeInserted;
    Ptv::Core::LazySignal<void(std::uint32_t)> nodeRemoved;
    Ptv::Core::LazySignal<void(std::uint64_t)> linkInserted;
    Ptv::Core::LazySignal<void(std::uint64_t)> linkRemoved;
    Ptv::Core::LazySignal<void()> identifierChanged;
    Ptv::Core::LazySignal<void()> labelChanged;
    Ptv::Core::LazySignal<void()> descriptionChanged;
    Ptv::Core::LazySignal<void()> linksChanged;
    /// Something the graph shows changed: a link was made or removed, or
    /// (per graph kind) its output node or a node's display.
    Ptv::Core::LazySignal<void()> graphChanged;

protected:
    /// Starts this controller's end (derived destructors call it first):
    /// the node controllers leave without a last invalidation from now on,
    /// and those taken out of the list are deleted now.
    void close();

    /// Starts watching a node's connection list (creates the link
    /// controllers of its connections).
    void addConnections(Ptv::Data::ModificationContext* context, Ptv::MVXData::Content::ConnectionList& list,
                        std::uint32_t nodeUid);
    void addConnection(const ConnectionListBox& list, Ptv::Data::ModificationContext* context, std::uint32_t key);
    void removeConnection(const ConnectionListBox& list, Ptv::Data::ModificationContext* context, std::uint32_t key);
    void connectionChanged(const ConnectionListBox& list, const Ptv::Data::DataMessage& message,
                           const ConnectionDataInfo& before, const ConnectionDataInfo& after, std::uint32_t key);

private:
    /// linksChanged, then graphChanged unless a slot of the first ended this
    /// controller; called only while it lives.
    void announceLinksChanged(const Ptv::Core::LifeGuard& alive);

    struct LinkEntry
    {
        ConnectionListBox list;
        ConnectionController* link = nullptr;
        std::uint32_t key = 0;
    };
    using LinkKey = std::pair<const void*, std::uint32_t>;
    struct LinkKeyHash
    {
        std::uint64_t operator()(const LinkKey& key) const
        {
            return std::uint64_t(reinterpret_cast<std::uintptr_t>(key.first)) ^
                   (std::uint64_t(key.second) * 0xff51afd7ed558ccdull);
        }
    };
    struct UidHash
    {
        std::uint64_t operator()(std::uint32_t uid) const { return uid; }
    };
    struct NodeHash
    {
        std::uint64_t operator()(const NodeController* node) const
        {
            return std::uint64_t(reinterpret_cast<std::uintptr_t>(node));
        }
    };

    using LinkList = boost::container::small_vector<ConnectionController*, 4>;

    /// The links registered under the uid, in registration order.
    LinkList linksOfNode(std::uint32_t uid) const;
    /// Tells each link registered under the uid of the node controller.
    void tellLinksOfNode(std::uint32_t uid, void (ConnectionController::*tell)(NodeController*),
                         NodeController* controller);
    std::list<LinkEntry>::iterator findLink(const ConnectionListBox& list, std::uint32_t key);
    std::uint64_t linkIndex(std::list<LinkEntry>::const_iterator entry) const;
    void indexNode(NodeController* controller);
    void unindexNode(NodeController* controller);
    /// What a controller leaving the list needs before its removal is
    /// announced: out of the index, let go by its links, filed for deletion.
    void retireNodeController(NodeController* controller);
    /// Other listeners of the running delivery (link controllers among
    /// them) may still reach a removed controller: it is deleted once the
    /// modification has ended.
    void deferDeletion(NodeController* controller);
    /// Deletes the node controllers taken out of the list.
    void flushPendingDeletions();
    static void applyLinkDisplayType(Ptv::Data::ModificationContext& context, const ConnectionListBox& list,
                                     ConnectionController* link);

    QList<NodeController*> m_nodes;
    std::uint64_t m_nodeListVersion = 0;
    std::list<LinkEntry> m_links;
    /// Link controllers replaced by new ones whose nodes still hear of
    /// their end.
    std::vector<ConnectionController*> m_leavingLinks;
    QList<NodeController*> m_added;
    std::vector<NodeController*> m_pendingDeletion;
    bool m_closing = false;
    // The indices below are flat tables: entering and leaving the graph
    // costs no allocation per node or link.
    OpenHashIndex<LinkKey, std::list<LinkEntry>::iterator, LinkKeyHash> m_linkIndex;
    /// Node controllers by uid, in list order within a uid.
    OpenHashIndex<std::uint32_t, boost::container::small_vector<NodeController*, 1>, UidHash> m_byUid;
    /// The link controllers of one node in registration order, from `head`
    /// on: the links that left from the front are skipped (the list is
    /// closed up once they are half of it), so that links of a node leaving
    /// one by one from either end shift none of the others.
    struct NodeLinks
    {
        boost::container::small_vector<ConnectionController*, 2> links;
        std::size_t head = 0;
    };
    /// Link controllers by the uids of their two nodes.
    OpenHashIndex<std::uint32_t, NodeLinks, UidHash> m_linksByNode;
    /// A watched connection list. The watch is its listener's direct
    /// receiver; it connects to the listener's signals only when another
    /// receiver was there first.
    struct Watch final : ConnectionsWatcher
    {
        Watch() = default;
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;
        ~Watch() { forget(); }

        /// Whether the listener still reaches this watch.
        bool reaches() const;
        /// Follows the listener (forgetting the previous one).
        void follow(GraphController* owner, const ConnectionListBox& watched, ConnectionsListener* followed);
        /// Leaves the listener, if it is still alive.
        void forget();

        void onConnectionAdded(Ptv::Data::ModificationContext& context, std::uint32_t id) override;
        void onConnectionRemoved(Ptv::Data::ModificationContext& context, std::uint32_t id) override;
        void onConnectionChanged(const Ptv::Data::DataMessage& message, const ConnectionDataInfo& before,
                                 const ConnectionDataInfo& after, std::uint32_t id) override;

        GraphController* controller = nullptr;
        ConnectionListBox list;
        ConnectionsListener* listener = nullptr;
        /// Goes null when the listener dies (with the list's listeners).
        Ptv::Data::DataPointerBox<Ptv::Data::ListenerBase> alive;
        bool direct = false;
        std::vector<boost::signals2::scoped_connection> connections;
    };
    std::unordered_map<const void*, Watch> m_watched;
    OpenHashIndex<const NodeController*, std::uint32_t, NodeHash> m_uidOf;
};

} // namespace Ptv::MVXDataControl
