#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "data/ModificationItem.h"

namespace Ptv::Data {

/// The modification items of one context, oldest first. Items never move
/// once recorded (messages point to them): they live in fixed blocks of
/// `BlockItems`, which a cleared list hands to `SpareBlocks` for the next
/// modification.
class ModificationItems
{
public:
    static constexpr std::size_t BlockItems = 64;

    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = ModificationItem;
        using difference_type = std::ptrdiff_t;
        using pointer = const ModificationItem*;
        using reference = const ModificationItem&;

        const_iterator() = default;
        const_iterator(const ModificationItems* items, std::size_t index)
            : m_items(items)
            , m_index(index)
        {
        }
        reference operator*() const { return (*m_items)[m_index]; }
        pointer operator->() const { return &(*m_items)[m_index]; }
        const_iterator& operator++()
        {
            ++m_index;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++m_index;
            return before;
        }
        bool operator==(const const_iterator& other) const { return m_index == other.m_index; }

    private:
        const ModificationItems* m_items = nullptr;
        std::size_t m_index = 0;
    };

    ModificationItems() = default;
    ~ModificationItems();
    ModificationItems(const ModificationItems&) = delete;
    ModificationItems& operator=(const ModificationItems&) = delete;

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const ModificationItem& operator[](std::size_t index) const
    {
        return m_blocks[index / BlockItems]->items[index % BlockItems];
    }
    const ModificationItem& front() const { return (*this)[0]; }
    const ModificationItem& back() const { return (*this)[m_size - 1]; }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, m_size); }

    /// Appends a default item; the reference stays valid until `clear`.
    ModificationItem& emplace_back();
    /// Destroys every item; the blocks go back to the thread's store.
    void clear();

private:
    struct Block
    {
        union {
            ModificationItem items[BlockItems];
        };
        Block() {}
        ~Block() {}
    };

    std::vector<Block*> m_blocks;
    std::size_t m_size = 0;
};

} // namespace Ptv::Data
