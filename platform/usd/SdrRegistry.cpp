/*
 * Keeps shader nodes in registration order and finds them by identifier, source type and version.
 * m_nodes owns the nodes and m_byIdentifier points to the same objects, so both must be filled
 * together, as AddNode does. The two lookups and AddNode each lock m_mutex, which is not
 * recursive, so none of them may call another while holding it.
 */
#include "platform/usd/SdrRegistry.h"

#include "platform/usd/SdrBuiltinNodes.h"

#include <algorithm>
#include <unordered_set>

namespace Ptv::Usd {

NdrRegistry::NdrRegistry() = default;
NdrRegistry::~NdrRegistry() = default;

std::vector<TfToken> NdrRegistry::GetNodeIdentifiers(const TfToken& family, NdrVersionFilter filter) const
{
    std::lock_guard lock(m_mutex);
    std::vector<TfToken> result;
    std::unordered_set<TfToken, TfToken::HashFunctor> seen;
    for (const auto& node : m_nodes)
    {
        if (!family.IsEmpty() && node->GetFamily() != family)
            continue;
        if (filter == NdrVersionFilterDefaultOnly && !node->GetVersion().IsDefault())
            continue;
        // Several nodes may share an identifier; the first that passes both filters sets its place
        // in the result.
        if (seen.insert(node->GetIdentifier()).second)
            result.push_back(node->GetIdentifier());
    }
    return result;
}

const NdrNode* NdrRegistry::GetNodeByIdentifier(const TfToken& identifier,
                                                const std::vector<TfToken>& typePriority) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_byIdentifier.find(identifier);
    if (found == m_byIdentifier.end())
        return nullptr;
    const auto& nodes = found->second;
    for (const TfToken& sourceType : typePriority)
        for (const NdrNode* node : nodes)
            if (node->GetSourceType() == sourceType)
                return node;
    // A priority list is binding: without a match the answer is null, not the default version.
    if (!typePriority.empty())
        return nullptr;
    for (const NdrNode* node : nodes)
        if (node->GetVersion().IsDefault())
            return node;
    // The list is never empty here, since AddNode creates an entry and fills it under one lock.
    return nodes.front();
}

const NdrNode* NdrRegistry::AddNode(std::unique_ptr<NdrNode> node)
{
    if (!node)
        return nullptr;
    std::lock_guard lock(m_mutex);
    // Taken before the move, which leaves node null; the address holds while m_nodes grows.
    const NdrNode* added = node.get();
    m_nodes.push_back(std::move(node));
    m_byIdentifier[added->GetIdentifier()].push_back(added);
    return added;
}

SdrRegistry::SdrRegistry()
{
    for (auto& node : makeSdrBuiltinNodes())
        AddNode(std::move(node));
}

SdrRegistry::~SdrRegistry() = default;

SdrRegistry& SdrRegistry::GetInstance()
{
    // Never destroyed: node pointers handed out stay valid until exit.
    static SdrRegistry* const registry = new SdrRegistry();
    return *registry;
}

} // namespace Ptv::Usd
