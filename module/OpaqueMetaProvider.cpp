#include "module/OpaqueMetaProvider.h"

#include "module/OpaqueMetaCustom.h"

namespace Ptv::Module {

OpaqueMetaProvider::OpaqueMetaProvider(std::string name)
    : m_name(std::move(name))
{
}

std::shared_ptr<const Type::Meta> OpaqueMetaProvider::createMeta() const
{
    return std::make_shared<const OpaqueMetaCustom>(m_name);
}

} // namespace Ptv::Module
