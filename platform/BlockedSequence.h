#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <type_traits>
#include <unordered_map>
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
///
/// With a `Hash` (a functor giving an entry's hash), the sequence keeps how
/// many entries of each hash it holds, in all and in each block, so that
/// the place of a value is found by looking into the blocks that hold its
/// hash only, and a value it does not hold is told at once.
template <typename T, typename Hash = void>
class BlockedSequence
{
    static constexpr bool hashed = !std::is_void_v<Hash>;

    /// A block's entries, from `first` on in `slots`: the slots before
    /// are free, so that an entry put in or taken out in the front half of
    /// a block moves the entries before it, not those after it.
    struct Block
    {
        std::vector<T> slots;
        std::size_t first = 0;

        Block() = default;
        explicit Block(std::size_t count)
            : slots(count)
        {
        }
        explicit Block(std::vector<T> entries)
            : slots(std::move(entries))
        {
        }
        std::size_t size() const { return slots.size() - first; }
        bool empty() const { return slots.size() == first; }
        T& operator[](std::size_t offset) { return slots[first + offset]; }
        const T& operator[](std::size_t offset) const { return slots[first + offset]; }
        auto begin() { return slots.begin() + std::ptrdiff_t(first); }
        auto end() { return slots.end(); }
        auto begin() const { return slots.begin() + std::ptrdiff_t(first); }
        auto end() const { return slots.end(); }
        const T& front() const { return slots[first]; }
        const T& back() const { return slots.back(); }

        void insert(std::size_t offset, T value)
        {
            if (offset < size() / 2) {
                if (first == 0) {
                    // Free slots in front, as many as half the entries:
                    // made once for that many insertions.
                    const std::size_t freed = std::max<std::size_t>(size() / 2, 1);
                    slots.insert(slots.begin(), freed, T());
                    first = freed;
                }
                const auto start = slots.begin() + std::ptrdiff_t(first);
                std::move(start, start + std::ptrdiff_t(offset), start - 1);
                --first;
                slots[first + offset] = std::move(value);
                return;
            }
            slots.insert(slots.begin() + std::ptrdiff_t(first + offset), std::move(value));
        }
        void erase(std::size_t offset)
        {
            if (offset < size() / 2) {
                const auto start = slots.begin() + std::ptrdiff_t(first);
                std::move_backward(start, start + std::ptrdiff_t(offset), start + std::ptrdiff_t(offset) + 1);
                slots[first] = T(); // what it held goes now
                ++first;
                if (2 * first > slots.size()) {
                    slots.erase(slots.begin(), slots.begin() + std::ptrdiff_t(first));
                    first = 0;
                }
                return;
            }
            slots.erase(slots.begin() + std::ptrdiff_t(first + offset));
        }
        /// Keeps the first `count` entries.
        void truncate(std::size_t count) { slots.resize(first + count); }
    };

public:
    using value_type = T;
    static constexpr std::size_t npos = std::size_t(-1);

    BlockedSequence() = default;
    BlockedSequence(const BlockedSequence& other)
        : m_blocks(other.m_blocks)
        , m_size(other.m_size)
        , m_index(other.m_index ? std::make_unique<Index>(*other.m_index) : nullptr)
    {
    }
    BlockedSequence& operator=(const BlockedSequence& other)
    {
        if (this != &other)
            *this = BlockedSequence(other);
        return *this;
    }
    BlockedSequence(BlockedSequence&& other) noexcept
        : m_blocks(std::move(other.m_blocks))
        , m_size(std::exchange(other.m_size, 0))
        , m_index(std::move(other.m_index))
    {
        other.clear();
    }
    BlockedSequence& operator=(BlockedSequence&& other) noexcept
    {
        if (this != &other) {
            m_blocks = std::move(other.m_blocks);
            m_size = std::exchange(other.m_size, 0);
            m_index = std::move(other.m_index);
            m_cursorBlock = 0;
            m_cursorStart = 0;
            other.clear();
        }
        return *this;
    }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    void clear()
    {
        m_blocks.clear();
        m_size = 0;
        m_cursorBlock = 0;
        m_cursorStart = 0;
        m_index.reset();
    }

    /// Makes the sequence `count` default entries.
    void assignDefault(std::size_t count)
    {
        clear();
        while (m_size < count) {
            const std::size_t length = std::min(count - m_size, targetLength);
            m_blocks.emplace_back(length);
            m_size += length;
            if constexpr (hashed)
                indexBlock(m_blocks.size() - 1);
        }
    }

    /// Makes the sequence the values of the range, in order.
    template <typename Iterator>
    void assign(Iterator first, Iterator last)
    {
        clear();
        for (; first != last; ++first)
            push_back(*first);
    }

    /// An entry to write (not for a sequence that keeps hashes).
    T& operator[](std::size_t position)
        requires(!hashed)
    {
        const std::size_t block = seek(position);
        return m_blocks[block][position - m_cursorStart];
    }
    const T& operator[](std::size_t position) const
    {
        const std::size_t block = seek(position);
        return m_blocks[block][position - m_cursorStart];
    }
    const T& front() const { return m_blocks.front().front(); }
    const T& back() const { return m_blocks.back().back(); }

    /// Puts the value at the position (at most `size()`), the entries from
    /// there one place further.
    void insert(std::size_t position, T value)
    {
        if (m_blocks.empty()) {
            m_blocks.emplace_back();
            m_cursorBlock = 0;
            m_cursorStart = 0;
            if constexpr (hashed)
                index().blocks.emplace_back();
        }
        std::size_t block = 0;
        if (position == m_size) {
            block = m_blocks.size() - 1;
            m_cursorBlock = block;
            m_cursorStart = m_size - m_blocks[block].size();
        } else {
            block = seek(position);
        }
        if constexpr (hashed)
            counted(block, value, true);
        Block& entries = m_blocks[block];
        entries.insert(position - m_cursorStart, std::move(value));
        ++m_size;
        if (entries.size() >= 2 * targetLength) {
            // Split in halves: the cursor's block keeps its start.
            Block upper(std::vector<T>(std::make_move_iterator(entries.begin() + std::ptrdiff_t(targetLength)),
                                       std::make_move_iterator(entries.end())));
            entries.truncate(targetLength);
            m_blocks.insert(m_blocks.begin() + std::ptrdiff_t(block + 1), std::move(upper));
            if constexpr (hashed) {
                Index& kept = index();
                kept.blocks.insert(kept.blocks.begin() + std::ptrdiff_t(block + 1), Counts());
                kept.blocks[block].clear();
                for (std::size_t half : {block, block + 1}) {
                    for (const T& entry : m_blocks[half])
                        ++kept.blocks[half][Hash()(entry)];
                }
            }
        }
    }
    void push_back(T value) { insert(m_size, std::move(value)); }

    /// Takes out the entry at the position.
    void erase(std::size_t position)
    {
        const std::size_t block = seek(position);
        Block& entries = m_blocks[block];
        const std::size_t at = position - m_cursorStart;
        if constexpr (hashed)
            counted(block, entries[at], false);
        entries.erase(at);
        --m_size;
        if (entries.empty()) {
            m_blocks.erase(m_blocks.begin() + std::ptrdiff_t(block));
            if constexpr (hashed)
                index().blocks.erase(index().blocks.begin() + std::ptrdiff_t(block));
            // The next block now starts where this one did.
            if (m_cursorBlock >= m_blocks.size()) {
                m_cursorBlock = 0;
                m_cursorStart = 0;
            }
        }
    }

    /// How many entries equal to the value the sequence holds, at most: the
    /// entries of its hash.
    std::size_t hashCount(const T& value) const
        requires(hashed)
    {
        if (!m_index)
            return 0;
        const auto found = m_index->total.find(Hash()(value));
        return found == m_index->total.end() ? 0 : found->second;
    }
    /// The position of the first entry equal to the value, or `npos`: only
    /// the blocks holding its hash are searched.
    std::size_t positionOf(const T& value) const
        requires(hashed)
    {
        if (hashCount(value) == 0)
            return npos;
        const std::size_t hash = Hash()(value);
        std::size_t start = 0;
        for (std::size_t block = 0; block < m_blocks.size(); ++block) {
            const Block& entries = m_blocks[block];
            if (m_index->blocks[block].count(hash)) {
                const auto found = std::find(entries.begin(), entries.end(), value);
                if (found != entries.end())
                    return start + std::size_t(found - entries.begin());
            }
            start += entries.size();
        }
        return npos;
    }
    bool contains(const T& value) const
        requires(hashed)
    {
        return positionOf(value) != npos;
    }

    /// The first position whose entry does not satisfy the predicate, in a
    /// sequence whose entries that do all come first.
    template <typename Predicate>
    std::size_t partitionPoint(Predicate predicate) const
    {
        std::size_t start = 0;
        for (const Block& entries : m_blocks) {
            if (!predicate(entries.back()))
                return start + std::size_t(std::partition_point(entries.begin(), entries.end(), predicate) - entries.begin());
            start += entries.size();
        }
        return m_size;
    }

    /// Walks the entries in order, block by block.
    template <bool Constant>
    class Iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using reference = std::conditional_t<Constant, const T&, T&>;
        using pointer = std::conditional_t<Constant, const T*, T*>;
        using Blocks = std::conditional_t<Constant, const std::vector<Block>, std::vector<Block>>;

        Iterator() = default;
        Iterator(Blocks* blocks, std::size_t block, std::size_t offset)
            : m_blocks(blocks)
            , m_block(block)
            , m_offset(offset)
        {
        }
        template <bool C = Constant, std::enable_if_t<!C, int> = 0>
        operator Iterator<true>() const
        {
            return Iterator<true>(m_blocks, m_block, m_offset);
        }

        reference operator*() const { return (*m_blocks)[m_block][m_offset]; }
        pointer operator->() const { return &(*m_blocks)[m_block][m_offset]; }
        Iterator& operator++()
        {
            if (++m_offset == (*m_blocks)[m_block].size()) {
                ++m_block;
                m_offset = 0;
            }
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const Iterator& a, const Iterator& b)
        {
            return a.m_block == b.m_block && a.m_offset == b.m_offset;
        }

    private:
        Blocks* m_blocks = nullptr;
        std::size_t m_block = 0;
        std::size_t m_offset = 0;
    };
    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;

    iterator begin()
        requires(!hashed)
    {
        return iterator(&m_blocks, 0, 0);
    }
    iterator end()
        requires(!hashed)
    {
        return iterator(&m_blocks, m_blocks.size(), 0);
    }
    const_iterator begin() const { return const_iterator(&m_blocks, 0, 0); }
    const_iterator end() const { return const_iterator(&m_blocks, m_blocks.size(), 0); }

    friend bool operator==(const BlockedSequence& a, const BlockedSequence& b)
    {
        return a.m_size == b.m_size && std::equal(a.begin(), a.end(), b.begin());
    }

private:
    static constexpr std::size_t targetLength = 256;

    using Counts = std::unordered_map<std::size_t, std::size_t>;
    /// The entries of each hash, in all and by block.
    struct Index
    {
        Counts total;
        std::vector<Counts> blocks;
    };

    Index& index()
    {
        if (!m_index)
            m_index = std::make_unique<Index>();
        return *m_index;
    }
    void counted(std::size_t block, const T& value, bool added)
    {
        Index& kept = index();
        const std::size_t hash = Hash()(value);
        for (Counts* counts : {&kept.total, &kept.blocks[block]}) {
            if (added) {
                ++(*counts)[hash];
            } else if (const auto found = counts->find(hash); found != counts->end() && --found->second == 0) {
                counts->erase(found);
            }
        }
    }
    void indexBlock(std::size_t block)
    {
        Index& kept = index();
        kept.blocks.resize(m_blocks.size());
        for (const T& entry : m_blocks[block]) {
            const std::size_t hash = Hash()(entry);
            ++kept.total[hash];
            ++kept.blocks[block][hash];
        }
    }

    /// The block holding the position (`position < size()`), made the
    /// cursor's.
    std::size_t seek(std::size_t position) const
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

    std::vector<Block> m_blocks;
    std::size_t m_size = 0;
    /// The block last read and the position of its first entry.
    mutable std::size_t m_cursorBlock = 0;
    mutable std::size_t m_cursorStart = 0;
    /// Made with the first entry of a hashed sequence.
    std::unique_ptr<Index> m_index;
};

} // namespace Ptv::Platform
