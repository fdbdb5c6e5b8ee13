#pragma once

#include "module/IWidgetDescSlider.h"
#include "module/WidgetDesc.h"

namespace Ptv::Module {

/// "Slider UInt" ("slider_uint"): edits "uint".
class WidgetDescSliderUInt : public WidgetDesc, public IWidgetDescSlider
{
public:
    WidgetDescSliderUInt()
        : WidgetDesc("slider_uint", typesOfKinds({Type::KindUInt}), "Slider UInt")
    {
    }
};

} // namespace Ptv::Module
