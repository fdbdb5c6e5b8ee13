#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <QStringView>

#include "data/BaseObject.h"
#include "data/ChildLinks.h"
#include "data/PrefixSums.h"
#include "data/SlotMoves.h"

namespace Ptv::Data {

/// Ordered list of owned children. Recorded edits take a modification
/// context, record an undo item and announce the change (kinds 8, 16, 128);
/// removed children are not deleted but pass to the undo history. The
/// no-history operations are for construction and reading.
class ContainerListBase : public BaseObject
{
public:
    using Children = ChildLinks;
    using iterator = Children::iterator;
    using const_iterator = Children::const_iterator;

    ~ContainerListBase() override;

    void forEachChild(const ChildFunction& function) const override;
    bool isDefined() const override { return m_count != 0; }
    std::int64_t childIndex(const BaseObject* child) const override { return indexOf(child); }

    /// A new, detached child for the element name, or null.
    virtual BaseObject* createChild(QStringView elementName) const = 0;

    std::size_t size() const { return m_count; }
    std::size_t count() const { return m_count; }
    bool empty() const { return m_count == 0; }
    iterator begin() { return m_children.begin(); }
    iterator end() { return m_children.end(); }
    const_iterator begin() const { return m_children.begin(); }
    const_iterator end() const { return m_children.end(); }
    /// The child at the index, null when out of range.
    BaseObject* at(std::size_t index) const;
    BaseObject* front() const { return m_children.empty() ? nullptr : m_children.front(); }
    BaseObject* back() const { return m_children.empty() ? nullptr : m_children.back(); }
    /// Position of the child, or -1. Constant time on long lists once their
    /// positions have been recorded (first call after an insertion or a move
    /// inside the list), logarithmic after removals, so that messages
    /// travelling up from many children stay linear.
    std::int64_t indexOf(const BaseObject* child) const;
    /// Iterator of the child, or end(); as fast as `indexOf`.
    iterator find(const BaseObject* child);
    /// The children in order, as an array: recorded on the first call after
    /// a change other than an append or a removal at the end (the record
    /// `indexOf` keeps, made again here when removals left empty slots in
    /// it) and kept in step by appends. A walk over it follows no list links, so
    /// the children themselves can be fetched ahead of it. Valid until the
    /// list next changes.
    const std::vector<BaseObject*>& childArray() const;
    /// The same array when the record is already up to date, null when it
    /// would have to be made first (this call never makes it). Lists that
    /// grow by appends keep their record from kRecordedPositionsFrom
    /// children on, so that walks over such lists follow no links.
    const std::vector<BaseObject*>* recordedChildArray() const
    {
        return m_positions && m_positions->valid && m_positions->erased == 0 ? &m_positions->children : nullptr;
    }
    /// The child at the index read from the positions record when it is
    /// made (in logarithmic time when removals left empty slots in it), null
    /// when it is not made or the index is out of range (this call never
    /// makes it). A removal inside the list keeps the record, so that reads
    /// by index after it follow no links.
    BaseObject* recordedChildAt(std::size_t index) const
    {
        const std::size_t slot = recordedSlot(index);
        return slot == kNoSlot ? nullptr : m_positions->children[slot];
    }
    /// Lists shorter than this find positions by walking their links.
    static constexpr std::size_t kRecordedPositionsFrom = 16;

    // Recorded edits.
    void pushBack(ModificationContext& context, BaseObject* child);
    /// Inserts before the element at the index, or appends when the index
    /// is not below the count.
    void insert(ModificationContext& context, std::size_t index, BaseObject* child);
    /// Inserts the children in order at the index; nothing when the index
    /// is greater than the count.
    void insertRange(ModificationContext& context, std::size_t index, const std::vector<BaseObject*>& children);
    /// Removes the element; returns the iterator of the next one.
    iterator erase(ModificationContext& context, iterator position);
    /// Removes [first, last), first being at the given index; returns the
    /// iterator after the range.
    iterator erase(ModificationContext& context, std::size_t firstIndex, iterator first, iterator last);
    /// Removes count elements from the index; nothing when the range
    /// exceeds the list.
    void eraseRange(ModificationContext& context, std::size_t index, std::size_t count);
    /// Removes the child, which must be in the list (false when it is not).
    /// The child is found as `indexOf` finds it, not by a walk.
    bool eraseObject(ModificationContext& context, BaseObject* child);
    bool remove(ModificationContext& context, BaseObject* child) { return eraseObject(context, child); }
    void clear(ModificationContext& context);
    /// Moves the element at the index so that it ends at index + offset;
    /// nothing when either position is out of range or the offset is 0.
    void move(ModificationContext& context, std::size_t index, std::int32_t offset);
    /// Moves the element before the position.
    void moveBefore(ModificationContext& context, iterator element, iterator position);
    /// Moves an element from one list (index in it) to just before the
    /// target list's element at the target index (the end when equal to its
    /// count). The lists may be the same.
    static void moveToList(ModificationContext& context, ContainerListBase& source, std::size_t sourceIndex,
                           ContainerListBase& target, std::size_t targetIndex);

    // No-history operations.
    void pushBackNoHistory(BaseObject* child);
    void insertNoHistory(std::size_t index, BaseObject* child);
    /// Deletes the child at the position; returns the position after it.
    iterator eraseNoHistory(iterator position);
    /// Detaches the child from the list without deleting it; it belongs to
    /// the caller then. Null when it is not in the list.
    BaseObject* takeNoHistory(BaseObject* child);
    /// Deletes every child and empties the list.
    void reset();

protected:
    ContainerListBase()
        : BaseObject(Kind::List)
    {
    }

private:
    iterator iteratorAt(std::size_t index);
    static constexpr std::size_t kNoSlot = std::size_t(-1);
    /// The slot of the positions record that holds the child at the index,
    /// or kNoSlot when the record is not made or the index is out of range.
    std::size_t recordedSlot(std::size_t index) const;
    void insertChildren(ModificationContext& context, std::size_t index, iterator before,
                        const std::vector<BaseObject*>& children);
    iterator removeRange(ModificationContext& context, std::size_t firstIndex, iterator first, iterator last);
    void moveElement(ModificationContext& context, std::size_t index, iterator element, iterator before,
                     std::int64_t offset);

    /// Finds the child: its index and its link; false when it is not in the
    /// list.
    bool locate(const BaseObject* child, std::size_t& index, iterator& position) const;

    /// The positions record: one slot per child in list order, the child's
    /// position hint naming its slot (carried through the moves since the
    /// hints were last written). Kept in step by appends at the end, by
    /// removals (a child removed from other than the last slot leaves its
    /// slot empty, counted in `erasedSlots`, so that the index of a child is
    /// its slot less the empty slots below it) and by children put back into
    /// their own empty slot (undone removals, newest first) and by moves
    /// inside a record without empty slots; marked stale by other insertions
    /// inside the list, by other moves, and once appends have grown it past
    /// twice the most children it held.
    struct Positions
    {
        std::vector<BaseObject*> children;
        /// The children's links, by slot.
        std::vector<iterator> links;
        /// The moves since the position hints were last written: a hint
        /// names the child's slot once carried through them.
        SlotMoves moves;
        /// Whether a lookup read the record since the last move: a record
        /// that only follows moves (children moved between places near the
        /// ends, found by short walks) is dropped at the next one instead.
        bool readSinceMove = true;
        /// 1 at each empty slot; sized when a slot is first emptied.
        PrefixSums<std::int32_t> erasedSlots;
        std::size_t erased = 0;
        /// The most children the list held since the record was made.
        std::size_t most = 0;
        bool valid = false;
    };
    /// The positions record, made or brought up to date (it may hold empty
    /// slots).
    Positions& recordedPositions() const;
    void positionsAppended(BaseObject* child, iterator position);
    /// The child was inserted at the index (at the end when `atEnd`): into
    /// its own empty slot when it stands between the children it was taken
    /// from, else appended or marking the record stale.
    void positionsInserted(BaseObject* child, std::size_t index, iterator position, bool atEnd);
    /// The children were removed, in list order.
    void positionsRemoved(const std::vector<BaseObject*>& children);
    void positionsChanged();
    /// The slot the child's hint names, carried through the pending moves.
    static std::size_t hintedSlot(const Positions& positions, const BaseObject* child)
    {
        return positions.moves.slotOf(positionHint(child));
    }
    /// Writes the slot of each child the pending moves crossed into its hint.
    static void writeOutMoves(Positions& positions);
    /// The child at the index was moved by the offset: the record without
    /// empty slots turns the slots between as the list did (it is made
    /// again otherwise, or when no lookup read it since the move before).
    void positionsMoved(std::size_t index, std::int64_t offset);

    friend class BranchDeletion;
    /// Empties the list for the deletion of its children, each handed to
    /// `take` in order, still parented to it.
    template <typename Take>
    void releaseChildren(Take&& take)
    {
        Children children;
        children.swap(m_children);
        m_count = 0;
        m_positions.reset();
        for (BaseObject* child : children)
            take(child);
    }

    // The count fills the last word of the base object.
    std::uint32_t m_count = 0;
    Children m_children;
    mutable std::unique_ptr<Positions> m_positions;
};

} // namespace Ptv::Data
