#include "module/EnumDesc.h"

namespace Ptv::Module {

EnumDesc::EnumDesc(std::string name)
    : CompoundDesc(std::move(name))
{
}

EnumDesc::~EnumDesc() = default;

} // namespace Ptv::Module
