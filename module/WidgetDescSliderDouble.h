/*
 * Describes a slider for one double; WidgetDescMgr names its key in the defaults table, so both
 * spellings must agree.
 */
#pragma once

#include "module/IWidgetDescSlider.h"
#include "module/WidgetDesc.h"

namespace Ptv::Module {

/// "Slider Double" ("slider_double"): edits "double".
class WidgetDescSliderDouble : public WidgetDesc, public IWidgetDescSlider
{
public:
    WidgetDescSliderDouble()
        : WidgetDesc("slider_double", typesOfKinds({Type::KindDouble}), "Slider Double")
    {
    }
};

} // namespace Ptv::Module
