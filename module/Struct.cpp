/*
 * Builds a struct's members from its description, finds them by name, replaces their values along
 * a dotted path and compares two structs. Construction and addMember both go through appendMember,
 * which may store the description's own default object as the value. That sharing shapes
 * setMember: it puts new value objects in place and does not write into those it finds.
 */
#include "module/Struct.h"

#include "module/TextConversion.h"
#include "module/ValueDataT.h"

namespace Ptv::Module {

Struct::Struct(std::shared_ptr<StructDesc> desc)
    : m_desc(std::move(desc))
{
    if (!m_desc)
        return;
    m_members.reserve(m_desc->getMembers().size());
    for (const auto& memberDesc : m_desc->getMembers())
        appendMember(memberDesc);
}

void Struct::appendMember(const std::shared_ptr<StructDesc::Member>& memberDesc)
{
    std::shared_ptr<Value> value;
    // A default wins over the declared type and is shared, not copied; a member of the empty kind
    // without a default keeps a null value.
    if (memberDesc->defaultValue)
        value = memberDesc->defaultValue;
    else if (memberDesc->type.getKind() != Type::KindEmpty)
        value = std::make_shared<Value>(Value::createDefault(memberDesc->type));
    m_members.push_back(std::make_shared<Member>(Member{memberDesc, std::move(value)}));
}

bool Struct::addMember(const std::shared_ptr<StructDesc::Member>& memberDesc)
{
    // getMember returns the first match, so a second member of the same name could not be reached
    // by name.
    if (!memberDesc || getMember(memberDesc->name))
        return false;
    appendMember(memberDesc);
    return true;
}

std::shared_ptr<Struct::Member> Struct::getMember(std::string_view name) const
{
    for (const auto& member : m_members) {
        if (member->desc->name == name)
            return member;
    }
    return nullptr;
}

bool Struct::setMember(const std::string& path, const Value& value)
{
    const std::vector<std::string> parts = splitString(path, '.', false);
    if (parts.empty())
        return false;

    // Each struct on the way is copied, with member records of its own, and
    // the copy is what the member of the level above will hold: the value
    // objects the members referred to (a description's default among them)
    // stay as they were. Nothing is stored in this struct before the whole
    // path has been checked.
    std::shared_ptr<Member> outerMember;
    std::shared_ptr<Value> outerCopy;
    Struct* current = this;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        const std::shared_ptr<Member> member = current->getMember(parts[i]);
        if (!member || !member->value || member->value->getKind() != Type::KindStruct)
            return false;
        auto copy = std::make_shared<Value>(*member->value);
        Struct* inner = copy->get<Struct>();
        if (!inner)
            return false;
        // A copied struct still points at the original's member records; without fresh ones, the
        // assignments below would show through in the original.
        for (auto& innerMember : inner->m_members)
            innerMember = std::make_shared<Member>(*innerMember);
        // For "a.b.c" the first pass sets aside the copy of a's struct, and the second hangs the
        // copy of b's struct into it, where c is then replaced.
        if (outerMember)
            member->value = copy; // a record of a copy made on this walk
        else {
            outerMember = member;
            outerCopy = copy;
        }
        current = inner;
    }

    const std::shared_ptr<Member> target = current->getMember(parts.back());
    if (!target)
        return false;
    const Type& declared = target->desc->type;
    const Type given = value.getType();
    if (declared.getKind() != given.getKind() || declared.getModifier() != given.getModifier())
        return false;
    // Type details must be absent on both sides or present and equal on both.
    if (given.getMeta() ? !declared.getMeta() || !given.getMeta()->equals(*declared.getMeta())
                        : bool(declared.getMeta()))
        return false;

    target->value = std::make_shared<Value>(value);
    // This struct changes only here for a path of several parts, after every check has passed;
    // until then the copies hang on local variables alone.
    if (outerMember)
        outerMember->value = std::move(outerCopy);
    return true;
}

bool operator==(const Struct& a, const Struct& b)
{
    if (a.m_desc && b.m_desc && a.m_desc->getName() != b.m_desc->getName())
        return false;
    if (a.m_members.size() != b.m_members.size())
        return false;
    for (std::size_t i = 0; i < a.m_members.size(); ++i) {
        const std::shared_ptr<Value>& valueA = a.m_members[i]->value;
        const std::shared_ptr<Value>& valueB = b.m_members[i]->value;
        // Two missing values count as equal, one missing value as a difference; this also guards
        // the dereference below.
        if (!valueA || !valueB) {
            if (valueA || valueB)
                return false;
        } else if (!(*valueA == *valueB)) {
            return false;
        }
    }
    return true;
}

} // namespace Ptv::Module
