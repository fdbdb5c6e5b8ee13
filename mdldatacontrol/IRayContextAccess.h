#pragma once

namespace Ptv::IRay {
class Context;
}

namespace Zel::MDLDataControl {

/// The renderer context of the renderer manager registered in the component
/// table; null when no manager is registered (as in the console tool) or
/// its renderer is not started. Asked again whenever needed, never kept.
Ptv::IRay::Context* currentIRayContext();

} // namespace Zel::MDLDataControl
