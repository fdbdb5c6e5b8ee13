#pragma once

#include "scene/sync/TextureEncoding.h"
#include "scene/usdtools/USDNamespace.h"

#include "platform/usd/GfVec.h"
#include "platform/usd/SdfPath.h"
#include "platform/usd/SdfValueTypeName.h"
#include "platform/usd/TfRefPtr.h"
#include "platform/usd/TfToken.h"
#include "platform/usd/TfWeakPtr.h"
#include "platform/usd/UsdShadeNodeGraph.h"
#include "platform/usd/UsdShadeShader.h"
#include "platform/usd/UsdStage.h"

#include <optional>
#include <utility>

// The surface shader of a material and the preview-surface texture
// networks that feed its inputs: a primvar reader of "st", an optional 2D
// transform and a UV texture node, all children of the surface shader's
// prim, named after the input they feed.
namespace Ptv::SceneGraph {

/// The texture output a network connects: name and value type.
using USDTextureOutput = std::pair<TfToken, SdfValueTypeName>;

/// "SurfaceShader_<id>" under the material, replacing any prim there;
/// nothing (and nothing authored) for an id the shader registry does not
/// know.
std::optional<UsdShadeShader> createUSDSurfaceShader(const TfRefPtr<UsdStage>& stage, const SdfPath& materialPath,
                                                     const TfToken& shaderId);
/// The first shader connected to the material's "surface" output that has
/// the id (any id when it is empty).
std::optional<UsdShadeShader> findUSDSurfaceShader(const UsdShadeNodeGraph& material, const TfToken& shaderId);
std::optional<UsdShadeShader> findUSDSurfaceShader(const UsdShadeNodeGraph& material);

/// "<prefix>_PrimvarReader" reading "st"; invalid when it cannot be defined.
UsdShadeShader createUSDPrimvarReaderShader(const TfWeakPtr<UsdStage>& stage, const SdfPath& parentPath,
                                            const TfToken& prefix);
/// "<prefix>_Transform2d" with the initial scale (1, 1).
std::optional<UsdShadeShader> createUSDTransform2dShader(const TfWeakPtr<UsdStage>& stage, const SdfPath& parentPath,
                                                         const TfToken& prefix);
/// "<prefix>_UVTexture" reading its coordinates from the source's "result",
/// repeating, with the output and (when given) the scale/bias.
UsdShadeShader createUSDUVTextureShader(const TfWeakPtr<UsdStage>& stage, const SdfPath& parentPath,
                                        const TfToken& prefix, const UsdShadeShader& coordinateSource,
                                        const std::optional<ScaleBias>& scaleBias, const USDTextureOutput& output);
/// Builds a texture network for the input and connects the input, retyped
/// as the shader registry declares it, to the texture's output. False when
/// the registry does not declare the input (the new nodes stay).
bool setUSDTextureShaderInput(const UsdShadeShader& surfaceShader, const TfToken& inputName,
                              const std::optional<ScaleBias>& scaleBias, const USDTextureOutput& output,
                              const std::optional<GfVec2f>& transformScale);
/// Puts the transform between the texture's "st" and what fed it.
bool insertUSDTransform2dShader(const UsdShadeShader& texture, const UsdShadeShader& transform);
/// The 2D transform feeding the texture's "st", if that is what feeds it.
std::optional<UsdShadeShader> getUSDTextureTransform2dShader(const UsdShadeShader& texture);

} // namespace Ptv::SceneGraph
