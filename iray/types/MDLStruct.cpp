/*
 * Keeps a struct value as a list of member values parallel to the members of its struct type: the
 * type turns a name into an index, and the index selects the value. Text passes through the
 * bracket helpers of MDLText. Copies are deep in the members, while a plain clone shares the type
 * object.
 */
#include "iray/types/MDLStruct.h"

#include "iray/types/MDLText.h"

namespace Ptv::IRay {

// Data is initialised before the members and copies the pointer, so the later move into
// m_structType takes nothing from it.
MDLStruct::MDLStruct(DataFactory factory, std::shared_ptr<MDLTypeStruct> type)
    : Data(type), m_factory(factory), m_structType(std::move(type))
{
    const DataFactory memberFactory = m_factory.contextFactory();
    m_members.reserve(m_structType->getMembers().size());
    for (const MDLTypeStruct::Member& member : m_structType->getMembers())
        m_members.push_back(memberFactory.createData(member.type));
}

MDLStruct::MDLStruct(DataFactory factory, std::shared_ptr<MDLTypeStruct> type, DataList members)
    : Data(type), m_factory(factory), m_structType(std::move(type)), m_members(std::move(members))
{
}

std::shared_ptr<MDLStruct> MDLStruct::create(DataFactory factory, const Type::SPtr& type)
{
    auto structType = std::dynamic_pointer_cast<MDLTypeStruct>(type);
    if (!structType)
        return nullptr;
    return std::make_shared<MDLStruct>(factory, std::move(structType));
}

Data::SPtr MDLStruct::getMember(const std::string& name) const
{
    const std::int32_t index = m_structType->getMemberIndex(name);
    // The list can be shorter than the type's, since getMembers() hands it out for changing.
    if (index < 0 || static_cast<std::size_t>(index) >= m_members.size())
        return nullptr;
    return m_members[static_cast<std::size_t>(index)];
}

bool MDLStruct::setMember(std::size_t position, Data::SPtr value)
{
    if (position >= m_members.size())
        return false;
    m_members[position] = std::move(value);
    return true;
}

void MDLStruct::reset()
{
    for (const Data::SPtr& member : m_members) {
        if (member)
            member->reset();
    }
}

std::string MDLStruct::toString() const
{
    return joinBracketed(m_members, '[', ']');
}

bool MDLStruct::fromString(const std::string& text)
{
    // Elements parse in place, so a bad second group would leave the first member changed; the
    // copies take that risk instead.
    DataList parsed = cloneElements(m_members);
    if (!parseBracketedElements(parsed, text))
        return false;
    m_members = std::move(parsed);
    return true;
}

Data::SPtr MDLStruct::cloneWithModifier(DataFactory factory, Type::Modifier modifier) const
{
    auto type = std::dynamic_pointer_cast<MDLTypeStruct>(m_structType->cloneWithModifier(factory, modifier));
    if (!type)
        return nullptr;
    // make_shared cannot reach the private constructor, hence the plain new.
    return std::shared_ptr<MDLStruct>(new MDLStruct(m_factory, std::move(type), cloneElements(m_members)));
}

Data::SPtr MDLStruct::clone() const
{
    return std::shared_ptr<MDLStruct>(new MDLStruct(m_factory, m_structType, cloneElements(m_members)));
}

} // namespace Ptv::IRay
