#pragma once

#include "scene/shaders/NodeRegistryVisitor.h"

#include "module/PluginDesc.h"
#include "module/PluginDescMgr.h"
#include "module/PropertyDesc.h"
#include "module/PropertyDescMapT.h"

#include <memory>
#include <optional>
#include <vector>

namespace Ptv::SceneGraph {

/// Makes one plug-in description per visited registry node ("usd::<id>"),
/// fills its inputs (in the predefined shader's order first) and outputs
/// and registers it in the target manager.
class PluginDescMgrBuilder : public NodeRegistryVisitor
{
public:
    explicit PluginDescMgrBuilder(Module::PluginDescMgr* target);

    bool beginNode(const NdrNode* const& node) override;
    void endNode(const NdrNode* const& node) override;
    void visitProperty(const NdrNode* const& node, const NdrProperty* const& property, int kind) override;

private:
    struct PendingNode
    {
        std::shared_ptr<Module::PluginDesc> pluginDesc;
        Module::PropertyDescMapT<Module::PropertyDesc> inputs;
        Module::PropertyDescMapT<Module::PropertyDesc> outputs;
    };

    /// Each input once: the predefined shader's inputs in its order, then
    /// the others in table order.
    static std::vector<std::shared_ptr<Module::PropertyDesc>> getSortedInputPropertyDesc(
        const std::shared_ptr<Module::PluginDesc>& pluginDesc,
        const Module::PropertyDescMapT<Module::PropertyDesc>& inputs);

    Module::PluginDescMgr* m_target;
    std::optional<PendingNode> m_pending;
};

/// The description of a registry node: identifier and label "usd::<id>"
/// ("usd" for an empty id), node facts and metadata; empty tables.
std::shared_ptr<Module::PluginDesc> createPluginDescForNdrNode(const NdrNode* node);
/// A manager holding the default version of every node of the registry.
std::shared_ptr<Module::PluginDescMgr> createUSDShaderPluginDescMgr();
/// A manager holding usd::UsdPreviewSurface and the default versions of
/// the standard material model's family.
std::shared_ptr<Module::PluginDescMgr> createPredefinedUSDShaderPluginDescMgr();

} // namespace Ptv::SceneGraph
