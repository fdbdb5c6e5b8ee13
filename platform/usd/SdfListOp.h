#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/BlockedSequence.h"

namespace Ptv::Usd {

namespace Detail {

/// One change an edit made to one list of a list op, in the order made:
/// the item inserted at or erased from the index the list had then.
template <class T>
struct ListOpStep
{
    enum List : uint8_t
    {
        Explicit,
        Prepended,
        Appended,
        Deleted
    };
    List list = Explicit;
    bool inserted = false;
    size_t index = 0;
    T item;
};

/// The hash of a list op's item: its own when it has one.
template <class T>
size_t listItemHash(const T& item)
{
    if constexpr (requires { item.GetHash(); })
        return item.GetHash();
    else
        return std::hash<T>()(item);
}

/// `listItemHash` as a functor.
template <class T>
struct ListItemHasher
{
    size_t operator()(const T& item) const { return listItemHash(item); }
};

/// `listItemHash` of the item pointed to.
template <class T>
struct PointedItemHasher
{
    size_t operator()(const T* item) const { return listItemHash(*item); }
};

/// Whether the items pointed to are equal.
template <class T>
struct PointedItemsEqual
{
    bool operator()(const T* a, const T* b) const { return *a == *b; }
};

} // namespace Detail

/// Where an item added to a list op goes.
enum UsdListPosition
{
    UsdListPositionFrontOfPrependList,
    UsdListPositionBackOfPrependList,
    UsdListPositionFrontOfAppendList,
    UsdListPositionBackOfAppendList
};

/// A list edit of one layer: either an explicit list that replaces what
/// weaker layers say, or items to delete, prepend and append to it.
template <class T>
class SdfListOp
{
public:
    using ItemVector = std::vector<T>;
    /// How a list is held: an item put in or taken out anywhere moves the
    /// items of its block only, and an item is found through the hashes
    /// the list keeps, without searching the blocks that do not hold it.
    using ItemList = Platform::BlockedSequence<T, Detail::ListItemHasher<T>>;

    bool IsExplicit() const { return m_explicit; }
    bool HasKeys() const
    {
        return m_explicit || !m_prepended.empty() || !m_appended.empty() || !m_deleted.empty();
    }
    const ItemList& GetExplicitItems() const { return m_explicitItems; }
    const ItemList& GetPrependedItems() const { return m_prepended; }
    const ItemList& GetAppendedItems() const { return m_appended; }
    const ItemList& GetDeletedItems() const { return m_deleted; }
    /// Whether any of the four lists holds the item.
    bool Holds(const T& item) const
    {
        return m_explicitItems.contains(item) || m_prepended.contains(item) || m_appended.contains(item)
            || m_deleted.contains(item);
    }

    void SetExplicitItems(const ItemVector& items)
    {
        m_explicit = true;
        m_explicitItems.assign(items.begin(), items.end());
        m_prepended.clear();
        m_appended.clear();
        m_deleted.clear();
    }
    void SetPrependedItems(const ItemVector& items)
    {
        leaveExplicit();
        m_prepended.assign(items.begin(), items.end());
    }
    void SetAppendedItems(const ItemVector& items)
    {
        leaveExplicit();
        m_appended.assign(items.begin(), items.end());
    }
    void SetDeletedItems(const ItemVector& items)
    {
        leaveExplicit();
        m_deleted.assign(items.begin(), items.end());
    }
    void ClearEdits() { *this = SdfListOp(); }

    /// What an edit changed, step by step.
    using Steps = std::vector<Detail::ListOpStep<T>>;

    /// Adds an item at a position (into the explicit list when the op is
    /// explicit); an item already there moves. `steps`, when given, is told
    /// each change made. The item is taken as a copy: one read from this
    /// op's own lists would move under the erasures that come first.
    void Add(T item, UsdListPosition position, Steps* steps = nullptr)
    {
        using Step = Detail::ListOpStep<T>;
        if (m_explicit) {
            erase(m_explicitItems, item, Step::Explicit, steps);
            const bool front = position == UsdListPositionFrontOfPrependList || position == UsdListPositionFrontOfAppendList;
            insert(m_explicitItems, front ? 0 : m_explicitItems.size(), item, Step::Explicit, steps);
            return;
        }
        erase(m_prepended, item, Step::Prepended, steps);
        erase(m_appended, item, Step::Appended, steps);
        erase(m_deleted, item, Step::Deleted, steps);
        switch (position) {
        case UsdListPositionFrontOfPrependList:
            insert(m_prepended, 0, item, Step::Prepended, steps);
            break;
        case UsdListPositionBackOfPrependList:
            insert(m_prepended, m_prepended.size(), item, Step::Prepended, steps);
            break;
        case UsdListPositionFrontOfAppendList:
            insert(m_appended, 0, item, Step::Appended, steps);
            break;
        case UsdListPositionBackOfAppendList:
            insert(m_appended, m_appended.size(), item, Step::Appended, steps);
            break;
        }
    }
    /// Removes an item from the lists; a non-explicit op also deletes it from
    /// what weaker layers say. The item is taken as a copy, as `Add` takes it.
    void Remove(T item, Steps* steps = nullptr)
    {
        using Step = Detail::ListOpStep<T>;
        if (m_explicit) {
            erase(m_explicitItems, item, Step::Explicit, steps);
            return;
        }
        erase(m_prepended, item, Step::Prepended, steps);
        erase(m_appended, item, Step::Appended, steps);
        if (!m_deleted.contains(item))
            insert(m_deleted, m_deleted.size(), item, Step::Deleted, steps);
    }

    /// Applies this op to the items composed from weaker layers.
    void ApplyOperations(ItemVector* items) const
    {
        if (m_explicit) {
            items->assign(m_explicitItems.begin(), m_explicitItems.end());
            return;
        }
        if (!m_deleted.empty() || !m_prepended.empty() || !m_appended.empty()) {
            // Every copy of an item deleted, prepended or appended goes from
            // the weaker items, in one pass over them: the items of the
            // three lists are looked up by hash.
            std::unordered_set<const T*, Detail::PointedItemHasher<T>, Detail::PointedItemsEqual<T>> placed;
            placed.reserve(m_deleted.size() + m_prepended.size() + m_appended.size());
            for (const ItemList* list : {&m_deleted, &m_prepended, &m_appended}) {
                for (const T& item : *list)
                    placed.insert(&item);
            }
            items->erase(std::remove_if(items->begin(), items->end(),
                                        [&placed](const T& item) { return placed.count(&item) > 0; }),
                         items->end());
        }
        items->insert(items->begin(), m_prepended.begin(), m_prepended.end());
        items->insert(items->end(), m_appended.begin(), m_appended.end());
    }
    ItemVector GetAppliedItems() const
    {
        ItemVector items;
        ApplyOperations(&items);
        return items;
    }

    friend bool operator==(const SdfListOp& a, const SdfListOp& b)
    {
        return a.m_explicit == b.m_explicit && a.m_explicitItems == b.m_explicitItems && a.m_prepended == b.m_prepended
            && a.m_appended == b.m_appended && a.m_deleted == b.m_deleted;
    }

private:
    /// Erases every copy of the item, each told as a step at the index it
    /// had once the copies before it were gone.
    static void erase(ItemList& items, const T& item, typename Detail::ListOpStep<T>::List list, Steps* steps)
    {
        for (size_t at = items.positionOf(item); at != ItemList::npos; at = items.positionOf(item)) {
            if (steps)
                steps->push_back(Detail::ListOpStep<T>{list, false, at, item});
            items.erase(at);
        }
    }
    static void insert(ItemList& items, size_t index, const T& item, typename Detail::ListOpStep<T>::List list,
                       Steps* steps)
    {
        items.insert(index, item);
        if (steps)
            steps->push_back(Detail::ListOpStep<T>{list, true, index, item});
    }
    void leaveExplicit()
    {
        m_explicit = false;
        m_explicitItems.clear();
    }

    bool m_explicit = false;
    ItemList m_explicitItems;
    ItemList m_prepended;
    ItemList m_appended;
    ItemList m_deleted;
};

namespace Detail {

/// The steps that lead from one list op to another set in its place, list
/// by list: the items between what the two lists share at their fronts and
/// at their backs taken out, then the other's put in. They cost what the
/// two lists hold outside those ends, and no more than reading them. False
/// when one is explicit and the other not (no step tells that).
template <class T>
bool listOpSteps(const SdfListOp<T>& before, const SdfListOp<T>& after, std::vector<ListOpStep<T>>* steps)
{
    using Step = ListOpStep<T>;
    if (before.IsExplicit() != after.IsExplicit())
        return false;
    const auto diff = [steps](const typename SdfListOp<T>::ItemList& from, const typename SdfListOp<T>::ItemList& to,
                              typename Step::List list) {
        auto a = from.begin();
        auto b = to.begin();
        size_t front = 0;
        while (a != from.end() && b != to.end() && *a == *b)
            ++a, ++b, ++front;
        const size_t most = std::min(from.size(), to.size()) - front;
        size_t back = 0;
        for (auto x = from.rbegin(), y = to.rbegin(); back < most && *x == *y; ++x, ++y)
            ++back;
        for (size_t i = front; i < from.size() - back; ++i, ++a)
            steps->push_back(Step{list, false, front, *a});
        for (size_t i = front; i < to.size() - back; ++i, ++b)
            steps->push_back(Step{list, true, i, *b});
    };
    diff(before.GetExplicitItems(), after.GetExplicitItems(), Step::Explicit);
    diff(before.GetDeletedItems(), after.GetDeletedItems(), Step::Deleted);
    diff(before.GetPrependedItems(), after.GetPrependedItems(), Step::Prepended);
    diff(before.GetAppendedItems(), after.GetAppendedItems(), Step::Appended);
    return true;
}

} // namespace Detail

} // namespace Ptv::Usd
