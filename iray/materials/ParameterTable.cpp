#include "iray/materials/ParameterTable.h"

namespace Ptv::IRay {

Parameter::SPtr ParameterTable::findParameter(const std::string& name) const
{
    const std::int32_t index = indexOfParameter(name);
    return index < 0 ? nullptr : m_parameters[static_cast<std::size_t>(index)];
}

std::int32_t ParameterTable::indexOfParameter(const std::string& name) const
{
    for (std::size_t i = 0; i < m_parameters.size(); ++i) {
        if (m_parameters[i]->getName() == name)
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

} // namespace Ptv::IRay
