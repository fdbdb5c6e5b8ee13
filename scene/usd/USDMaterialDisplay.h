#pragma once

#include "scene/usdtools/USDNamespace.h"

#include "module/ColorRGBA.h"
#include "platform/usd/UsdObject.h"
#include "platform/usd/UsdShadeNodeGraph.h"

#include <optional>
#include <string>

// How a material presents itself in the scene: its colour and its name.
namespace Ptv::SceneGraph {

/// The diffuse colour of the material's surface shader (the base colour
/// when the shader has no diffuse colour value): a float3 gets alpha 1.0, a
/// float4 is taken as it is; nothing for other values or no value.
std::optional<Module::ColorRGBA> getUSDMaterialDisplayColor(const UsdShadeNodeGraph& material);
/// The prim's display name; empty for an invalid material.
std::string getUSDMaterialDisplayName(const UsdShadeNodeGraph& material);
std::string getUSDObjectDisplayName(const UsdObject& object);

} // namespace Ptv::SceneGraph
