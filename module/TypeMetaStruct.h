#pragma once

#include "module/TypeMetaCompound.h"

namespace Ptv::Module {

/// Metadata of a struct type; its description is a `StructDesc`.
class Type::TypeMetaStruct : public Type::TypeMetaCompound
{
public:
    explicit TypeMetaStruct(std::shared_ptr<StructDesc> desc);

    /// The description as a struct description; empty when it is another.
    std::shared_ptr<StructDesc> getStructDesc() const;
};

} // namespace Ptv::Module
