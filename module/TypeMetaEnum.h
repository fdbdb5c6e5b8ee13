#pragma once

#include "module/TypeMetaCompound.h"

namespace Ptv::Module {

/// Metadata of an enum type; its description is an `EnumDesc`.
class Type::TypeMetaEnum : public Type::TypeMetaCompound
{
public:
    explicit TypeMetaEnum(std::shared_ptr<EnumDesc> desc);

    /// The description as an enum description; empty when it is another.
    std::shared_ptr<EnumDesc> getEnumDesc() const;
};

} // namespace Ptv::Module
