/*
 * Drives a walk over registry nodes and hands each step to virtual hooks that a derived class
 * overrides. visit gathers the identifiers of a family, sorts them, resolves each one to a node
 * and reports its inputs before its outputs. The default hooks accept everything and do nothing,
 * so a subclass overrides just what it needs. A refusal from beginVisit or beginNode also skips
 * the matching end hook, while endProperties runs whatever beginProperties answered.
 */
#include "scene/shaders/NodeRegistryVisitor.h"

#include <algorithm>
#include <unordered_set>

namespace Ptv::SceneGraph {

void NodeRegistryVisitor::visit(NdrRegistry& registry, const TfToken& family, const std::vector<TfToken>& identifiers,
                                NdrVersionFilter filter, const std::vector<TfToken>& typePriority)
{
    if (!beginVisit(registry, family, filter, typePriority))
        return;
    std::vector<TfToken> nodeIdentifiers = registry.GetNodeIdentifiers(family, filter);
    // Sorting makes the visiting order independent of the order in which the registry lists its
    // identifiers.
    std::sort(nodeIdentifiers.begin(), nodeIdentifiers.end());
    const std::unordered_set<TfToken, TfToken::HashFunctor> wanted(identifiers.begin(), identifiers.end());
    for (const TfToken& identifier : nodeIdentifiers)
    {
        if (!wanted.empty() && !wanted.count(identifier))
            continue;
        // A listed identifier can still resolve to null; it is then passed over before beginNode
        // sees it.
        const NdrNode* node = registry.GetNodeByIdentifier(identifier, typePriority);
        if (!node || !beginNode(node))
            continue;
        if (beginProperties(node, 0))
            for (const TfToken& name : node->GetInputNames())
                visitProperty(node, node->GetInput(name), 0);
        endProperties(node, 0);
        if (beginProperties(node, 1))
            for (const TfToken& name : node->GetOutputNames())
                visitProperty(node, node->GetOutput(name), 1);
        endProperties(node, 1);
        endNode(node);
    }
    endVisit();
}

bool NodeRegistryVisitor::beginVisit(NdrRegistry&, const TfToken&, NdrVersionFilter, const std::vector<TfToken>&)
{
    return true;
}

void NodeRegistryVisitor::endVisit()
{
}

bool NodeRegistryVisitor::beginNode(const NdrNode* const&)
{
    return true;
}

void NodeRegistryVisitor::endNode(const NdrNode* const&)
{
}

bool NodeRegistryVisitor::beginProperties(const NdrNode* const&, int)
{
    return true;
}

void NodeRegistryVisitor::visitProperty(const NdrNode* const&, const NdrProperty* const&, int)
{
}

void NodeRegistryVisitor::endProperties(const NdrNode* const&, int)
{
}

} // namespace Ptv::SceneGraph
