#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/ContainerListBase.h"

namespace Ptv::Data {
class BaseObject;
class ModificationContext;
} // namespace Ptv::Data

namespace Ptv::MVXDataControl {

/// Erases children of one list one after the other inside a modification
/// without walking the list for each: the current index of a child is its
/// first index minus the children erased before it (counted in a Fenwick
/// tree). Built once over the list as it is; only erasures made through it
/// may happen meanwhile.
class ListErasePositions
{
public:
    explicit ListErasePositions(Ptv::Data::ContainerListBase& list);

    /// Erases the child; false when it is not one of the children the list
    /// held when this was built (or was erased already).
    bool erase(Ptv::Data::ModificationContext& context, Ptv::Data::BaseObject* child);

    /// Marks one of the children (false when it is not one of them); marks
    /// stay after the child is erased.
    bool mark(const Ptv::Data::BaseObject* child);
    /// Whether the child was marked.
    bool isMarked(const Ptv::Data::BaseObject* child) const;

private:
    /// A child, found by address (the entries are sorted by it).
    struct Entry
    {
        const Ptv::Data::BaseObject* child;
        std::uint32_t index;
        bool erased;
        bool marked;
    };

    const Entry* find(const Ptv::Data::BaseObject* child) const;
    void add(std::size_t index, long delta);
    /// Number of children still there before the index.
    std::size_t prefix(std::size_t index) const;

    Ptv::Data::ContainerListBase& m_list;
    std::vector<long> m_tree;
    std::vector<Entry> m_entries;
    /// The place of each child in the list, by first index.
    std::vector<Ptv::Data::ContainerListBase::iterator> m_positions;
};

} // namespace Ptv::MVXDataControl
