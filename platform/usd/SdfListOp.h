#pragma once

#include <algorithm>
#include <vector>

namespace Ptv::Usd {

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

    bool IsExplicit() const { return m_explicit; }
    bool HasKeys() const
    {
        return m_explicit || !m_prepended.empty() || !m_appended.empty() || !m_deleted.empty();
    }
    const ItemVector& GetExplicitItems() const { return m_explicitItems; }
    const ItemVector& GetPrependedItems() const { return m_prepended; }
    const ItemVector& GetAppendedItems() const { return m_appended; }
    const ItemVector& GetDeletedItems() const { return m_deleted; }

    void SetExplicitItems(const ItemVector& items)
    {
        m_explicit = true;
        m_explicitItems = items;
        m_prepended.clear();
        m_appended.clear();
        m_deleted.clear();
    }
    void SetPrependedItems(const ItemVector& items)
    {
        leaveExplicit();
        m_prepended = items;
    }
    void SetAppendedItems(const ItemVector& items)
    {
        leaveExplicit();
        m_appended = items;
    }
    void SetDeletedItems(const ItemVector& items)
    {
        leaveExplicit();
        m_deleted = items;
    }
    void ClearEdits() { *this = SdfListOp(); }

    /// Adds an item at a position (into the explicit list when the op is
    /// explicit); an item already there moves.
    void Add(const T& item, UsdListPosition position)
    {
        if (m_explicit) {
            erase(m_explicitItems, item);
            const bool front = position == UsdListPositionFrontOfPrependList || position == UsdListPositionFrontOfAppendList;
            m_explicitItems.insert(front ? m_explicitItems.begin() : m_explicitItems.end(), item);
            return;
        }
        erase(m_prepended, item);
        erase(m_appended, item);
        erase(m_deleted, item);
        switch (position) {
        case UsdListPositionFrontOfPrependList:
            m_prepended.insert(m_prepended.begin(), item);
            break;
        case UsdListPositionBackOfPrependList:
            m_prepended.push_back(item);
            break;
        case UsdListPositionFrontOfAppendList:
            m_appended.insert(m_appended.begin(), item);
            break;
        case UsdListPositionBackOfAppendList:
            m_appended.push_back(item);
            break;
        }
    }
    /// Removes an item from the lists; a non-explicit op also deletes it from
    /// what weaker layers say.
    void Remove(const T& item)
    {
        if (m_explicit) {
            erase(m_explicitItems, item);
            return;
        }
        erase(m_prepended, item);
        erase(m_appended, item);
        if (std::find(m_deleted.begin(), m_deleted.end(), item) == m_deleted.end())
            m_deleted.push_back(item);
    }

    /// Applies this op to the items composed from weaker layers.
    void ApplyOperations(ItemVector* items) const
    {
        if (m_explicit) {
            *items = m_explicitItems;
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
    void leaveExplicit()
    {
        m_explicit = false;
        m_explicitItems.clear();
    }

    bool m_explicit = false;
    ItemVector m_explicitItems;
    ItemVector m_prepended;
    ItemVector m_appended;
    ItemVector m_deleted;
};

} // namespace Ptv::Usd
