#pragma once

#include "iray/types/Data.h"

namespace Ptv::IRay {

/// A reference to a parameter of a definition by its position, with the
/// parameter's type when known.
class MDLParameterReference final : public Data
{
public:
    MDLParameterReference(Type::SPtr type, std::uint64_t index, Type::SPtr referencedType);

    /// A reference of that type to parameter 0, no referenced type.
    static std::shared_ptr<MDLParameterReference> create(Type::SPtr type);
    /// A reference of that type and index, no referenced type.
    static std::shared_ptr<MDLParameterReference> create(Type::SPtr type, std::uint64_t index);
    /// A reference whose own type is a new parameter-reference type of
    /// modifier none, with that index and referenced type.
    static std::shared_ptr<MDLParameterReference> createReferencing(Type::SPtr referencedType,
                                                                    std::uint64_t index);

    std::uint64_t getIndex() const { return m_index; }
    void setIndex(std::uint64_t index) { m_index = index; }
    const Type::SPtr& getReferencedType() const { return m_referencedType; }
    void setReferencedType(Type::SPtr type) { m_referencedType = std::move(type); }

    /// Index 0; the referenced type stays.
    void reset() override;
    std::string toString() const override;
    bool fromString(const std::string& text) override;
    /// Copies keep the index and lose the referenced type.
    SPtr cloneWithModifier(DataFactory factory, Type::Modifier modifier) const override;
    SPtr clone() const override;

private:
    std::uint64_t m_index;
    Type::SPtr m_referencedType;
};

} // namespace Ptv::IRay
