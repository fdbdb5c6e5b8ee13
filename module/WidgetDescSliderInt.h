#pragma once

#include "module/IWidgetDescSlider.h"
#include "module/WidgetDesc.h"

namespace Ptv::Module {

/// "Slider Int" ("slider_int"): edits "int".
class WidgetDescSliderInt : public WidgetDesc, public IWidgetDescSlider
{
public:
    WidgetDescSliderInt()
        : WidgetDesc("slider_int", typesOfKinds({Type::KindInt}), "Slider Int")
    {
    }
};

} // namespace Ptv::Module
