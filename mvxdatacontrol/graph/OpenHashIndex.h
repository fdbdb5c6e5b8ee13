#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

namespace Ptv::MVXDataControl {

/// Hash index from small keys (uids, pointers, pairs of them) to values,
/// kept in one array of slots with linear probing: an entry costs no
/// allocation of its own, and a look-up reads one slot or a few
/// neighbouring ones. Erasure shifts the following entries of the probe
/// run back, so that no tombstones pile up. Values live in the slots:
/// inserting may move them (like a vector growing), erasing moves others.
/// `Hash` maps a key to 64 bits; the index mixes them itself.
template <class Key, class Value, class Hash>
class OpenHashIndex
{
public:
    OpenHashIndex() = default;

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    /// The value of the key, or null.
    Value* find(const Key& key)
    {
        if (m_size == 0)
            return nullptr;
        for (std::size_t i = home(key);; i = (i + 1) & mask()) {
            Slot& slot = m_slots[i];
            if (!slot.used)
                return nullptr;
            if (slot.key == key)
                return &slot.value;
        }
    }
    const Value* find(const Key& key) const { return const_cast<OpenHashIndex*>(this)->find(key); }
    bool contains(const Key& key) const { return find(key) != nullptr; }

    /// The value of the key, made (value-initialised) when missing.
    Value& operator[](const Key& key)
    {
        if ((m_size + 1) * 4 > m_slots.size() * 3)
            grow();
        for (std::size_t i = home(key);; i = (i + 1) & mask()) {
            Slot& slot = m_slots[i];
            if (!slot.used) {
                slot.used = true;
                slot.key = key;
                slot.value = Value();
                ++m_size;
                return slot.value;
            }
            if (slot.key == key)
                return slot.value;
        }
    }

    /// Erases the key's entry; false when there is none.
    bool erase(const Key& key)
    {
        if (m_size == 0)
            return false;
        std::size_t hole = home(key);
        for (;; hole = (hole + 1) & mask()) {
            if (!m_slots[hole].used)
                return false;
            if (m_slots[hole].key == key)
                break;
        }
        // Entries after the hole whose home is not between the hole and
        // themselves (cyclically) would no longer be found: move them back.
        for (std::size_t next = (hole + 1) & mask(); m_slots[next].used; next = (next + 1) & mask()) {
            const std::size_t wanted = home(m_slots[next].key);
            const bool stays = hole < next ? (wanted > hole && wanted <= next) : (wanted > hole || wanted <= next);
            if (stays)
                continue;
            m_slots[hole].key = m_slots[next].key;
            m_slots[hole].value = std::move(m_slots[next].value);
            hole = next;
        }
        m_slots[hole].used = false;
        m_slots[hole].value = Value();
        --m_size;
        return true;
    }

    void clear()
    {
        m_slots.clear();
        m_slots.shrink_to_fit();
        m_size = 0;
    }

    /// Calls the function with each key and value (in no particular order).
    template <class Function>
    void forEach(Function&& function)
    {
        for (Slot& slot : m_slots) {
            if (slot.used)
                function(const_cast<const Key&>(slot.key), slot.value);
        }
    }

private:
    struct Slot
    {
        Key key{};
        Value value{};
        bool used = false;
    };

    std::size_t mask() const { return m_slots.size() - 1; }
    std::size_t home(const Key& key) const
    {
        // Fibonacci hashing: the high bits of the product spread uids that
        // follow each other and pointers that share their low bits alike.
        const std::uint64_t mixed = std::uint64_t(Hash()(key)) * 0x9E3779B97F4A7C15ull;
        return std::size_t(mixed >> m_shift);
    }

    void grow()
    {
        std::vector<Slot> old;
        old.swap(m_slots);
        const std::size_t capacity = old.empty() ? 16 : old.size() * 2;
        m_slots.resize(capacity);
        m_shift = 64;
        for (std::size_t c = capacity; c > 1; c >>= 1)
            --m_shift;
        for (Slot& slot : old) {
            if (!slot.used)
                continue;
            std::size_t i = home(slot.key);
            while (m_slots[i].used)
                i = (i + 1) & mask();
            m_slots[i].used = true;
            m_slots[i].key = slot.key;
            m_slots[i].value = std::move(slot.value);
        }
    }

    std::vector<Slot> m_slots;
    std::size_t m_size = 0;
    unsigned m_shift = 64;
};

} // namespace Ptv::MVXDataControl
