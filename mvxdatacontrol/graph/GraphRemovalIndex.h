#pragma once

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "data/DataPointerBox.h"
#include "data/DataMessage.h"
#include "data/ListenerBridge.h"

namespace Ptv::MVXData::Content {
class Connection;
class GUIObject;
class Graph;
} // namespace Ptv::MVXData::Content

namespace Ptv::MVXDataControl {

/// What a removal from a compositing graph looks up: the connections of its
/// nodes by the uid of the node they read from, and its GUI objects by the
/// uid of the node they are pinned to, in the order met. Made by one walk
/// over the graph. A listening index (the graph controller keeps one) stays
/// between removals while only the erasures made through it change the
/// nodes and GUI objects: any other change below them, heard when its
/// modification ends, or waiting in the running one, makes it walk the
/// graph again when next prepared. So removing nodes one by one costs what
/// each node holds, not what the graph holds.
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

    /// The connections reading from the node of that uid, in the order met
    /// (some may have been taken out of the graph since: check).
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
    void walk();
    void onChanged(const Ptv::Data::DataMessage& message);
    void forgetConnection(Ptv::MVXData::Content::Connection* connection);

    Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Graph> m_graph;
    bool m_listening;
    /// The index holds what the graph held when the last message ended.
    bool m_right = false;
    std::size_t m_walks = 0;
    // Tracked pointers: an object deleted without a message (through the
    // operations without history) leaves a null entry, never a dangling one.
    std::unordered_map<std::uint32_t, std::vector<Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Connection>>>
        m_readers;
    std::unordered_map<std::uint32_t, std::vector<Ptv::Data::DataPointerBox<Ptv::MVXData::Content::GUIObject>>> m_pinned;
    /// The lengths of the node and GUI object lists the index stands for: a
    /// change made without a message shows there.
    std::size_t m_nodeCount = 0;
    std::size_t m_guiObjectCount = 0;
    /// Children erased through the index whose removal has not been heard.
    std::unordered_set<const Ptv::Data::BaseObject*> m_erased;
    Ptv::Data::ListenerBridge<60, Ptv::Data::MessageKind::ChildChanges> m_listener;
};

} // namespace Ptv::MVXDataControl
