/*
 * Holds a fixed list of component sets, filled once in the constructor, and hands it out by
 * reference.
 */
#include "mvxdata/desc/OutputComponents.h"

namespace Ptv::MVXData::Desc {

OutputComponents::OutputComponents()
    : m_componentSets{"RGBA", "RGB", "RG", "R", "G", "B", "A"}
{
}

const std::string& OutputComponents::getDefaultComponents() const
{
    return m_componentSets.front();
}

const std::vector<std::string>& OutputComponents::getComponentSets() const
{
    return m_componentSets;
}

} // namespace Ptv::MVXData::Desc
