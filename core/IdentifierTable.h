#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace Ptv::Core {

/// Entries keyed by an identifier text: one array of entries, found through
/// an open-addressing table of their places tagged with part of their hash.
/// A look-up of a free identifier reads its slots alone, a hit one entry
/// more; erasing shifts the probe run back, so no tombstones pile up.
/// `Entry` is default-constructible and nothrow-movable and has the members
/// `identifier` (std::string) and `used` (bool), which the table sets; a
/// member `hash` (std::size_t), when there is one, receives the hash too and
/// spares erasing its computation. A reference to an entry is valid until
/// the next entry is made.
template <typename Entry>
class IdentifierTable
{
public:
    static std::size_t hashOf(const std::string& identifier) { return std::hash<std::string>()(identifier); }

    Entry* find(const std::string& identifier) { return find(identifier, hashOf(identifier)); }
    Entry* find(const std::string& identifier, std::size_t hash)
    {
        if (m_used == 0)
            return nullptr;
        const Slot& slot = m_slots[slotOf(identifier, hash)];
        return slot.place ? &m_entries[slot.place - 1] : nullptr;
    }

    Entry& findOrAdd(const std::string& identifier) { return findOrAdd(identifier, hashOf(identifier)); }
    Entry& findOrAdd(const std::string& identifier, std::size_t hash)
    {
        std::size_t free = 0;
        if (m_used > 0) {
            free = slotOf(identifier, hash);
            if (const std::uint32_t place = m_slots[free].place)
                return m_entries[place - 1];
        }
        // At most three quarters of the slots are taken.
        if (4 * (m_used + 1) > 3 * m_slots.size()) {
            resize(m_slots.empty() ? 16 : 2 * m_slots.size());
            free = slotOf(identifier, hash);
        } else if (m_used == 0) {
            free = slotOf(identifier, hash);
        }
        std::size_t place = 0;
        if (!m_freePlaces.empty()) {
            place = m_freePlaces.back();
            m_freePlaces.pop_back();
        } else {
            place = m_entries.size();
            m_entries.emplace_back();
        }
        Entry& entry = m_entries[place];
        entry.identifier = identifier;
        if constexpr (hasHashMember)
            entry.hash = hash;
        entry.used = true;
        m_slots[free] = Slot{std::uint32_t(hash), std::uint32_t(place + 1)};
        ++m_used;
        return entry;
    }

    /// Takes the entry (one of this table's) out; its place is reused.
    void erase(Entry& entry)
    {
        const std::size_t place = std::size_t(&entry - m_entries.data());
        std::size_t hole = slotOfPlace(place, storedHashOf(entry));
        // Backward shift: each later slot of the probe run whose home is not
        // cyclically within (hole, slot] moves into the hole.
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t next = (hole + 1) & mask; m_slots[next].place != 0; next = (next + 1) & mask) {
            const std::size_t home = m_slots[next].hash & mask;
            const bool reachable = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
            if (!reachable) {
                m_slots[hole] = m_slots[next];
                hole = next;
            }
        }
        m_slots[hole] = Slot{};
        entry = Entry();
        m_freePlaces.push_back(std::uint32_t(place));
        --m_used;
    }

    /// Room for `count` entries without growing.
    void reserve(std::size_t count)
    {
        m_entries.reserve(count);
        std::size_t size = 16;
        while (4 * count > 3 * size)
            size *= 2;
        if (size > m_slots.size())
            resize(size);
    }

    /// Fetches ahead the slot where a look-up of an identifier with the hash
    /// starts (tables made in one go from many identifiers read their slots
    /// out of order).
    void prefetch(std::size_t hash) const
    {
        if (!m_slots.empty())
            __builtin_prefetch(&m_slots[hash & (m_slots.size() - 1)]);
    }

    /// Calls the function on every entry; it may erase the entry it is
    /// given, and nothing else.
    template <typename Function>
    void forEach(Function&& function)
    {
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].used)
                function(m_entries[i]);
        }
    }

    std::size_t size() const { return m_used; }

private:
    static constexpr bool hasHashMember = requires(Entry& entry) { entry.hash = std::size_t(); };
    static_assert(std::is_nothrow_move_constructible_v<Entry>,
                  "entries move when the array grows: a throwing move would copy them all");

    static std::size_t storedHashOf(const Entry& entry)
    {
        if constexpr (hasHashMember)
            return entry.hash;
        else
            return hashOf(entry.identifier);
    }

    struct Slot
    {
        std::uint32_t hash = 0;
        /// Place of the entry plus one; 0 for a free slot.
        std::uint32_t place = 0;
    };

    std::size_t slotOf(const std::string& identifier, std::size_t hash) const
    {
        const std::size_t mask = m_slots.size() - 1;
        const auto tag = std::uint32_t(hash);
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot& slot = m_slots[i];
            if (slot.place == 0)
                return i;
            if (slot.hash == tag && m_entries[slot.place - 1].identifier == identifier)
                return i;
        }
    }

    /// The slot that holds the entry at the place.
    std::size_t slotOfPlace(std::size_t place, std::size_t hash) const
    {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t i = hash & mask;
        while (m_slots[i].place != place + 1)
            i = (i + 1) & mask;
        return i;
    }

    void resize(std::size_t slotCount)
    {
        while (4 * (m_used + 1) > 3 * slotCount)
            slotCount *= 2;
        // The slots keep the low half of each hash, all that a home slot
        // takes from it: the entries are not read.
        std::vector<Slot> slots(slotCount);
        const std::size_t mask = slotCount - 1;
        for (const Slot& old : m_slots) {
            if (old.place == 0)
                continue;
            std::size_t i = old.hash & mask;
            while (slots[i].place != 0)
                i = (i + 1) & mask;
            slots[i] = old;
        }
        m_slots.swap(slots);
    }

    std::vector<Entry> m_entries;
    std::vector<std::uint32_t> m_freePlaces;
    std::vector<Slot> m_slots;
    std::size_t m_used = 0;
};

} // namespace Ptv::Core
