#pragma once

#include <cstdint>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "data/DataPointerBox.h"
#include "data/DataMessage.h"
#include "data/ListenerBridge.h"

namespace Ptv::MVXData::Content {
class CompNode;
class Connection;
class GUIObject;
class Graph;
} // namespace Ptv::MVXData::Content

namespace Ptv::MVXDataControl {

/// What a removal from a compositing graph looks up: the connections of its
/// nodes by the uid of the node they read from, and its GUI objects by the
/// uid of the node they are pinned to. Made by one walk over the graph. A
/// listening index (the graph controller keeps one) stays between removals
/// and follows, from the messages that end each modification, what comes
/// and goes below the nodes and GUI objects: nodes, connections and GUI
/// objects inserted or removed, a connection or GUI object changed; what
/// else changes in a node (its parameters, its place) leaves it as it is.
/// A change it cannot follow (a message without its items, a change
/// waiting in the running modification, lists that changed without a
/// message) makes it walk the graph again when next prepared. So removing
/// nodes one by one, or linking new nodes and removing old ones in turn,
/// costs what each change touches, not what the graph holds.
class GraphRemovalIndex
{
public:
    /// Listening: kept in step with the graph between removals.
    explicit GraphRemovalIndex(Ptv::MVXData::Content::Graph& graph, bool listening = true);
    ~GraphRemovalIndex();
    GraphRemovalIndex(const GraphRemovalIndex&) = delete;
    GraphRemovalIndex& operator=(const GraphRemovalIndex&) = delete;

    /// Makes the index right for a removal that starts now: walks the graph
    /// unless the index is known to be right.
    void prepare();

    /// The connections reading from the node of that uid, in the order they
    /// were indexed: the walk's order, then those followed since (some may
    /// have been taken out of the graph since: check).
    std::vector<Ptv::MVXData::Content::Connection*> readersOf(std::uint32_t uid) const;
    /// The GUI objects pinned to the node of that uid (the same).
    std::vector<Ptv::MVXData::Content::GUIObject*> pinnedTo(std::uint32_t uid) const;

    /// Notes that the child (a node, a connection or a GUI object of the
    /// graph) is about to be erased through the index: its entries go (a
    /// node's own connections with it), and the message of its removal
    /// leaves the index as it is.
    void willErase(Ptv::Data::BaseObject* child);

    /// Number of walks over the graph so far.
    std::size_t walks() const { return m_walks; }

    /// The uid of the node a GUI object is pinned to ("kind?uid"); false when
    /// it is pinned to nothing.
    static bool pinnedUid(const Ptv::MVXData::Content::GUIObject& object, std::uint32_t& uid);

private:
    /// Objects by a uid, each under one uid at most, in the order they
    /// were put in.
    template <class T>
    class Entries
    {
    public:
        void clear();
        /// Puts the object under the uid (taking it from where it was).
        void put(T* object, std::uint32_t uid);
        void drop(const T* object);
        /// The objects under the uid that are still alive, in order.
        std::vector<T*> under(std::uint32_t uid) const;

    private:
        std::uint64_t m_next = 0;
        // Tracked pointers: an object deleted without a message (through
        // the operations without history) leaves a null entry, never a
        // dangling one.
        std::unordered_map<std::uint32_t, std::map<std::uint64_t, Ptv::Data::DataPointerBox<T>>> m_byUid;
        std::unordered_map<const T*, std::pair<std::uint32_t, std::uint64_t>> m_placeOf;
    };

    void walk();
    void onChanged(const Ptv::Data::DataMessage& message);
    /// Follows one change heard; false when it cannot.
    bool follow(const Ptv::Data::ModificationItem& item);
    /// Indexes the connection as it stands now (or drops it when it is no
    /// connection of a node of the graph).
    void refreshConnection(Ptv::MVXData::Content::Connection* connection);
    /// Indexes the node's connections as they stand now.
    void refreshNode(Ptv::MVXData::Content::CompNode& node);
    void refreshGuiObject(Ptv::MVXData::Content::GUIObject* object);
    void dropNodeConnections(Ptv::MVXData::Content::CompNode& node);

    Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Graph> m_graph;
    bool m_listening;
    /// The index holds what the graph held when the last message ended.
    bool m_right = false;
    std::size_t m_walks = 0;
    Entries<Ptv::MVXData::Content::Connection> m_readers;
    Entries<Ptv::MVXData::Content::GUIObject> m_pinned;
    /// The lengths of the node and GUI object lists the index stands for: a
    /// change made without a message shows there.
    std::size_t m_nodeCount = 0;
    std::size_t m_guiObjectCount = 0;
    /// Children erased through the index whose removal has not been heard.
    std::unordered_set<const Ptv::Data::BaseObject*> m_erased;
    Ptv::Data::ListenerBridge<60, Ptv::Data::MessageKind::ChildChanges> m_listener;
};

} // namespace Ptv::MVXDataControl
