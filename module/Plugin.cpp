#include "module/Plugin.h"

#include "module/Value.h"

namespace Ptv::Module {

Plugin::~Plugin() = default;

std::vector<Value> Plugin::getInputValues() const
{
    return {};
}

} // namespace Ptv::Module
