/*
 * Converts between a stored unit axis with an angle in degrees and quaternions, falling back to
 * the X axis where a direction cannot be told.
 */
#include "platform/usd/GfRotation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Ptv::Usd {

GfRotation& GfRotation::SetAxisAngle(const GfVec3d& axis, double angleDegrees)
{
    const double length = axis.GetLength();
    m_axis = length > 1e-10 ? axis / length : GfVec3d(1, 0, 0);
    m_angle = angleDegrees;
    return *this;
}

GfRotation& GfRotation::SetQuat(const GfQuatd& quat)
{
    const GfQuatd unit = quat.GetNormalized();
    const double real = std::clamp(unit.GetReal(), -1.0, 1.0);
    const double sine = unit.GetImaginary().GetLength();
    if (sine < 1e-12)
        return SetIdentity();
    m_axis = unit.GetImaginary() / sine;
    // The vector part's length is the sine of the half angle: real 0 and sine 1 give 90 degrees,
    // doubled to 180.
    m_angle = 2.0 * std::atan2(sine, real) * 180.0 / std::numbers::pi;
    return *this;
}

GfRotation& GfRotation::SetIdentity()
{
    m_axis = GfVec3d(1, 0, 0);
    m_angle = 0;
    return *this;
}

GfQuatd GfRotation::GetQuat() const
{
    const double half = m_angle * std::numbers::pi / 360.0;
    return GfQuatd(std::cos(half), m_axis * std::sin(half));
}

} // namespace Ptv::Usd
