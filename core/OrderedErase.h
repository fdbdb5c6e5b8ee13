#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <iterator>
#include <vector>

namespace Ptv::Core {

/// A sequence whose front elements can be dropped without moving the others
/// (std::deque, QList): an element taken out near its front moves those
/// before it up, not those after it down.
template <typename Container>
concept DropsFrontCheaply = requires(Container& container) {
    container.pop_front();
    requires std::random_access_iterator<typename Container::iterator>;
};

/// Takes the elements at the positions (increasing, each in the container)
/// out of a sequence in one pass, keeping the order of those that stay:
/// each run of elements between two positions moves once. In a sequence
/// that drops its front cheaply the runs move from whichever side of the
/// positions holds fewer elements, so that elements taken out one at a time
/// from the front (or from the back) cost what they are, not what stays.
template <typename Container>
void eraseSortedPositions(Container& container, const std::vector<std::size_t>& positions)
{
    if (positions.empty())
        return;
    const std::size_t count = positions.size();
    const std::size_t size = std::size_t(container.size());
    const auto begin = container.begin();
    const auto at = [&begin](std::size_t place) { return begin + std::ptrdiff_t(place); };
    // Kept elements after the first position, and before the last.
    const std::size_t after = size - positions.front() - count;
    const std::size_t before = positions.back() + 1 - count;
    if constexpr (DropsFrontCheaply<Container>) {
        if (before < after) {
            auto write = at(positions.back() + 1);
            for (std::size_t k = count; k-- > 0;)
                write = std::move_backward(k > 0 ? at(positions[k - 1] + 1) : begin, at(positions[k]), write);
            container.erase(container.begin(), container.begin() + std::ptrdiff_t(count));
            return;
        }
    }
    auto write = at(positions.front());
    for (std::size_t k = 0; k < count; ++k)
        write = std::move(at(positions[k] + 1), k + 1 < count ? at(positions[k + 1]) : container.end(), write);
    container.erase(write, container.end());
}

/// Takes the element at the position out of a sequence, keeping the order
/// of the others; in a sequence that drops its front cheaply the shorter
/// side of the position moves.
template <typename Container>
void erasePosition(Container& container, std::size_t position)
{
    const auto place = container.begin() + std::ptrdiff_t(position);
    if constexpr (DropsFrontCheaply<Container>) {
        if (position < std::size_t(container.size()) / 2) {
            std::move_backward(container.begin(), place, place + 1);
            container.pop_front();
            return;
        }
    }
    container.erase(place);
}

} // namespace Ptv::Core
