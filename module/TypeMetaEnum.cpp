/*
 * Hands an enum description to the compound base for storage and casts it back to its own class on
 * request.
 */
#include "module/TypeMetaEnum.h"

#include "module/EnumDesc.h"

namespace Ptv::Module {

Type::TypeMetaEnum::TypeMetaEnum(std::shared_ptr<EnumDesc> desc)
    : TypeMetaCompound(std::move(desc))
{
}

std::shared_ptr<EnumDesc> Type::TypeMetaEnum::getEnumDesc() const
{
    return std::dynamic_pointer_cast<EnumDesc>(getDesc());
}

} // namespace Ptv::Module
