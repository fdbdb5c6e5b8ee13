/*
 * Bounds a transformed box by growing an initially empty range over its corners.
 */
#include "platform/usd/GfBBox3d.h"

namespace Ptv::Usd {

GfRange3d GfBBox3d::ComputeAlignedRange() const
{
    GfRange3d result;
    if (m_range.IsEmpty())
        return result;
    const GfVec3d& lo = m_range.GetMin();
    const GfVec3d& hi = m_range.GetMax();
    for (int corner = 0; corner < 8; ++corner) {
        // Bits 0, 1 and 2 choose x, y and z: corner 5 takes high x, low y, high z.
        const GfVec3d p((corner & 1) ? hi[0] : lo[0], (corner & 2) ? hi[1] : lo[1], (corner & 4) ? hi[2] : lo[2]);
        result.UnionWith(m_matrix.Transform(p));
    }
    return result;
}

} // namespace Ptv::Usd
