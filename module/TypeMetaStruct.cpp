/*
 * Hands a struct description to the compound base for storage and casts it back to its own class
 * on request.
 */
#include "module/TypeMetaStruct.h"

#include "module/StructDesc.h"

namespace Ptv::Module {

Type::TypeMetaStruct::TypeMetaStruct(std::shared_ptr<StructDesc> desc)
    : TypeMetaCompound(std::move(desc))
{
}

std::shared_ptr<StructDesc> Type::TypeMetaStruct::getStructDesc() const
{
    return std::dynamic_pointer_cast<StructDesc>(getDesc());
}

} // namespace Ptv::Module
