/*
 * Bundles the settings of one render into a plain object that shares ownership of its camera; both
 * constructors end in the same one, which raises a subsampling factor of 0 to 1.
 */
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Ptv::IRay {

// A declaration is enough here, as a shared_ptr member does not need the complete type.
class Instance;

/// What one render produces: the canvas kinds, the camera instance, the
/// window and resolution in full-resolution pixels, and the subsampling
/// divisor (at least 1).
class RenderParameters
{
public:
    RenderParameters(std::vector<std::int32_t> kinds, std::pair<std::uint64_t, std::uint64_t> resolution,
                     std::shared_ptr<Instance> camera, std::array<std::uint64_t, 4> renderWindow,
                     std::uint32_t subsamplingFactor)
        : canvasKinds(std::move(kinds)), cameraInstance(std::move(camera)), window(renderWindow),
          width(resolution.first), height(resolution.second), subsampling(subsamplingFactor < 1 ? 1 : subsamplingFactor)
    {
    }
    // Renders the full frame: a resolution of 1920 by 1080 gives the window {0, 0, 1920, 1080}.
    RenderParameters(std::vector<std::int32_t> kinds, std::pair<std::uint64_t, std::uint64_t> resolution,
                     std::shared_ptr<Instance> camera, std::uint32_t subsamplingFactor)
        : RenderParameters(std::move(kinds), resolution, std::move(camera),
                           {0, 0, resolution.first, resolution.second}, subsamplingFactor)
    {
    }

    std::vector<std::int32_t> canvasKinds;
    std::shared_ptr<Instance> cameraInstance;
    std::array<std::uint64_t, 4> window;
    std::uint64_t width;
    std::uint64_t height;
    // The lower bound is applied only at construction; code that assigns this field later must
    // keep it at 1 or more itself, since it is used as a divisor.
    std::uint32_t subsampling;
};

} // namespace Ptv::IRay
