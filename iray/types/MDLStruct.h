#pragma once

#include "iray/types/Data.h"
#include "iray/types/MDLTypeStruct.h"

namespace Ptv::IRay {

/// A struct value: one member value per member of its type, in order.
class MDLStruct final : public Data
{
public:
    MDLStruct(DataFactory factory, std::shared_ptr<MDLTypeStruct> type);

    /// Default members made by the renderer context's own data factory
    /// (the given one without a context); empty when the type is not a
    /// struct type.
    static std::shared_ptr<MDLStruct> create(DataFactory factory, const Type::SPtr& type);

    /// The member of that name, empty when the type has none.
    Data::SPtr getMember(const std::string& name) const;
    /// Replaces the member at the position; false, changing nothing, for a
    /// position outside the members.
    bool setMember(std::size_t position, Data::SPtr value);

    DataList& getMembers() { return m_members; }
    const DataList& getMembers() const { return m_members; }
    const std::shared_ptr<MDLTypeStruct>& getStructType() const { return m_structType; }

    void reset() override;
    /// One bracket group per member: "[0.5][abc]".
    std::string toString() const override;
    /// Exactly one group per member, parsed into copies that replace the
    /// members only when all parsed; false otherwise, nothing changed.
    bool fromString(const std::string& text) override;
    SPtr cloneWithModifier(DataFactory factory, Type::Modifier modifier) const override;
    SPtr clone() const override;

private:
    MDLStruct(DataFactory factory, std::shared_ptr<MDLTypeStruct> type, DataList members);

    DataFactory m_factory;
    std::shared_ptr<MDLTypeStruct> m_structType;
    DataList m_members;
};

} // namespace Ptv::IRay
