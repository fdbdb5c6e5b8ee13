#pragma once

#include "scene/usdtools/USDNamespace.h"

#include "platform/usd/GfVec.h"

#include <cstdint>
#include <optional>

namespace Ptv::SceneGraph {

/// Converts texel values: value * scale + bias, per component. The identity
/// is scale (1, 1, 1, 1) and bias (0, 0, 0, 0).
struct ScaleBias
{
    GfVec4f scale{1.0f, 1.0f, 1.0f, 1.0f};
    GfVec4f bias{0.0f, 0.0f, 0.0f, 0.0f};

    friend bool operator==(const ScaleBias&, const ScaleBias&) = default;
};

/// How a normal map stores its vectors: `range` 0 for components in [0, 1]
/// and 1 for [-1, 1]; `orientation` 0 when green points up (OpenGL) and 1
/// when it points down (DirectX).
struct NormalMapFormat
{
    std::int32_t range = 0;
    std::int32_t orientation = 0;

    friend bool operator==(const NormalMapFormat&, const NormalMapFormat&) = default;
};

/// How a texture's texels are encoded: the source colour space (0 auto,
/// 1 raw, 2 sRGB) and, for normal maps, the normal-map format.
struct TextureEncoding
{
    std::int32_t colorSpace = 0;
    std::optional<NormalMapFormat> normalMapFormat;

    friend bool operator==(const TextureEncoding&, const TextureEncoding&) = default;
};

} // namespace Ptv::SceneGraph
