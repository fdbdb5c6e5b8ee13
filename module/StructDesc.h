#pragma once

#include <memory>
#include <string>
#include <vector>

#include "module/CompoundDesc.h"
#include "module/Type.h"

namespace Ptv::Module {

class Value;

/// Description of a struct type: its ordered members, shared by every type
/// and value that names it. Struct types compare by the name alone.
class StructDesc : public CompoundDesc
{
public:
    /// One member: its key, declared type, shared default value (may be
    /// null) and two further texts that start empty.
    struct Member
    {
        Member(std::string name, Type type, std::shared_ptr<Value> defaultValue);

        std::string name;
        Type type;
        std::shared_ptr<Value> defaultValue;
        std::string text1;
        std::string text2;
    };

    explicit StructDesc(std::string name);
    ~StructDesc() override;

    const std::vector<std::shared_ptr<Member>>& getMembers() const { return m_members; }
    /// Appends a member; filled by the builder before the description is
    /// shared.
    void addMember(std::shared_ptr<Member> member);
    /// The first member named `name` (exact); empty when none.
    std::shared_ptr<Member> getMember(const std::string& name) const;

private:
    std::vector<std::shared_ptr<Member>> m_members;
};

} // namespace Ptv::Module
