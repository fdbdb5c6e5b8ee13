#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/ContainerListBase.h"
#include "data/PrefixSums.h"

namespace Ptv::Data {
class BaseObject;
class ModificationContext;
} // namespace Ptv::Data

namespace Ptv::MVXDataControl {

/// Erases children of one list one after the other inside a modification
/// without walking the list for each: the current index of a child is its
/// first index minus the children erased before it (counted in prefix
/// sums). Built once over the list as it is; only erasures made through it
/// may happen meanwhile.
class ListErasePositions
{
public:
    explicit ListErasePositions(Ptv::Data::ContainerListBase& list);
    /// Follows only the given children of the list (the others, and objects
    /// that are not children, can be neither marked nor erased): its arrays
    /// are as long as that set, not as the list.
    ListErasePositions(Ptv::Data::ContainerListBase& list, std::vector<const Ptv::Data::BaseObject*> children);

    /// Erases the child; false when it is not one of the children the list
    /// held when this was built (or was erased already).
    bool erase(Ptv::Data::ModificationContext& context, Ptv::Data::BaseObject* child);

    /// Marks one of the children (false when it is not one of them); marks
    /// stay after the child is erased.
    bool mark(const Ptv::Data::BaseObject* child);
    /// Whether the child was marked.
    bool isMarked(const Ptv::Data::BaseObject* child) const;

private:
    /// A followed child, found by address (the entries are sorted by it).
    struct Entry
    {
        const Ptv::Data::BaseObject* child;
        /// Its index in the list when this was built.
        std::uint32_t index;
        /// Its place among the followed children, in list order.
        std::uint32_t slot : 30;
        std::uint32_t erased : 1;
        std::uint32_t marked : 1;
    };

    void follow(Ptv::Data::ContainerListBase::iterator position, const Ptv::Data::BaseObject* child,
                std::uint32_t index);
    void sortEntries();
    const Entry* find(const Ptv::Data::BaseObject* child) const;

    Ptv::Data::ContainerListBase& m_list;
    /// The erased children, by slot.
    Ptv::Data::PrefixSums<long> m_erased;
    std::vector<Entry> m_entries;
    /// By slot.
    std::vector<Ptv::Data::ContainerListBase::iterator> m_positions;
};

} // namespace Ptv::MVXDataControl
