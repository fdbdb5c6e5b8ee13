#pragma once

#include "module/ColorRGBA.h"

namespace Ptv::SceneGraph {

/// sRGB to linear in float: x / 12.92 up to 0.04045, ((x + 0.055) /
/// 1.055)^2.4 above.
float srgbToLinear(float value);

/// A camera's default background: the linear value of the 8-bit sRGB grey
/// 32 (powf(0.17108077, 2.4), about 0.0144438) in red, green and blue,
/// alpha 1.
const Ptv::Module::ColorRGBA& getDefaultBackgroundColor();

} // namespace Ptv::SceneGraph
