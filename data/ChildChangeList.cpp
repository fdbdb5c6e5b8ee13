/*
 * Records how an ordered sequence of children changed, as runs of kept, inserted, removed,
 * modified and moved children held in a treap ordered by place. Nodes are indices into one vector
 * with reused slots, and each carries the count of new-sequence children below it, so a position
 * is found by descent. The mark operations take positions in the sequence as earlier edits left
 * it, usually cut the run there with split, then retype, shrink or add runs. Children after the
 * last run count as kept. merge replays another list through these operations, and materialize
 * writes the tree out as a flat array.
 */
#include "data/ChildChangeList.h"

#include <algorithm>

#include "data/PrefixSums.h"

namespace Ptv::Data {

namespace {

// Whether the children of such a run stand in the sequence after the change. For Kept 2, Removed
// 3, Inserted 1 the new sequence covers 2 + 1 = 3 children.
bool occupiesNew(std::int32_t type)
{
    return type == ChildChangeList::Kept || type == ChildChangeList::Inserted || type == ChildChangeList::Modified
        || type == ChildChangeList::MovedHere;
}

// Whether the children of such a run stood in the sequence before the change. Kept 2, Removed 3,
// Inserted 1 covers 2 + 3 = 5 old children; a moved child counts here at its first place.
bool occupiesOld(std::int32_t type)
{
    return type == ChildChangeList::Kept || type == ChildChangeList::Removed || type == ChildChangeList::Modified
        || type == ChildChangeList::MovedAway;
}

// Neighbouring runs of one plain kind (kept, inserted, removed, modified)
// merge into one run: the list describes the change, not the order of the
// edits that made it, and stays short however many edits a modification
// holds. Moves keep runs of their own, since each is paired with its
// partner. Kept so on purpose.
bool mergeable(std::int32_t type)
{
    // Compares by enumerator order: the plain kinds have to be numbered up to Modified and both
    // move kinds above it.
    return type <= ChildChangeList::Modified;
}

// Run lengths are computed in 64 bits and stored in 32, so a single run has to stay below 2^31
// children.
std::int32_t toLength(std::int64_t value)
{
    return static_cast<std::int32_t>(value);
}


} // namespace

// ---- The tree ---------------------------------------------------------------

void ChildChangeList::clear()
{
    m_nodes.clear();
    m_free.clear();
    m_root = kNone;
    m_count = 0;
    m_moveRuns = 0;
    m_runs.clear();
    m_stale = false;
}

ChildChangeList::NodeId ChildChangeList::first() const
{
    NodeId node = m_root;
    if (node == kNone)
        return kNone;
    while (m_nodes[std::size_t(node)].left != kNone)
        node = m_nodes[std::size_t(node)].left;
    return node;
}

ChildChangeList::NodeId ChildChangeList::last() const
{
    NodeId node = m_root;
    if (node == kNone)
        return kNone;
    while (m_nodes[std::size_t(node)].right != kNone)
        node = m_nodes[std::size_t(node)].right;
    return node;
}

// In-order successor: the leftmost node of the right subtree, or else the first ancestor reached
// from its left side. The last run gives kNone, which insertNode and insertRun read as "at the
// end".
ChildChangeList::NodeId ChildChangeList::next(NodeId node) const
{
    const Node& at = m_nodes[std::size_t(node)];
    if (at.right != kNone) {
        NodeId down = at.right;
        while (m_nodes[std::size_t(down)].left != kNone)
            down = m_nodes[std::size_t(down)].left;
        return down;
    }
    NodeId child = node;
    NodeId up = at.parent;
    // Ancestors reached from their right side lie before the node in order, so the climb passes
    // them.
    while (up != kNone && m_nodes[std::size_t(up)].right == child) {
        child = up;
        up = m_nodes[std::size_t(up)].parent;
    }
    return up;
}

// Mirror image of next; the first run gives kNone.
ChildChangeList::NodeId ChildChangeList::previous(NodeId node) const
{
    const Node& at = m_nodes[std::size_t(node)];
    if (at.left != kNone) {
        NodeId down = at.left;
        while (m_nodes[std::size_t(down)].right != kNone)
            down = m_nodes[std::size_t(down)].right;
        return down;
    }
    NodeId child = node;
    NodeId up = at.parent;
    while (up != kNone && m_nodes[std::size_t(up)].left == child) {
        child = up;
        up = m_nodes[std::size_t(up)].parent;
    }
    return up;
}

// Recomputes the span from the node's own run and its two subtrees, so the children's spans must
// be right already.
void ChildChangeList::update(NodeId node)
{
    Node& at = m_nodes[std::size_t(node)];
    at.newSpan = (occupiesNew(at.type) ? at.length : 0) + spanOf(at.left) + spanOf(at.right);
}

// Has to follow any change of a run's type or length, since findNew steers by the spans of all
// ancestors up to the root.
void ChildChangeList::updateUp(NodeId node)
{
    for (; node != kNone; node = m_nodes[std::size_t(node)].parent)
        update(node);
}

// Swaps the node with its parent while keeping the order of the runs. The node must have a parent.
// Spans further up stay valid because the rotated subtree holds the same runs as before.
void ChildChangeList::rotateUp(NodeId node)
{
    Node& x = m_nodes[std::size_t(node)];
    const NodeId parent = x.parent;
    Node& p = m_nodes[std::size_t(parent)];
    const NodeId grand = p.parent;
    if (p.left == node) {
        p.left = x.right;
        if (x.right != kNone)
            m_nodes[std::size_t(x.right)].parent = parent;
        x.right = parent;
    } else {
        p.right = x.left;
        if (x.left != kNone)
            m_nodes[std::size_t(x.left)].parent = parent;
        x.left = parent;
    }
    p.parent = node;
    x.parent = grand;
    if (grand == kNone)
        m_root = node;
    else if (m_nodes[std::size_t(grand)].left == parent)
        m_nodes[std::size_t(grand)].left = node;
    else
        m_nodes[std::size_t(grand)].right = node;
    // The old parent now lies below the node, so its span must be recomputed first.
    update(parent);
    update(node);
}

// Adds a run in front of `before`, or at the end for kNone, without merging it with its
// neighbours. The vector may grow here, so references to nodes held by a caller become invalid
// while node ids stay good.
ChildChangeList::NodeId ChildChangeList::insertNode(NodeId before, std::int32_t type, std::int64_t length)
{
    NodeId node;
    if (!m_free.empty()) {
        node = m_free.back();
        m_free.pop_back();
        m_nodes[std::size_t(node)] = Node();
    } else {
        // A change list mostly holds a few runs (kept, changed, kept): one
        // allocation for them instead of one per growth step.
        if (m_nodes.capacity() == 0)
            m_nodes.reserve(4);
        node = NodeId(m_nodes.size());
        m_nodes.emplace_back();
    }
    // xorshift: a fixed sequence, so that equal edits give equal trees.
    m_seed ^= m_seed << 13;
    m_seed ^= m_seed >> 17;
    m_seed ^= m_seed << 5;
    {
        Node& x = m_nodes[std::size_t(node)];
        x.type = type;
        x.length = toLength(length);
        x.priority = m_seed;
    }
    // As a leaf: the left child of `before`, or the rightmost node of its
    // left subtree (of the whole tree at the end).
    NodeId parent = kNone;
    bool asLeft = false;
    if (before == kNone) {
        parent = last();
    } else if (m_nodes[std::size_t(before)].left == kNone) {
        parent = before;
        asLeft = true;
    } else {
        parent = m_nodes[std::size_t(before)].left;
        while (m_nodes[std::size_t(parent)].right != kNone)
            parent = m_nodes[std::size_t(parent)].right;
    }
    m_nodes[std::size_t(node)].parent = parent;
    if (parent == kNone)
        m_root = node;
    else if (asLeft)
        m_nodes[std::size_t(parent)].left = node;
    else
        m_nodes[std::size_t(parent)].right = node;
    // The ancestors take in the new length before the rotations, which by themselves repair just
    // the two nodes they swap.
    updateUp(node);
    // Restores the heap order: a node with a higher priority than its parent moves up. This keeps
    // the expected depth logarithmic even when runs are always appended at the end.
    while (m_nodes[std::size_t(node)].parent != kNone
           && m_nodes[std::size_t(m_nodes[std::size_t(node)].parent)].priority < m_nodes[std::size_t(node)].priority)
        rotateUp(node);
    ++m_count;
    m_stale = true;
    return node;
}

// Takes a run out of the tree and frees its slot. Other nodes keep their ids, so move links
// between them survive; a link pointing at the erased node is left for the caller to clear.
void ChildChangeList::eraseNode(NodeId node)
{
    // Down to a place with at most one child, then out.
    for (;;) {
        const Node& x = m_nodes[std::size_t(node)];
        if (x.left == kNone || x.right == kNone)
            break;
        // The child with the higher priority goes up, so that heap order holds between the two
        // subtrees once the node has left.
        rotateUp(m_nodes[std::size_t(x.left)].priority > m_nodes[std::size_t(x.right)].priority ? x.left : x.right);
    }
    Node& x = m_nodes[std::size_t(node)];
    const NodeId child = x.left != kNone ? x.left : x.right;
    const NodeId parent = x.parent;
    if (child != kNone)
        m_nodes[std::size_t(child)].parent = parent;
    if (parent == kNone)
        m_root = child;
    else if (m_nodes[std::size_t(parent)].left == node)
        m_nodes[std::size_t(parent)].left = child;
    else
        m_nodes[std::size_t(parent)].right = child;
    updateUp(parent);
    // Loops that scan the vector by slot, in materialize and oldCount, pass over a freed slot by
    // its reset fields.
    x = Node();
    m_free.push_back(node);
    --m_count;
    m_stale = true;
}

// Changes a run in place. The partner link is not touched, so a move run turned into another kind
// needs its link cleared separately.
void ChildChangeList::setRun(NodeId node, std::int32_t type, std::int64_t length)
{
    Node& x = m_nodes[std::size_t(node)];
    x.type = type;
    x.length = toLength(length);
    updateUp(node);
    m_stale = true;
}

// Pairs the two ends of a move by node id. Ids hold through rotations and through edits of other
// runs, which positions in the run order would not.
void ChildChangeList::link(NodeId away, NodeId here)
{
    m_nodes[std::size_t(away)].partner = here;
    m_nodes[std::size_t(here)].partner = away;
    m_stale = true;
}

void ChildChangeList::materialize() const
{
    m_runs.clear();
    m_runs.reserve(m_count);
    std::vector<std::int32_t> rank;
    // The position of each node in the flat array, indexed by node id; needed just to translate
    // move links.
    if (m_moveRuns != 0)
        rank.assign(m_nodes.size(), 0);
    for (NodeId node = first(); node != kNone; node = next(node)) {
        const Node& x = m_nodes[std::size_t(node)];
        if (!rank.empty())
            rank[std::size_t(node)] = std::int32_t(m_runs.size());
        m_runs.push_back({x.type, x.length, 0});
    }
    if (!rank.empty()) {
        for (std::size_t node = 0; node < m_nodes.size(); ++node) {
            const Node& x = m_nodes[node];
            // The link becomes a signed distance in the flat array. In Kept 1, MovedAway 1, Kept
            // 2, MovedHere 1 the moved-away run at index 1 gets +2 and the moved-here run at index
            // 3 gets -2.
            if (x.partner != kNone && x.length > 0)
                m_runs[std::size_t(rank[node])].partner = rank[std::size_t(x.partner)] - rank[node];
        }
    }
    m_stale = false;
}

// ---- Runs ---------------------------------------------------------------------

ChildChangeList::Position ChildChangeList::findNew(std::int64_t i) const
{
    // Finds the run holding new position i and the offset inside it. Runs without new children
    // have no width and are passed over: with Kept 3, Removed 2, Inserted 1, position 3 is the
    // inserted run at offset 0.
    NodeId node = m_root;
    std::int64_t rest = i;
    while (node != kNone) {
        const Node& x = m_nodes[std::size_t(node)];
        const std::int64_t before = spanOf(x.left);
        if (rest < before) {
            node = x.left;
            continue;
        }
        rest -= before;
        const std::int64_t own = occupiesNew(x.type) ? x.length : 0;
        if (rest < own)
            return {node, rest};
        rest -= own;
        node = x.right;
    }
    // Beyond the last run the offset tells how far: with 4 new children described, position 6
    // gives offset 2.
    return {kNone, rest};
}

// Adds a run in front of `before`, or lets an adjacent run of the same plain kind absorb it. The
// returned node is the one that holds the children, which may be an existing run.
ChildChangeList::NodeId ChildChangeList::insertRun(NodeId before, std::int32_t type, std::int64_t length)
{
    if (mergeable(type)) {
        const NodeId previousNode = before == kNone ? last() : previous(before);
        if (previousNode != kNone && m_nodes[std::size_t(previousNode)].type == type) {
            setRun(previousNode, type, m_nodes[std::size_t(previousNode)].length + length);
            return previousNode;
        }
        if (before != kNone && m_nodes[std::size_t(before)].type == type) {
            setRun(before, type, m_nodes[std::size_t(before)].length + length);
            return before;
        }
    }
    return insertNode(before, type, length);
}

// Makes a run boundary at new position i and returns the run that starts there, or kNone when i is
// the end of the described part. Removed and moved-away runs lying directly before i stay in front
// of the returned run.
ChildChangeList::NodeId ChildChangeList::split(std::int64_t i)
{
    const Position position = findNew(i);
    if (position.node == kNone) {
        // The undescribed children up to i were kept, so they are written down as a run before
        // anything can follow them.
        if (position.offset > 0)
            insertRun(kNone, Kept, position.offset);
        return kNone;
    }
    if (position.offset > 0) {
        const Node& run = m_nodes[std::size_t(position.node)];
        const std::int32_t type = run.type;
        const std::int64_t tail = run.length - position.offset;
        setRun(position.node, type, position.offset);
        // insertNode and not insertRun, which would merge the tail straight back into the run just
        // cut.
        return insertNode(next(position.node), type, tail);
    }
    return position.node;
}

void ChildChangeList::markInserted(std::int64_t i, std::int64_t k)
{
    markInsertedAt(i, k);
}

void ChildChangeList::markInsertedAt(std::int64_t i, std::int64_t k)
{
    if (k <= 0)
        return;
    const Position position = findNew(i);
    // An insertion inside an inserted run lengthens it, with no need to cut it in two.
    if (position.node != kNone && m_nodes[std::size_t(position.node)].type == Inserted) {
        setRun(position.node, Inserted, m_nodes[std::size_t(position.node)].length + k);
        return;
    }
    // On an empty list, inserting 1 child at position 2 gives Kept 2, Inserted 1. Another at
    // position 3 reaches the end, where insertRun lengthens the inserted run to 2.
    insertRun(split(i), Inserted, k);
}

void ChildChangeList::markRemoved(std::int64_t i, std::int64_t k)
{
    markRemovedAt(i, k);
}

void ChildChangeList::markRemovedAt(std::int64_t i, std::int64_t k)
{
    if (k <= 0)
        return;
    // The walk starts exactly at position i. `removed` gathers old children to report as one run,
    // while `remaining` counts new children still to take out.
    NodeId pos = split(i);
    std::int64_t remaining = k;
    std::int64_t removed = 0;
    while (pos != kNone) {
        const std::int32_t type = m_nodes[std::size_t(pos)].type;
        const std::int64_t length = m_nodes[std::size_t(pos)].length;
        // Removed runs that follow directly are still folded in once all k children are taken, so
        // the run written at the end does not get a second one beside it.
        if (remaining == 0 && type != Removed)
            break;
        switch (type) {
        case Removed: {
            removed += length;
            const NodeId following = next(pos);
            eraseNode(pos);
            pos = following;
            break;
        }
        case MovedAway:
            // Passed over; the children removed before it are entered before
            // it, so that the runs keep the old order of the children.
            if (removed > 0) {
                insertRun(pos, Removed, removed);
                removed = 0;
            }
            pos = next(pos);
            break;
        case Inserted:
        case Kept:
        case Modified: {
            // Children inserted during this modification vanish without a
            // trace: they were never in the old sequence. Kept and modified
            // ones become removed.
            const std::int64_t take = std::min(remaining, length);
            remaining -= take;
            if (type != Inserted)
                removed += take;
            if (take == length) {
                const NodeId following = next(pos);
                eraseNode(pos);
                pos = following;
            } else {
                // The children are taken from the front of the run. Nothing remains to take now,
                // and the removed run goes in before what is left.
                setRun(pos, type, length - take);
            }
            break;
        }
        case MovedHere: {
            // The child was moved here during this modification: it is
            // reported removed at its first place (counted once there).
            --remaining;
            const NodeId away = m_nodes[std::size_t(pos)].partner;
            NodeId following = next(pos);
            // Both ends of the move disappear: this run is erased and its partner becomes a plain
            // removed run.
            m_moveRuns -= 2;
            eraseNode(pos);
            m_nodes[std::size_t(away)].partner = kNone;
            setRun(away, Removed, 1);
            const NodeId after = next(away);
            // The first place may now touch other removed runs, which are joined with it. Where a
            // join erases the node the walk would visit next, `following` has to step past it
            // first.
            if (after != kNone && m_nodes[std::size_t(after)].type == Removed) {
                setRun(away, Removed, 1 + m_nodes[std::size_t(after)].length);
                if (after == following)
                    following = next(after);
                eraseNode(after);
            }
            const NodeId before = previous(away);
            if (before != kNone && m_nodes[std::size_t(before)].type == Removed) {
                setRun(before, Removed, m_nodes[std::size_t(before)].length + m_nodes[std::size_t(away)].length);
                if (away == following)
                    following = next(away);
                eraseNode(away);
            }
            pos = following;
            break;
        }
        default:
            pos = next(pos);
            break;
        }
    }
    // Positions after the described prefix were kept children.
    removed += remaining;
    // With Kept 2, Inserted 3, removing 3 children from position 3 drops two inserted ones and one
    // undescribed child: Kept 2, Inserted 1, Removed 1.
    if (removed > 0)
        insertRun(pos, Removed, removed);
}

void ChildChangeList::markModified(std::int64_t i, std::int64_t k)
{
    markModifiedAt(i, k);
}

void ChildChangeList::markModifiedAt(std::int64_t i, std::int64_t k)
{
    if (k <= 0)
        return;
    std::int64_t remaining = k;
    NodeId pos;
    const Position position = findNew(i);
    // This run is left uncut, since nothing in it changes; its children from the offset on count
    // as done.
    if (position.node != kNone && m_nodes[std::size_t(position.node)].type != Kept) {
        // Inserted, modified or moved-here children stay as they are.
        remaining -= std::min(remaining, m_nodes[std::size_t(position.node)].length - position.offset);
        pos = next(position.node);
    } else {
        pos = split(i);
    }
    while (remaining > 0 && pos != kNone) {
        const std::int32_t type = m_nodes[std::size_t(pos)].type;
        const std::int64_t length = m_nodes[std::size_t(pos)].length;
        switch (type) {
        case Removed:
        case MovedAway:
            pos = next(pos);
            break;
        case Inserted:
        case Modified:
        case MovedHere:
            remaining -= std::min(remaining, length);
            pos = next(pos);
            break;
        case Kept: {
            const std::int64_t take = std::min(remaining, length);
            remaining -= take;
            if (take == length) {
                const NodeId before = previous(pos);
                // A run kept until now joins the modified run before it instead of starting a
                // second one.
                if (before != kNone && m_nodes[std::size_t(before)].type == Modified) {
                    setRun(before, Modified, m_nodes[std::size_t(before)].length + length);
                    const NodeId following = next(pos);
                    eraseNode(pos);
                    pos = following;
                } else {
                    setRun(pos, Modified, length);
                    pos = next(pos);
                }
            } else {
                // The front of the run is modified and the rest stays kept. For Kept 5, modifying
                // 2 children from position 1 gives Kept 1, Modified 2, Kept 2.
                setRun(pos, Kept, length - take);
                insertRun(pos, Modified, take);
            }
            break;
        }
        default:
            pos = next(pos);
            break;
        }
    }
    // Children past the last run were kept implicitly, so the rest is appended as modified.
    if (remaining > 0)
        insertRun(kNone, Modified, remaining);
}

// Moves the one child at new position i by d places. The target i + d is its index in the
// resulting sequence, that is, counted after the child has been taken out.
void ChildChangeList::markMoved(std::int64_t i, std::int64_t d)
{
    if (d == 0)
        return;
    const Position position = findNew(i);
    const std::int32_t type = position.node == kNone ? Kept : m_nodes[std::size_t(position.node)].type;
    NodeId away;
    if (type == MovedHere) {
        // Moved again: its first place stays the moved-away run of this move.
        away = m_nodes[std::size_t(position.node)].partner;
        // The old pairing is dissolved before its node is erased; link pairs the first place with
        // the new run below.
        m_nodes[std::size_t(away)].partner = kNone;
        --m_moveRuns;
        eraseNode(position.node);
    } else if (type == Inserted) {
        // A child inserted during this modification has no old place: it is
        // simply inserted at its final place.
        markRemovedAt(i, 1);
        markInsertedAt(i + d, 1);
        return;
    } else {
        const NodeId at = split(i);
        // One child is split off as the moved-away run. When split gave kNone the child lay past
        // the last run, and those after it stay implicitly kept.
        if (at == kNone || m_nodes[std::size_t(at)].length > 1) {
            if (at != kNone)
                setRun(at, m_nodes[std::size_t(at)].type, m_nodes[std::size_t(at)].length - 1);
            away = insertNode(at, MovedAway, 1);
        } else {
            setRun(at, MovedAway, 1);
            away = at;
        }
        ++m_moveRuns;
    }
    // The child no longer occupies a new position here, so i + d is its final index. On an empty
    // list, moving child 1 by 2 gives Kept 1, MovedAway 1, Kept 2, MovedHere 1, which puts it at
    // index 3.
    const NodeId here = insertNode(split(i + d), MovedHere, 1);
    ++m_moveRuns;
    link(away, here);
}

// Appends a later change to this one: the old sequence of `other` is the new sequence of this
// list. `other` must be a different object, because its nodes are walked while this tree is
// edited.
void ChildChangeList::merge(const ChildChangeList& other)
{
    if (other.isEmpty())
        return;

    // With moves: first take every moved child out to the end of the region
    // the other list describes (in the order of their old places), then
    // replay the other runs, bringing each moved child to its new place. This
    // stays exact when moves cross each other. Without moves the replay alone
    // does it.
    // Ordinal of each moved-away run of the other list, by node.
    std::vector<std::int64_t> ordinal;
    // Moved children not yet brought to their new place, by ordinal.
    PrefixSums<std::int64_t> waiting;
    // Old children of the region not yet passed by the replay (counted only
    // when there are moves).
    std::int64_t unprocessed = 0;
    if (other.m_moveRuns != 0) {
        std::int64_t regionLength = 0;
        for (NodeId node = other.first(); node != kNone; node = other.next(node)) {
            const Node& run = other.m_nodes[std::size_t(node)];
            if (occupiesOld(run.type))
                regionLength += run.length;
            if (run.type == Kept || run.type == Removed || run.type == Modified)
                unprocessed += run.length;
        }
        ordinal.assign(other.m_nodes.size(), -1);
        std::int64_t taken = 0;
        std::int64_t oldPosition = 0;
        for (NodeId node = other.first(); node != kNone; node = other.next(node)) {
            const Node& run = other.m_nodes[std::size_t(node)];
            if (run.type == MovedAway) {
                ordinal[std::size_t(node)] = taken;
                // Moved children taken out earlier all stood before this one, so its position has
                // dropped by their number.
                const std::int64_t current = oldPosition - taken;
                // The last index of the region is the target, so each moved child queues behind
                // those taken before it. With a region of 4 and the child at 1, the distance is 3
                // - 1 = 2.
                markMoved(current, (regionLength - 1) - current);
                ++taken;
            }
            if (occupiesOld(run.type))
                oldPosition += run.length;
        }
        waiting = PrefixSums<std::int64_t>(std::size_t(taken));
        for (std::int64_t q = 0; q < taken; ++q)
            waiting.add(std::size_t(q), 1);
    }

    // Position in the new sequence up to which the replay is finished. Ahead of it lie the
    // unprocessed children, then the waiting moved ones.
    std::int64_t p = 0;
    for (NodeId node = other.first(); node != kNone; node = other.next(node)) {
        const Node& run = other.m_nodes[std::size_t(node)];
        switch (run.type) {
        case Kept:
            p += run.length;
            // Without moves this count runs below zero, which has no effect because the moved-here
            // case alone reads it.
            unprocessed -= run.length;
            break;
        case Removed:
            // The position stays where it is, as the next children slide into the gap.
            markRemovedAt(p, run.length);
            unprocessed -= run.length;
            break;
        case Inserted:
            markInsertedAt(p, run.length);
            p += run.length;
            break;
        case Modified:
            markModifiedAt(p, run.length);
            p += run.length;
            unprocessed -= run.length;
            break;
        case MovedAway:
            break;
        case MovedHere: {
            // The moved children wait at the end of the region in the order
            // of their old places; those already placed have left.
            const std::int64_t own = ordinal[std::size_t(run.partner)];
            const std::int64_t rank = waiting.below(std::size_t(own));
            // With p = 2, 3 unprocessed children and ordinals 1 and 2 still waiting, the child
            // with ordinal 2 has rank 1 and stands at 2 + 3 + 1 = 6.
            const std::int64_t from = p + unprocessed + rank;
            markMoved(from, p - from);
            waiting.add(std::size_t(own), -1);
            ++p;
            break;
        }
        default:
            break;
        }
    }
}

// Size of the sequence before the change, given its size after it. Undescribed children count in
// both. For 5 new children and Kept 2, Removed 3, Inserted 1 the result is 5 + 3 - 1 = 7.
std::int64_t ChildChangeList::oldCount(std::int64_t newCount) const
{
    std::int64_t count = newCount;
    // A sum does not depend on order, so the slots are scanned directly instead of walking the
    // tree.
    for (const Node& run : m_nodes) {
        if (run.length <= 0)
            continue;
        // The two ends of a move cancel out: the moved-away run adds one and the moved-here run
        // takes one off.
        if (occupiesOld(run.type) && !occupiesNew(run.type))
            count += run.length;
        else if (occupiesNew(run.type) && !occupiesOld(run.type))
            count -= run.length;
    }
    return count;
}

} // namespace Ptv::Data
