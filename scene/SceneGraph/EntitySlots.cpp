#include "scene/SceneGraph/EntitySlots.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace Ptv::SceneGraph {

namespace {

constexpr std::size_t minimumCells = 16;

/// The number of cells of a table for that many records.
std::size_t cellsFor(std::size_t records)
{
    return std::max(minimumCells, std::bit_ceil(2 * records + 1));
}

} // namespace

std::size_t EntitySlots::home(const Entity* entity) const
{
    // The high bits of the address times 2^64 / phi: addresses apart by a
    // fixed stride (entities made one after another) spread over the cells.
    const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(entity));
    return static_cast<std::size_t>((address * 0x9e3779b97f4a7c15ull) >> m_shift);
}

std::size_t EntitySlots::position(const Entity* entity) const
{
    const std::size_t mask = m_cells.size() - 1;
    std::size_t at = home(entity);
    while (m_cells[at].entity && m_cells[at].entity != entity)
        at = (at + 1) & mask;
    return at;
}

EntitySlots::Slot* EntitySlots::find(const Entity* entity)
{
    if (m_size == 0 || !entity)
        return nullptr;
    Cell& cell = m_cells[position(entity)];
    return cell.entity ? &cell.slot : nullptr;
}

bool EntitySlots::contains(const Entity* entity) const
{
    return m_size != 0 && entity && m_cells[position(entity)].entity;
}

void EntitySlots::addListing(const Entity* entity, std::size_t index)
{
    if (!entity)
        return;
    makeRoomFor(m_size + 1);
    Cell& cell = m_cells[position(entity)];
    if (!cell.entity) {
        cell.entity = entity;
        cell.slot = Slot{index, 0};
        ++m_size;
    } else {
        m_nextListing[cell.slot.last] = index;
        cell.slot.last = index;
    }
    ++cell.slot.listings;
}

bool EntitySlots::dropFirstListing(Slot& slot)
{
    if (slot.listings < 2)
        return false;
    const auto next = m_nextListing.find(slot.index);
    if (next == m_nextListing.end())
        return false;
    slot.index = next->second;
    --slot.listings;
    m_nextListing.erase(next);
    return true;
}

void EntitySlots::forgetLaterListings(const Slot& slot)
{
    // Each step takes a link out: the walk ends whatever the links are.
    std::size_t at = slot.index;
    for (auto next = m_nextListing.find(at); next != m_nextListing.end(); next = m_nextListing.find(at)) {
        at = next->second;
        m_nextListing.erase(next);
    }
}

void EntitySlots::erase(const Entity* entity)
{
    if (m_size == 0 || !entity)
        return;
    const std::size_t mask = m_cells.size() - 1;
    std::size_t hole = position(entity);
    if (!m_cells[hole].entity)
        return;
    if (m_cells[hole].slot.listings > 1)
        forgetLaterListings(m_cells[hole].slot);
    // The records after the hole, up to the next empty cell, move back into
    // it when their walk from home passes it: every record stays reachable
    // without marks left in emptied cells.
    for (std::size_t next = (hole + 1) & mask; m_cells[next].entity; next = (next + 1) & mask) {
        const std::size_t wanted = home(m_cells[next].entity);
        const bool reachesHole = hole <= next ? (wanted <= hole || wanted > next) : (wanted <= hole && wanted > next);
        if (reachesHole) {
            m_cells[hole] = m_cells[next];
            hole = next;
        }
    }
    m_cells[hole] = Cell();
    --m_size;
}

void EntitySlots::reset(std::size_t expected)
{
    const std::size_t cells = cellsFor(expected);
    if (m_cells.size() == cells) {
        std::fill(m_cells.begin(), m_cells.end(), Cell());
    } else {
        // A new array: assigning fewer cells would keep the memory of all.
        m_cells = std::vector<Cell>(cells);
        m_shift = unsigned(64 - std::countr_zero(cells));
    }
    m_size = 0;
    m_nextListing = {};
}

void EntitySlots::release()
{
    m_cells = std::vector<Cell>();
    m_size = 0;
    m_shift = 64;
    m_nextListing = {};
}

void EntitySlots::makeRoomFor(std::size_t records)
{
    if (!m_cells.empty() && 2 * records < m_cells.size())
        return;
    std::vector<Cell> old = std::exchange(m_cells, std::vector<Cell>(cellsFor(records)));
    m_shift = unsigned(64 - std::countr_zero(m_cells.size()));
    for (const Cell& cell : old) {
        if (cell.entity)
            m_cells[position(cell.entity)] = cell;
    }
}

} // namespace Ptv::SceneGraph
