#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "module/ColorRGBA.h"
#include "scene/SceneGraph/LengthUnit.h"
#include "scene/entities/EntityComponent.h"
#include "scene/usdtools/USDNamespace.h"

#include "platform/usd/UsdGeomCamera.h"
#include "platform/usd/UsdTimeCode.h"

namespace Ptv::SceneGraph {

/// The camera of an entity: projection, clipping, lens and filmback,
/// distance to the target, background and render resolution, kept in one
/// `Parameters` record. Setters check their value, log a warning under
/// "SceneGraph/Camera" and change nothing when they refuse it, and announce
/// each accepted change. Focal distance and apertures are in millimetres;
/// the distances are in the scene's unit.
///
/// `setParameters` takes a whole record unchecked, so near < far is not
/// guaranteed: readers of the clip planes must not rely on it.
class CameraComponent : public EntityComponent
{
    Q_OBJECT
public:
    enum ParameterId : std::int32_t
    {
        All = 0,
        ProjectionTypeId = 1,
        AutomaticClipPlanes = 2,
        NearClipPlane = 3,
        FarClipPlane = 4,
        BackplateType = 5,
        ClearColor = 6,
        DistToTarget = 7,
        OrthographicZoomFactor = 8,
        FocalDistance = 9,
        ApertureWidth = 10,
        ApertureHeight = 11,
        LensFocusDist = 12,
        LensRadius = 13,
        FStop = 14,
        Exposure = 15,
        OverrideRenderResolution = 16,
        UseWindowResolution = 17,
        Resolution = 18,
        ResolutionScalePercent = 19
    };

    enum ProjectionType : std::int32_t
    {
        Perspective = 0,
        Orthographic = 1,
        ProjectionTypeCount = 2
    };

    /// Width and height in pixels.
    using ResolutionSize = std::array<std::int32_t, 2>;

    /// The camera settings. Its setters check and log like the component's
    /// and answer true when they stored a different value; they announce
    /// nothing.
    struct Parameters
    {
        Parameters();

        std::int32_t projectionType = Perspective;
        bool automaticClipPlanes = true;
        float nearClipPlane = 0.01f;
        float farClipPlane = 1000.0f;
        std::int32_t backplateType = 0;
        Ptv::Module::ColorRGBA clearColor;
        float distToTarget = 1.0f;
        float orthographicZoomFactor = 1.0f;
        float focalDistance = 24.0f;
        float apertureWidth = 36.0f;
        float apertureHeight = 24.0f;
        bool overrideRenderResolution = false;
        bool useWindowResolution = true;
        ResolutionSize resolution{1920, 1080};
        std::int32_t resolutionScalePercent = 100;
        float lensFocusDist = 100.0f;
        float lensRadius = 0.0f;
        float fStop = 0.0f;
        float exposure = 0.0f;

        bool setProjectionType(std::int32_t value);
        bool setAutomaticClipPlanes(bool value);
        bool setNearClipPlane(float value);
        bool setFarClipPlane(float value);
        bool setClipPlanes(float nearValue, float farValue);
        bool setBackplateType(std::int32_t value);
        bool setClearColor(const Ptv::Module::ColorRGBA& value);
        bool setDistToTarget(float value);
        bool setOrthographicZoomFactor(float value);
        bool setFocalDistance(float value);
        bool setApertureWidth(float value);
        bool setApertureHeight(float value);
        bool setLensFocusDist(float value);
        bool setLensRadius(float value);
        bool setFStop(float value);
        bool setExposure(float value);
        bool setOverrideRenderResolution(bool value);
        bool setUseWindowResolution(bool value);
        bool setResolution(const ResolutionSize& value);
        bool setResolutionScalePercent(std::int32_t value);

        /// Horizontal field of view in degrees.
        float getFieldOfView() const;
        /// The horizontal field of view over the aspect ratio width / height.
        float getVerticalFieldOfView(std::uint32_t width, std::uint32_t height) const;

        /// Exact comparison of every field but the resolution scale, the
        /// f-stop and the exposure.
        friend bool operator==(const Parameters& a, const Parameters& b);
        friend bool operator!=(const Parameters& a, const Parameters& b) { return !(a == b); }

        /// Every field but the aperture height, the f-stop and the exposure.
        std::uint64_t hash() const;
    };

    CameraComponent();
    ~CameraComponent() override;

    /// A component with the default settings.
    static std::unique_ptr<CameraComponent> create();
    /// A component taking the USD camera's projection, clipping range,
    /// focal length, apertures, focus distance and f-stop at the time; lens
    /// and filmback values convert from tenths of the given unit.
    static std::unique_ptr<CameraComponent> create(const UsdGeomCamera& camera, LengthUnit unit, UsdTimeCode time);
    /// The same with the unit of the camera's own stage.
    static std::unique_ptr<CameraComponent> create(const UsdGeomCamera& camera, UsdTimeCode time);

    const Parameters& getParameters() const { return m_parameters; }

    bool setProjectionType(std::int32_t value);
    bool setAutomaticClipPlanes(bool value);
    bool setNearClipPlane(float value);
    bool setFarClipPlane(float value);
    /// Both planes at once, announcing near then far.
    bool setClipPlanes(float nearValue, float farValue);
    bool setBackplateType(std::int32_t value);
    bool setClearColor(const Ptv::Module::ColorRGBA& value);
    bool setDistToTarget(float value);
    bool setOrthographicZoomFactor(float value);
    bool setFocalDistance(float value);
    bool setApertureWidth(float value);
    bool setApertureHeight(float value);
    bool setLensFocusDist(float value);
    bool setLensRadius(float value);
    bool setFStop(float value);
    bool setExposure(float value);
    bool setOverrideRenderResolution(bool value);
    bool setUseWindowResolution(bool value);
    bool setResolution(const ResolutionSize& value);
    bool setResolutionScalePercent(std::int32_t value);

    /// Takes the whole record, unchecked, unless it equals the current one;
    /// announces `All` once.
    bool setParameters(const Parameters& parameters);
    bool resetParameters();

    float getFieldOfView() const;
    /// Sets the focal distance that gives this horizontal field of view.
    bool setFieldOfView(float degrees);

    void copyFrom(const EntityComponent* other) override;
    std::uint64_t hash() const override;

    static const char* getParameterName(ParameterId id);

Q_SIGNALS:
    void parameterChanged(Ptv::SceneGraph::CameraComponent::ParameterId id);

private:
    Parameters m_parameters;
};

} // namespace Ptv::SceneGraph

Q_DECLARE_METATYPE(Ptv::SceneGraph::CameraComponent::ParameterId)
