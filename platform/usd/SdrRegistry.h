#pragma once

#include "platform/usd/NdrNode.h"

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace Ptv::Usd {

/// Which versions of each node identifier a listing keeps.
enum NdrVersionFilter
{
    NdrVersionFilterDefaultOnly = 0,
    NdrVersionFilterAllVersions = 1
};

/// The process-wide registry of shader nodes. It starts with the built-in
/// shaders (UsdPreviewSurface, UsdUVTexture, UsdPrimvarReader_float2,
/// UsdTransform2d and the standard material model); tests may add nodes.
/// Nodes live until the process ends.
class NdrRegistry
{
public:
    NdrRegistry(const NdrRegistry&) = delete;
    NdrRegistry& operator=(const NdrRegistry&) = delete;

    /// Identifiers of the nodes of a family (every family when empty), each
    /// once, in the order they were registered.
    std::vector<TfToken> GetNodeIdentifiers(const TfToken& family = TfToken(),
                                            NdrVersionFilter filter = NdrVersionFilterDefaultOnly) const;
    /// The node of an identifier: the first whose source type comes first in
    /// the priority list, else (empty list) the default version registered
    /// first. Null when there is none.
    const NdrNode* GetNodeByIdentifier(const TfToken& identifier,
                                       const std::vector<TfToken>& typePriority = {}) const;

    /// Registers a node; the registry keeps it until the process ends.
    const NdrNode* AddNode(std::unique_ptr<NdrNode> node);

protected:
    NdrRegistry();
    ~NdrRegistry();

private:
    mutable std::mutex m_mutex;
    std::vector<std::unique_ptr<NdrNode>> m_nodes;
    std::unordered_map<TfToken, std::vector<const NdrNode*>, TfToken::HashFunctor> m_byIdentifier;
};

/// The shader flavour of the registry.
class SdrRegistry : public NdrRegistry
{
public:
    static SdrRegistry& GetInstance();

    const SdrShaderNode* GetShaderNodeByIdentifier(const TfToken& identifier,
                                                   const std::vector<TfToken>& typePriority = {}) const
    {
        return dynamic_cast<const SdrShaderNode*>(GetNodeByIdentifier(identifier, typePriority));
    }

private:
    SdrRegistry();
    ~SdrRegistry();
};

} // namespace Ptv::Usd
