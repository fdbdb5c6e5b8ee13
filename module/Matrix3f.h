#pragma once

#include <array>
#include <cstddef>

namespace Ptv::Module {

/// Payload of a "Matrix3f" value: 9 floats, 3 rows of 3 stored row by row. A new
/// matrix is the identity.
struct Matrix3f
{
    static constexpr std::size_t rowCount = 3;
    using Row = std::array<float, 3>;

    Matrix3f()
    {
        values.fill(0);
        for (std::size_t i = 0; i < rowCount; ++i)
            values[i * rowCount + i] = 1;
    }
    /// Every element set to `all`.
    explicit Matrix3f(float all) { values.fill(all); }
    /// Every row set to `row`.
    explicit Matrix3f(const Row& row)
    {
        for (std::size_t i = 0; i < rowCount; ++i)
            setRow(i, row);
    }
    Matrix3f(const Row& row0, const Row& row1, const Row& row2)
    {
        setRow(0, row0);
        setRow(1, row1);
        setRow(2, row2);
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
    friend bool operator==(const Matrix3f&, const Matrix3f&) = default;

    std::array<float, 9> values;
};

} // namespace Ptv::Module
