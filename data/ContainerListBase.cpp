/*
 * Edits, searches and indexes a linked list of child objects. The undoable edits share one path:
 * change the links and the count, bring the record of positions in step, push modification items,
 * add a history item, and post the data message last, so that whoever it reaches finds the list
 * already changed. The record is an optional array of slots in list order, made when first needed,
 * with each child holding a hint of its slot; it turns index and child lookups on long lists into
 * array reads. Removed children may leave empty slots behind, so slot and index differ until the
 * record is remade. The NoHistory methods keep the links, count and record in step too, but take
 * no context and so record and announce nothing.
 */
#include "data/ContainerListBase.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "data/BranchDeletion.h"
#include "data/ChildChangeList.h"
#include "data/DataMessage.h"
#include "data/HistoryItems.h"
#include "data/ModificationContext.h"

namespace Ptv::Data {

namespace {

/// Pointers to the items of one edit, without a heap allocation for the
/// common single-child edits.
class ItemPointers
{
public:
    void push(const ModificationItem* item)
    {
        if (m_count == 0)
            m_first = item;
        else {
            // The second push copies the first item over too, so that the vector alone holds the
            // whole sequence from then on: after pushes of a, b and c it holds a, b, c.
            if (m_more.empty())
                m_more.push_back(m_first);
            m_more.push_back(item);
        }
        ++m_count;
    }
    std::span<const ModificationItem* const> span() const
    {
        // For one item the span points at the member itself, so it holds only while this object
        // lives and takes no further push.
        if (m_count <= 1)
            return {&m_first, m_count};
        return {m_more.data(), m_more.size()};
    }

private:
    const ModificationItem* m_first = nullptr;
    std::size_t m_count = 0;
    std::vector<const ModificationItem*> m_more;
};

} // namespace

// Most lists of a tree are empty: a list takes the base object (its count
// in the base's last word), the anchor of its links and the positions
// record's pointer.
static_assert(sizeof(void*) != 8 || sizeof(ContainerListBase) == 56, "a list takes seven words");

ContainerListBase::~ContainerListBase()
{
    reset();
}

void ContainerListBase::forEachChild(const ChildFunction& function) const
{
    // A function that answers true ends the walk; the children after that one are not visited.
    for (BaseObject* child : m_children) {
        if (function(child))
            return;
    }
}

ContainerListBase::iterator ContainerListBase::iteratorAt(std::size_t index)
{
    // An index at or past the count gives the end position, which the insertions use as "append".
    if (index >= m_count)
        return m_children.end();
    const std::size_t slot = recordedSlot(index);
    if (slot != kNoSlot)
        return m_positions->links[slot];
    // Without a usable record the walk starts at the nearer end: with 10 children, index 7 is
    // reached by 3 steps back from the end.
    if (index <= m_count / 2)
        return std::next(m_children.begin(), std::ptrdiff_t(index));
    return std::prev(m_children.end(), std::ptrdiff_t(m_count - index));
}

BaseObject* ContainerListBase::at(std::size_t index) const
{
    if (index >= m_count)
        return nullptr;
    // The cast only reaches the non-const overload of the lookup; the children and their order
    // stay as they are.
    return *const_cast<ContainerListBase*>(this)->iteratorAt(index);
}

std::size_t ContainerListBase::recordedSlot(std::size_t index) const
{
    // This uses a record that is there but never makes one, so a single read by index does not pay
    // for recording the whole list.
    if (index >= m_count || !m_positions || !m_positions->valid)
        return kNoSlot;
    const Positions& positions = *m_positions;
    // A read far from both ends saves a walk.
    if (std::min<std::size_t>(index, m_count - index) >= kRecordedPositionsFrom)
        m_positions->readSinceMove = true;
    // With no empty slot, slot and index are the same number.
    if (positions.erased == 0)
        return index < positions.children.size() ? index : kNoSlot;
    // The slot holding the child is the zero of the index's rank among the
    // empty-slot marks; slots appended since the marks were sized lie past
    // them, every empty slot below.
    const std::size_t marked = positions.erasedSlots.size();
    // With slots A, empty, B, C the marks are 0 1 0 0, and index 1 is the second zero, slot 2,
    // which holds B. With 6 marks and one empty slot, index 5 gives 5 + 1 = 6, past the marks, so
    // the sum is the slot itself.
    const std::size_t slot =
        index + positions.erased >= marked ? index + positions.erased : positions.erasedSlots.zeroOfRank(index);
    // A slot out of range or empty is not trusted; the caller then walks the links instead.
    return slot < positions.children.size() && positions.children[slot] ? slot : kNoSlot;
}

bool ContainerListBase::locate(const BaseObject* child, std::size_t& index, iterator& position) const
{
    // The parent link decides membership before any search, so a child of another list costs
    // nothing. A removed child, whose link was set to null, is refused in the same way.
    if (!child || m_count == 0 || child->parent() != this)
        return false;
    auto& links = const_cast<Children&>(m_children);
    // The last and first children are tested before the record, so work at either end of a long
    // list does not cause one to be made.
    if (m_children.back() == child) {
        index = m_count - 1;
        position = std::prev(links.end());
        return true;
    }
    if (m_children.front() == child) {
        index = 0;
        position = links.begin();
        return true;
    }
    if (m_count >= kRecordedPositionsFrom) {
        // The record must be made before the hint is read, since making it is what writes the
        // hints of the children.
        const Positions& positions = recordedPositions();
        const std::size_t hint = hintedSlot(positions, child);
        m_positions->readSinceMove = true;
        // A hint is only a guess until the slot is seen to hold this very child; a stale one falls
        // through to the walk below.
        if (hint < positions.children.size() && positions.children[hint] == child) {
            // Empty slots below do not count as children: slot 5 with two empty slots below it is
            // index 3.
            index = hint - (positions.erased == 0 ? 0 : std::size_t(positions.erasedSlots.below(hint)));
            position = positions.links[hint];
            return true;
        }
    }
    // Short lists, and children beyond the reach of a position hint.
    index = 0;
    for (auto it = links.begin(); it != links.end(); ++it, ++index) {
        if (*it == child) {
            position = it;
            return true;
        }
    }
    return false;
}

std::int64_t ContainerListBase::indexOf(const BaseObject* child) const
{
    std::size_t index = 0;
    iterator position;
    return locate(child, index, position) ? std::int64_t(index) : -1;
}

ContainerListBase::Positions& ContainerListBase::recordedPositions() const
{
    // The record is a cache, so a const lookup may make it; the list's contents do not change.
    if (!m_positions)
        m_positions = std::make_unique<Positions>();
    Positions& positions = *m_positions;
    if (!positions.valid) {
        auto& links = const_cast<Children&>(m_children);
        positions.children.clear();
        positions.links.clear();
        positions.children.reserve(m_count);
        positions.links.reserve(m_count);
        for (auto it = links.begin(); it != links.end(); ++it) {
            // Each hint is the slot the child is about to take, so it is written before the push
            // that lengthens the array.
            setPositionHint(*it, std::uint32_t(positions.children.size()));
            positions.children.push_back(*it);
            positions.links.push_back(it);
        }
        positions.moves.clear();
        // A fresh record counts as read, so the first move after it is applied to the record
        // instead of dropping it.
        positions.readSinceMove = true;
        positions.erasedSlots = PrefixSums<std::int32_t>();
        positions.erased = 0;
        positions.most = m_count;
        positions.valid = true;
    }
    return positions;
}

const std::vector<BaseObject*>& ContainerListBase::childArray() const
{
    // The array holds no empty slot.
    if (m_positions && m_positions->erased != 0)
        m_positions->valid = false;
    // Marking the record invalid above makes this call rebuild it without gaps, so that array
    // position and child index agree. The reference is to the record's own array, which later
    // changes of the list alter.
    return recordedPositions().children;
}

void ContainerListBase::positionsAppended(BaseObject* child, iterator position)
{
    if (!m_positions) {
        // A list that grows by appends records its positions as it reaches
        // the length from which they are used (the child is already in it),
        // and keeps them in step from then on.
        if (m_count == kRecordedPositionsFrom)
            recordedPositions();
        return;
    }
    Positions& positions = *m_positions;
    if (!positions.valid)
        return;
    // Empty slots are kept, so that a child put back where it was taken
    // from (an undone removal) takes its slot again; but a list that keeps
    // emptying slots as it grows at the end (a queue) would hold ever more
    // of them: past twice the most children it held since it was made, the
    // record is made again when next needed (a cost in proportion to the
    // appends that led there).
    positions.most = std::max<std::size_t>(positions.most, m_count);
    // If the list never held more than 100 children since the record was made, a record with empty
    // slots is dropped when an append finds 200 slots in it.
    if (positions.erased != 0 && positions.children.size() >= 2 * positions.most) {
        positionsChanged();
        return;
    }
    setPositionHint(child, std::uint32_t(positions.children.size()));
    positions.children.push_back(child);
    positions.links.push_back(position);
}

// Called once the child is linked and counted. Whether it went to the end is passed in, as it can
// no longer be told from the position of the new link.
void ContainerListBase::positionsInserted(BaseObject* child, std::size_t index, iterator position, bool atEnd)
{
    if (m_positions && m_positions->valid && m_positions->erased != 0) {
        // A child put back between the neighbours it was taken from finds
        // its old slot empty, with as many children below it as its index.
        Positions& positions = *m_positions;
        const std::uint32_t slot = positionHint(child);
        // After B leaves A, B, C, slot 1 is empty; B put back at index 1 has hint 1 and no empty
        // slot below, and 1 - 0 equals the index, so the slot fits. The equality is what keeps
        // slots in list order, whatever child the hint belongs to. The slot must also lie within
        // the marks, which are read and changed here.
        if (slot < positions.children.size() && slot < positions.erasedSlots.size() && !positions.children[slot]
            && slot - std::size_t(positions.erasedSlots.below(slot)) == index) {
            positions.children[slot] = child;
            positions.links[slot] = position;
            positions.erasedSlots.add(slot, -1);
            --positions.erased;
            positions.most = std::max<std::size_t>(positions.most, m_count);
            return;
        }
    }
    if (atEnd)
        positionsAppended(child, position);
    else
        positionsChanged();
}

// The children come in list order, already unlinked and no longer counted, but must still be
// alive, because their hints are read here.
void ContainerListBase::positionsRemoved(const std::vector<BaseObject*>& children)
{
    if (!m_positions || !m_positions->valid)
        return;
    Positions& positions = *m_positions;
    // Empty slots are found by the hints as they stand.
    writeOutMoves(positions);
    // Last first: a child in the last slot gives its slot up, so that a list
    // used as a stack keeps no empty slot; any other leaves its slot empty,
    // empty slots above it included, for it to take again should it come
    // back (an undone removal).
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        BaseObject* child = *it;
        const std::uint32_t slot = positionHint(child);
        const std::size_t slots = positions.children.size();
        // A hint that does not lead to its child means the slot is unknown, so the whole record is
        // given up and made again when next needed.
        if (slot >= slots || positions.children[slot] != child) {
            positionsChanged();
            return;
        }
        // Taking C and D out of A, B, C, D pops slot 3 and then slot 2. Handled first to last, C
        // would leave an empty slot at the end.
        if (slot + 1 == slots) {
            positions.children.pop_back();
            positions.links.pop_back();
            continue;
        }
        // The marks must cover the slot before it can be marked. With 100 slots, room for 150 is
        // made, so that removals between appends do not resize them each time.
        if (positions.erasedSlots.size() < slots) {
            // Room for the slots appended since, and for as many again by half.
            PrefixSums<std::int32_t> grown(slots + slots / 2);
            // New marks start at zero, so the slots emptied earlier are marked again from the null
            // entries of the array; with none empty there is nothing to carry over.
            if (positions.erased != 0) {
                std::vector<std::int32_t> empty(slots, 0);
                for (std::size_t at = 0; at < slots; ++at)
                    empty[at] = positions.children[at] ? 0 : 1;
                grown.assign(empty);
            }
            positions.erasedSlots = std::move(grown);
        }
        // Both arrays, the mark and the count of empty slots change together; the lookups compute
        // indexes from all of them.
        positions.children[slot] = nullptr;
        positions.links[slot] = iterator();
        positions.erasedSlots.add(slot, 1);
        ++positions.erased;
    }
}

// Takes the index from before the move, though the links have already been changed. The count must
// be the same before and after.
void ContainerListBase::positionsMoved(std::size_t index, std::int64_t offset)
{
    // A list of many children moving one per modification keeps its record:
    // only the slots between the two places turn.
    const std::int64_t target = std::int64_t(index) + offset;
    // Turning slots by index is right only while slot and index agree, so a record with empty
    // slots is dropped here.
    if (!m_positions || !m_positions->valid || m_positions->erased != 0 || m_positions->children.size() != m_count
        || m_positions->links.size() != m_count || index >= m_count || target < 0 || target >= std::int64_t(m_count)) {
        positionsChanged();
        return;
    }
    Positions& positions = *m_positions;
    // A second move with no lookup since the last one drops the record, so a run of moves that
    // nobody reads between does not turn the arrays each time; later moves then find it invalid
    // and stop early.
    if (!positions.moves.empty() && !positions.readSinceMove) {
        positionsChanged();
        return;
    }
    positions.readSinceMove = false;
    // The hints of the children between follow when next read, or all at
    // once when enough moves gathered.
    if (positions.moves.full())
        writeOutMoves(positions);
    // Moving index 1 to 3 in A, B, C, D, E gives A, C, D, B, E: slots 1 to 3 change and the others
    // stay. Children and links are turned alike, since one slot number serves both.
    SlotMoves::turn(positions.children, index, std::size_t(target));
    SlotMoves::turn(positions.links, index, std::size_t(target));
    positions.moves.add(index, std::size_t(target));
}

void ContainerListBase::writeOutMoves(Positions& positions)
{
    positions.moves.writeOut(positions.children.size(), [&positions](std::size_t slot) {
        if (BaseObject* child = positions.children[slot])
            setPositionHint(child, std::uint32_t(slot));
    });
}

void ContainerListBase::positionsChanged()
{
    if (!m_positions)
        return;
    // The record object stays, only marked invalid and emptied. Appends then leave it alone, and
    // the next lookup that needs positions fills it from the links.
    m_positions->valid = false;
    m_positions->children.clear();
    m_positions->links.clear();
    m_positions->moves.clear();
    m_positions->erasedSlots = PrefixSums<std::int32_t>();
    m_positions->erased = 0;
    m_positions->most = 0;
}

ContainerListBase::iterator ContainerListBase::find(const BaseObject* child)
{
    std::size_t index = 0;
    iterator position;
    return locate(child, index, position) ? position : m_children.end();
}

void ContainerListBase::insertChildren(ModificationContext& context, std::size_t index, iterator before,
                                       const std::vector<BaseObject*>& children)
{
    if (children.empty())
        return;
    // Taken before the first insertion. The position itself stays valid and keeps its place after
    // each new child, so the children end up in the order given.
    const bool atEnd = before == m_children.end();
    for (std::size_t j = 0; j < children.size(); ++j) {
        BaseObject* child = children[j];
        adoptChild(child);
        const iterator position = m_children.insert(before, child);
        ++m_count;
        positionsInserted(child, index + j, position, atEnd);
    }
    // The items are pushed only when all the children are in, and a single message covers the
    // whole range.
    ItemPointers items;
    for (std::size_t j = 0; j < children.size(); ++j)
        items.push(&context.pushInserted(this, children[j], index + j));
    // An index and a count are enough here, as the children stand in the list; a removal has to
    // hand its children to the history instead.
    context.history().addItem(std::make_unique<Private::ItemListInsert>(this, index, children.size()));
    ChildChangeList changes;
    changes.markInserted(std::int64_t(index), std::int64_t(children.size()));
    postDataMessage(this, context, MessageKind::ChildrenInserted, items.span(), &changes);
}

void ContainerListBase::pushBack(ModificationContext& context, BaseObject* child)
{
    insertChildren(context, m_count, m_children.end(), {child});
}

void ContainerListBase::insert(ModificationContext& context, std::size_t index, BaseObject* child)
{
    // An index past the end appends, whereas `insertRange` ignores such a call.
    if (index >= m_count)
        insertChildren(context, m_count, m_children.end(), {child});
    else
        insertChildren(context, index, iteratorAt(index), {child});
}

void ContainerListBase::insertRange(ModificationContext& context, std::size_t index,
                                    const std::vector<BaseObject*>& children)
{
    if (index > m_count)
        return;
    // An index equal to the count is allowed: the lookup gives the end position, and the children
    // are appended.
    insertChildren(context, index, iteratorAt(index), children);
}

// The one path of all undoable removals. The index must be that of `first`; it is not checked, and
// it goes into the items, the history and the message.
ContainerListBase::iterator ContainerListBase::removeRange(ModificationContext& context, std::size_t firstIndex,
                                                           iterator first, iterator last)
{
    if (first == last)
        return last;
    // The pointers are copied because the links holding them are freed below, while the record,
    // the items and the history still need the children.
    std::vector<BaseObject*> removed(first, last);
    // The removed branches hear that they are about to be deleted before
    // anything changes.
    for (BaseObject* child : removed)
        prepareBranchToDeletion(context, child);
    // From here on `locate` no longer finds these children in the list.
    for (BaseObject* child : removed)
        setParentLink(child, nullptr);
    const iterator next = m_children.erase(first, last);
    m_count -= std::uint32_t(removed.size());
    positionsRemoved(removed);
    ItemPointers items;
    // Each child is recorded at the same index, the place it has once those before it are gone:
    // taking three children from index 4 records 4 three times.
    for (BaseObject* child : removed)
        items.push(&context.pushRemoved(this, child, firstIndex));
    // The count is taken now because the next line moves the vector into the history item. Nothing
    // here deletes the children.
    const std::size_t count = removed.size();
    context.history().addItem(std::make_unique<Private::ItemListErase>(this, firstIndex, std::move(removed)));
    ChildChangeList changes;
    changes.markRemoved(std::int64_t(firstIndex), std::int64_t(count));
    postDataMessage(this, context, MessageKind::ChildrenRemoved, items.span(), &changes);
    return next;
}

ContainerListBase::iterator ContainerListBase::erase(ModificationContext& context, iterator position)
{
    if (position == m_children.end())
        return position;
    // The history needs an index, not just a position; the distance is walked only when the lookup
    // does not know the child.
    const std::int64_t known = indexOf(*position);
    const std::size_t index =
        known >= 0 ? std::size_t(known) : std::size_t(std::distance(m_children.begin(), position));
    return removeRange(context, index, position, std::next(position));
}

ContainerListBase::iterator ContainerListBase::erase(ModificationContext& context, std::size_t firstIndex,
                                                     iterator first, iterator last)
{
    if (first == last)
        return m_children.end();
    return removeRange(context, firstIndex, first, last);
}

void ContainerListBase::eraseRange(ModificationContext& context, std::size_t index, std::size_t count)
{
    // A range reaching past the end is refused whole: with 5 children, index 3 and count 3 remove
    // nothing, not even the two that exist.
    if (count == 0 || index + count > m_count)
        return;
    const iterator first = iteratorAt(index);
    removeRange(context, index, first, std::next(first, std::ptrdiff_t(count)));
}

bool ContainerListBase::eraseObject(ModificationContext& context, BaseObject* child)
{
    std::size_t index = 0;
    iterator position;
    if (!locate(child, index, position))
        return false;
    removeRange(context, index, position, std::next(position));
    return true;
}

void ContainerListBase::clear(ModificationContext& context)
{
    // One removal of the whole range, so one message and one history item; an empty list gives
    // neither.
    removeRange(context, 0, m_children.begin(), m_children.end());
}

void ContainerListBase::moveElement(ModificationContext& context, std::size_t index, iterator element,
                                    iterator before, std::int64_t offset)
{
    BaseObject* child = *element;
    // Splicing relinks the same node, so positions held on the child stay valid and the count does
    // not change.
    m_children.splice(before, m_children, element);
    positionsMoved(index, offset);
    const ModificationItem* item = &context.pushMoved(this, child, index, offset);
    // The history gets the opposite move: index 2 moved by 3 is stored as index 5 moved by -3.
    context.history().addItem(std::make_unique<Private::ItemListMove>(this, std::uint64_t(std::int64_t(index) + offset),
                                                                      std::int32_t(-offset)));
    ChildChangeList changes;
    changes.markMoved(std::int64_t(index), offset);
    postDataMessage(this, context, MessageKind::ChildMoved, std::span<const ModificationItem* const>(&item, 1),
                    &changes);
}

void ContainerListBase::move(ModificationContext& context, std::size_t index, std::int32_t offset)
{
    // A target outside the list is ignored, not cut down to the nearest end.
    const std::int64_t target = std::int64_t(index) + offset;
    if (offset == 0 || index >= m_count || target < 0 || target >= std::int64_t(m_count))
        return;
    const iterator element = iteratorAt(index);
    // Back: before the element now at the target. Forward: after it.
    const iterator before = offset < 0 ? iteratorAt(std::size_t(target)) : iteratorAt(std::size_t(target) + 1);
    moveElement(context, index, element, before, offset);
}

void ContainerListBase::moveBefore(ModificationContext& context, iterator element, iterator position)
{
    if (element == m_children.end())
        return;
    const auto indexOfPosition = [this](iterator at) {
        if (at == m_children.end())
            return std::int64_t(m_count);
        const std::int64_t known = indexOf(*at);
        return known >= 0 ? known : std::int64_t(std::distance(m_children.begin(), at));
    };
    const std::int64_t i = indexOfPosition(element);
    const std::int64_t n = indexOfPosition(position);
    // Going forward, the element's own leaving shifts the rest down by one: from index 1 to before
    // index 4 is 4 - 1 - 1 = 2. An element already just before the position, or the position
    // itself, gives 0 and nothing happens.
    const std::int64_t offset = i < n ? n - i - 1 : n - i;
    if (offset == 0)
        return;
    moveElement(context, std::size_t(i), element, position, offset);
}

// The child lives on, so unlike a removal this does not prepare its branch for deletion.
void ContainerListBase::moveToList(ModificationContext& context, ContainerListBase& source, std::size_t sourceIndex,
                                   ContainerListBase& target, std::size_t targetIndex)
{
    if (sourceIndex >= source.m_count || targetIndex > target.m_count)
        return;
    const bool same = &source == &target;
    const iterator element = source.iteratorAt(sourceIndex);
    const iterator before = target.iteratorAt(targetIndex);
    BaseObject* child = *element;
    // Must be known before the splice, which needs no new node: `element` stays valid and is the
    // child's position in the target afterwards.
    const bool toEnd = before == target.m_children.end();
    target.m_children.splice(before, source.m_children, element);
    --source.m_count;
    ++target.m_count;
    target.adoptChild(child);
    if (same) {
        source.positionsChanged();
    } else {
        // The source's record must go first: it finds the slot by the child's hint, which
        // appending to the target's record overwrites.
        source.positionsRemoved({child});
        if (toEnd)
            target.positionsAppended(child, element);
        else
            target.positionsChanged();
    }

    // Within one list the child's leaving shifts what follows: from index 1 to before index 4, it
    // ends at 3.
    const std::size_t placed = (same && sourceIndex < targetIndex) ? targetIndex - 1 : targetIndex;
    // The place to put the child back before, counted with the child at its new place. In A, B, C,
    // D, E, moving D from 3 to 1 gives A, D, B, C, E, and D returns before E, now at 4 = 3 + 1.
    const std::size_t returnIndex = (same && targetIndex < sourceIndex) ? sourceIndex + 1 : sourceIndex;
    const ModificationItem* removedItem = &context.pushRemoved(&source, child, sourceIndex, true);
    const ModificationItem* insertedItem = &context.pushInserted(&target, child, placed, true);
    context.history().addItem(std::make_unique<Private::ItemListLongMove>(&source, returnIndex, placed, &target));

    // Both lists are already changed when the removal is announced, so its listeners find the
    // child in the target.
    ChildChangeList removal;
    removal.markRemoved(std::int64_t(sourceIndex), 1);
    postDataMessage(&source, context, MessageKind::ChildrenRemoved,
                    std::span<const ModificationItem* const>(&removedItem, 1), &removal);
    ChildChangeList insertion;
    insertion.markInserted(std::int64_t(placed), 1);
    postDataMessage(&target, context, MessageKind::ChildrenInserted,
                    std::span<const ModificationItem* const>(&insertedItem, 1), &insertion);
}

void ContainerListBase::pushBackNoHistory(BaseObject* child)
{
    adoptChild(child);
    const iterator position = m_children.insert(m_children.end(), child);
    ++m_count;
    positionsAppended(child, position);
}

void ContainerListBase::insertNoHistory(std::size_t index, BaseObject* child)
{
    if (index >= m_count) {
        pushBackNoHistory(child);
        return;
    }
    // The index is below the count here, so the child always goes before an existing one and is
    // never reported as appended.
    adoptChild(child);
    const iterator position = m_children.insert(iteratorAt(index), child);
    ++m_count;
    positionsInserted(child, index, position, false);
}

ContainerListBase::iterator ContainerListBase::eraseNoHistory(iterator position)
{
    if (position == m_children.end())
        return position;
    BaseObject* child = *position;
    const iterator next = m_children.erase(position);
    --m_count;
    // Must come before the deletion, because the record reads the child's hint.
    positionsRemoved({child});
    delete child;
    return next;
}

// Answers null for an object that is not in this list. A child taken out is neither deleted nor
// recorded here, so it is the caller's to keep or delete.
BaseObject* ContainerListBase::takeNoHistory(BaseObject* child)
{
    const iterator it = find(child);
    if (it == m_children.end())
        return nullptr;
    m_children.erase(it);
    --m_count;
    positionsRemoved({child});
    setParentLink(child, nullptr);
    return child;
}

void ContainerListBase::reset()
{
    if (m_children.empty()) {
        m_count = 0;
        // An empty list gives the record's memory back too, where `positionsChanged` keeps the
        // object for reuse.
        m_positions.reset();
        return;
    }
    std::vector<BaseObject*> children;
    children.reserve(m_count);
    // The children are gathered first and then deleted together in one call, instead of one by one
    // while the list is walked.
    releaseChildren([&children](BaseObject* child) { children.push_back(child); });
    BranchDeletion::deleteAll(children);
}

} // namespace Ptv::Data
