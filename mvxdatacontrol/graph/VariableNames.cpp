/*
 * Tests a name against one string or a set; either is held by address, not copied, and must
 * outlive this object.
 */
#include "mvxdatacontrol/graph/VariableNames.h"

namespace Ptv::MVXDataControl {

VariableNames::VariableNames(const std::string& name)
    : m_name(&name)
{
}

VariableNames::VariableNames(const std::unordered_set<std::string>& names)
    : m_names(&names)
{
}

bool VariableNames::contains(const std::string& name) const
{
    return m_name ? *m_name == name : m_names->count(name) != 0;
}

} // namespace Ptv::MVXDataControl
