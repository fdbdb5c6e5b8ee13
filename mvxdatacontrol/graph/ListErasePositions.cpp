#include "mvxdatacontrol/graph/ListErasePositions.h"

#include <algorithm>
#include <functional>
#include <iterator>

namespace Ptv::MVXDataControl {

ListErasePositions::ListErasePositions(Ptv::Data::ContainerListBase& list)
    : m_list(list)
    , m_tree(list.size() + 1, 0)
{
    // Two flat arrays instead of one map node per child: a long list costs
    // two allocations.
    m_entries.reserve(list.size());
    m_positions.reserve(list.size());
    std::uint32_t index = 0;
    for (auto it = list.begin(); it != list.end(); ++it, ++index) {
        m_entries.push_back(Entry{*it, index, false, false});
        m_positions.push_back(it);
        add(index, 1);
    }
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
    const std::size_t current = prefix(entry->index);
    const Ptv::Data::ContainerListBase::iterator position = m_positions[entry->index];
    entry->erased = true;
    m_list.erase(context, current, position, std::next(position));
    add(entry->index, -1);
    return true;
}

bool ListErasePositions::mark(const Ptv::Data::BaseObject* child)
{
    auto* entry = const_cast<Entry*>(find(child));
    if (!entry)
        return false;
    entry->marked = true;
    return true;
}

bool ListErasePositions::isMarked(const Ptv::Data::BaseObject* child) const
{
    const Entry* entry = find(child);
    return entry && entry->marked;
}

void ListErasePositions::add(std::size_t index, long delta)
{
    for (std::size_t i = index + 1; i < m_tree.size(); i += i & (~i + 1))
        m_tree[i] += delta;
}

std::size_t ListErasePositions::prefix(std::size_t index) const
{
    long sum = 0;
    for (std::size_t i = index; i > 0; i -= i & (~i + 1))
        sum += m_tree[i];
    return std::size_t(sum);
}

} // namespace Ptv::MVXDataControl
