#pragma once

#include "platform/usd/GfFrustum.h"
#include "platform/usd/GfMatrix.h"
#include "platform/usd/GfRange.h"
#include "platform/usd/GfVec.h"

#include <vector>

namespace Ptv::Usd {

/// A physical camera: its transform, projection, filmback (apertures and
/// offsets in tenths of a scene unit), focal length (tenths), clipping
/// range, clipping planes, f-stop and focus distance.
class GfCamera
{
public:
    enum Projection
    {
        Perspective,
        Orthographic
    };
    enum FOVDirection
    {
        FOVHorizontal,
        FOVVertical
    };

    static constexpr double APERTURE_UNIT = 0.1;
    static constexpr double FOCAL_LENGTH_UNIT = 0.1;
    static constexpr double DEFAULT_HORIZONTAL_APERTURE = 20.955;
    static constexpr double DEFAULT_VERTICAL_APERTURE = 15.2908;

    GfCamera() = default;

    const GfMatrix4d& GetTransform() const { return m_transform; }
    void SetTransform(const GfMatrix4d& transform) { m_transform = transform; }
    Projection GetProjection() const { return m_projection; }
    void SetProjection(Projection projection) { m_projection = projection; }
    float GetHorizontalAperture() const { return m_horizontalAperture; }
    void SetHorizontalAperture(float value) { m_horizontalAperture = value; }
    float GetVerticalAperture() const { return m_verticalAperture; }
    void SetVerticalAperture(float value) { m_verticalAperture = value; }
    float GetHorizontalApertureOffset() const { return m_horizontalApertureOffset; }
    void SetHorizontalApertureOffset(float value) { m_horizontalApertureOffset = value; }
    float GetVerticalApertureOffset() const { return m_verticalApertureOffset; }
    void SetVerticalApertureOffset(float value) { m_verticalApertureOffset = value; }
    float GetFocalLength() const { return m_focalLength; }
    void SetFocalLength(float value) { m_focalLength = value; }
    const GfRange1f& GetClippingRange() const { return m_clippingRange; }
    void SetClippingRange(const GfRange1f& range) { m_clippingRange = range; }
    const std::vector<GfVec4f>& GetClippingPlanes() const { return m_clippingPlanes; }
    void SetClippingPlanes(const std::vector<GfVec4f>& planes) { m_clippingPlanes = planes; }
    float GetFStop() const { return m_fStop; }
    void SetFStop(float value) { m_fStop = value; }
    float GetFocusDistance() const { return m_focusDistance; }
    void SetFocusDistance(float value) { m_focusDistance = value; }

    /// Width over height of the filmback (0 for a zero height).
    float GetAspectRatio() const;
    /// The field of view in degrees in the direction.
    float GetFieldOfView(FOVDirection direction) const;
    /// Perspective: keeps the given aperture in the direction, derives the
    /// other from the aspect ratio and the focal length from the field of
    /// view.
    void SetPerspectiveFromAspectRatioAndFieldOfView(float aspectRatio, float fieldOfView, FOVDirection direction,
                                                     float horizontalAperture = DEFAULT_HORIZONTAL_APERTURE);
    /// Orthographic: the size (scene units) is the extent in the direction.
    void SetOrthographicFromAspectRatioAndSize(float aspectRatio, float orthographicSize, FOVDirection direction);
    GfFrustum GetFrustum() const;

    friend bool operator==(const GfCamera& a, const GfCamera& b);
    friend bool operator!=(const GfCamera& a, const GfCamera& b) { return !(a == b); }

private:
    GfMatrix4d m_transform{1.0};
    Projection m_projection = Perspective;
    float m_horizontalAperture = static_cast<float>(DEFAULT_HORIZONTAL_APERTURE);
    float m_verticalAperture = static_cast<float>(DEFAULT_VERTICAL_APERTURE);
    float m_horizontalApertureOffset = 0.0f;
    float m_verticalApertureOffset = 0.0f;
    float m_focalLength = 50.0f;
    GfRange1f m_clippingRange{1.0f, 1000000.0f};
    std::vector<GfVec4f> m_clippingPlanes;
    float m_fStop = 0.0f;
    float m_focusDistance = 0.0f;
};

} // namespace Ptv::Usd
