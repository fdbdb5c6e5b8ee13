#pragma once

#include "platform/usd/GfMatrix.h"
#include "platform/usd/GfRange.h"

namespace Ptv::Usd {

/// A box: a range in a local space and the matrix that takes that space
/// into the box's frame.
class GfBBox3d
{
public:
    GfBBox3d()
        : m_matrix(1.0)
    {
    }
    explicit GfBBox3d(const GfRange3d& range)
        : m_range(range)
        , m_matrix(1.0)
    {
    }
    GfBBox3d(const GfRange3d& range, const GfMatrix4d& matrix)
        : m_range(range)
        , m_matrix(matrix)
    {
    }

    const GfRange3d& GetRange() const { return m_range; }
    const GfMatrix4d& GetMatrix() const { return m_matrix; }
    void SetRange(const GfRange3d& range) { m_range = range; }
    void SetMatrix(const GfMatrix4d& matrix) { m_matrix = matrix; }

    /// The axis-aligned range of the eight transformed corners; an empty
    /// range stays empty.
    GfRange3d ComputeAlignedRange() const;

private:
    GfRange3d m_range;
    GfMatrix4d m_matrix;
};

} // namespace Ptv::Usd
