/*
 * Converts between filmback values and viewing angles, and turns a camera into a `GfFrustum`. The
 * two setters store apertures and focal length in tenths of a scene unit; `GetFieldOfView` and
 * `GetFrustum` later read those fields back. The setters leave aperture offsets, transform and
 * clipping range as they were.
 */
#include "platform/usd/GfCamera.h"

#include <cmath>
#include <numbers>

namespace Ptv::Usd {

namespace {

double degreesToRadians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

} // namespace

float GfCamera::GetAspectRatio() const
{
    return m_verticalAperture == 0.0f ? 0.0f : m_horizontalAperture / m_verticalAperture;
}

float GfCamera::GetFieldOfView(FOVDirection direction) const
{
    const double aperture = direction == FOVHorizontal ? m_horizontalAperture : m_verticalAperture;
    // A zero focal length gives the limit of the arctangent, 180 degrees, and avoids dividing by
    // zero. Otherwise an aperture of 20.955 with a focal length of 50 gives 2 * atan(0.20955),
    // about 23.7 degrees.
    if (m_focalLength == 0.0f)
        return 180.0f;
    return static_cast<float>(2.0 * std::atan(aperture / (2.0 * m_focalLength)) * 180.0 / std::numbers::pi);
}

// `horizontalAperture` is the aperture along `direction`, so with `FOVVertical` it becomes the
// vertical one.
void GfCamera::SetPerspectiveFromAspectRatioAndFieldOfView(float aspectRatio, float fieldOfView,
                                                           FOVDirection direction, float horizontalAperture)
{
    m_projection = Perspective;
    const float ratio = aspectRatio != 0.0f ? aspectRatio : 1.0f;
    if (direction == FOVHorizontal) {
        m_horizontalAperture = horizontalAperture;
        m_verticalAperture = horizontalAperture / ratio;
    } else {
        m_verticalAperture = horizontalAperture;
        m_horizontalAperture = horizontalAperture * ratio;
    }
    // Inverts `GetFieldOfView`: 90 degrees gives a tangent of about 1, hence a focal length of
    // half the aperture.
    const double tangent = std::tan(0.5 * degreesToRadians(fieldOfView));
    // A zero angle has no finite focal length, so the default of 50 is stored instead.
    if (tangent == 0.0) {
        m_focalLength = 50.0f;
        return;
    }
    const double aperture = direction == FOVHorizontal ? m_horizontalAperture : m_verticalAperture;
    m_focalLength = static_cast<float>(aperture / (2.0 * tangent));
}

void GfCamera::SetOrthographicFromAspectRatioAndSize(float aspectRatio, float orthographicSize,
                                                     FOVDirection direction)
{
    m_projection = Orthographic;
    m_focalLength = 50.0f;
    const float ratio = aspectRatio != 0.0f ? aspectRatio : 1.0f;
    // A size of 2 scene units is stored as an aperture of 20 tenths; `GetFrustum` multiplies by
    // the same unit to get it back.
    const float size = static_cast<float>(orthographicSize / APERTURE_UNIT);
    if (direction == FOVHorizontal) {
        m_horizontalAperture = size;
        m_verticalAperture = size / ratio;
    } else {
        m_verticalAperture = size;
        m_horizontalAperture = size * ratio;
    }
}

GfFrustum GfCamera::GetFrustum() const
{
    GfVec2d min(-0.5 * m_horizontalAperture + m_horizontalApertureOffset,
                -0.5 * m_verticalAperture + m_verticalApertureOffset);
    GfVec2d max(0.5 * m_horizontalAperture + m_horizontalApertureOffset,
                0.5 * m_verticalAperture + m_verticalApertureOffset);
    if (m_projection == Perspective) {
        // Aperture and focal length share one unit, so their quotient is the window at distance 1
        // without conversion.
        const double focal = m_focalLength != 0.0f ? m_focalLength : 1.0;
        min /= focal;
        max /= focal;
    } else {
        min *= APERTURE_UNIT;
        max *= APERTURE_UNIT;
    }
    return GfFrustum(m_transform, GfRange2d(min, max),
                     GfRange1d(m_clippingRange.GetMin(), m_clippingRange.GetMax()),
                     m_projection == Perspective ? GfFrustum::Perspective : GfFrustum::Orthographic);
}

bool operator==(const GfCamera& a, const GfCamera& b)
{
    return a.m_transform == b.m_transform && a.m_projection == b.m_projection
        && a.m_horizontalAperture == b.m_horizontalAperture && a.m_verticalAperture == b.m_verticalAperture
        && a.m_horizontalApertureOffset == b.m_horizontalApertureOffset
        && a.m_verticalApertureOffset == b.m_verticalApertureOffset && a.m_focalLength == b.m_focalLength
        && a.m_clippingRange == b.m_clippingRange && a.m_clippingPlanes == b.m_clippingPlanes
        && a.m_fStop == b.m_fStop && a.m_focusDistance == b.m_focusDistance;
}

} // namespace Ptv::Usd
