#pragma once

#include <array>
#include <cstddef>

namespace Ptv::Module {

/// Payload of a "Matrix4d" value: 16 doubles, 4 rows of 4 stored row by row,
/// in the element order of the USD 4x4 double matrix. A new matrix is the
/// identity.
struct Matrix4d
{
    static constexpr std::size_t rowCount = 4;
    using Row = std::array<double, 4>;

    Matrix4d()
    {
        values.fill(0);
        for (std::size_t i = 0; i < rowCount; ++i)
            values[i * rowCount + i] = 1;
    }
    /// Every element set to `all`.
    explicit Matrix4d(double all) { values.fill(all); }
    /// Every row set to `row`.
    explicit Matrix4d(const Row& row)
    {
        for (std::size_t i = 0; i < rowCount; ++i)
            setRow(i, row);
    }
    Matrix4d(const Row& row0, const Row& row1, const Row& row2, const Row& row3)
    {
        setRow(0, row0);
        setRow(1, row1);
        setRow(2, row2);
        setRow(3, row3);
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
    friend bool operator==(const Matrix4d&, const Matrix4d&) = default;

    std::array<double, 16> values;
};

} // namespace Ptv::Module
