#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "module/StructDesc.h"

namespace Ptv::Module {

class Value;

/// Payload of a "struct" value: the shared struct description and the
/// members in the order they were appended. Copies of a struct share their
/// member records, so a member given a new value through one copy shows it
/// through every other; a member built from a description member that
/// holds a default starts out with that very default Value object, which
/// nothing here ever writes into.
class Struct
{
public:
    /// One member: the description member that declares it (never null)
    /// and its value object (null when the member has none).
    struct Member
    {
        std::shared_ptr<StructDesc::Member> desc;
        std::shared_ptr<Value> value;
    };

    Struct() = default;
    /// One member per member of the description, in its order; none for a
    /// null description.
    explicit Struct(std::shared_ptr<StructDesc> desc);

    const std::shared_ptr<StructDesc>& getDesc() const { return m_desc; }
    const std::vector<std::shared_ptr<Member>>& getMembers() const { return m_members; }

    /// Appends a member for the description member without any check: its
    /// value is the description's default object, else a new default value
    /// of its declared type, else none (declared kind 0).
    void appendMember(const std::shared_ptr<StructDesc::Member>& memberDesc);
    /// `appendMember` unless the description is null or a member of that
    /// name exists.
    bool addMember(const std::shared_ptr<StructDesc::Member>& memberDesc);
    /// The first member of that name (exact); null when none.
    std::shared_ptr<Member> getMember(std::string_view name) const;
    /// Gives the member named by the dotted path a new value object holding
    /// a copy of `value`, whose Type must equal the member's declared Type.
    /// Structs on the way are copied before they are changed, so a value
    /// object shared with a description's default is never written. False
    /// (nothing changed) for an empty path, a missing member, a member on
    /// the way without a struct value, or a Type mismatch.
    bool setMember(const std::string& path, const Value& value);

    /// Equal description names (when both have one), the same member count
    /// and, position by position, both without value object or both with
    /// equal values. Member names are not compared.
    friend bool operator==(const Struct& a, const Struct& b);

private:
    std::shared_ptr<StructDesc> m_desc;
    std::vector<std::shared_ptr<Member>> m_members;
};

} // namespace Ptv::Module
