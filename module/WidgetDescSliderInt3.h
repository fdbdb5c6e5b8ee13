#pragma once

#include "module/IWidgetDescSlider.h"
#include "module/WidgetDesc.h"

namespace Ptv::Module {

/// "Slider Int3" ("slider_int3"): edits "int3".
class WidgetDescSliderInt3 : public WidgetDesc, public IWidgetDescSlider
{
public:
    WidgetDescSliderInt3()
        : WidgetDesc("slider_int3", typesOfKinds({Type::KindInt3}), "Slider Int3")
    {
    }
};

} // namespace Ptv::Module
