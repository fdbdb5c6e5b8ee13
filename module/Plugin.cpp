#include "module/Plugin.h"

namespace Ptv::Module {

Plugin::~Plugin() = default;

} // namespace Ptv::Module
