/*
 * Converts registry nodes into plug-in descriptions and collects them in a manager. During a walk,
 * beginNode opens a pending record, visitProperty files each converted property under inputs or
 * outputs, and endNode orders the inputs, fills the description, registers it and clears the
 * record. The pending record is the only state carried between the hooks, so they have to be
 * called in that order. The two factory functions at the end run such walks over the shared shader
 * registry and return the filled manager.
 */
#include "scene/shaders/PluginDescMgrBuilder.h"

#include "scene/shaders/PredefinedUSDShader.h"
#include "scene/shaders/RegistryPropertyDesc.h"
#include "scene/sync/USDMaterialTokens.h"

#include "module/QualifiedName.h"
#include "platform/usd/UsdImagingTokens.h"

#include <unordered_set>

namespace Ptv::SceneGraph {

// The target is borrowed and must outlive the walks. With a null target, descriptions are still
// built but registered nowhere.
PluginDescMgrBuilder::PluginDescMgrBuilder(Module::PluginDescMgr* target)
    : m_target(target)
{
}

bool PluginDescMgrBuilder::beginNode(const NdrNode* const& node)
{
    // Starts the node with empty tables, replacing any record that is still open.
    m_pending.emplace();
    m_pending->pluginDesc = createPluginDescForNdrNode(node);
    return true;
}

void PluginDescMgrBuilder::visitProperty(const NdrNode* const&, const NdrProperty* const& property, int kind)
{
    if (!m_pending)
        return;
    std::shared_ptr<Module::PropertyDesc> desc = createPropertyDescForRegistryProperty(property);
    // Properties for which no description could be made are left out instead of being stored as
    // null.
    if (!desc)
        return;
    if (kind == 0)
        m_pending->inputs.add(std::move(desc));
    else if (kind == 1)
        m_pending->outputs.add(std::move(desc));
}

void PluginDescMgrBuilder::endNode(const NdrNode* const&)
{
    if (!m_pending)
        return;
    // This reference points into the pending record, so the reset has to remain the last step.
    const std::shared_ptr<Module::PluginDesc>& pluginDesc = m_pending->pluginDesc;
    for (auto& input : getSortedInputPropertyDesc(pluginDesc, m_pending->inputs))
        pluginDesc->addInput(std::move(input));
    for (const auto& output : m_pending->outputs.getOrdered())
        pluginDesc->addOutput(output);
    if (m_target)
        m_target->addPluginDesc(pluginDesc);
    m_pending.reset();
}

// With predefined names baseColor, roughness and a table holding roughness, extra, baseColor, the
// result is baseColor, roughness, extra. A node that matches no predefined shader yields no names,
// so its inputs keep their table order.
std::vector<std::shared_ptr<Module::PropertyDesc>> PluginDescMgrBuilder::getSortedInputPropertyDesc(
    const std::shared_ptr<Module::PluginDesc>& pluginDesc, const Module::PropertyDescMapT<Module::PropertyDesc>& inputs)
{
    const PredefinedUSDShader& predefined = PredefinedUSDShader::findForPluginDesc(pluginDesc);
    std::vector<TfToken> names;
    predefined.forEachInput([&names](const TfToken& name, const PredefinedUSDShader::ShaderInputDesc&) {
        names.push_back(name);
        return true;
    });

    std::vector<std::shared_ptr<Module::PropertyDesc>> result;
    result.reserve(inputs.size());
    // Kept beside the result so that "already listed" is one hash probe.
    std::unordered_set<const Module::PropertyDesc*> listed;
    listed.reserve(inputs.size());
    for (const TfToken& name : names)
        if (std::shared_ptr<Module::PropertyDesc> desc = inputs.get(name.GetString()))
            if (listed.insert(desc.get()).second)
                result.push_back(std::move(desc));
    // Picks up what the predefined names did not cover; the insert fails for inputs that are
    // already placed.
    for (const auto& desc : inputs.getOrdered())
        if (listed.insert(desc.get()).second)
            result.push_back(desc);
    return result;
}

std::shared_ptr<Module::PluginDesc> createPluginDescForNdrNode(const NdrNode* node)
{
    std::string identifier = Module::removeTrailingScope("usd");
    if (node)
        Module::appendScope(identifier, node->GetIdentifier().GetString());
    // A null node still gets a description, but one with no node facts.
    auto pluginDesc = std::make_shared<Module::PluginDesc>(identifier, identifier);
    if (!node)
        return pluginDesc;
    Module::Metadata& metadata = pluginDesc->getMetadata();
    metadata.set("name", node->GetName());
    metadata.set("family", node->GetFamily().GetString());
    metadata.set("context", node->GetContext().GetString());
    metadata.set("sourceType", node->GetSourceType().GetString());
    metadata.set("resolvedDefinitionURI", node->GetResolvedDefinitionURI());
    metadata.set("resolvedImplementationURI", node->GetResolvedImplementationURI());
    metadata.set("sourceCode", node->GetSourceCode());
    copyNdrTokenMapToMetadata(metadata, node->GetMetadata());
    // Set after the node's metadata is copied, so that an entry in it cannot replace the group or
    // the display name.
    metadata.setGroup(node->GetFamily().GetString());
    metadata.setDisplayName(node->GetName());
    return pluginDesc;
}

std::shared_ptr<Module::PluginDescMgr> createUSDShaderPluginDescMgr()
{
    auto manager = std::make_shared<Module::PluginDescMgr>();
    PluginDescMgrBuilder builder(manager.get());
    builder.visit(SdrRegistry::GetInstance(), TfToken(), {}, NdrVersionFilterDefaultOnly, {});
    return manager;
}

std::shared_ptr<Module::PluginDescMgr> createPredefinedUSDShaderPluginDescMgr()
{
    auto manager = std::make_shared<Module::PluginDescMgr>();
    PluginDescMgrBuilder builder(manager.get());
    const TfToken& preview = UsdImagingTokens->UsdPreviewSurface;
    // The identifier list narrows the family to the one node of that name. The next walk passes no
    // list and takes the whole family into the same manager.
    builder.visit(SdrRegistry::GetInstance(), preview, {preview}, NdrVersionFilterDefaultOnly, {});
    builder.visit(SdrRegistry::GetInstance(), USDMaterialTokens->OstrelStandardMaterial, {},
                  NdrVersionFilterDefaultOnly, {});
    return manager;
}

} // namespace Ptv::SceneGraph
