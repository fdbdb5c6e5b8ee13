/*
 * Finds the colour and name that stand for a material. The colour comes from its surface shader:
 * the predefined description of that shader translates input ids to names, and the named inputs
 * are read until one has a value.
 */
#include "scene/usd/USDMaterialDisplay.h"

#include "scene/shaders/PredefinedUSDShader.h"
#include "scene/sync/USDShaderInputs.h"
#include "scene/sync/USDTextureNetwork.h"

namespace Ptv::SceneGraph {

namespace {

// These ids index the shader description's inputs and have to agree with its numbering.
constexpr PredefinedUSDShader::InputId diffuseColorInputId = 1;
constexpr PredefinedUSDShader::InputId baseColorInputId = 15;

std::optional<VtValue> readColorInput(const UsdShadeShader& shader, const TfToken& name)
{
    // An empty name means the description has no such input, so the shader is not asked.
    if (name.IsEmpty())
        return std::nullopt;
    return getUSDShadeShaderInputValue(shader, name);
}

} // namespace

std::optional<Module::ColorRGBA> getUSDMaterialDisplayColor(const UsdShadeNodeGraph& material)
{
    const std::optional<UsdShadeShader> shader = findUSDSurfaceShader(material);
    if (!shader)
        return std::nullopt;
    const PredefinedUSDShader& description =
        PredefinedUSDShader::findForShader(PredefinedUSDShader::getRegistry(), *shader);
    std::optional<VtValue> value = readColorInput(*shader, description.getInputName(diffuseColorInputId));
    // Base colour is also tried when the diffuse input exists but yields no value.
    if (!value)
        value = readColorInput(*shader, description.getInputName(baseColorInputId));
    if (!value)
        return std::nullopt;
    // UncheckedGet does not test the type, so IsHolding has to come first.
    if (value->IsHolding<GfVec3f>()) {
        const GfVec3f& color = value->UncheckedGet<GfVec3f>();
        return Module::ColorRGBA(color[0], color[1], color[2], 1.0f);
    }
    if (value->IsHolding<GfVec4f>()) {
        const GfVec4f& color = value->UncheckedGet<GfVec4f>();
        return Module::ColorRGBA(color[0], color[1], color[2], color[3]);
    }
    return std::nullopt;
}

std::string getUSDMaterialDisplayName(const UsdShadeNodeGraph& material)
{
    return getUSDObjectDisplayName(material.GetPrim());
}

std::string getUSDObjectDisplayName(const UsdObject& object)
{
    return object.IsValid() ? object.GetDisplayName() : std::string();
}

} // namespace Ptv::SceneGraph
