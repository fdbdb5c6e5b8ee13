/*
 * Converts sRGB channel values to linear and provides a shared background grey.
 */
#include "scene/entities/SrgbColor.h"

#include <cmath>

namespace Ptv::SceneGraph {

float srgbToLinear(float value)
{
    if (value <= 0.04045f)
        return value / 12.92f;
    return std::pow((value + 0.055f) / 1.055f, 2.4f);
}

const Ptv::Module::ColorRGBA& getDefaultBackgroundColor()
{
    // 0.17108077 is (32 / 255 + 0.055) / 1.055, srgbToLinear's base for grey 32.
    static const Ptv::Module::ColorRGBA color = [] {
        const float grey = std::pow(0.17108077f, 2.4f);
        return Ptv::Module::ColorRGBA(grey, grey, grey, 1.0f);
    }();
    return color;
}

} // namespace Ptv::SceneGraph
