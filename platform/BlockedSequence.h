#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

namespace Ptv::Platform {

/// A sequence addressed by position, held in blocks of a bounded length, so
/// that an insertion or an erasure anywhere moves the entries of one block
/// only, not every entry after it: a mirror of a list that follows
/// insertions in the middle of thousands of items (an undo putting erased
/// items back one by one) costs what each insertion touches. Reading a
/// position looks for its block from the last one read, so reading the
/// positions in order costs one pass over the blocks.
template <typename T>
class BlockedSequence
{
public:
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    void clear()
    {
        m_blocks.clear();
        m_size = 0;
        m_cursorBlock = 0;
        m_cursorStart = 0;
    }

    /// Makes the sequence `count` default entries.
    void assignDefault(std::size_t count)
    {
        clear();
        while (m_size < count) {
            const std::size_t length = std::min(count - m_size, targetLength);
            m_blocks.emplace_back(length);
            m_size += length;
        }
    }

    T& operator[](std::size_t position)
    {
        const std::size_t block = seek(position);
        return m_blocks[block][position - m_cursorStart];
    }

    /// Puts the value at the position (at most `size()`), the entries from
    /// there one place further.
    void insert(std::size_t position, T value)
    {
        if (m_blocks.empty()) {
            m_blocks.emplace_back();
            m_cursorBlock = 0;
            m_cursorStart = 0;
        }
        std::size_t block = 0;
        if (position == m_size) {
            block = m_blocks.size() - 1;
            m_cursorBlock = block;
            m_cursorStart = m_size - m_blocks[block].size();
        } else {
            block = seek(position);
        }
        std::vector<T>& entries = m_blocks[block];
        entries.insert(entries.begin() + std::ptrdiff_t(position - m_cursorStart), std::move(value));
        ++m_size;
        if (entries.size() >= 2 * targetLength) {
            // Split in halves: the cursor's block keeps its start.
            std::vector<T> upper(std::make_move_iterator(entries.begin() + std::ptrdiff_t(targetLength)),
                                 std::make_move_iterator(entries.end()));
            entries.resize(targetLength);
            m_blocks.insert(m_blocks.begin() + std::ptrdiff_t(block + 1), std::move(upper));
        }
    }

    /// Takes out the entry at the position.
    void erase(std::size_t position)
    {
        const std::size_t block = seek(position);
        std::vector<T>& entries = m_blocks[block];
        entries.erase(entries.begin() + std::ptrdiff_t(position - m_cursorStart));
        --m_size;
        if (entries.empty()) {
            m_blocks.erase(m_blocks.begin() + std::ptrdiff_t(block));
            // The next block now starts where this one did.
            if (m_cursorBlock >= m_blocks.size()) {
                m_cursorBlock = 0;
                m_cursorStart = 0;
            }
        }
    }

private:
    static constexpr std::size_t targetLength = 256;

    /// The block holding the position (`position < size()`), made the
    /// cursor's.
    std::size_t seek(std::size_t position)
    {
        if (m_cursorBlock >= m_blocks.size()) {
            m_cursorBlock = 0;
            m_cursorStart = 0;
        }
        while (position < m_cursorStart) {
            --m_cursorBlock;
            m_cursorStart -= m_blocks[m_cursorBlock].size();
        }
        while (position >= m_cursorStart + m_blocks[m_cursorBlock].size()) {
            m_cursorStart += m_blocks[m_cursorBlock].size();
            ++m_cursorBlock;
        }
        return m_cursorBlock;
    }

    std::vector<std::vector<T>> m_blocks;
    std::size_t m_size = 0;
    /// The block last read and the position of its first entry.
    std::size_t m_cursorBlock = 0;
    std::size_t m_cursorStart = 0;
};

} // namespace Ptv::Platform
