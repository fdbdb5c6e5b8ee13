#include "mvxdatacontrol/graph/VariableMemo.h"

namespace Ptv::MVXDataControl {

namespace {

constexpr unsigned kVariableMemoFirstBits = 5;

} // namespace

VariableMemo::Slot& VariableMemo::slotOf(const void* graph)
{
    // Fibonacci hashing of the address: the high bits of the product pick
    // the slot, then the next free or matching one is taken.
    const std::uint64_t key = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(graph));
    const std::size_t mask = m_slots.size() - 1;
    std::size_t index = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> m_shift);
    while (m_slots[index].graph && m_slots[index].graph != graph)
        index = (index + 1) & mask;
    return m_slots[index];
}

void VariableMemo::grow()
{
    std::vector<Slot> previous;
    previous.swap(m_slots);
    const unsigned bits = previous.empty() ? kVariableMemoFirstBits : 65 - m_shift;
    m_slots.assign(std::size_t(1) << bits, Slot());
    m_shift = 64 - bits;
    for (const Slot& slot : previous) {
        if (slot.graph)
            slotOf(slot.graph) = slot;
    }
}

bool VariableMemo::begin(const void* graph, bool& uses)
{
    // Kept at most half full.
    if (2 * (m_count + 1) > m_slots.size())
        grow();
    Slot& slot = slotOf(graph);
    if (slot.graph) {
        uses = slot.state == Uses;
        return false;
    }
    slot.graph = graph;
    slot.state = UnderWay;
    ++m_count;
    return true;
}

void VariableMemo::finish(const void* graph, bool uses)
{
    if (m_slots.empty())
        return;
    Slot& slot = slotOf(graph);
    if (slot.graph)
        slot.state = uses ? Uses : Unused;
}

} // namespace Ptv::MVXDataControl
