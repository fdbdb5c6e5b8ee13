#include "module/CompoundDesc.h"

namespace Ptv::Module {

CompoundDesc::CompoundDesc(std::string name)
    : m_name(std::move(name))
{
}

CompoundDesc::~CompoundDesc() = default;

} // namespace Ptv::Module
