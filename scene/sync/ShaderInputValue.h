#pragma once

#include "scene/sync/TextureEncoding.h"
#include "scene/usdtools/USDNamespace.h"

#include "platform/usd/GfVec.h"
#include "platform/usd/SdfAssetPath.h"
#include "platform/usd/SdfValueTypeName.h"
#include "platform/usd/TfToken.h"
#include "platform/usd/UsdShadeShader.h"
#include "platform/usd/VtValue.h"

#include <optional>
#include <utility>

namespace Ptv::SceneGraph {

/// What one input of a material's surface shader is to receive: a constant
/// value, or a texture read through a UV texture network (new, or copied
/// from an existing shader input), with the texture's encoding, channel
/// order, coordinate scale, output and an explicit scale/bias. The empty
/// record authors nothing.
struct ShaderInputValue
{
    using Source = std::pair<UsdShadeShader, TfToken>;
    using TextureOutput = std::pair<TfToken, SdfValueTypeName>;

    /// The empty record.
    ShaderInputValue() = default;
    /// A constant: no texture, channels in order, no output, no scale/bias.
    ShaderInputValue(VtValue constant, TextureEncoding encoding, std::optional<Source> source = std::nullopt,
                     std::optional<GfVec2f> scale = std::nullopt)
        : value(std::move(constant))
        , textureEncoding(std::move(encoding))
        , sourceShaderInput(std::move(source))
        , textureScale(std::move(scale))
    {
    }
    /// A texture: no constant.
    ShaderInputValue(SdfAssetPath texture, TextureEncoding encoding, std::optional<Source> source, bool swap,
                     std::optional<GfVec2f> scale = std::nullopt, std::optional<TextureOutput> output = std::nullopt,
                     std::optional<ScaleBias> explicitScaleBias = std::nullopt)
        : texturePath(std::move(texture))
        , textureEncoding(std::move(encoding))
        , sourceShaderInput(std::move(source))
        , swapRedBlue(swap)
        , textureScale(std::move(scale))
        , textureOutput(std::move(output))
        , scaleBias(std::move(explicitScaleBias))
    {
    }

    /// Constant value; wins over `texturePath` when present.
    std::optional<VtValue> value;
    std::optional<SdfAssetPath> texturePath;
    /// Colour space authored on the texture and normal-map format of its
    /// data, compared with what the shader input expects.
    TextureEncoding textureEncoding;
    /// An existing input whose upstream texture network is copied instead
    /// of building a new one.
    std::optional<Source> sourceShaderInput;
    /// The texture stores its channels blue first.
    bool swapRedBlue = false;
    /// Texture-coordinate scale, relative to the 2D transform's initial scale.
    std::optional<GfVec2f> textureScale;
    /// The texture output to connect; "rgb" of type color3f when absent.
    std::optional<TextureOutput> textureOutput;
    /// Explicit scale/bias; derived from the encodings when absent.
    std::optional<ScaleBias> scaleBias;
};

} // namespace Ptv::SceneGraph
