#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "data/BaseObject.h"
#include "data/DataPointerBox.h"

namespace Ptv::Data {

class BaseObject;
class ModificationContext;
template <typename T>
class Attribute;

/// Undo record of one modification: items, oldest first, each able to put
/// back the state it recorded. Applying an item goes through the recorded
/// edit operations, so it records its own inverse in whatever history is
/// current: undo fills the redo history and redo the undo history. Items
/// own the objects an edit took out of the tree; those die with the history.
class HistoryScratch
{
public:
    /// One undo item on a target object (an attribute, a list or a union).
    class Item
    {
    public:
        explicit Item(BaseObject* target);
        virtual ~Item();
        Item(const Item&) = delete;
        Item& operator=(const Item&) = delete;

        /// Puts back the recorded state through recorded edits.
        virtual void apply(ModificationContext& context) = 0;
        /// Called once the history is final for its modification.
        virtual void finalize(ModificationContext& context);
        /// Called on every item a modification takes back (a rollback, the
        /// take-back of a failed nested edit) before the first of them is
        /// applied.
        virtual void prepareTakeBack(ModificationContext& context);
        /// True when this item can stand for the other (newer) one too, in
        /// which case the other is dropped (this item may take what the
        /// other owns first).
        virtual bool absorb(Item& other);

        BaseObject* target() const { return m_target.get(); }

        /// Makes a removed branch silent: its listeners are cleared (owned
        /// ones deleted) and its pending states are cleared when the context
        /// ends.
        static void secedeShadows(BaseObject* object, ModificationContext& context);
        /// The same for the objects of a removed branch whose removal was
        /// delivered (they have listeners and no message waits on them):
        /// their listeners heard them go, and a take-back that brings them
        /// back brings them as an undo would, to be announced anew. Those
        /// whose removal still waits keep their listeners, which hear the
        /// take-back with it.
        static void secedeToldShadows(BaseObject* object);

    protected:
        DataPointerBox<BaseObject> m_target;
    };

    HistoryScratch();
    ~HistoryScratch();
    HistoryScratch(const HistoryScratch&) = delete;
    HistoryScratch& operator=(const HistoryScratch&) = delete;

    bool isEmpty() const { return m_items.empty(); }
    std::size_t size() const { return m_items.size(); }
    const Item* itemAt(std::size_t index) const { return m_items[index].get(); }

    /// Appends the item unless the last item absorbs it (an item recorded
    /// before the innermost nested edit began absorbs none).
    void addItem(std::unique_ptr<Item> item);

    /// Where a nested edit began in this history.
    struct NestedMark
    {
        std::size_t size = 0;
        std::size_t previousFloor = 0;
    };
    /// Begins a nested edit: what it records stays in items of its own, so
    /// that it can be taken back alone.
    NestedMark beginNested();
    /// Ends the nested edit begun at the mark (kept or taken back).
    void endNested(const NestedMark& mark);
    /// Takes back what was recorded since the mark: applies those items,
    /// newest first, then drops them with the inverse items their
    /// application recorded. The dropped inverse items own the objects the
    /// take-back removed, which the modification may still name until it
    /// ends: they are handed over in a history of their own, to be
    /// finalised once the take-back's messages went out.
    std::shared_ptr<HistoryScratch> takeBackSince(const NestedMark& mark, ModificationContext& context);
    /// Applies every item, newest first (items appended meanwhile are not
    /// applied).
    void apply(ModificationContext& context);
    /// Undoes a cancelled modification: applies the whole history, then
    /// keeps only the inverse items it recorded, to be finalised once the
    /// rollback's messages went out (the branches it took out of the tree
    /// keep their listeners until then). Like `takeBackSince`, it brings
    /// back a branch whose removal was delivered as an undo does
    /// (`Item::prepareTakeBack`).
    void rollback(ModificationContext& context);
    /// Finalises every item, oldest first.
    void finalize(ModificationContext& context);
    /// Takes over the other history's items (the last item may absorb the
    /// first ones); the other is left empty.
    void merge(HistoryScratch& other);

    /// Records the attribute's current value for undo (for code that writes
    /// an attribute directly).
    template <typename T>
    void recordAttribute(Attribute<T>& attribute);

private:
    /// Prepares the items about to be taken back (`Item::prepareTakeBack`).
    static void prepareTakeBack(const std::vector<std::unique_ptr<Item>>& items, ModificationContext& context);

    std::vector<std::unique_ptr<Item>> m_items;
    /// Items before this position absorb no newer one.
    std::size_t m_absorbFloor = 0;
};

} // namespace Ptv::Data
