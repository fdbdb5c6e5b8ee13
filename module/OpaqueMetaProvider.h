#pragma once

#include <string>

#include "module/MetaProvider.h"

namespace Ptv::Module {

/// Provider of `OpaqueMetaCustom` metadata carrying one name.
class OpaqueMetaProvider : public MetaProvider
{
public:
    explicit OpaqueMetaProvider(std::string name);

    std::shared_ptr<const Type::Meta> createMeta() const override;

private:
    std::string m_name;
};

} // namespace Ptv::Module
