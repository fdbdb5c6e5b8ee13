/*
 * Describes a slider for one float, the default for that type, though color_lum_float accepts
 * plain floats as well.
 */
#pragma once

#include "module/IWidgetDescSlider.h"
#include "module/WidgetDesc.h"

namespace Ptv::Module {

/// "Slider Float" ("slider_float"): edits "float".
class WidgetDescSliderFloat : public WidgetDesc, public IWidgetDescSlider
{
public:
    WidgetDescSliderFloat()
        : WidgetDesc("slider_float", typesOfKinds({Type::KindFloat}), "Slider Float")
    {
    }
};

} // namespace Ptv::Module
