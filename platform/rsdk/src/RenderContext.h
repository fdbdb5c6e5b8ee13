#pragma once

// Render contexts of the stand-in (see Render.h).

#include "platform/rsdk/Render.h"

#include <memory>
#include <string>

namespace rsdk::impl {

struct SdkState;

/// A render context for the scene's options element (a new reference).
IRender_context* makeRenderContext(std::shared_ptr<SdkState> state, std::string renderMode, std::string options);
/// The canvas type code of a canvas name, 4294967295 for an unknown one.
std::uint32_t canvasTypeOf(const std::string& canvasName);
/// The canvas name of a type code, empty for an unknown one.
std::string canvasNameOf(std::uint32_t type);

} // namespace rsdk::impl
