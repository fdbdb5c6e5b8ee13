/*
 * Builds a material prim with a surface shader from an optional record. The path is settled first;
 * then the old prim is removed, the material defined, the shader created and connected, and the
 * inputs written last, since they need both prims. Without a record the shader gets a default
 * identifier and no input values.
 */
#include "scene/usd/USDMaterialCreation.h"

#include "scene/shaders/PredefinedUSDShader.h"
#include "scene/sync/USDPrimNaming.h"
#include "scene/sync/USDPrivateTokens.h"
#include "scene/sync/USDShaderInputs.h"
#include "scene/sync/USDTextureNetwork.h"
#include "scene/usd/USDMaterialShaderInput.h"
#include "scene/usdtools/CustomData.h"

namespace Ptv::SceneGraph {

namespace {

/// Every input the shader's registry node declares, from the record.
void createMaterialInputs(const UsdShadeMaterial& material, const UsdShadeShader& shader,
                          const USDMaterialInstance& instance)
{
    // One object serves the whole walk and is passed by reference, so what is kept in it for one
    // input is there for the next.
    USDTextureFileInputs textureFiles;
    // The names come from the shader's node, so a record entry under a name the node does not
    // declare is not written.
    forAllSdrShaderInputNames(shader, [&](const SdrShaderNode*, const TfToken& name) {
        setUSDMaterialShaderInputValue(material, shader, name, instance.inputs.getShaderInputValue(name.GetString()),
                                       textureFiles);
        return true;
    });
}

} // namespace

UsdShadeMaterial createUSDShadeMaterial(const TfRefPtr<UsdStage>& stage, const std::string& name,
                                        const SdfPath& parentPath, const std::optional<USDMaterialInstance>& instance,
                                        bool uniquePath)
{
    const std::string materialName = name.empty() ? std::string("default") : name;
    const SdfPath materialPath = uniquePath ? makeUniqueUSDPrimPath(*stage, parentPath, materialName)
                                            : parentPath.AppendElementString(materialName);
    return createUSDShadeMaterialAt(stage, materialPath, instance, uniquePath);
}

UsdShadeMaterial createUSDShadeMaterialAt(const TfRefPtr<UsdStage>& stage, const SdfPath& materialPath,
                                          const std::optional<USDMaterialInstance>& instance, bool markPredefined)
{
    // Tested before the removal, so an empty path changes nothing on the stage and gives an
    // invalid material.
    if (materialPath.IsEmpty())
        return UsdShadeMaterial();
    // Clears the old prim with its children first, so that earlier shaders and inputs do not mix
    // with the new ones.
    stage->RemovePrim(materialPath);
    const UsdShadeMaterial material = UsdShadeMaterial::Define(stage, materialPath);
    if (!material)
        return material;
    if (markPredefined)
        USDTools::setPredefined(material.GetPrim());
    const std::optional<UsdShadeShader> shader =
        createUSDSurfaceShader(stage, materialPath, getUSDMaterialShaderId(instance));
    // Without a shader the material stays defined and is returned with no surface connection.
    if (!shader)
        return material;
    material.CreateSurfaceOutput().ConnectToSource(shader->ConnectableAPI(), USDPrivateTokens->surface,
                                                   UsdShadeAttributeType::Output);
    if (instance)
        createMaterialInputs(material, *shader, *instance);
    return material;
}

TfToken getUSDMaterialShaderId(const std::optional<USDMaterialInstance>& instance)
{
    // A record with an empty identifier is treated like no record.
    if (instance && !instance->shaderId.empty())
        return TfToken(instance->shaderId);
    const TfToken& standard = PredefinedUSDShader::getShaderId(PredefinedUSDShader::OstrelStandardMaterial);
    // An empty standard identifier falls back to UsdPreviewSurface.
    return standard.IsEmpty() ? PredefinedUSDShader::getShaderId(PredefinedUSDShader::UsdPreviewSurface) : standard;
}

} // namespace Ptv::SceneGraph
