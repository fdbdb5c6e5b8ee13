#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <type_traits>
#include <vector>

namespace Ptv::MeshProc {

/// Collects distinct rows of `channels` values: inserting a row answers the
/// index of the equal row kept before, or keeps it under the next index.
/// Open addressing over the kept rows: memory grows with the distinct rows
/// only, and every insertion is a constant number of probes on average.
/// Floating-point rows compare with == (so -0 equals 0, and a NaN row is
/// never merged).
template <class T>
class RowWelder
{
public:
    explicit RowWelder(size_t channels, size_t expectedRows = 0)
        : m_channels(channels)
    {
        m_rows.reserve(expectedRows * channels);
        resizeTable(std::bit_ceil(std::max<size_t>(16, expectedRows * 2)));
    }

    uint32_t insert(std::span<const T> row)
    {
        if ((count() + 1) * 2 > m_table.size())
            resizeTable(m_table.size() * 2);
        size_t slot = hashRow(row) & (m_table.size() - 1);
        while (m_table[slot] != empty) {
            if (std::equal(row.begin(), row.end(), keptRow(m_table[slot]).begin()))
                return m_table[slot];
            slot = (slot + 1) & (m_table.size() - 1);
        }
        const uint32_t index = uint32_t(count());
        m_rows.insert(m_rows.end(), row.begin(), row.end());
        m_table[slot] = index;
        return index;
    }

    size_t count() const { return m_rows.size() / m_channels; }
    /// The kept rows, in order of their indices; the welder is empty after.
    std::vector<T> takeRows()
    {
        std::vector<T> rows = std::move(m_rows);
        rows.shrink_to_fit();
        m_rows.clear();
        m_table.clear();
        return rows;
    }

private:
    static constexpr uint32_t empty = std::numeric_limits<uint32_t>::max();

    std::span<const T> keptRow(uint32_t index) const
    {
        return std::span<const T>(m_rows).subspan(size_t(index) * m_channels, m_channels);
    }
    static size_t hashRow(std::span<const T> row)
    {
        size_t seed = row.size();
        for (T value : row) {
            if constexpr (std::is_floating_point_v<T>) {
                if (value == T(0))
                    value = T(0);
            }
            seed ^= std::hash<T>{}(value) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
        }
        // Spread the bits: the table index takes the low ones.
        seed ^= seed >> 31;
        seed *= 0x7fb5d329728ea185ULL;
        seed ^= seed >> 27;
        return seed;
    }
    void resizeTable(size_t size)
    {
        m_table.assign(size, empty);
        for (uint32_t index = 0; index < count(); ++index) {
            size_t slot = hashRow(keptRow(index)) & (size - 1);
            while (m_table[slot] != empty)
                slot = (slot + 1) & (size - 1);
            m_table[slot] = index;
        }
    }

    size_t m_channels;
    std::vector<T> m_rows;
    std::vector<uint32_t> m_table;
};

} // namespace Ptv::MeshProc
