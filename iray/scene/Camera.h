#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Ptv::IRay {

class BackplateController;
class Context;
class DepthOfFieldController;
class ToneMapperController;

/// A camera element of the renderer database: created with default optics
/// (and tone mapping) when missing, its projection read and written
/// directly, with controllers for tone mapping, backplate and depth of
/// field. Getters and setters answer false once the element is gone.
class Camera
{
public:
    using SPtr = std::shared_ptr<Camera>;

    Camera(Context* context, const std::string& name);
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;
    ~Camera();

    const std::string& getName() const;
    std::shared_ptr<ToneMapperController> getToneMapperController() const;
    std::shared_ptr<BackplateController> getBackplateController() const;
    std::shared_ptr<DepthOfFieldController> getDepthOfFieldController() const;
    bool exists() const;

    bool getFocalLength(float& value) const;
    bool getAperture(float& value) const;
    bool getAspectRatio(float& value) const;
    bool isOrthographic(bool& value) const;
    bool getResolution(std::uint64_t& x, std::uint64_t& y) const;
    bool getWindow(std::uint64_t& xLow, std::uint64_t& yLow, std::uint64_t& xHigh, std::uint64_t& yHigh) const;
    /// Clip distances (not part of the writable projection).
    bool getClipRange(double& nearClip, double& farClip) const;

    bool setFocalLength(float value);
    bool setAperture(float value);
    bool setAspectRatio(float value);
    bool setOrthographic(bool value);
    bool setResolution(std::uint64_t x, std::uint64_t y);
    bool setWindow(std::uint64_t xLow, std::uint64_t yLow, std::uint64_t xHigh, std::uint64_t yHigh);

private:
    class Data;
    Data* m_data;
};

} // namespace Ptv::IRay
