/*
 * Takes ownership of a node's properties and indexes them by name, inputs apart from outputs, for
 * lookups that give null on a miss.
 */
#include "platform/usd/NdrNode.h"

#include <utility>

namespace Ptv::Usd {

NdrNode::NdrNode(NdrNodeInfo info, std::vector<std::unique_ptr<NdrProperty>> properties)
    : m_info(std::move(info))
    , m_properties(std::move(properties))
{
    for (const auto& property : m_properties)
    {
        // An input and an output may share a name, as each has its own index. The indexed raw
        // pointers stay valid because m_properties owns the objects.
        auto& index = property->IsOutput() ? m_outputs : m_inputs;
        if (!index.emplace(property->GetName(), property.get()).second)
            continue; // a second property of the same name is ignored
        (property->IsOutput() ? m_outputNames : m_inputNames).push_back(property->GetName());
    }
}

NdrNode::~NdrNode() = default;

const NdrProperty* NdrNode::GetInput(const TfToken& name) const
{
    const auto found = m_inputs.find(name);
    return found == m_inputs.end() ? nullptr : found->second;
}

const NdrProperty* NdrNode::GetOutput(const TfToken& name) const
{
    const auto found = m_outputs.find(name);
    return found == m_outputs.end() ? nullptr : found->second;
}

} // namespace Ptv::Usd
