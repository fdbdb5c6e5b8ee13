#pragma once

#include "scene/sync/TextureEncoding.h"
#include "scene/usdtools/USDNamespace.h"

#include "platform/usd/GfVec.h"
#include "platform/usd/NdrNode.h"
#include "platform/usd/SdfValueTypeName.h"
#include "platform/usd/TfToken.h"
#include "platform/usd/TfType.h"
#include "platform/usd/UsdShadeShader.h"
#include "platform/usd/VtValue.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// Reading and writing single inputs, outputs, identifiers and registry
// metadata of shader prims, chiefly of the UV texture and 2D transform
// nodes of preview-surface texture networks. Every value is read and
// written at the default time code. Nothing is rolled back: a setter that
// creates an input and then fails to set it leaves the input authored.
namespace Ptv::SceneGraph {

// Shader identity and the shader registry.

/// The shader's identifier; empty for an invalid shader or none.
TfToken getUSDShaderId(const UsdShadeShader& shader);
bool isUSDUVTextureShader(const UsdShadeShader& shader);
bool isUSDTransform2dShader(const UsdShadeShader& shader);
/// The value type the registry node of the shader declares for the input;
/// nothing without node or input.
std::optional<SdfValueTypeName> getSdrShaderInputType(const UsdShadeShader& shader, const TfToken& inputName);
/// Calls the visitor with the registry node of the shader's authored
/// identifier and each of its input names in order, until it answers false.
void forAllSdrShaderInputNames(const UsdShadeShader& shader,
                               const std::function<bool(const SdrShaderNode*, const TfToken&)>& visitor);
/// The encoding the predefined description of the shader expects for data
/// fed to the input (the default description's for others).
TextureEncoding getUSDShaderInputTextureEncoding(const UsdShadeShader& shader, const TfToken& inputName);

// Inputs and outputs of any shader.

/// The input when it exists with that type; otherwise `CreateInput` of the
/// name and type.
UsdShadeInput getOrCreateUSDShadeShaderInput(const UsdShadeShader& shader, const TfToken& name,
                                             const SdfValueTypeName& type);
/// Removes the input's attribute; true when there is no such input.
bool removeUSDShadeShaderInput(const UsdShadeShader& shader, const TfToken& name);
std::optional<VtValue> getUSDShadeShaderInputValue(const UsdShadeShader& shader, const TfToken& name);
std::optional<UsdShadeOutput> createUSDShadeShaderOutput(const UsdShadeShader& shader,
                                                         const std::pair<TfToken, SdfValueTypeName>& output);
std::optional<UsdShadeOutput> getUSDShadeShaderOutput(const UsdShadeShader& shader, const TfToken& name);
/// Whether one of the sources is of that type and name on the prim at the path.
bool hasUSDConnectedSource(const std::vector<UsdShadeConnectionSourceInfo>& sources, UsdShadeAttributeType type,
                           const SdfPath& primPath, const TfToken& sourceName);
/// The value cast to the type when it holds another type that casts;
/// otherwise the value itself.
VtValue castVtValueToType(const VtValue& value, const TfType& type);

// UV texture nodes.

std::optional<GfVec4f> getUSDUVTextureScale(const UsdShadeShader& shader);
std::optional<GfVec4f> getUSDUVTextureBias(const UsdShadeShader& shader);
/// Present when scale or bias is authored; the other half is the identity's.
std::optional<ScaleBias> getUSDUVTextureScaleBias(const UsdShadeShader& shader);
bool setUSDUVTextureScale(const UsdShadeShader& shader, const GfVec4f& scale);
bool setUSDUVTextureBias(const UsdShadeShader& shader, const GfVec4f& bias);
/// Sets the scale, then (only when that worked) the bias.
bool setUSDUVTextureScaleBias(const UsdShadeShader& shader, const ScaleBias& scaleBias);
/// "raw" for 1, "sRGB" for 2, "auto" for any other code.
bool setUSDUVTextureSourceColorSpace(const UsdShadeShader& shader, std::int32_t colorSpace);
/// Connects the texture's "file" to the material input, once: a file
/// already connected to it is left as it is.
bool connectUSDUVTextureFile(const UsdShadeShader& texture, const UsdShadeInput& materialInput);

// 2D transform nodes (every other node is refused).

std::optional<GfVec2f> getUSDTransform2dScale(const UsdShadeShader& shader);
bool setUSDTransform2dScale(const UsdShadeShader& shader, const GfVec2f& scale);
/// The scale the node had before any coordinate scale was applied, kept in
/// the node's registry metadata "initial_scale".
std::optional<GfVec2f> getUSDTransform2dMetadata(const UsdShadeShader& shader);
bool setUSDTransform2dMetadata(const UsdShadeShader& shader, const GfVec2f& initialScale);

} // namespace Ptv::SceneGraph
