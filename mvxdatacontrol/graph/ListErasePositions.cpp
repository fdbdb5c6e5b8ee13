#include "mvxdatacontrol/graph/ListErasePositions.h"

#include <iterator>

namespace Ptv::MVXDataControl {

ListErasePositions::ListErasePositions(Ptv::Data::ContainerListBase& list)
    : m_list(list)
    , m_tree(list.size() + 1, 0)
{
    std::size_t index = 0;
    for (auto it = list.begin(); it != list.end(); ++it, ++index) {
        m_entries.emplace(*it, Entry{index, it});
        add(index, 1);
    }
}

bool ListErasePositions::erase(Ptv::Data::ModificationContext& context, Ptv::Data::BaseObject* child)
{
    const auto found = m_entries.find(child);
    if (found == m_entries.end())
        return false;
    const std::size_t current = prefix(found->second.index);
    m_list.erase(context, current, found->second.position, std::next(found->second.position));
    add(found->second.index, -1);
    m_entries.erase(found);
    return true;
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
