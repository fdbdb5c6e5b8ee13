#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <unordered_map>
#include <vector>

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
    /// How a list is held: an item taken out at either end moves none of
    /// the others.
    using ItemList = std::deque<T>;

    SdfListOp() = default;
    /// A copy has the lists; the counts kept for searching them are made
    /// again when needed.
    SdfListOp(const SdfListOp& other)
        : m_explicit(other.m_explicit)
        , m_explicitItems(other.m_explicitItems)
        , m_prepended(other.m_prepended)
        , m_appended(other.m_appended)
        , m_deleted(other.m_deleted)
    {
    }
    SdfListOp& operator=(const SdfListOp& other)
    {
        if (this != &other)
            *this = SdfListOp(other);
        return *this;
    }
    SdfListOp(SdfListOp&&) = default;
    SdfListOp& operator=(SdfListOp&&) = default;

    bool IsExplicit() const { return m_explicit; }
    bool HasKeys() const
    {
        return m_explicit || !m_prepended.empty() || !m_appended.empty() || !m_deleted.empty();
    }
    const ItemList& GetExplicitItems() const { return m_explicitItems; }
    const ItemList& GetPrependedItems() const { return m_prepended; }
    const ItemList& GetAppendedItems() const { return m_appended; }
    const ItemList& GetDeletedItems() const { return m_deleted; }
    /// Whether any of the four lists holds the item: through the counts of
    /// a long list, without a search when it does not.
    bool Holds(const T& item) const
    {
        using Step = Detail::ListOpStep<T>;
        return holds(m_explicitItems, item, Step::Explicit) || holds(m_prepended, item, Step::Prepended)
            || holds(m_appended, item, Step::Appended) || holds(m_deleted, item, Step::Deleted);
    }

    void SetExplicitItems(const ItemVector& items)
    {
        m_explicit = true;
        m_explicitItems.assign(items.begin(), items.end());
        m_prepended.clear();
        m_appended.clear();
        m_deleted.clear();
        m_counts = {};
    }
    void SetPrependedItems(const ItemVector& items)
    {
        leaveExplicit();
        m_prepended.assign(items.begin(), items.end());
        m_counts[Detail::ListOpStep<T>::Prepended] = {};
    }
    void SetAppendedItems(const ItemVector& items)
    {
        leaveExplicit();
        m_appended.assign(items.begin(), items.end());
        m_counts[Detail::ListOpStep<T>::Appended] = {};
    }
    void SetDeletedItems(const ItemVector& items)
    {
        leaveExplicit();
        m_deleted.assign(items.begin(), items.end());
        m_counts[Detail::ListOpStep<T>::Deleted] = {};
    }
    void ClearEdits() { *this = SdfListOp(); }

    /// What an edit changed, step by step.
    using Steps = std::vector<Detail::ListOpStep<T>>;

    /// Adds an item at a position (into the explicit list when the op is
    /// explicit); an item already there moves. `steps`, when given, is told
    /// each change made.
    void Add(const T& item, UsdListPosition position, Steps* steps = nullptr)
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
    /// what weaker layers say.
    void Remove(const T& item, Steps* steps = nullptr)
    {
        using Step = Detail::ListOpStep<T>;
        if (m_explicit) {
            erase(m_explicitItems, item, Step::Explicit, steps);
            return;
        }
        erase(m_prepended, item, Step::Prepended, steps);
        erase(m_appended, item, Step::Appended, steps);
        if (!contains(m_deleted, item, Step::Deleted))
            insert(m_deleted, m_deleted.size(), item, Step::Deleted, steps);
    }

    /// Applies this op to the items composed from weaker layers.
    void ApplyOperations(ItemVector* items) const
    {
        if (m_explicit) {
            items->assign(m_explicitItems.begin(), m_explicitItems.end());
            return;
        }
        for (const T& item : m_deleted)
            erase(*items, item);
        for (const T& item : m_prepended)
            erase(*items, item);
        for (const T& item : m_appended)
            erase(*items, item);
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
    static void erase(ItemVector& items, const T& item) { items.erase(std::remove(items.begin(), items.end(), item), items.end()); }
    /// How many items of each hash a list holds: made when a long list is
    /// first searched by an edit and kept by the edits since, so that an
    /// edit of a long list finds an item missing without a search, and an
    /// item held once without searching past it.
    struct ItemCounts
    {
        std::unordered_map<size_t, size_t> counts;
        bool kept = false;
    };
    ItemCounts* countsOf(const ItemList& items, typename Detail::ListOpStep<T>::List list)
    {
        constexpr size_t longList = 16;
        ItemCounts& counts = m_counts[list];
        if (!counts.kept && items.size() >= longList) {
            counts.kept = true;
            for (const T& held : items)
                ++counts.counts[Detail::listItemHash(held)];
        }
        return counts.kept ? &counts : nullptr;
    }
    /// The copies the counts allow for (an upper bound), or SIZE_MAX when
    /// the list has no counts.
    size_t copiesAllowed(const ItemList& items, const T& item, typename Detail::ListOpStep<T>::List list)
    {
        const ItemCounts* counts = countsOf(items, list);
        if (!counts)
            return SIZE_MAX;
        const auto found = counts->counts.find(Detail::listItemHash(item));
        return found == counts->counts.end() ? 0 : found->second;
    }
    void counted(typename Detail::ListOpStep<T>::List list, const T& item, bool added)
    {
        ItemCounts& counts = m_counts[list];
        if (!counts.kept)
            return;
        const size_t hash = Detail::listItemHash(item);
        if (added) {
            ++counts.counts[hash];
        } else if (const auto found = counts.counts.find(hash); found != counts.counts.end() && --found->second == 0) {
            counts.counts.erase(found);
        }
    }
    bool holds(const ItemList& items, const T& item, typename Detail::ListOpStep<T>::List list) const
    {
        if (items.empty())
            return false;
        const ItemCounts& counts = m_counts[list];
        if (counts.kept && !counts.counts.count(Detail::listItemHash(item)))
            return false;
        return std::find(items.begin(), items.end(), item) != items.end();
    }
    bool contains(const ItemList& items, const T& item, typename Detail::ListOpStep<T>::List list)
    {
        return copiesAllowed(items, item, list) != 0 && std::find(items.begin(), items.end(), item) != items.end();
    }
    /// Erases every copy of the item, each told as a step at the index it
    /// had once the copies before it were gone.
    void erase(ItemList& items, const T& item, typename Detail::ListOpStep<T>::List list, Steps* steps)
    {
        const size_t allowed = copiesAllowed(items, item, list);
        if (allowed == 0)
            return;
        const auto first = std::find(items.begin(), items.end(), item);
        if (first == items.end())
            return;
        if (allowed == 1) {
            // The one item of its hash: nothing after it is a copy.
            if (steps)
                steps->push_back(Detail::ListOpStep<T>{list, false, size_t(first - items.begin()), item});
            items.erase(first);
            counted(list, item, false);
            return;
        }
        size_t erased = 0;
        for (size_t i = size_t(first - items.begin()); i < items.size(); ++i) {
            if (items[i] == item) {
                if (steps)
                    steps->push_back(Detail::ListOpStep<T>{list, false, i - erased, item});
                ++erased;
            }
        }
        items.erase(std::remove(first, items.end(), item), items.end());
        for (size_t i = 0; i < erased; ++i)
            counted(list, item, false);
    }
    void insert(ItemList& items, size_t index, const T& item, typename Detail::ListOpStep<T>::List list,
                Steps* steps)
    {
        items.insert(items.begin() + std::ptrdiff_t(index), item);
        counted(list, item, true);
        if (steps)
            steps->push_back(Detail::ListOpStep<T>{list, true, index, item});
    }
    void leaveExplicit()
    {
        m_explicit = false;
        m_explicitItems.clear();
        m_counts[Detail::ListOpStep<T>::Explicit] = {};
    }

    bool m_explicit = false;
    ItemList m_explicitItems;
    ItemList m_prepended;
    ItemList m_appended;
    ItemList m_deleted;
    /// By list: explicit, prepended, appended, deleted.
    std::array<ItemCounts, 4> m_counts;
};

} // namespace Ptv::Usd
