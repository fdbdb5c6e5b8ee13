#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Ptv::Data {

/// Run-length description of how the direct children of an object changed
/// during a modification: it aligns the children as they were when the
/// modification began (old sequence) with the children as they are now (new
/// sequence). Positions given to the operations are indices into the new
/// sequence; positions after the last run count as kept.
class ChildChangeList
{
public:
    enum RunType : std::int32_t {
        Kept = 0,      ///< untouched children
        Removed = 1,   ///< removed children (old positions only)
        Inserted = 2,  ///< inserted children (new positions only)
        Modified = 3,  ///< children still there that changed inside
        MovedAway = 4, ///< the place a moved child left (length 1)
        MovedHere = 5, ///< the place a moved child now holds (length 1)
    };

    /// One run. Move runs come in pairs; `partner` is the distance in runs
    /// from this run to its partner (0 for the other types).
    struct Run
    {
        std::int32_t type = Kept;
        std::int32_t length = 0;
        std::int32_t partner = 0;

        friend bool operator==(const Run&, const Run&) = default;
    };

    bool isEmpty() const { return m_count == 0; }
    std::size_t size() const { return m_count; }
    /// The runs in order, partners as distances in runs.
    const std::vector<Run>& runs() const
    {
        if (m_stale)
            materialize();
        return m_runs;
    }
    std::vector<Run>::const_iterator begin() const { return runs().begin(); }
    std::vector<Run>::const_iterator end() const { return runs().end(); }
    void clear();

    /// k children were inserted at position i.
    void markInserted(std::int64_t i, std::int64_t k);
    /// The k children at positions i to i + k - 1 were removed.
    void markRemoved(std::int64_t i, std::int64_t k);
    /// The k children at positions i to i + k - 1 changed inside.
    void markModified(std::int64_t i, std::int64_t k);
    /// The child at position i was moved to position i + d.
    void markMoved(std::int64_t i, std::int64_t d);
    /// Adds the changes the other list describes after the changes of this
    /// one.
    void merge(const ChildChangeList& other);

    /// Number of children before the modification and after it, given the
    /// number of children now (for checks and consumers that need both).
    std::int64_t oldCount(std::int64_t newCount) const;

    friend bool operator==(const ChildChangeList& a, const ChildChangeList& b) { return a.runs() == b.runs(); }

private:
    /// Runs are kept in a balanced tree (a treap ordered by position in the
    /// list of runs), each node knowing how many new positions its subtree
    /// covers: the run holding a new position is found, and a run inserted
    /// or erased anywhere, in logarithmic time however many runs a
    /// modification makes (one pair per move). Move partners name each
    /// other's node, which stays put while other runs come and go; the run
    /// vector with partner distances is made when it is read.
    using NodeId = std::int32_t;
    static constexpr NodeId kNone = -1;

    struct Node
    {
        std::int32_t type = Kept;
        std::int32_t length = 0;
        NodeId partner = kNone;
        NodeId left = kNone;
        NodeId right = kNone;
        NodeId parent = kNone;
        std::uint32_t priority = 0;
        /// New positions covered by the subtree.
        std::int64_t newSpan = 0;
    };

    /// The run holding new position i and the offset of i in it; the node
    /// is kNone when i lies at or after the end of the described prefix
    /// (the offset then counts from that end).
    struct Position
    {
        NodeId node;
        std::int64_t offset;
    };

    Position findNew(std::int64_t i) const;
    NodeId split(std::int64_t i);
    NodeId insertRun(NodeId before, std::int32_t type, std::int64_t length);
    void markInsertedAt(std::int64_t i, std::int64_t k);
    void markRemovedAt(std::int64_t i, std::int64_t k);
    void markModifiedAt(std::int64_t i, std::int64_t k);

    // The tree.
    NodeId first() const;
    NodeId last() const;
    NodeId next(NodeId node) const;
    NodeId previous(NodeId node) const;
    /// A new run just before the given node (kNone: at the end).
    NodeId insertNode(NodeId before, std::int32_t type, std::int64_t length);
    void eraseNode(NodeId node);
    void setRun(NodeId node, std::int32_t type, std::int64_t length);
    void link(NodeId away, NodeId here);
    void update(NodeId node);
    void updateUp(NodeId node);
    void rotateUp(NodeId node);
    std::int64_t spanOf(NodeId node) const { return node == kNone ? 0 : m_nodes[std::size_t(node)].newSpan; }
    void materialize() const;

    std::vector<Node> m_nodes;
    std::vector<NodeId> m_free;
    NodeId m_root = kNone;
    std::size_t m_count = 0;
    std::size_t m_moveRuns = 0;
    std::uint32_t m_seed = 0x9e3779b9u;
    mutable std::vector<Run> m_runs;
    mutable bool m_stale = false;
};

/// One run of a change list, as list mirrors read it.
using ListChangeRecord = ChildChangeList::Run;

} // namespace Ptv::Data
