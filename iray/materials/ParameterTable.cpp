/*
 * Keeps the parameters in a list with a name-to-index map beside it.
 */
#include "iray/materials/ParameterTable.h"

namespace Ptv::IRay {

Parameter::SPtr ParameterTable::findParameter(const std::string& name) const
{
    const std::int32_t index = indexOfParameter(name);
    return index < 0 ? nullptr : m_parameters[static_cast<std::size_t>(index)];
}

void ParameterTable::append(Parameter::SPtr parameter)
{
    // An existing key is kept by emplace: for names a, b, a the map holds a=0 and b=1. A null
    // parameter takes a slot but no name.
    if (parameter)
        m_indexByName.emplace(parameter->getName(), static_cast<std::int32_t>(m_parameters.size()));
    m_parameters.push_back(std::move(parameter));
}

std::int32_t ParameterTable::indexOfParameter(const std::string& name) const
{
    const auto found = m_indexByName.find(name);
    return found == m_indexByName.end() ? -1 : found->second;
}

} // namespace Ptv::IRay
