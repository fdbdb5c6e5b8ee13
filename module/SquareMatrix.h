#pragma once

#include <array>
#include <cstddef>
#include <utility>

namespace Ptv::Module {

/// Payload of the fixed-size matrix values ("Matrix3f", "Matrix4f",
/// "Matrix4d"): N x N elements of type T, N rows of N stored row by row.
/// A new matrix is the identity. The last parameter only spells out the
/// row positions, so that there is one constructor argument per row.
template <typename T, std::size_t N, typename RowPositions = std::make_index_sequence<N>>
struct SquareMatrix;

template <typename T, std::size_t N, std::size_t... RowPosition>
struct SquareMatrix<T, N, std::index_sequence<RowPosition...>>
{
    static constexpr std::size_t rowCount = N;
    using Row = std::array<T, N>;

    SquareMatrix()
    {
        values.fill(0);
        for (std::size_t i = 0; i < rowCount; ++i)
            values[i * rowCount + i] = 1;
    }
    /// Every element set to `all`.
    explicit SquareMatrix(T all) { values.fill(all); }
    /// Every row set to `row`.
    explicit SquareMatrix(const Row& row)
    {
        for (std::size_t i = 0; i < rowCount; ++i)
            setRow(i, row);
    }
    /// The rows, first to last: one `Row` per row position.
    SquareMatrix(const std::tuple_element_t<0, std::pair<Row, decltype(RowPosition)>>&... rows)
    {
        (setRow(RowPosition, rows), ...);
    }

    Row row(std::size_t i) const
    {
        Row r;
        for (std::size_t j = 0; j < rowCount; ++j)
            r[j] = values[i * rowCount + j];
        return r;
    }
    void setRow(std::size_t i, const Row& r)
    {
        for (std::size_t j = 0; j < rowCount; ++j)
            values[i * rowCount + j] = r[j];
    }

    /// Element by element as numbers: a NaN element equals nothing.
    friend bool operator==(const SquareMatrix&, const SquareMatrix&) = default;

    std::array<T, N * N> values;
};

} // namespace Ptv::Module
