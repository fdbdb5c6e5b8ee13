#pragma once

#include "scene/usdtools/USDNamespace.h"

#include "platform/usd/SdrRegistry.h"
#include "platform/usd/TfToken.h"
#include "platform/usd/UsdShadeShader.h"

#include <memory>
#include <vector>

namespace Ptv::Module {
class PluginDesc;
}

namespace Ptv::SceneGraph {

/// The node the process-wide shader registry holds for a shader identifier;
/// null when there is none. The type priority lists source types in order
/// of preference.
const SdrShaderNode* findSdrShaderNode(const TfToken& identifier, const std::vector<TfToken>& typePriority);
/// The node of a plug-in description whose identifier is "<scope>::<shader id>";
/// null for an empty pointer or an identifier without scope.
const SdrShaderNode* findSdrShaderNode(const std::shared_ptr<Module::PluginDesc>& pluginDesc,
                                       const std::vector<TfToken>& typePriority);
/// The node of the identifier authored on a shader prim; null for an invalid
/// shader or one without an authored identifier.
const SdrShaderNode* findSdrShaderNode(const UsdShadeShader& shader, const std::vector<TfToken>& typePriority);

} // namespace Ptv::SceneGraph
