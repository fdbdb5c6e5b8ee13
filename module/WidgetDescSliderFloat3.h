/*
 * Describes a slider editor for float3 and is its default, while color_rgb_float accepts the same
 * type as an alternative.
 */
#pragma once

#include "module/IWidgetDescSlider.h"
#include "module/WidgetDesc.h"

namespace Ptv::Module {

/// "Slider Float3" ("slider_float3"): edits "float3".
class WidgetDescSliderFloat3 : public WidgetDesc, public IWidgetDescSlider
{
public:
    WidgetDescSliderFloat3()
        : WidgetDesc("slider_float3", typesOfKinds({Type::KindFloat3}), "Slider Float3")
    {
    }
};

} // namespace Ptv::Module
