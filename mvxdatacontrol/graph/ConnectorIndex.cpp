#include "mvxdatacontrol/graph/ConnectorIndex.h"

#include <algorithm>
#include <functional>

namespace Ptv::MVXDataControl {

std::uint64_t ConnectorIndex::nameKey(const std::string& identifier)
{
    return std::uint64_t(std::hash<std::string>()(identifier)) & ~(std::uint64_t(1) << 63);
}

std::uint32_t& ConnectorIndex::rankOf(std::uint64_t key, ConnectorController& connector)
{
    return (key & numberKey(0)) != 0 ? connector.m_numberRank : connector.m_nameRank;
}

void ConnectorIndex::file(std::uint64_t key, ConnectorController& connector)
{
    Candidates& candidates = m_keys[key];
    rankOf(key, connector) = std::uint32_t(candidates.size());
    candidates.push_back(&connector);
}

void ConnectorIndex::unfile(std::uint64_t key, ConnectorController& connector)
{
    Candidates* candidates = m_keys.find(key);
    if (!candidates)
        return;
    // The connector's rank says where it stands (looked for when it does
    // not); the last one takes its place, so that many connectors under one
    // key (outputs of one uid, say) leave in constant time each. The order
    // of the candidates means nothing: the lookups compare positions.
    std::size_t at = rankOf(key, connector);
    if (at >= candidates->size() || (*candidates)[at] != &connector)
        at = std::size_t(std::find(candidates->begin(), candidates->end(), &connector) - candidates->begin());
    if (at < candidates->size()) {
        ConnectorController* last = candidates->back();
        (*candidates)[at] = last;
        rankOf(key, *last) = std::uint32_t(at);
        candidates->pop_back();
    }
    if (candidates->empty())
        m_keys.erase(key);
}

void ConnectorIndex::place(ConnectorController& connector, std::uint32_t slot)
{
    connector.m_slot = slot;
    m_slots[slot] = &connector;
}

void ConnectorIndex::writeOutMoves()
{
    m_moves.writeOut(m_slots.size(), [this](std::size_t slot) {
        if (ConnectorController* connector = m_slots[slot])
            connector->m_slot = std::uint32_t(slot);
    });
}

void ConnectorIndex::forgetPositions()
{
    m_moves.clear();
    m_positionsKept = false;
    m_slots.clear();
    m_holes = Ptv::Data::PrefixSums<std::int32_t>();
    m_holeCount = 0;
}

void ConnectorIndex::filed(ConnectorController& connector, const ConnectorController* previous,
                           const ConnectorController* next, const std::uint32_t* number)
{
    file(nameKey(connector.getIdentifier()), connector);
    if (number)
        file(numberKey(*number), connector);
    connector.m_index = this;
    if (!m_positionsKept)
        return;
    writeOutMoves();
    if (!next) {
        connector.m_slot = std::uint32_t(m_slots.size());
        m_slots.push_back(&connector);
        return;
    }
    // Nothing lives between the neighbours' slots: any slot there is empty.
    const std::uint32_t low = previous ? previous->m_slot + 1 : 0;
    const std::uint32_t high = next->m_slot;
    if (low >= high) {
        forgetPositions();
        return;
    }
    place(connector, high - 1);
    m_holes.add(high - 1, -1);
    --m_holeCount;
}

void ConnectorIndex::unfiled(ConnectorController& connector, const std::uint32_t* number)
{
    unfile(nameKey(connector.getIdentifier()), connector);
    if (number)
        unfile(numberKey(*number), connector);
    connector.m_index = nullptr;
    if (!m_positionsKept)
        return;
    writeOutMoves();
    const std::uint32_t slot = connector.m_slot;
    if (std::size_t(slot) + 1 == m_slots.size()) {
        // The last slot goes, with the empty ones before it.
        m_slots.pop_back();
        while (!m_slots.empty() && !m_slots.back()) {
            m_holes.add(m_slots.size() - 1, -1);
            --m_holeCount;
            m_slots.pop_back();
        }
        return;
    }
    // Half of the slots empty: the record is made again when next needed
    // (its cost stays in proportion to the removals that led there).
    if (2 * (m_holeCount + 1) > m_slots.size()) {
        forgetPositions();
        return;
    }
    if (m_holes.size() < m_slots.size()) {
        // Room for the slots appended since, and for as many again by half.
        Ptv::Data::PrefixSums<std::int32_t> grown(m_slots.size() + m_slots.size() / 2);
        if (m_holeCount != 0) {
            std::vector<std::int32_t> empty(m_slots.size(), 0);
            for (std::size_t i = 0; i < m_slots.size(); ++i)
                empty[i] = m_slots[i] ? 0 : 1;
            grown.assign(empty);
        }
        m_holes = std::move(grown);
    }
    m_slots[slot] = nullptr;
    m_holes.add(slot, 1);
    ++m_holeCount;
}

void ConnectorIndex::renamed(ConnectorController& connector, const std::string& previous)
{
    unfile(nameKey(previous), connector);
    file(nameKey(connector.getIdentifier()), connector);
}

} // namespace Ptv::MVXDataControl
