#pragma once

#include <memory>

#include "module/TypeMeta.h"

namespace Ptv::Module {

/// Metadata of a named compound type (enum or struct): its shared
/// description. Two such metadata are equal when the descriptions' names
/// are; items and members are not compared.
class Type::TypeMetaCompound : public Type::Meta
{
public:
    explicit TypeMetaCompound(std::shared_ptr<CompoundDesc> desc);

    const std::shared_ptr<CompoundDesc>& getDesc() const { return m_desc; }

    bool equals(const Meta& other) const override;
    std::string getName() const override;
    std::string getElementTypeName() const override;
    std::uint64_t getDimensionCount() const override;
    std::uint64_t getDimension(std::uint64_t index) const override;

private:
    std::shared_ptr<CompoundDesc> m_desc;
};

} // namespace Ptv::Module
