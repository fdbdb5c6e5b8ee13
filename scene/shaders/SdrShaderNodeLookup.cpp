/*
 * Finds shader registry nodes from an identifier, a plug-in description or a shader prim; the last
 * two forms only extract an identifier token and pass it to the first, which asks the registry.
 */
#include "scene/shaders/SdrShaderNodeLookup.h"

#include "module/PluginDesc.h"
#include "module/QualifiedName.h"

namespace Ptv::SceneGraph {

const SdrShaderNode* findSdrShaderNode(const TfToken& identifier, const std::vector<TfToken>& typePriority)
{
    return SdrRegistry::GetInstance().GetShaderNodeByIdentifier(identifier, typePriority);
}

const SdrShaderNode* findSdrShaderNode(const std::shared_ptr<Module::PluginDesc>& pluginDesc,
                                       const std::vector<TfToken>& typePriority)
{
    if (!pluginDesc)
        return nullptr;
    // "usd::<id>" gives "<id>"; a name without scope gives the empty text.
    const std::string identifier = Module::getSimpleName(pluginDesc->getIdentifier());
    return findSdrShaderNode(TfToken(identifier), typePriority);
}

const SdrShaderNode* findSdrShaderNode(const UsdShadeShader& shader, const std::vector<TfToken>& typePriority)
{
    if (!shader)
        return nullptr;
    VtValue value;
    // The default time leaves time samples out of the lookup. A failed read must return here,
    // because the Get below needs a held token.
    if (!shader.GetIdAttr().Get(&value, UsdTimeCode::Default()))
        return nullptr;
    return findSdrShaderNode(value.Get<TfToken>(), typePriority);
}

} // namespace Ptv::SceneGraph
