#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Ptv::SceneGraph {

class Entity;

/// The first slot of each entity of a scene's list and how often the list
/// holds it, by the entity's address. The records lie in one array, each
/// found from the address by a multiplicative hash and a short walk to the
/// next cells: a lookup touches one place of the array, and adding or
/// taking out a record allocates nothing once the array has its size, so
/// that the cost of a removal stays the same however many entities the
/// list holds.
class EntitySlots
{
public:
    struct Slot
    {
        std::size_t index;
        std::size_t listings;
        /// The index of the latest listing.
        std::size_t last = index;
    };

    /// The record of the entity; null when it has none. Valid until the
    /// next change.
    Slot* find(const Entity* entity);
    bool contains(const Entity* entity) const;
    /// One listing more of the entity, at an index after its others; a new
    /// record starts at the index.
    void addListing(const Entity* entity, std::size_t index);
    /// The first listing of an entity listed more than once is gone: its
    /// record moves on to the next listing. False when that is not known.
    bool dropFirstListing(Slot& slot);
    /// Takes the entity's record out (nothing happens without one).
    void erase(const Entity* entity);
    /// Forgets every record, keeping room for about the given number (a
    /// table grown larger gives its cells back).
    void reset(std::size_t expected);
    /// Forgets every record and gives back every cell.
    void release();
    std::size_t size() const { return m_size; }
    /// The cells the table holds memory for.
    std::size_t heldCells() const { return m_cells.capacity(); }

private:
    struct Cell
    {
        const Entity* entity = nullptr;
        Slot slot{0, 0};
    };

    std::size_t home(const Entity* entity) const;
    /// The cell of the entity, or the empty cell where it would go.
    std::size_t position(const Entity* entity) const;
    /// At least twice as many cells as records, so that walks stay short.
    void makeRoomFor(std::size_t records);

    /// Drops the links from the record's listings on.
    void forgetLaterListings(const Slot& slot);

    std::vector<Cell> m_cells;
    std::size_t m_size = 0;
    /// For an entity listed more than once, the index of each listing but
    /// the last to that of the next one (so that taking out the first of
    /// many reads no part of the list).
    std::unordered_map<std::size_t, std::size_t> m_nextListing;
    /// 64 less the number of bits of a cell's number.
    unsigned m_shift = 64;
};

} // namespace Ptv::SceneGraph
