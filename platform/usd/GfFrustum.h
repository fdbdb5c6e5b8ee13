#pragma once

#include "platform/usd/GfMatrix.h"
#include "platform/usd/GfRange.h"

namespace Ptv::Usd {

/// A viewing volume: camera placement (a row-vector matrix from camera to
/// world), a window on the plane at distance 1 (perspective) or in scene
/// units (orthographic), and near and far distances.
class GfFrustum
{
public:
    enum ProjectionType
    {
        Orthographic,
        Perspective
    };

    GfFrustum() = default;
    GfFrustum(const GfMatrix4d& cameraToWorld, const GfRange2d& window, const GfRange1d& nearFar,
              ProjectionType projectionType)
        : m_cameraToWorld(cameraToWorld)
        , m_window(window)
        , m_nearFar(nearFar)
        , m_projectionType(projectionType)
    {
    }

    const GfRange2d& GetWindow() const { return m_window; }
    const GfRange1d& GetNearFar() const { return m_nearFar; }
    ProjectionType GetProjectionType() const { return m_projectionType; }
    GfVec3d GetPosition() const { return m_cameraToWorld.ExtractTranslation(); }

    /// World to camera.
    GfMatrix4d ComputeViewMatrix() const { return m_cameraToWorld.GetInverse(); }
    /// Camera to clip space (OpenGL conventions, row vectors).
    GfMatrix4d ComputeProjectionMatrix() const;

private:
    GfMatrix4d m_cameraToWorld{1.0};
    GfRange2d m_window{GfVec2d(-1, -1), GfVec2d(1, 1)};
    GfRange1d m_nearFar{1.0, 10.0};
    ProjectionType m_projectionType = Perspective;
};

} // namespace Ptv::Usd
