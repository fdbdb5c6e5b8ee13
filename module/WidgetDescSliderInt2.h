#pragma once

#include "module/IWidgetDescSlider.h"
#include "module/WidgetDesc.h"

namespace Ptv::Module {

/// "Slider Int2" ("slider_int2"): edits "int2".
class WidgetDescSliderInt2 : public WidgetDesc, public IWidgetDescSlider
{
public:
    WidgetDescSliderInt2()
        : WidgetDesc("slider_int2", typesOfKinds({Type::KindInt2}), "Slider Int2")
    {
    }
};

} // namespace Ptv::Module
