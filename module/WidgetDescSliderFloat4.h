/*
 * Describes a slider editor for float4 and is its default, while color_rgba_float accepts the same
 * type as an alternative.
 */
#pragma once

#include "module/IWidgetDescSlider.h"
#include "module/WidgetDesc.h"

namespace Ptv::Module {

/// "Slider Float4" ("slider_float4"): edits "float4".
class WidgetDescSliderFloat4 : public WidgetDesc, public IWidgetDescSlider
{
public:
    WidgetDescSliderFloat4()
        : WidgetDesc("slider_float4", typesOfKinds({Type::KindFloat4}), "Slider Float4")
    {
    }
};

} // namespace Ptv::Module
