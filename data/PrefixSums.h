#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace Ptv::Data {

/// Values at the positions 0..n-1 (all 0 at first) with the sum of those
/// below a position, a Fenwick tree: adding at a position and summing below
/// one both take logarithmic time.
template <typename T>
class PrefixSums
{
public:
    explicit PrefixSums(std::size_t n = 0)
        : m_tree(n + 1, T(0))
    {
    }

    std::size_t size() const { return m_tree.size() - 1; }

    /// Sets the values of the first positions at once, in linear time; the
    /// others are 0.
    void assign(const std::vector<T>& values)
    {
        std::fill(m_tree.begin(), m_tree.end(), T(0));
        for (std::size_t i = 0; i < values.size() && i < size(); ++i)
            m_tree[i + 1] = values[i];
        for (std::size_t i = 1; i < m_tree.size(); ++i) {
            const std::size_t up = i + lowestBit(i);
            if (up < m_tree.size())
                m_tree[up] += m_tree[i];
        }
    }

    void add(std::size_t position, T value)
    {
        for (std::size_t i = position + 1; i < m_tree.size(); i += lowestBit(i))
            m_tree[i] += value;
    }

    /// The sum of the values at the positions below `end` (all of them for
    /// an end past the last).
    T below(std::size_t end) const
    {
        T sum = T(0);
        for (std::size_t i = std::min(end, size()); i > 0; i -= lowestBit(i))
            sum += m_tree[i];
        return sum;
    }

    /// For values that are all 0 or 1: the position of the zero of the rank
    /// (0 for the first), found in logarithmic time; size() when there are
    /// not as many zeros.
    std::size_t zeroOfRank(std::size_t rank) const
    {
        std::size_t step = 1;
        while (2 * step <= size())
            step *= 2;
        // The last position whose zeros below number no more than the rank.
        std::size_t position = 0;
        for (; step > 0; step /= 2) {
            const std::size_t next = position + step;
            if (next > size())
                continue;
            const std::size_t zeros = step - std::size_t(m_tree[next]);
            if (zeros <= rank) {
                position = next;
                rank -= zeros;
            }
        }
        return position;
    }

private:
    static std::size_t lowestBit(std::size_t i) { return i & (~i + 1); }

    std::vector<T> m_tree;
};

} // namespace Ptv::Data
