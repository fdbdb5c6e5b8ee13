#pragma once

#include "scene/usdtools/USDNamespace.h"

#include "platform/usd/SdrRegistry.h"

#include <vector>

namespace Ptv::SceneGraph {

/// Walks the nodes of a shader registry: the identifiers of a family in
/// byte-wise order, each node's inputs (kind 0) and then its outputs
/// (kind 1), calling the operations below. Visitors are made and destroyed
/// as their concrete type.
class NodeRegistryVisitor
{
public:
    /// `identifiers` restricts the walk to those identifiers when not empty.
    void visit(NdrRegistry& registry, const TfToken& family, const std::vector<TfToken>& identifiers,
               NdrVersionFilter filter, const std::vector<TfToken>& typePriority);

    virtual bool beginVisit(NdrRegistry& registry, const TfToken& family, NdrVersionFilter filter,
                            const std::vector<TfToken>& typePriority);
    virtual void endVisit();
    virtual bool beginNode(const NdrNode* const& node);
    virtual void endNode(const NdrNode* const& node);
    virtual bool beginProperties(const NdrNode* const& node, int kind);
    virtual void visitProperty(const NdrNode* const& node, const NdrProperty* const& property, int kind);
    virtual void endProperties(const NdrNode* const& node, int kind);

protected:
    NodeRegistryVisitor() = default;
    ~NodeRegistryVisitor() = default;
    NodeRegistryVisitor(const NodeRegistryVisitor&) = default;
    NodeRegistryVisitor& operator=(const NodeRegistryVisitor&) = default;
};

} // namespace Ptv::SceneGraph
