#include "module/TypeMeta.h"

#include "module/ValueDataT.h"

namespace Ptv::Module {

Type::Meta::~Meta() = default;

std::unique_ptr<Value::Data> Type::Meta::createDefault(const Type&) const
{
    return nullptr;
}

std::unique_ptr<Value::Data> Type::Meta::createDefaultList(const Type&) const
{
    return nullptr;
}

std::string Type::Meta::valueToString(const void*) const
{
    return std::string();
}

bool Type::Meta::valueFromString(void*, const std::string&) const
{
    return false;
}

} // namespace Ptv::Module
