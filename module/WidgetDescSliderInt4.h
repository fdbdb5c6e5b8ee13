#pragma once

#include "module/IWidgetDescSlider.h"
#include "module/WidgetDesc.h"

namespace Ptv::Module {

/// "Slider Int4" ("slider_int4"): edits "int4".
class WidgetDescSliderInt4 : public WidgetDesc, public IWidgetDescSlider
{
public:
    WidgetDescSliderInt4()
        : WidgetDesc("slider_int4", typesOfKinds({Type::KindInt4}), "Slider Int4")
    {
    }
};

} // namespace Ptv::Module
