#pragma once

// Internal to the data framework: the undo items that the recorded edits
// add to the history.

#include <cstdint>
#include <vector>

#include "data/Attribute.h"
#include "data/HistoryScratch.h"

namespace Ptv::Data {

class ContainerListBase;
class ContainerUnionBase;

namespace Private {

/// Puts an attribute's old value back.
template <typename T>
class ItemAttribute : public HistoryScratch::Item
{
public:
    ItemAttribute(Attribute<T>* target, const T& oldValue)
        : Item(target)
        , m_oldValue(oldValue)
    {
    }
    void apply(ModificationContext& context) override
    {
        if (auto* attribute = static_cast<Attribute<T>*>(m_target.get()))
            attribute->setValue(context, m_oldValue);
    }
    bool absorb(Item& other) override
    {
        const auto* same = dynamic_cast<const ItemAttribute<T>*>(&other);
        return same && same->target() == target();
    }
    const T& oldValue() const { return m_oldValue; }

private:
    T m_oldValue;
};

/// Undoes an insertion by erasing the inserted range.
class ItemListInsert : public HistoryScratch::Item
{
public:
    ItemListInsert(ContainerListBase* target, std::uint64_t index, std::uint64_t count);
    void apply(ModificationContext& context) override;

private:
    std::uint64_t m_index;
    std::uint64_t m_count;
};

/// Undoes a removal by inserting the very objects removed; owns them while
/// they wait in the history. A removal from the same list that follows it
/// directly joins it as a further run (removing many children one by one
/// then costs one item): undo puts the runs back newest first, exactly as
/// separate items would.
class ItemListErase : public HistoryScratch::Item
{
public:
    ItemListErase(ContainerListBase* target, std::uint64_t index, std::vector<BaseObject*> objects);
    ~ItemListErase() override;
    void apply(ModificationContext& context) override;
    void finalize(ModificationContext& context) override;
    void prepareTakeBack(ModificationContext& context) override;
    bool absorb(Item& other) override;

private:
    /// One removal: where its children were, how many of them.
    struct Run
    {
        std::uint64_t index;
        std::uint64_t count;
    };

    std::uint64_t m_index;
    /// The removed children of every run, oldest run first; those put back
    /// by an undo are null.
    std::vector<BaseObject*> m_objects;
    /// The runs, oldest first; empty while the item holds a single removal
    /// (`m_index`, every object).
    std::vector<Run> m_runs;
    /// Put back (or tried to): takes no further removal.
    bool m_applied = false;
};

/// Undoes a move inside one list. Consecutive moves of the same element
/// combine into one item; moves of different elements stay separate.
class ItemListMove : public HistoryScratch::Item
{
public:
    ItemListMove(ContainerListBase* target, std::uint64_t index, std::int32_t offset);
    void apply(ModificationContext& context) override;
    bool absorb(Item& other) override;
    std::uint64_t index() const { return m_index; }
    std::int32_t offset() const { return m_offset; }

private:
    std::uint64_t m_index;
    std::int32_t m_offset;
};

/// Undoes a move between lists (or inside one through moveToList).
class ItemListLongMove : public HistoryScratch::Item
{
public:
    ItemListLongMove(ContainerListBase* target, std::uint64_t returnIndex, std::uint64_t elementIndex,
                     ContainerListBase* other);
    void apply(ModificationContext& context) override;

private:
    std::uint64_t m_returnIndex;
    std::uint64_t m_elementIndex;
    DataPointerBox<BaseObject> m_other;
};

/// Undoes a union replacement; owns the old child while it waits.
class ItemUnion : public HistoryScratch::Item
{
public:
    ItemUnion(ContainerUnionBase* target, BaseObject* oldChild);
    ~ItemUnion() override;
    void apply(ModificationContext& context) override;
    void finalize(ModificationContext& context) override;
    void prepareTakeBack(ModificationContext& context) override;

private:
    BaseObject* m_oldChild;
};

} // namespace Private
} // namespace Ptv::Data
