/*
 * Keeps, for each followed child, its first index and its iterator, so that a run of erasures
 * needs no search through the list. The constructors call follow in list order, which hands out
 * the slots, and then sortEntries, which makes the lookup by address work. Each erase then
 * corrects the first index by the erasures already counted in lower slots. The list's iterators
 * must stay usable while other children are erased.
 */
#include "mvxdatacontrol/graph/ListErasePositions.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <utility>

namespace Ptv::MVXDataControl {

ListErasePositions::ListErasePositions(Ptv::Data::ContainerListBase& list)
    : m_list(list)
{
    // Two flat arrays instead of one map node per child: a long list costs
    // two allocations.
    m_entries.reserve(list.size());
    m_positions.reserve(list.size());
    std::uint32_t index = 0;
    for (auto it = list.begin(); it != list.end(); ++it, ++index)
        follow(it, *it, index);
    sortEntries();
}

ListErasePositions::ListErasePositions(Ptv::Data::ContainerListBase& list,
                                       std::vector<const Ptv::Data::BaseObject*> children)
    : m_list(list)
{
    // Sorted for the binary search below, and freed of duplicates so that no child is counted or
    // followed twice.
    std::sort(children.begin(), children.end(), std::less<>());
    children.erase(std::unique(children.begin(), children.end()), children.end());
    // Only the children of the list among them are followed.
    std::size_t count = 0;
    for (const Ptv::Data::BaseObject* child : children) {
        if (child && child->parent() == &list)
            ++count;
    }
    m_entries.reserve(count);
    m_positions.reserve(count);
    // With 1000 children in the list, up to 62 followed ones take this way (62 * 16 = 992); 63
    // give 1008 and take the walk.
    if (count * 16 < list.size()) {
        // A few children of a long list: each is found as the list finds it
        // (by its kept position), not by a walk over the whole list.
        std::vector<std::pair<std::int64_t, const Ptv::Data::BaseObject*>> placed;
        placed.reserve(count);
        for (const Ptv::Data::BaseObject* child : children) {
            if (child && child->parent() == &list)
                placed.emplace_back(list.indexOf(child), child);
        }
        // Slots must rise with the list index, or the prefix sums would count the wrong erasures.
        std::sort(placed.begin(), placed.end());
        for (const auto& [index, child] : placed)
            follow(list.find(child), child, std::uint32_t(index));
        sortEntries();
        return;
    }
    std::uint32_t index = 0;
    // The walk ends as soon as the last of the counted children is followed.
    for (auto it = list.begin(); it != list.end() && m_positions.size() < count; ++it, ++index) {
        if (std::binary_search(children.begin(), children.end(), *it, std::less<>()))
            follow(it, *it, index);
    }
    sortEntries();
}

void ListErasePositions::follow(Ptv::Data::ContainerListBase::iterator position, const Ptv::Data::BaseObject* child,
                                std::uint32_t index)
{
    Entry entry{};
    entry.child = child;
    entry.index = index;
    entry.slot = std::uint32_t(m_positions.size());
    m_entries.push_back(entry);
    m_positions.push_back(position);
}

// Must run after the last follow: it sizes the sums by the slots handed out, and find needs the
// order by address.
void ListErasePositions::sortEntries()
{
    // Nothing is erased yet: every count starts at zero.
    m_erased = Ptv::Data::PrefixSums<long>(m_positions.size());
    std::sort(m_entries.begin(), m_entries.end(),
              [](const Entry& a, const Entry& b) { return std::less<>()(a.child, b.child); });
}

const ListErasePositions::Entry* ListErasePositions::find(const Ptv::Data::BaseObject* child) const
{
    const auto found = std::lower_bound(
        m_entries.begin(), m_entries.end(), child,
        [](const Entry& entry, const Ptv::Data::BaseObject* key) { return std::less<>()(entry.child, key); });
    if (found == m_entries.end() || found->child != child)
        return nullptr;
    return &*found;
}

bool ListErasePositions::erase(Ptv::Data::ModificationContext& context, Ptv::Data::BaseObject* child)
{
    auto* entry = const_cast<Entry*>(find(child));
    if (!entry || entry->erased)
        return false;
    // In a list A, B, C, D with B erased, D has first index 3 and one erasure below its slot, so
    // it is now at 2.
    const std::size_t current = entry->index - std::size_t(m_erased.below(entry->slot));
    const Ptv::Data::ContainerListBase::iterator position = m_positions[entry->slot];
    // Set before the list is changed, so that a nested call for the same child returns false.
    entry->erased = 1;
    m_list.erase(context, current, position, std::next(position));
    m_erased.add(entry->slot, 1);
    return true;
}

bool ListErasePositions::mark(const Ptv::Data::BaseObject* child)
{
    auto* entry = const_cast<Entry*>(find(child));
    if (!entry)
        return false;
    entry->marked = 1;
    return true;
}

bool ListErasePositions::isMarked(const Ptv::Data::BaseObject* child) const
{
    const Entry* entry = find(child);
    return entry && entry->marked;
}

} // namespace Ptv::MVXDataControl
