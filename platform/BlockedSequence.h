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

/// The weight of every entry of a blocked sequence that keeps none.
struct NoWeight
{
};

/// A hash of integers giving each value its own hash (the value itself), so
/// that a blocked sequence keeping it counts each value, not each hash.
struct IntegerHash
{
    static constexpr bool oneToOne = true;

    template <typename Integer>
        requires(std::is_integral_v<Integer> && sizeof(Integer) <= sizeof(std::size_t))
    std::size_t operator()(Integer value) const
    {
        return std::size_t(value);
    }
};

/// A sequence addressed by position, held in blocks of a bounded length, so
/// that an insertion or an erasure anywhere moves the entries of one block
/// only, not every entry after it: a mirror of a list that follows
/// insertions in the middle of thousands of items (an undo putting erased
/// items back one by one) costs what each insertion touches. Reading a
/// position looks for its block from the last one read, so reading the
/// positions in order costs one pass over the blocks. A block that
/// erasures wear below a quarter of its length joins a neighbour as soon as
/// erasures in either leave the two fitting in one, so that the blocks stay
/// as few as the entries need.
///
/// An insertion or an erasure may move entries to other blocks and places:
/// iterators and references to entries hold until the next one, and what
/// is kept across edits is a position.
///
/// With a `Hash` (a functor giving an entry's hash), the sequence keeps how
/// many entries of each hash it holds, in all and in each block, so that
/// the place of a value is found by looking into the blocks that hold its
/// hash only, and a value it does not hold is told at once. A `Hash` with
/// `oneToOne` true gives values that differ hashes that differ: its counts
/// are then those of the values, and the n-th place of a value is found
/// over the blocks.
///
/// With a `Weigh` (a function object giving each entry a count), each block
/// keeps the sum of its entries' weights, so that the weight before a
/// position, and the position where a weight is reached, are found over the
/// blocks rather than over the entries (the place of the n-th entry of a
/// kind, say).
///
/// A sequence that keeps hashes or weights has its entries changed through
/// `set` only.
template <typename T, typename Hash = void, typename Weigh = NoWeight>
class BlockedSequence
{
    static constexpr bool hashed = !std::is_void_v<Hash>;
    static constexpr bool weighed = !std::is_same_v<Weigh, NoWeight>;
    static constexpr bool writable = !hashed && !weighed;
    static constexpr bool oneToOne = [] {
        if constexpr (hashed)
            return requires { requires Hash::oneToOne; };
        else
            return false;
    }();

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
        void keepFirst(std::size_t count) { slots.resize(first + count); }
    };

public:
    using value_type = T;
    static constexpr std::size_t npos = std::size_t(-1);

    /// Walks the entries in order, either way, block by block.
    template <bool Constant>
    class Iterator
    {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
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
        /// A constant iterator from a writable one.
        template <bool C = Constant, std::enable_if_t<C, int> = 0>
        Iterator(const Iterator<false>& writable)
            : m_blocks(writable.m_blocks)
            , m_block(writable.m_block)
            , m_offset(writable.m_offset)
        {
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
        Iterator& operator--()
        {
            if (m_offset == 0) {
                --m_block;
                m_offset = (*m_blocks)[m_block].size();
            }
            --m_offset;
            return *this;
        }
        Iterator operator--(int)
        {
            Iterator before = *this;
            --*this;
            return before;
        }
        friend bool operator==(const Iterator& a, const Iterator& b)
        {
            return a.m_block == b.m_block && a.m_offset == b.m_offset;
        }

    private:
        friend class Iterator<!Constant>;

        Blocks* m_blocks = nullptr;
        std::size_t m_block = 0;
        std::size_t m_offset = 0;
    };
    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    BlockedSequence() = default;
    BlockedSequence(const BlockedSequence& other)
        : m_blocks(other.m_blocks)
        , m_weights(other.m_weights)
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
        , m_weights(std::move(other.m_weights))
        , m_size(std::exchange(other.m_size, 0))
        , m_index(std::move(other.m_index))
    {
        other.clear();
    }
    BlockedSequence& operator=(BlockedSequence&& other) noexcept
    {
        if (this != &other) {
            m_blocks = std::move(other.m_blocks);
            m_weights = std::move(other.m_weights);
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

    iterator begin()
        requires(writable)
    {
        return iterator(&m_blocks, 0, 0);
    }
    iterator end()
        requires(writable)
    {
        return iterator(&m_blocks, m_blocks.size(), 0);
    }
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
        m_weights.clear();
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
            if constexpr (weighed)
                m_weights.push_back(weightOf(m_blocks.back()));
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

    /// An entry to write (not for a sequence that keeps hashes or weights).
    T& operator[](std::size_t position)
        requires(writable)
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
        if constexpr (hashed) {
            counted(block, entry, false);
            counted(block, value, true);
        }
        entry = std::move(value);
    }

    /// Puts the value at the position (at most `size()`), the entries from
    /// there one place further.
    void insert(std::size_t position, T value)
    {
        if (m_blocks.empty()) {
            m_blocks.emplace_back();
            if constexpr (weighed)
                m_weights.push_back(0);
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
        if constexpr (weighed)
            m_weights[block] += Weigh()(value);
        Block& entries = m_blocks[block];
        entries.insert(position - m_cursorStart, std::move(value));
        ++m_size;
        if (entries.size() >= 2 * targetLength) {
            // Split in halves: the cursor's block keeps its start.
            Block upper(std::vector<T>(std::make_move_iterator(entries.begin() + std::ptrdiff_t(targetLength)),
                                       std::make_move_iterator(entries.end())));
            entries.keepFirst(targetLength);
            if constexpr (weighed) {
                const std::size_t upperWeight = weightOf(upper);
                m_weights[block] -= upperWeight;
                m_weights.insert(m_weights.begin() + std::ptrdiff_t(block + 1), upperWeight);
            }
            m_blocks.insert(m_blocks.begin() + std::ptrdiff_t(block + 1), std::move(upper));
            if constexpr (hashed) {
                // The upper half's hashes are counted, and taken from the
                // lower half's counts.
                Index& kept = index();
                kept.blocks.insert(kept.blocks.begin() + std::ptrdiff_t(block + 1), Counts());
                Counts& lower = kept.blocks[block];
                Counts& upperCounts = kept.blocks[block + 1];
                for (const T& entry : m_blocks[block + 1]) {
                    const std::size_t hash = Hash()(entry);
                    ++upperCounts[hash];
                    if (const auto found = lower.find(hash); --found->second == 0)
                        lower.erase(found);
                }
            }
        }
    }
    void push_back(T value) { insert(m_size, std::move(value)); }

    /// Puts the entries of the range at the position, in their order.
    template <typename Iterator>
    void insert(std::size_t position, Iterator first, Iterator last)
    {
        for (; first != last; ++first)
            insert(position++, *first);
    }

    /// Takes out the entry at the position.
    void erase(std::size_t position)
    {
        const std::size_t block = seek(position);
        Block& entries = m_blocks[block];
        const std::size_t at = position - m_cursorStart;
        if constexpr (hashed)
            counted(block, entries[at], false);
        if constexpr (weighed)
            m_weights[block] -= Weigh()(entries[at]);
        entries.erase(at);
        --m_size;
        if (entries.empty()) {
            m_blocks.erase(m_blocks.begin() + std::ptrdiff_t(block));
            if constexpr (weighed)
                m_weights.erase(m_weights.begin() + std::ptrdiff_t(block));
            if constexpr (hashed)
                index().blocks.erase(index().blocks.begin() + std::ptrdiff_t(block));
            // The next block now starts where this one did.
            if (m_cursorBlock >= m_blocks.size()) {
                m_cursorBlock = 0;
                m_cursorStart = 0;
            }
        } else {
            // A block worn down takes in the next one, or is taken in by
            // the one before, when the two fit in one, also once it is the
            // neighbour that erasures wear down to fit (a worn block left
            // beside a full one would stay otherwise): the blocks stay as
            // few as the entries need, and a read or a search walks those.
            const auto joins = [this](std::size_t lower) {
                const std::size_t sizes[] = {m_blocks[lower].size(), m_blocks[lower + 1].size()};
                return std::min(sizes[0], sizes[1]) < targetLength / 4 && sizes[0] + sizes[1] <= targetLength;
            };
            if (block + 1 < m_blocks.size() && joins(block))
                takeInNext(block);
            else if (block > 0 && joins(block - 1))
                takeInNext(block - 1);
        }
    }

    /// Takes out the entries in [first, last).
    void erase(std::size_t first, std::size_t last)
    {
        while (last-- > first)
            erase(first);
    }

    /// How many blocks hold the entries.
    std::size_t blockCount() const { return m_blocks.size(); }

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
    /// The position of the `n`-th entry (counted from 0) equal to the value
    /// at or after `from`, or `npos`: the blocks holding none of its hash
    /// are passed over, and with a one-to-one hash those holding no more
    /// than the copies still to pass as well.
    std::size_t positionOf(const T& value, std::size_t from, std::size_t n) const
        requires(hashed)
    {
        if (from >= m_size || hashCount(value) <= n)
            return npos;
        const std::size_t hash = Hash()(value);
        std::size_t start = 0;
        std::size_t block = locate(from, &start);
        for (std::size_t offset = from - start; block < m_blocks.size(); ++block, offset = 0) {
            const Block& entries = m_blocks[block];
            const Counts& counts = m_index->blocks[block];
            const auto counted = counts.find(hash);
            const std::size_t held = counted == counts.end() ? 0 : counted->second;
            if (held == 0 || (oneToOne && offset == 0 && held <= n)) {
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

    /// Puts the entries of the block after the given one at the end of
    /// its own, with their weights and hash counts, and takes that block
    /// out. The cursor stays on the entry it was on.
    void takeInNext(std::size_t block)
    {
        Block& into = m_blocks[block];
        Block& from = m_blocks[block + 1];
        if (m_cursorBlock == block + 1) {
            m_cursorBlock = block;
            m_cursorStart -= into.size();
        } else if (m_cursorBlock > block + 1 && m_cursorBlock < m_blocks.size()) {
            --m_cursorBlock;
        }
        into.slots.insert(into.slots.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
        m_blocks.erase(m_blocks.begin() + std::ptrdiff_t(block + 1));
        if constexpr (weighed) {
            m_weights[block] += m_weights[block + 1];
            m_weights.erase(m_weights.begin() + std::ptrdiff_t(block + 1));
        }
        if constexpr (hashed) {
            Index& kept = index();
            for (const auto& [hash, count] : kept.blocks[block + 1])
                kept.blocks[block][hash] += count;
            kept.blocks.erase(kept.blocks.begin() + std::ptrdiff_t(block + 1));
        }
    }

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

    static std::size_t weightOf(const Block& entries)
    {
        std::size_t sum = 0;
        for (const T& entry : entries)
            sum += Weigh()(entry);
        return sum;
    }

    std::vector<Block> m_blocks;
    /// With a `Weigh`: the sum of the weights of each block's entries.
    std::vector<std::size_t> m_weights;
    std::size_t m_size = 0;
    /// The block last read or edited and the position of its first entry.
    std::size_t m_cursorBlock = 0;
    std::size_t m_cursorStart = 0;
    /// Made with the first entry of a hashed sequence.
    std::unique_ptr<Index> m_index;
};

} // namespace Ptv::Platform
