#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Ptv::Data {

/// The moves made in an array of slots whose members each name their own
/// slot, not yet written into those names: a move shifts the slots between
/// its two places as one block and is recorded here, and a member's slot is
/// the slot it names carried through the recorded moves in turn. So a move
/// over a long way costs a block shift instead of a name written per member
/// passed; the names are written out once `full()` (a cost of the slots
/// the moves crossed, shared by them), or before anything else reads them.
class SlotMoves
{
public:
    /// The most moves kept: a lookup carries the name it reads through each.
    static constexpr std::size_t kMost = 32;

    bool empty() const { return m_moves.empty(); }
    bool full() const { return m_moves.size() >= kMost; }

    /// Moves the slot at `from` to `to` in the array (of plain values), the
    /// slots between shifting by one towards `from`.
    template <typename Slots>
    static void turn(Slots& slots, std::size_t from, std::size_t to)
    {
        const auto first = slots.begin() + std::ptrdiff_t(std::min(from, to));
        const auto last = slots.begin() + std::ptrdiff_t(std::max(from, to) + 1);
        if (from < to) {
            const auto moved = *first;
            std::move(first + 1, last, first);
            *(last - 1) = moved;
        } else {
            const auto moved = *(last - 1);
            std::move_backward(first, last - 1, last);
            *first = moved;
        }
    }

    /// Records a move from `from` to `to`; the record is not full.
    void add(std::size_t from, std::size_t to)
    {
        const std::size_t low = std::min(from, to);
        const std::size_t high = std::max(from, to);
        m_low = m_moves.empty() ? low : std::min(m_low, low);
        m_high = m_moves.empty() ? high : std::max(m_high, high);
        m_moves.emplace_back(std::uint32_t(from), std::uint32_t(to));
    }

    /// The slot of the member that names `named`.
    std::size_t slotOf(std::size_t named) const
    {
        std::size_t slot = named;
        for (const auto& [from, to] : m_moves) {
            if (slot == from)
                slot = to;
            else if (from < to && slot > from && slot <= to)
                --slot;
            else if (to < from && slot >= to && slot < from)
                ++slot;
        }
        return slot;
    }

    /// Hands `write` each slot below `count` that a recorded move crossed,
    /// for its member to name it, and forgets the moves.
    template <typename Write>
    void writeOut(std::size_t count, Write&& write)
    {
        if (m_moves.empty())
            return;
        m_moves.clear();
        const std::size_t end = std::min(m_high + 1, count);
        for (std::size_t slot = m_low; slot < end; ++slot)
            write(slot);
    }

    void clear() { m_moves.clear(); }

private:
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_moves;
    /// The slots the moves crossed lie in [m_low, m_high].
    std::size_t m_low = 0;
    std::size_t m_high = 0;
};

} // namespace Ptv::Data
