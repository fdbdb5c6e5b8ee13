/*
 * Keeps the ordered member list of a struct description and looks members up by name, one after
 * the other.
 */
#include "module/StructDesc.h"

namespace Ptv::Module {

StructDesc::Member::Member(std::string name, Type type, std::shared_ptr<Value> defaultValue)
    : name(std::move(name))
    , type(std::move(type))
    , defaultValue(std::move(defaultValue))
{
}

StructDesc::StructDesc(std::string name)
    : CompoundDesc(std::move(name))
{
}

StructDesc::~StructDesc() = default;

void StructDesc::addMember(std::shared_ptr<Member> member)
{
    // Null is dropped here because getMember dereferences each entry unchecked. Duplicate names
    // are accepted, but getMember finds only the first.
    if (member)
        m_members.push_back(std::move(member));
}

std::shared_ptr<StructDesc::Member> StructDesc::getMember(const std::string& name) const
{
    for (const auto& member : m_members) {
        if (member->name == name)
            return member;
    }
    return nullptr;
}

} // namespace Ptv::Module
