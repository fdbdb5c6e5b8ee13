#pragma once

#include "scene/sync/USDMaterialInstance.h"
#include "scene/usdtools/USDNamespace.h"

#include "module/ColorRGBA.h"
#include "platform/usd/GlfSimpleMaterial.h"
#include "platform/usd/SdfPath.h"
#include "platform/usd/SdfValueTypeName.h"
#include "platform/usd/TfRefPtr.h"
#include "platform/usd/TfToken.h"
#include "platform/usd/UsdAttribute.h"
#include "platform/usd/UsdSchemaBase.h"
#include "platform/usd/UsdShadeNodeGraph.h"
#include "platform/usd/UsdShadeMaterial.h"
#include "platform/usd/UsdShadeShader.h"
#include "platform/usd/UsdStage.h"

#include <memory>
#include <optional>
#include <vector>

// Reading USD materials back into material records, and material records
// made from the scene's material definitions.
namespace Ptv::SceneGraph {

class MaterialDefinition;

/// The preferred surface shader's identifier and every input it reads as a
/// value; the empty record when the material has no shader with an id.
USDMaterialInstance readUSDMaterialInstance(const UsdShadeNodeGraph& material);
/// The input's value as a constant or, when an image file feeds it through
/// a UV texture, as a texture with that texture's scale/bias.
std::optional<ShaderInputValue> readUSDShaderInputValue(const UsdSchemaBase& shader, const UsdAttribute& input);
/// A texture record for an asset path value, a constant record otherwise
/// (a constant keeps no scale/bias).
ShaderInputValue createShaderInputValue(const UsdSchemaBase& shader, const UsdAttribute& input, const VtValue& value,
                                        const TextureEncoding& textureEncoding,
                                        const std::optional<ScaleBias>& scaleBias);
/// The shaders connected to the material's authored outputs, in order.
std::vector<UsdShadeShader> getUSDMaterialSurfaceShaders(const UsdShadeNodeGraph& material);
/// The first of the standard material, then of the preview surface, else
/// the first shader.
std::optional<UsdShadeShader> findPreferredUSDShadeShader(const std::vector<UsdShadeShader>& shaders);
/// The empty record for user definitions (and any other but a uniform
/// colour, which gives the record of its colour).
USDMaterialInstance createUSDMaterialInstance(const std::shared_ptr<MaterialDefinition>& definition);
/// A standard material, with the colour as its sRGB base colour when given.
USDMaterialInstance createUSDMaterialInstance(const std::optional<Module::ColorRGBA>& color);
/// The input when it exists with exactly that type, else created.
UsdShadeInput getOrCreateUSDShadeNodeGraphInput(const UsdShadeNodeGraph& nodeGraph, const TfToken& name,
                                                const SdfValueTypeName& type);
/// A copy at the path of the destination stage of the material with the
/// shaders (and their upstream graphs) its outputs are connected to,
/// replacing any prim there. The copy is built aside first: when it fails
/// the result is empty and the destination is left as it was.
std::optional<UsdShadeMaterial> copyUSDShadeMaterial(const UsdShadeNodeGraph& source,
                                                     const TfRefPtr<UsdStage>& stage, const SdfPath& path);
/// The fixed-function stand-in material of viewers.
GlfSimpleMaterial createDefaultGlfSimpleMaterial();

} // namespace Ptv::SceneGraph
