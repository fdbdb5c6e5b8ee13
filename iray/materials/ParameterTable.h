#pragma once

#include "iray/materials/Parameter.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Ptv::IRay {

/// The parameters of an element in the renderer's order (a parameter whose
/// type cannot be had is left out). Look-ups by name take the first match.
class ParameterTable
{
public:
    using List = std::vector<Parameter::SPtr>;

    std::size_t size() const { return m_parameters.size(); }
    bool empty() const { return m_parameters.empty(); }
    const Parameter::SPtr& at(std::size_t index) const { return m_parameters.at(index); }
    void reserve(std::size_t count) { m_parameters.reserve(count); }
    void append(Parameter::SPtr parameter);
    List::const_iterator begin() const { return m_parameters.begin(); }
    List::const_iterator end() const { return m_parameters.end(); }

    /// The first parameter of that name, empty when none (a hash look-up).
    Parameter::SPtr findParameter(const std::string& name) const;
    /// Its index, -1 when none.
    std::int32_t indexOfParameter(const std::string& name) const;

private:
    List m_parameters;
    /// The index of the first parameter of each name.
    std::unordered_map<std::string, std::int32_t> m_indexByName;
};

} // namespace Ptv::IRay
