/*
 * Builds items in place, in blocks that are added but never reallocated.
 */
#include "data/ModificationItems.h"

#include <new>

#include "data/SpareBlocks.h"

namespace Ptv::Data {

ModificationItems::~ModificationItems()
{
    clear();
}

ModificationItem& ModificationItems::emplace_back()
{
    // Also true at zero; with 64 items stored, the 65th opens block 1 at slot 0.
    if (m_size == m_blocks.size() * BlockItems)
        m_blocks.push_back(new (SpareBlocks::take(sizeof(Block))) Block());
    ModificationItem* item = new (&m_blocks.back()->items[m_size % BlockItems]) ModificationItem();
    ++m_size;
    return *item;
}

void ModificationItems::clear()
{
    // Oldest first, as a deque would.
    for (std::size_t i = 0; i < m_size; ++i)
        m_blocks[i / BlockItems]->items[i % BlockItems].~ModificationItem();
    m_size = 0;
    for (Block* block : m_blocks) {
        // The items sit in a union and this destructor is empty, so the loop above had to destroy
        // them.
        block->~Block();
        SpareBlocks::give(block, sizeof(Block));
    }
    m_blocks.clear();
}

} // namespace Ptv::Data
