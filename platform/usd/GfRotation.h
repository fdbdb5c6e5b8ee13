#pragma once

#include "platform/usd/GfQuat.h"
#include "platform/usd/GfVec.h"

namespace Ptv::Usd {

/// A rotation by an angle in degrees about an axis; matrices made from it
/// rotate row vectors, as every USD matrix does.
class GfRotation
{
public:
    GfRotation() = default;
    GfRotation(const GfVec3d& axis, double angleDegrees) { SetAxisAngle(axis, angleDegrees); }
    explicit GfRotation(const GfQuatd& quat) { SetQuat(quat); }

    GfRotation& SetAxisAngle(const GfVec3d& axis, double angleDegrees);
    GfRotation& SetQuat(const GfQuatd& quat);
    GfRotation& SetIdentity();

    const GfVec3d& GetAxis() const { return m_axis; }
    double GetAngle() const { return m_angle; }
    GfQuatd GetQuat() const;
    GfRotation GetInverse() const { return GfRotation(m_axis, -m_angle); }

private:
    GfVec3d m_axis = GfVec3d(1, 0, 0);
    double m_angle = 0;
};

} // namespace Ptv::Usd
