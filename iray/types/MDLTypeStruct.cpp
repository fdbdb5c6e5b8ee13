#include "iray/types/MDLTypeStruct.h"

#include "iray/types/MDLNames.h"
#include "iray/types/MDLStruct.h"

namespace Ptv::IRay {

MDLTypeStruct::MDLTypeStruct(DataFactory factory, const MDLPath& name, std::vector<Member> members,
                             std::int32_t predefinedKind, Modifier modifier)
    : MDLTypeCompound(name, modifier), m_factory(factory), m_members(std::move(members)),
      m_predefinedKind(predefinedKind)
{
    std::vector<SPtr> types;
    types.reserve(m_members.size());
    for (std::size_t i = 0; i < m_members.size(); ++i) {
        types.push_back(m_members[i].type);
        m_memberIndex.emplace(m_members[i].name, static_cast<std::int32_t>(i));
    }
    measureMembers(types);
}

Type::SPtr MDLTypeStruct::cloneWithModifier(const DataFactory&, Modifier modifier) const
{
    return std::make_shared<MDLTypeStruct>(m_factory, getName(), m_members, m_predefinedKind, modifier);
}

std::shared_ptr<Data> MDLTypeStruct::createDefaultData(const DataFactory& factory, const SPtr& self) const
{
    // As for arrays: no value of a type past the bounds.
    if (!isWithinTypeBounds(self))
        return nullptr;
    return MDLStruct::create(factory, self);
}

Type::SPtr MDLTypeStruct::getElementType(std::int32_t index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_members.size())
        return nullptr;
    return m_members[static_cast<std::size_t>(index)].type;
}

std::int32_t MDLTypeStruct::getMemberIndex(const std::string& name) const
{
    const auto found = m_memberIndex.find(name);
    return found == m_memberIndex.end() ? -1 : found->second;
}

std::string MDLTypeStruct::getSymbol() const
{
    return toMDLName(getName());
}

} // namespace Ptv::IRay
