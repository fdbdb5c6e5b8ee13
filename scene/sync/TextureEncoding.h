#pragma once

#include "scene/usdtools/USDNamespace.h"

#include "platform/usd/GfVec.h"
#include "platform/usd/TfToken.h"
#include "platform/usd/VtValue.h"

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

/// The scale/bias between the normal-map formats of two encodings; nothing
/// unless both carry one. Colour spaces play no part.
std::optional<ScaleBias> computeTextureEncodingScaleBias(const TextureEncoding& from, const TextureEncoding& to);
/// The scale/bias that turns normals stored in `from` into `to`; nothing
/// for equal formats or a range other than 0 and 1 on either side.
std::optional<ScaleBias> computeNormalMapScaleBias(const NormalMapFormat& from, const NormalMapFormat& to);

/// A GfVec3f (first three components) or GfVec4f value converted; nothing
/// for an empty value or any other type.
std::optional<VtValue> applyScaleBias(const VtValue& value, const ScaleBias& scaleBias);
GfVec3f applyScaleBias(const GfVec3f& value, const ScaleBias& scaleBias);
GfVec4f applyScaleBias(const GfVec4f& value, const ScaleBias& scaleBias);

/// Red and blue exchanged when the two channel orders differ.
GfVec4f swapRedBlue(const GfVec4f& value, int channelOrderA, int channelOrderB);
/// The texture output name for the other channel order when the two
/// differ: "r" and "b", "rgb" and "bgr", "rgba" and "bgra" are exchanged;
/// any other name stays.
TfToken swapRedBlueChannelToken(const TfToken& outputName, int channelOrderA, int channelOrderB);

/// "<prefix>_<name>", or the name alone for an empty prefix.
TfToken makePrefixedUSDToken(const TfToken& prefix, const TfToken& name);

} // namespace Ptv::SceneGraph
