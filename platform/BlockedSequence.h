#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Ptv::Platform {

/// The weight of every entry of a blocked sequence that keeps none.
struct NoWeight
{
};

/// The hash of a blocked sequence that finds no entries by value.
struct NoIndex
{
};

/// A sequence addressed by position, held in blocks of a bounded length, so
/// that an insertion or an erasure anywhere moves the entries of one block
/// only, not every entry after it: a mirror of a list that follows
/// insertions in the middle of thousands of items (an undo putting erased
/// items back one by one) costs what each insertion touches. Reading a
/// position looks for its block from the last one read, so reading the
/// positions in order costs one pass over the blocks.
///
/// With a `Weigh` (a function object giving each entry a count), each block
/// keeps the sum of its entries' weights, so that the weight before a
/// position, and the position where a weight is reached, are found over the
/// blocks rather than over the entries (the place of the n-th entry of a
/// kind, say); entries are then changed through `set` only.
///
/// With a `Hash` of the entries, each block keeps the count of each value
/// among its entries, so that the first position of a value is found over
/// the blocks and within one block (`find`); entries are then changed
/// through `set` only as well.
template <typename T, typename Weigh = NoWeight, typename Hash = NoIndex>
class BlockedSequence
{
    static constexpr bool weighed = !std::is_same_v<Weigh, NoWeight>;
    static constexpr bool indexed = !std::is_same_v<Hash, NoIndex>;
    using Counts = std::conditional_t<indexed, std::unordered_map<T, std::size_t, Hash>, NoIndex>;

public:
    /// Reads the entries in order, either way, a block at a time.
    class const_iterator
    {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        const_iterator() = default;
        reference operator*() const { return (*m_blocks)[m_block][m_offset]; }
        pointer operator->() const { return &(*m_blocks)[m_block][m_offset]; }
        const_iterator& operator++()
        {
            if (++m_offset == (*m_blocks)[m_block].size()) {
                ++m_block;
                m_offset = 0;
            }
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        const_iterator& operator--()
        {
            if (m_offset == 0) {
                --m_block;
                m_offset = (*m_blocks)[m_block].size();
            }
            --m_offset;
            return *this;
        }
        const_iterator operator--(int)
        {
            const_iterator before = *this;
            --*this;
            return before;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b)
        {
            return a.m_block == b.m_block && a.m_offset == b.m_offset;
        }

    private:
        friend class BlockedSequence;
        const_iterator(const std::vector<std::vector<T>>* blocks, std::size_t block, std::size_t offset)
            : m_blocks(blocks)
            , m_block(block)
            , m_offset(offset)
        {
        }
        const std::vector<std::vector<T>>* m_blocks = nullptr;
        std::size_t m_block = 0;
        std::size_t m_offset = 0;
    };
    using iterator = const_iterator;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;
    using value_type = T;

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    const_iterator begin() const { return const_iterator(&m_blocks, 0, 0); }
    const_iterator end() const { return const_iterator(&m_blocks, m_blocks.size(), 0); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
    /// The entry at the position (`position < size()`).
    const_iterator iteratorAt(std::size_t position) const
    {
        std::size_t start = 0;
        const std::size_t block = locate(position, &start);
        return const_iterator(&m_blocks, block, position - start);
    }
    const T& front() const { return m_blocks.front().front(); }
    const T& back() const { return m_blocks.back().back(); }

    void clear()
    {
        m_blocks.clear();
        if constexpr (weighed)
            m_weights.clear();
        if constexpr (indexed)
            m_counts.clear();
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
            if constexpr (weighed)
                m_weights.push_back(weightOf(m_blocks.back()));
            if constexpr (indexed)
                m_counts.push_back(countsOf(m_blocks.back()));
            m_size += length;
        }
    }

    T& operator[](std::size_t position)
        requires(!weighed && !indexed)
    {
        const std::size_t block = seek(position);
        return m_blocks[block][position - m_cursorStart];
    }

    /// Reads without moving the cursor (readers may share the sequence).
    const T& operator[](std::size_t position) const
    {
        std::size_t start = 0;
        const std::size_t block = locate(position, &start);
        return m_blocks[block][position - start];
    }

    /// Changes the entry at the position.
    void set(std::size_t position, T value)
    {
        const std::size_t block = seek(position);
        T& entry = m_blocks[block][position - m_cursorStart];
        if constexpr (weighed)
            m_weights[block] = m_weights[block] - Weigh()(entry) + Weigh()(value);
        if constexpr (indexed) {
            uncount(m_counts[block], entry);
            ++m_counts[block][value];
        }
        entry = std::move(value);
    }

    void push_back(T value) { insert(m_size, std::move(value)); }

    /// Puts the entries of the range at the position, in their order.
    template <typename Iterator>
    void insert(std::size_t position, Iterator first, Iterator last)
    {
        for (; first != last; ++first)
            insert(position++, *first);
    }

    /// Takes out the entries in [first, last).
    void erase(std::size_t first, std::size_t last)
    {
        while (last-- > first)
            erase(first);
    }

    /// The sum of the weights of the entries before the position (at most
    /// `size()`).
    std::size_t weightBefore(std::size_t position) const
        requires weighed
    {
        std::size_t sum = 0;
        std::size_t start = 0;
        std::size_t block = 0;
        for (; block < m_blocks.size() && start + m_blocks[block].size() <= position; ++block) {
            sum += m_weights[block];
            start += m_blocks[block].size();
        }
        for (std::size_t i = start; i < position; ++i)
            sum += Weigh()(m_blocks[block][i - start]);
        return sum;
    }

    /// The position of the entry whose weight takes the sum of the weights
    /// before and at it past `weight` (the entry of the (weight + 1)-th
    /// unit: with weights of 0 and 1, the weight-th entry weighing 1,
    /// counted from 0); `size()` when all of them weigh no more.
    std::size_t positionOfWeight(std::size_t weight) const
        requires weighed
    {
        std::size_t start = 0;
        for (std::size_t block = 0; block < m_blocks.size(); ++block) {
            if (m_weights[block] <= weight) {
                weight -= m_weights[block];
                start += m_blocks[block].size();
                continue;
            }
            for (const T& entry : m_blocks[block]) {
                const std::size_t own = Weigh()(entry);
                if (own > weight)
                    return start;
                weight -= own;
                ++start;
            }
        }
        return m_size;
    }

    /// The first position holding the value; `size()` for none.
    std::size_t find(const T& value) const
        requires indexed
    {
        std::size_t start = 0;
        for (std::size_t block = 0; block < m_blocks.size(); ++block) {
            if (m_counts[block].count(value) == 0) {
                start += m_blocks[block].size();
                continue;
            }
            const std::vector<T>& entries = m_blocks[block];
            return start + std::size_t(std::find(entries.begin(), entries.end(), value) - entries.begin());
        }
        return m_size;
    }

    /// The position of the `n`-th entry (counted from 0) holding the value
    /// at or after `from`; `size()` for none.
    std::size_t find(const T& value, std::size_t from, std::size_t n) const
        requires indexed
    {
        if (from >= m_size)
            return m_size;
        std::size_t start = 0;
        std::size_t block = locate(from, &start);
        for (std::size_t offset = from - start; block < m_blocks.size(); ++block, offset = 0) {
            const std::vector<T>& entries = m_blocks[block];
            const auto counted = m_counts[block].find(value);
            const std::size_t held = counted == m_counts[block].end() ? 0 : counted->second;
            if (offset == 0 && held <= n) {
                n -= held;
                start += entries.size();
                continue;
            }
            for (std::size_t i = offset; i < entries.size(); ++i) {
                if (entries[i] == value && n-- == 0)
                    return start + i;
            }
            start += entries.size();
        }
        return m_size;
    }

    /// Puts the value at the position (at most `size()`), the entries from
    /// there one place further.
    void insert(std::size_t position, T value)
    {
        if (m_blocks.empty()) {
            m_blocks.emplace_back();
            if constexpr (weighed)
                m_weights.push_back(0);
            if constexpr (indexed)
                m_counts.emplace_back();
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
        if constexpr (weighed)
            m_weights[block] += Weigh()(value);
        if constexpr (indexed)
            ++m_counts[block][value];
        entries.insert(entries.begin() + std::ptrdiff_t(position - m_cursorStart), std::move(value));
        ++m_size;
        if (entries.size() >= 2 * targetLength) {
            // Split in halves: the cursor's block keeps its start.
            std::vector<T> upper(std::make_move_iterator(entries.begin() + std::ptrdiff_t(targetLength)),
                                 std::make_move_iterator(entries.end()));
            entries.resize(targetLength);
            if constexpr (weighed) {
                const std::size_t upperWeight = weightOf(upper);
                m_weights[block] -= upperWeight;
                m_weights.insert(m_weights.begin() + std::ptrdiff_t(block + 1), upperWeight);
            }
            if constexpr (indexed) {
                Counts upperCounts = countsOf(upper);
                for (const T& moved : upper)
                    uncount(m_counts[block], moved);
                m_counts.insert(m_counts.begin() + std::ptrdiff_t(block + 1), std::move(upperCounts));
            }
            m_blocks.insert(m_blocks.begin() + std::ptrdiff_t(block + 1), std::move(upper));
        }
    }

    /// Takes out the entry at the position.
    void erase(std::size_t position)
    {
        const std::size_t block = seek(position);
        std::vector<T>& entries = m_blocks[block];
        const auto entry = entries.begin() + std::ptrdiff_t(position - m_cursorStart);
        if constexpr (weighed)
            m_weights[block] -= Weigh()(*entry);
        if constexpr (indexed)
            uncount(m_counts[block], *entry);
        entries.erase(entry);
        --m_size;
        if (entries.empty()) {
            m_blocks.erase(m_blocks.begin() + std::ptrdiff_t(block));
            if constexpr (weighed)
                m_weights.erase(m_weights.begin() + std::ptrdiff_t(block));
            if constexpr (indexed)
                m_counts.erase(m_counts.begin() + std::ptrdiff_t(block));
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

    /// The block holding the position (`position < size()`) and its start
    /// in `*start`, looked for from the cursor, which stays where it is.
    std::size_t locate(std::size_t position, std::size_t* start) const
    {
        std::size_t block = m_cursorBlock;
        std::size_t first = m_cursorStart;
        if (block >= m_blocks.size()) {
            block = 0;
            first = 0;
        }
        while (position < first) {
            --block;
            first -= m_blocks[block].size();
        }
        while (position >= first + m_blocks[block].size()) {
            first += m_blocks[block].size();
            ++block;
        }
        *start = first;
        return block;
    }

    static std::size_t weightOf(const std::vector<T>& entries)
    {
        std::size_t sum = 0;
        for (const T& entry : entries)
            sum += Weigh()(entry);
        return sum;
    }

    static Counts countsOf(const std::vector<T>& entries)
    {
        Counts counts;
        for (const T& entry : entries)
            ++counts[entry];
        return counts;
    }

    static void uncount(Counts& counts, const T& value)
    {
        const auto counted = counts.find(value);
        if (--counted->second == 0)
            counts.erase(counted);
    }

    std::vector<std::vector<T>> m_blocks;
    /// With a `Weigh`: the sum of the weights of each block's entries.
    std::vector<std::size_t> m_weights;
    /// With a `Hash`: the count of each value among each block's entries.
    std::vector<Counts> m_counts;
    std::size_t m_size = 0;
    /// The block last read and the position of its first entry.
    std::size_t m_cursorBlock = 0;
    std::size_t m_cursorStart = 0;
};

} // namespace Ptv::Platform
