#pragma once

#include "scene/sync/ShaderInputValue.h"
#include "scene/usdtools/USDNamespace.h"

#include "platform/usd/TfToken.h"
#include "platform/usd/UsdSchemaBase.h"
#include "platform/usd/UsdShadeMaterial.h"
#include "platform/usd/UsdShadeShader.h"

#include <string>
#include <unordered_map>

namespace Ptv::SceneGraph {

/// Image file path text to the material input of type asset holding it;
/// shared by the inputs of one material so that textures of one file read
/// it from one material input.
using USDTextureFileInputs = std::unordered_map<std::string, UsdShadeInput>;

/// Writes the value onto the input of the material's surface shader: a
/// constant (adjusted by the effective scale/bias and, for the height
/// scale, by the tiling) or a texture network reading the file through a
/// material input, reusing the input's existing network where it can.
/// False when nothing could be written (an empty value, an input the shader
/// registry does not declare, a constant the input refuses); a refused
/// constant is warned about and leaves the input as it was.
bool setUSDMaterialShaderInputValue(const UsdShadeMaterial& material, const UsdShadeShader& shader,
                                    const TfToken& inputName, const ShaderInputValue& value,
                                    USDTextureFileInputs& textureFiles);
bool setUSDMaterialShaderInputValue(const UsdShadeMaterial& material, const UsdShadeShader& shader,
                                    const std::string& inputName, const ShaderInputValue& value,
                                    USDTextureFileInputs& textureFiles);

/// Whether a connected source of the input lies on the shader's prim.
bool isUSDShadeInputConnectedTo(const UsdSchemaBase& shader, const UsdShadeInput& input);

} // namespace Ptv::SceneGraph
