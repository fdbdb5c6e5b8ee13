#include "module/TypeMeta.h"

namespace Ptv::Module {

Type::Meta::~Meta() = default;

} // namespace Ptv::Module
