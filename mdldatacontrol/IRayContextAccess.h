#pragma once

#include <string>

#include "iray/types/Type.h"

namespace Ptv::IRay {
class Context;
}

namespace Zel::MDLDataControl {

/// The renderer context of the renderer manager registered in the component
/// table; null when no manager is registered (as in the console tool) or
/// its renderer is not started. Asked again whenever needed, never kept.
Ptv::IRay::Context* currentIRayContext();
/// Whether a renderer manager is registered in the component table, started
/// or not (the console tool registers none).
bool isIRayManagerRegistered();
/// The type the renderer knows under the database name (a type of the
/// name's module, or an array type), without reporting a name it does not
/// know; empty then.
Ptv::IRay::Type::SPtr findTypeQuietly(Ptv::IRay::Context& context, const std::string& name);

} // namespace Zel::MDLDataControl
